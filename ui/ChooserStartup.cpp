/*
 * Turns the chooser's argument, and the summary read from a torrent file, into what the window
 * shows at start. The shown name is parsed from text that is first cut out of a magnet link or
 * escaped from the torrent's own name, and the size line and the focus follow from the same
 * optional summary. Nothing is kept between calls: locale formatting and error reporting come in
 * as callbacks. An absent summary is an ordinary input throughout.
 */
#include "ui/ChooserStartup.h"

#include <algorithm>
#include <limits>

#include "assoc/TorrentAssoc.h"
#include "link/TorrentParser.h"
#include "platform/Exception.h"
#include "platform/Translate.h"

namespace qv {
namespace {

// The parameter value that starts right after `marker` at `at`, up to the next "&".
std::string ValueAfter(std::string_view link, size_t at, std::string_view marker) {
  // For "magnet:?dn=Foo&tr=x" with the marker "?dn=" at 7, start is 11 and end is 14, so the value
  // is the three characters "Foo".
  const size_t start = at + marker.size();
  const size_t end = link.find('&', start);
  return std::string(link.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

ShownName Parsed(std::string_view source) {
  ShownName shown;
  ParseTorrentName(source, shown.cleanName, shown.title, shown.tags, shown.year, shown.site);
  shown.source = std::string(source);
  return shown;
}

bool IsRead(const std::optional<TorrentSummary>& contents) {
  return contents.has_value() && contents->status == TorrentStatus::Ok;
}

}  // namespace

std::string TorrentNameSource(std::string_view torrentParam, bool isMagnet) {
  if (!isMagnet) return std::string(torrentParam);
  constexpr std::string_view kDisplayName = "&dn=";
  // The "&" belongs to the marker so that a parameter whose name merely ends in "dn" does not
  // match.
  if (const size_t at = torrentParam.find(kDisplayName); at != std::string_view::npos)
    return ValueAfter(torrentParam, at, kDisplayName);
  // The display name as the link's first parameter: "magnet:?dn=...".
  constexpr std::string_view kFirstDisplayName = "?dn=";
  // Only the first "?" counts. Near the end of the link substr returns fewer characters, which
  // compare unequal instead of raising.
  if (const size_t at = torrentParam.find('?');
      at != std::string_view::npos && torrentParam.substr(at, kFirstDisplayName.size()) == kFirstDisplayName)
    return ValueAfter(torrentParam, at, kFirstDisplayName);
  return {};
}

std::string OwnNameParseSource(std::string_view name) {
  std::string source;
  source.reserve(name.size());
  // One pass over the original characters, so the "%" of an escape just added is not escaped
  // again: "a:b%20" becomes "a%3Ab%2520".
  for (const char c : name) {
    switch (c) {
      case '%': source += "%25"; break;
      case '\\': source += "%5C"; break;
      case ':': source += "%3A"; break;
      default: source += c;
    }
  }
  return source;
}

ShownName ChooserShownName(std::string_view torrentParam, bool isMagnet, const std::optional<TorrentSummary>& contents) {
  ShownName fromArgument = Parsed(TorrentNameSource(torrentParam, isMagnet));
  // Past this line contents holds a value, which the dereference below relies on.
  if (isMagnet || !IsRead(contents)) return fromArgument;
  ShownName own = Parsed(OwnNameParseSource(contents->name));
  // Also true for an empty cleanName, since the search then finds nothing either.
  if (own.cleanName.find_first_not_of(' ') == std::string::npos) return fromArgument;
  // Only the site is borrowed; title, tags, year and source stay those of the torrent's own name.
  if (own.site.empty()) own.site = std::move(fromArgument.site);
  return own;
}

SizeLine ChooserSizeLine(std::string_view torrentParam, bool isMagnet, const std::optional<TorrentSummary>& contents,
                         const NumberText& byteSize, const NumberText& count) {
  if (isMagnet) {
    const std::optional<uint64_t> length = MagnetExactLength(torrentParam);
    return {length ? byteSize(*length) : std::string(), false};
  }
  if (!contents) return {};
  switch (contents->status) {
    case TorrentStatus::Ok: {
      // No torrent within the size limit holds more files than this.
      const auto n = static_cast<unsigned long>(
          std::min<uint64_t>(contents->fileCount, std::numeric_limits<unsigned long>::max()));
      // n only picks the plural form, and the clamp keeps the narrowing defined where unsigned
      // long has 32 bits: 5000000000 would become 4294967295. The number shown is the full
      // fileCount.
      return {FillIn(TrN("%s, %s file", "%s, %s files", n), {byteSize(contents->totalLength), count(contents->fileCount)}),
              false};
    }
    case TorrentStatus::Malformed: return {Tr("This file is not a torrent."), true};
    case TorrentStatus::Missing:
    case TorrentStatus::TooLarge:
    case TorrentStatus::Unreadable: break;
  }
  return {};
}

bool NothingToPlay(const std::optional<TorrentSummary>& contents) {
  // Contents that are absent or did not read give false, so the focus then stays on pPlay.
  return IsRead(contents) && contents->playableCount == 0;
}

ChooserControl InitialFocus(const std::optional<TorrentSummary>& contents) {
  return NothingToPlay(contents) ? ChooserControl::pDownload : ChooserControl::pPlay;
}

bool ShowTranslateLink(std::string_view potCreationDate, std::string_view languageCode) {
  if (!potCreationDate.empty()) return false;
  // A code shorter than two letters is compared as it is, so an empty one shows the link; "en_GB"
  // hides it.
  return languageCode.substr(0, 2) != "en";
}

std::string OfferedDownloadClient(bool isMagnet, std::string_view selfPath,
                                  const std::function<void(std::exception_ptr)>& report) {
  std::string client;
  try {
    client = GetDefaultAssociation(isMagnet);
  } catch (const ERegistryException&) {
    // Reported inside the handler, because std::current_exception is null once it ends. Other
    // exception types pass through to the caller.
    report(std::current_exception());
    return {};
  }
  return IsSelfOrUninstaller(client, selfPath) ? std::string() : client;
}

std::string DownloadByCaption(std::string_view byPrefix, std::string_view clientName) {
  std::string caption(byPrefix);
  caption += ' ';
  caption += clientName;
  return caption;
}

}  // namespace qv
