#include "link/TorrentFile.h"

#include <array>
#include <limits>
#include <vector>

#include "platform/FileBytes.h"
#include "platform/Utf8Text.h"

namespace qv {
namespace {

constexpr size_t kBad = std::string_view::npos;
constexpr uint64_t kMaxTotal = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// One bencoded value: where it starts and ends, and for a string its bytes, for an integer
// its digits (with the sign).
struct Value {
  char kind = 0;  // 'i', 's', 'l', 'd'; 0 for none
  size_t begin = 0;
  size_t end = 0;  // just after the value
  std::string_view text;

  explicit operator bool() const { return kind != 0; }
};

// The integer "i...e" at pos: its end, or kBad when it breaks the grammar (an optional "-",
// digits without leading zeros, no "-0").
size_t IntegerEnd(std::string_view s, size_t pos, std::string_view* digits = nullptr) {
  size_t p = pos + 1;
  const size_t start = p;
  if (p < s.size() && s[p] == '-') ++p;
  const size_t first = p;
  while (p < s.size() && IsDigit(s[p])) ++p;
  if (p == first || p >= s.size() || s[p] != 'e') return kBad;
  if (s[first] == '0' && (p - first > 1 || first != start)) return kBad;  // leading zero, or "-0"
  if (digits != nullptr) *digits = s.substr(start, p - start);
  return p + 1;
}

// The string "<len>:<bytes>" at pos: its end, or kBad when its length has a leading zero, is
// not followed by ":", or runs past the end.
size_t StringEnd(std::string_view s, size_t pos, std::string_view* bytes = nullptr) {
  size_t p = pos;
  uint64_t length = 0;
  while (p < s.size() && IsDigit(s[p])) {
    if (length > (std::numeric_limits<uint64_t>::max() - 9) / 10) return kBad;  // past any file
    length = length * 10 + static_cast<uint64_t>(s[p] - '0');
    ++p;
  }
  if (p == pos || p >= s.size() || s[p] != ':') return kBad;
  if (s[pos] == '0' && p - pos > 1) return kBad;
  ++p;
  if (length > s.size() - p) return kBad;
  if (bytes != nullptr) *bytes = s.substr(p, static_cast<size_t>(length));
  return p + static_cast<size_t>(length);
}

// The end of the value at pos, checking the grammar of everything in it, or kBad. Iterative:
// the nesting a file can drive is held in a small array of its own, never on the call stack;
// a container deeper than kMaxBencodeDepth (the value itself is level 1) breaks it.
size_t ValueEnd(std::string_view s, size_t pos) {
  enum Frame : uint8_t { kList, kDictKey, kDictValue };  // what the open container expects next
  std::array<Frame, kMaxBencodeDepth> frames;
  size_t depth = 0;
  size_t p = pos;
  while (true) {
    if (p >= s.size()) return kBad;
    const char c = s[p];
    if (c == 'e' && depth > 0 && frames[depth - 1] != kDictValue) {
      --depth;
      ++p;
    } else if (depth > 0 && frames[depth - 1] == kDictKey) {
      p = StringEnd(s, p);  // keys are strings
      if (p == kBad) return kBad;
      frames[depth - 1] = kDictValue;
      continue;
    } else if (c == 'i') {
      p = IntegerEnd(s, p);
    } else if (IsDigit(c)) {
      p = StringEnd(s, p);
    } else if (c == 'l' || c == 'd') {
      if (depth == frames.size()) return kBad;
      frames[depth++] = c == 'd' ? kDictKey : kList;
      ++p;
      continue;
    } else {
      return kBad;
    }
    if (p == kBad) return kBad;
    if (depth == 0) return p;
    if (frames[depth - 1] == kDictValue) frames[depth - 1] = kDictKey;  // a key (or the end) next
  }
}

// The value at pos of data already checked by ValueEnd. A container's end is left to be found
// when needed (EndOf): a walk that stops early never scans what it did not reach.
Value ValueAt(std::string_view s, size_t pos) {
  Value value;
  value.begin = pos;
  value.kind = s[pos] == 'i' ? 'i' : IsDigit(s[pos]) ? 's' : s[pos];
  switch (value.kind) {
    case 'i': value.end = IntegerEnd(s, pos, &value.text); break;
    case 's': value.end = StringEnd(s, pos, &value.text); break;
    default: value.end = kBad; break;
  }
  return value;
}

// The end of a value found by ValueAt.
size_t EndOf(std::string_view s, const Value& value) { return value.end != kBad ? value.end : ValueEnd(s, value.begin); }

// Calls visit(key, value) for each entry of a checked dictionary, in the file's order, until
// it returns false.
template <class Visit>
void ForEachEntry(std::string_view s, const Value& dict, Visit&& visit) {
  size_t p = dict.begin + 1;
  while (s[p] != 'e') {
    std::string_view key;
    p = StringEnd(s, p, &key);
    const Value value = ValueAt(s, p);
    if (!visit(key, value)) return;
    p = EndOf(s, value);
  }
}

// Calls visit(value) for each item of a checked list until it returns false.
template <class Visit>
void ForEachItem(std::string_view s, const Value& list, Visit&& visit) {
  size_t p = list.begin + 1;
  while (s[p] != 'e') {
    const Value value = ValueAt(s, p);
    if (!visit(value)) return;
    p = EndOf(s, value);
  }
}

// The first entry of each wanted key: a key that stands twice counts once, first. The walk
// ends once every key was found.
template <size_t N>
std::array<Value, N> FirstEntries(std::string_view s, const Value& dict, const std::array<std::string_view, N>& keys) {
  std::array<Value, N> found{};
  size_t missing = N;
  ForEachEntry(s, dict, [&](std::string_view key, const Value& value) {
    for (size_t i = 0; i < N; ++i)
      if (!found[i] && key == keys[i]) {
        found[i] = value;
        --missing;
      }
    return missing > 0;
  });
  return found;
}

// A length: a non-negative integer that fits 63 bits.
std::optional<uint64_t> LengthOf(const Value& value) {
  if (value.kind != 'i' || value.text.empty() || value.text[0] == '-') return std::nullopt;
  uint64_t length = 0;
  for (const char c : value.text) {
    const auto digit = static_cast<uint64_t>(c - '0');
    if (length > (kMaxTotal - digit) / 10) return std::nullopt;
    length = length * 10 + digit;
  }
  return length;
}

// Decodes one code point at s[i]; false (with `length` the maximal subpart) when the
// sequence there is ill-formed.
bool DecodeUtf8(std::string_view s, size_t i, char32_t& codePoint, size_t& length) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(s[at]); };
  const unsigned char lead = byte(i);
  length = 1;
  if (lead < 0x80) {
    codePoint = lead;
    return true;
  }
  size_t trail;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    trail = 1;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    trail = 2;
    codePoint = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    trail = 3;
    codePoint = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return false;
  }
  for (size_t k = 0; k < trail; ++k) {
    const size_t at = i + 1 + k;
    if (at >= s.size() || byte(at) < low || byte(at) > high) return false;
    codePoint = (codePoint << 6) | (byte(at) & 0x3F);
    length = k + 2;
    low = 0x80;
    high = 0xBF;
  }
  return true;
}

