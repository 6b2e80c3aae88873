// A GNU gettext message catalogue (.mo file), read by the program itself.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Exception.h"
#include "platform/PluralForms.h"

namespace qv {

// A file that is no well-formed message catalogue.
QV_DECLARE_EXCEPTION(ECatalogueError, Exception);

class MoCatalog {
 public:
  // An empty catalogue: it translates nothing and has no header.
  MoCatalog() = default;

  // Reads a catalogue from the bytes of a .mo file, in either byte order. Raises
  // ECatalogueError for anything malformed, and never reads outside `bytes`.
  static MoCatalog FromBytes(std::string_view bytes);
  // Reads the .mo file at `path`; ECatalogueError when it can't be read or is malformed.
  static MoCatalog FromFile(const std::string& path);
  // As FromFile, but none when the file can't be opened (no catalogue for the language the
  // texts are written in is the usual case): no exception to pay for on every start.
  static std::optional<MoCatalog> FromFileIfPresent(const std::string& path);

  // The translation of `message` (the first form for a plural entry); none for an unknown
  // message, an empty translation or the empty message.
  std::optional<std::string_view> Find(std::string_view message) const;
  // The form of a plural entry for the count, by the catalogue's Plural-Forms rule; none for
  // an unknown message or an empty form.
  std::optional<std::string_view> FindPlural(std::string_view singular, unsigned long n) const;
  // A field of the catalogue's header ("POT-Creation-Date", "Content-Type", ...), its
  // name compared without regard to ASCII case; empty when missing.
  std::string HeaderField(std::string_view field) const;
  // Number of translated messages, the header not counted.
  size_t Size() const { return translations_.size(); }
  bool Empty() const { return translations_.empty() && header_.empty(); }

 private:
  // Keyed by the message (a plural entry by its singular); a plural entry's forms separated
  // by NULs.
  std::map<std::string, std::string, std::less<>> translations_;
  std::string header_;
  PluralRule plural_;
};

}  // namespace qv
