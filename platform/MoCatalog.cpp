/*
 * Parses a .mo file into a map from message to translation and answers lookups from it. FromFile
 * goes through FromFileIfPresent to FromBytes, where WordReader checks each offset against the
 * file's size before reading. The entry with an empty original becomes the header, and the plural
 * rule is parsed from that once all entries are read. Lookups return views into the catalogue's
 * own strings, so they hold only while the catalogue lives and is not changed.
 */
#include "platform/MoCatalog.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/RtlText.h"

namespace qv {
namespace {

constexpr uint32_t kMagic = 0x950412de;
constexpr uint32_t kMagicSwapped = 0xde120495;
// Seven 32-bit words, from the magic number at offset 0 to the hash table's offset at 24.
constexpr uint64_t kHeaderSize = 28;

[[noreturn]] void Malformed(const char* what) {
  throw ECatalogueError(std::string("Malformed message catalogue: ") + what);
}

// Reads the file's 32-bit words in the file's own byte order, bounds-checked.
class WordReader {
 public:
  explicit WordReader(std::string_view bytes) : bytes_(bytes) {
    if (bytes_.size() < kHeaderSize) Malformed("shorter than its header");
    // The magic number is read as little-endian first. A big-endian file stores 95 04 12 de, which
    // then reads as 0xde120495, the swapped value, and switches all later reads.
    bigEndian_ = false;
    const uint32_t magic = Word(0);
    if (magic == kMagicSwapped) {
      bigEndian_ = true;
    } else if (magic != kMagic) {
      Malformed("bad magic number");
    }
  }

  uint32_t Word(uint64_t offset) const {
    // Offsets are 64-bit while the file's words are 32-bit, so sums such as this one can't wrap
    // round and pass the check.
    if (offset + 4 > bytes_.size()) Malformed("offset past the end");
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const auto byte = static_cast<uint8_t>(bytes_[offset + (bigEndian_ ? i : 3 - i)]);
      value = (value << 8) | byte;
    }
    return value;
  }

  // The string described at table entry `offset`: its length, then its position. The
  // string must lie inside the file and end with its NUL.
  std::string_view String(uint64_t offset) const {
    const uint64_t length = Word(offset);
    const uint64_t start = Word(offset + 4);
    // With >=, not >, the position just after the string is inside the file too, so the NUL test
    // below can read it.
    if (start + length >= bytes_.size()) Malformed("string past the end");
    if (bytes_[start + length] != '\0') Malformed("string without its NUL");
    return bytes_.substr(start, length);
  }

  uint64_t Size() const { return bytes_.size(); }

 private:
  std::string_view bytes_;
  bool bigEndian_ = false;
};

// A plural entry holds its forms separated by NULs; the first form is the key or the text.
std::string_view FirstForm(std::string_view text) { return text.substr(0, text.find('\0')); }

}  // namespace

MoCatalog MoCatalog::FromBytes(std::string_view bytes) {
  const WordReader reader(bytes);
  const uint32_t revision = reader.Word(4);
  // The high half of the revision is the major number; 0 and 1 are accepted, with any minor
  // number.
  if ((revision >> 16) > 1) Malformed("unknown major revision");
  const uint64_t count = reader.Word(8);
  const uint64_t originals = reader.Word(12);
  const uint64_t translations = reader.Word(16);
  const uint64_t hashSize = reader.Word(20);
  const uint64_t hashOffset = reader.Word(24);
  if (originals + count * 8 > reader.Size() || translations + count * 8 > reader.Size())
    Malformed("string table past the end");
  if (hashSize != 0 && hashOffset + hashSize * 4 > reader.Size()) Malformed("hash table past the end");

  MoCatalog catalogue;
  for (uint64_t i = 0; i < count; ++i) {
    const std::string_view original = reader.String(originals + i * 8);
    const std::string_view translation = reader.String(translations + i * 8);
    if (original.empty()) {
      catalogue.header_ = std::string(translation);
    } else if (!FirstForm(translation).empty()) {
      catalogue.translations_.emplace(FirstForm(original), translation);
    }
  }
  // Must follow the loop, which fills header_. Without a header the field is empty and the rule is
  // English's.
  catalogue.plural_ = PluralRule::Parse(catalogue.HeaderField("Plural-Forms"));
  return catalogue;
}

MoCatalog MoCatalog::FromFile(const std::string& path) {
  std::optional<MoCatalog> catalogue = FromFileIfPresent(path);
  if (!catalogue) throw ECatalogueError("Can not open message catalogue " + path);
  // The move is needed: PluralRule can't be copied, so neither can a catalogue.
  return std::move(*catalogue);
}

std::optional<MoCatalog> MoCatalog::FromFileIfPresent(const std::string& path) {
  // C streams: the stream library would add its locale machinery to the executable.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!in) return std::nullopt;
  std::string bytes;
  char block[16384];
  // fread gives 0 both at the end and on an error; ferror below tells them apart, so a partly read
  // file is not parsed.
  for (size_t got; (got = std::fread(block, 1, sizeof block, in.get())) > 0;) bytes.append(block, got);
  if (std::ferror(in.get())) throw ECatalogueError("Can not read message catalogue " + path);
  return FromBytes(bytes);
}

std::optional<std::string_view> MoCatalog::Find(std::string_view message) const {
  const auto it = translations_.find(message);
  if (it == translations_.end()) return std::nullopt;
  return FirstForm(it->second);
}

std::optional<std::string_view> MoCatalog::FindPlural(std::string_view singular, unsigned long n) const {
  const auto it = translations_.find(singular);
  if (it == translations_.end()) return std::nullopt;
  std::string_view forms = it->second;
  // Each step drops one form and its NUL. With "Datei\0Dateien" and the rule n != 1, a count of 5
  // gives form 1, which leaves "Dateien". An entry with too few forms gives none.
  for (unsigned long form = plural_.FormFor(n); form > 0; --form) {
    const size_t end = forms.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    forms.remove_prefix(end + 1);
  }
  const std::string_view text = FirstForm(forms);
  if (text.empty()) return std::nullopt;
  return text;
}

std::string MoCatalog::HeaderField(std::string_view field) const {
  std::string_view rest = header_;
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    // Only the first colon splits the line, so the colons of a plural expression stay in the
    // value.
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && SameTextAscii(line.substr(0, colon), field))
      return Trim(line.substr(colon + 1));
  }
  return {};
}

}  // namespace qv