// The extension of a file's own name (after its last "."), or empty text.
std::string_view Extension(std::string_view fileName) {
  const size_t dot = fileName.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : fileName.substr(dot + 1);
}

bool SameAsciiLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (x != b[i]) return false;
  }
  return true;
}

// What the player opens, in small letters: video, then audio.
constexpr std::array<std::string_view, 28> kPlayableExtensions{
    "mkv", "mp4", "m4v", "avi", "mov", "wmv", "mpg", "mpeg", "ts",  "m2ts", "mts", "webm", "flv", "ogv", "3gp", "vob",
    "divx", "mp3", "flac", "ogg", "oga", "opus", "m4a", "aac", "wav", "wma", "ape", "mka"};

class SummaryBuilder {
 public:
  // Adds one file; false when the total would pass 2^63-1.
  bool Add(uint64_t length, std::string_view fileName) {
    if (length > kMaxTotal - summary_.totalLength) return false;
    summary_.totalLength += length;
    ++summary_.fileCount;
    if (IsPlayableFileName(fileName)) ++summary_.playableCount;
    return true;
  }
  TorrentSummary& Summary() { return summary_; }

 private:
  TorrentSummary summary_;
};

bool IsStringList(std::string_view s, const Value& list, bool utf8) {
  if (list.kind != 'l' || s[list.begin + 1] == 'e') return false;  // a non-empty list
  bool all = true;
  ForEachItem(s, list, [&](const Value& item) {
    all = item.kind == 's' && (!utf8 || IsValidUtf8(item.text));
    return all;
  });
  return all;
}

std::string_view LastString(std::string_view s, const Value& list) {
  std::string_view last;
  ForEachItem(s, list, [&](const Value& item) {
    last = item.text;
    return true;
  });
  return last;
}

// v1 multi-file: each entry a dictionary with a length and a path; padding files (an "attr"
// holding "p") must be well-formed too, but are not counted.
bool ReadFileList(std::string_view s, const Value& files, SummaryBuilder& builder) {
  if (files.kind != 'l') return false;
  bool good = true;
  ForEachItem(s, files, [&](const Value& file) {
    if (file.kind != 'd') return good = false;
    static constexpr std::array<std::string_view, 4> kKeys{"length", "path.utf-8", "path", "attr"};
    const auto [lengthValue, utf8Path, path, attr] = FirstEntries(s, file, kKeys);
    const std::optional<uint64_t> length = LengthOf(lengthValue);
    if (!length) return good = false;
    const Value* chosen = IsStringList(s, utf8Path, true) ? &utf8Path : IsStringList(s, path, false) ? &path : nullptr;
    if (chosen == nullptr) return good = false;
    if (attr.kind == 's' && attr.text.find('p') != std::string_view::npos) return true;
    return good = builder.Add(*length, LastString(s, *chosen));
  });
  return good;
}

// v2: the leaves of the file tree, each a key "" whose dictionary holds the length of the
// file named by the key above it. Walked with a stack of its own.
bool ReadFileTree(std::string_view s, const Value& tree, SummaryBuilder& builder) {
  if (tree.kind != 'd') return false;
  struct Node {
    std::string_view name;
    Value dict;
  };
  std::vector<Node> pending{{std::string_view(), tree}};
  while (!pending.empty()) {
    const Node node = pending.back();
    pending.pop_back();
    bool good = true;
    ForEachEntry(s, node.dict, [&](std::string_view key, const Value& value) {
      if (value.kind != 'd') return good = false;
      if (!key.empty()) {
        pending.push_back({key, value});
        return true;
      }
      static constexpr std::array<std::string_view, 1> kLength{"length"};
      const std::optional<uint64_t> length = LengthOf(FirstEntries(s, value, kLength)[0]);
      return good = length.has_value() && builder.Add(*length, node.name);
    });
    if (!good) return false;
  }
  return true;
}

TorrentSummary Malformed() { return {}; }

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    char32_t codePoint;
    size_t length;
    if (!DecodeUtf8(bytes, i, codePoint, length)) return false;
    i += length;
  }
  return true;
}

std::string CleanUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size();) {
    char32_t codePoint;
    size_t length;
    if (!DecodeUtf8(bytes, i, codePoint, length)) codePoint = U'\uFFFD';
    if (codePoint < 0x20 || codePoint == 0x7F) codePoint = U' ';
    AppendUtf8(out, codePoint);
    i += length;
  }
  return out;
}

bool IsPlayableFileName(std::string_view fileName) {
  const std::string_view extension = Extension(fileName);
  for (const std::string_view playable : kPlayableExtensions)
    if (SameAsciiLetters(extension, playable)) return true;
  return false;
}

TorrentSummary ReadTorrentBytes(std::string_view s) {
  if (s.empty() || s[0] != 'd' || ValueEnd(s, 0) == kBad) return Malformed();
  const Value top = ValueAt(s, 0);
  static constexpr std::array<std::string_view, 1> kInfo{"info"};
  const Value info = FirstEntries(s, top, kInfo)[0];
  if (info.kind != 'd') return Malformed();
  static constexpr std::array<std::string_view, 6> kKeys{"name.utf-8", "name",      "files",
                                                          "length",     "file tree", "meta version"};
  const auto [utf8Name, name, files, length, fileTree, metaVersion] = FirstEntries(s, info, kKeys);

  SummaryBuilder builder;
  TorrentSummary& summary = builder.Summary();
  if (utf8Name.kind == 's' && !utf8Name.text.empty() && IsValidUtf8(utf8Name.text))
    summary.name = CleanUtf8(utf8Name.text);
  else if (name.kind == 's' && !name.text.empty())
    summary.name = CleanUtf8(name.text);
  else
    return Malformed();

  // A hybrid torrent is read from its v1 part; "files" counts over "length".
  if (files) {
    if (!ReadFileList(s, files, builder)) return Malformed();
  } else if (length) {
    const std::optional<uint64_t> single = LengthOf(length);
    if (!single || !builder.Add(*single, summary.name)) return Malformed();
  } else {
    if (metaVersion.kind != 'i' || metaVersion.text != "2" || !ReadFileTree(s, fileTree, builder)) return Malformed();
  }
  summary.status = TorrentStatus::Ok;
  return summary;
}

TorrentSummary ReadTorrentFile(const std::string& path) {
  const FileBytes file = ReadWholeFile(path, kMaxTorrentFileBytes);
  TorrentSummary summary;
  switch (file.status) {
    case FileReadStatus::Ok: return ReadTorrentBytes(file.bytes);
    case FileReadStatus::Missing: summary.status = TorrentStatus::Missing; break;
    case FileReadStatus::TooLarge: summary.status = TorrentStatus::TooLarge; break;
    case FileReadStatus::Unreadable: summary.status = TorrentStatus::Unreadable; break;
  }
  return summary;
}

std::optional<uint64_t> MagnetExactLength(std::string_view link) {
  const size_t query = link.find('?');
  if (query == std::string_view::npos) return std::nullopt;
  for (size_t p = query + 1; p <= link.size();) {
    const size_t end = std::min(link.find('&', p), link.size());
    const std::string_view parameter = link.substr(p, end - p);
    if (parameter.substr(0, 3) == "xl=") {
      const std::string_view digits = parameter.substr(3);
      if (digits.empty()) return std::nullopt;
      uint64_t length = 0;
      for (const char c : digits) {
        if (!IsDigit(c)) return std::nullopt;
        const auto digit = static_cast<uint64_t>(c - '0');
        if (length > (kMaxTotal - digit) / 10) return std::nullopt;
        length = length * 10 + digit;
      }
      return length;
    }
    p = end + 1;
  }
  return std::nullopt;
}

}  // namespace qv
