/*
 * Turns the text output of two binutils into the compact byte form that SymbolTable::Parse reads.
 * ParseNmOutput and ParseDecodedLines extract symbols and line rows with absolute addresses.
 * BuildProcedures sorts both, joins them by address, shortens the names through ProcedureName and
 * makes addresses relative to the image base, which PeImageBase can read from the executable.
 * PackSymbols then writes the result as differences between neighbours, so it depends on the
 * ascending order that BuildProcedures produces.
 */
#include "crash/SymbolPack.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <unordered_map>

#include "crash/SymbolEncoding.h"

namespace qv {
namespace {

// The lines are views into the caller's text, which must outlive them. A final newline adds no
// empty line, but blank lines in between are kept: "a\r\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Only blanks separate words, and runs of them count as one. The results point into the line,
// which ParseDecodedLines relies on when it computes offsets from them.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The prefix is removed by hand because from_chars does not accept it. The whole text has to be
// consumed, so "12g" fails although its first two digits parse.
bool ParseHex(std::string_view text, uint64_t& value) {
  if (text.starts_with("0x")) text.remove_prefix(2);
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

std::string_view BaseName(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Index of the "(" that opens the group closed by text[close].
size_t MatchingOpen(std::string_view text, size_t close) {
  // Walks left from the closing bracket: in "f(g())" with close at 5, the depth goes 1, 2, 1, 0
  // and the result is 1.
  int depth = 0;
  for (size_t i = close + 1; i-- > 0;) {
    if (text[i] == ')') ++depth;
    if (text[i] == '(' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

// How many "<" and "(" are open before text[end].
int BracketDepthAt(std::string_view text, size_t end) {
  int depth = 0;
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '<' || text[i] == '(') ++depth;
    if (text[i] == '>' || text[i] == ')') --depth;
  }
  return depth;
}

// An opening text without its closing character takes the rest of the string with it. Every pass
// therefore removes the opening text it found, and the loop ends.
void EraseAll(std::string& text, std::string_view open, char close) {
  for (size_t at; (at = text.find(open)) != std::string::npos;) {
    const size_t end = text.find(close, at);
    text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  }
}

}  // namespace

// The order of the steps matters: clone suffix and qualifiers stand behind the parameter list and
// would hide its closing bracket, and the search for the return type expects the list to be gone.
// "int qv::Make<int>(int) const [clone .cold]" shrinks to "int qv::Make<int>(int)", then "int
// qv::Make<int>", and loses "int" last.
std::string ProcedureName(std::string_view demangled) {
  std::string name(demangled);
  EraseAll(name, " [clone ", ']');
  EraseAll(name, "[abi:", ']');
  // Trailing qualifiers of a member function.
  for (bool trimmed = true; trimmed;) {
    // Qualifiers can be stacked, so the list is tried until a pass removes nothing: "f() const &"
    // loses " &" in the first pass and " const" in the second.
    trimmed = false;
    for (std::string_view suffix : {" const", " volatile", " &&", " &", " noexcept"}) {
      if (name.ends_with(suffix)) {
        name.resize(name.size() - suffix.size());
        trimmed = true;
      }
    }
  }
  if (name.ends_with(')')) {
    const size_t open = MatchingOpen(name, name.size() - 1);
    // With open at 0 the brackets are the whole name, and cutting there would leave nothing.
    if (open != std::string::npos && open > 0) name.resize(open);
  }
  // A template function's return type stands before the name, separated by a blank that
  // lies outside every bracket; "operator new" and the like keep their blank. The symbol of
  // an operator ("operator<", "operator()") is no bracket: the search starts before it.
  size_t scanEnd = name.size();
  // Only an "operator" outside all brackets moves the start of the search; for one inside template
  // arguments the scan still begins at the end of the name.
  if (const size_t op = name.rfind("operator"); op != std::string::npos && BracketDepthAt(name, op) == 0)
    scanEnd = op;
  int angle = 0, paren = 0;
  for (size_t i = scanEnd; i-- > 0;) {
    const char c = name[i];
    if (c == '>') ++angle;
    if (c == '<') --angle;
    if (c == ')') ++paren;
    if (c == '(') --paren;
    if (c == ' ' && angle == 0 && paren == 0) {
      const std::string_view before = std::string_view(name).substr(0, i);
      if (before.ends_with("operator")) continue;
      return name.substr(i + 1);
    }
  }
  return name;
}

std::vector<FunctionSymbol> ParseNmOutput(std::string_view text) {
  std::vector<FunctionSymbol> symbols;
  for (std::string_view line : SplitLines(text)) {
    // "0000000140001450 T qv::Foo(int)"
    const size_t first = line.find(' ');
    // The type letter needs a blank on both sides and at least one character of name after it. In
    // the sample line the first blank is at 16, the letter at 17 and the name starts at 19.
    if (first == std::string_view::npos || line.size() < first + 4 || line[first + 2] != ' ') continue;
    const char type = line[first + 1];
    if (type != 't' && type != 'T' && type != 'W') continue;
    uint64_t address;
    if (!ParseHex(line.substr(0, first), address)) continue;
    std::string_view name = line.substr(first + 3);
    if (name.empty() || name.front() == '.') continue;  // section and local labels
    symbols.push_back({address, std::string(name)});
  }
  return symbols;
}

// A small state machine: each heading sets currentPath, which applies to the rows below it until
// the next heading. Lines that fit neither form are skipped.
std::vector<LineRow> ParseDecodedLines(std::string_view text) {
  std::vector<LineRow> rows;
  std::string currentPath;
  for (std::string_view line : SplitLines(text)) {
    if (line.empty()) continue;
    // The columns of a row are padded with several blanks, so a line holding two blanks in a row
    // is not taken for a heading even if it ends in a colon.
    if (line.back() == ':' && line.find("  ") == std::string_view::npos) {
      // A file heading: "CU: ./dir/file.cpp:", "/usr/include/x.h:" or "file.cpp:".
      if (line.starts_with("CU: ")) line.remove_prefix(4);
      currentPath = std::string(line.substr(0, line.size() - 1));
      continue;
    }
    // "file.cpp   12   0x140001450   [view]   [x]"; the file name may hold blanks, so the
    // row is read from the address backwards.
    const std::vector<std::string_view> words = Words(line);
    // The initial value means no address was found. The last word starting with "0x" wins, so such
    // a word in a file name does no harm, and at least two words must precede it: the file name
    // and the line number.
    size_t addressAt = words.size();
    for (size_t i = 0; i < words.size(); ++i)
      if (words[i].starts_with("0x")) addressAt = i;
    if (addressAt < 2 || addressAt == words.size()) continue;
    uint64_t address;
    if (!ParseHex(words[addressAt], address)) continue;
    uint32_t number = 0;
    const std::string_view lineWord = words[addressAt - 1];
    // A dash leaves the number at 0, the mark for the end of a sequence that BuildProcedures
    // skips.
    if (lineWord != "-") {
      auto [end, error] = std::from_chars(lineWord.data(), lineWord.data() + lineWord.size(), number);
      if (error != std::errc() || end != lineWord.data() + lineWord.size()) continue;
    }
    // Both views point into the same text, so the pointer difference is the column where the line
    // number starts. Everything before it, less the padding, is the file name.
    const std::string_view rowFile = line.substr(0, lineWord.data() - line.data());
    // Under the heading "/src/long_name.cpp:" a row that shows only "name.cpp" still matches the
    // end of the base name and gets the full path.
    const std::string_view fileName = rowFile.substr(0, rowFile.find_last_not_of(' ') + 1);
    // Without --wide, objdump cuts long names at the left.
    std::string path = BaseName(currentPath).ends_with(fileName) ? currentPath : std::string(fileName);
    rows.push_back({address, number, std::move(path)});
  }
  return rows;
}

// Takes both lists by value because it sorts them. The sorts must be stable: of several symbols at
// one address the first listed gives the name, and of several rows at one address the last listed
// counts.
std::vector<PackedProcedure> BuildProcedures(std::vector<FunctionSymbol> functions, std::vector<LineRow> rows,
                                             uint64_t imageBase) {
  std::stable_sort(functions.begin(), functions.end(),
                   [](const FunctionSymbol& a, const FunctionSymbol& b) { return a.address < b.address; });
  std::stable_sort(rows.begin(), rows.end(), [](const LineRow& a, const LineRow& b) { return a.address < b.address; });
  std::vector<PackedProcedure> procedures;
  // Starts ascend, so this cursor only moves forward; the inner loop scans ahead with its own
  // index.
  size_t row = 0;
  for (size_t f = 0; f < functions.size(); ++f) {
    const uint64_t start = functions[f].address;
    // Addresses are stored as 32-bit offsets from the image base, so symbols outside that range
    // are left out.
    if (start < imageBase || start - imageBase > UINT32_MAX) continue;
    if (f > 0 && functions[f - 1].address == start) continue;  // an alias of the procedure before
    uint64_t end = UINT64_MAX;
    // Aliases share the start, so the end is the next different address. The last procedure has
    // none and keeps the maximum, which gives it all remaining rows.
    for (size_t n = f + 1; n < functions.size(); ++n)
      if (functions[n].address != start) {
        end = functions[n].address;
        break;
      }
    PackedProcedure procedure;
    procedure.rva = static_cast<uint32_t>(start - imageBase);
    procedure.name = ProcedureName(functions[f].name);
    while (row < rows.size() && rows[row].address < start) ++row;
    // The procedure's own source file is the one of its first row; rows of other files are
    // code inlined from them and stay with the line that called it.
    std::string ownPath;
    for (size_t r = row; r < rows.size() && rows[r].address < end; ++r) {
      if (rows[r].line == 0) continue;
      // The first row with a line number decides both values. firstLine is stored apart from the
      // rows because a later row at the same address can replace that first one.
      if (ownPath.empty()) {
        ownPath = rows[r].path;
        procedure.firstLine = rows[r].line;
      }
      if (rows[r].path != ownPath) continue;
      const auto rva = static_cast<uint32_t>(rows[r].address - imageBase);
      // A later row at the same address replaces the earlier one, and only then are equal
      // neighbours merged. Rows (0x10, 5), (0x10, 6), (0x14, 6), (0x18, 7) leave (0x10, 6) and
      // (0x18, 7).
      if (!procedure.lines.empty() && procedure.lines.back().rva == rva) procedure.lines.pop_back();
      if (!procedure.lines.empty() && procedure.lines.back().number == rows[r].line) continue;
      procedure.lines.push_back({rva, rows[r].line});
    }
    // Rows were compared by full path, which keeps files of the same name in different folders
    // apart; only the base name is stored.
    if (!procedure.lines.empty()) procedure.sourceFile = std::string(BaseName(ownPath));
    procedures.push_back(std::move(procedure));
  }
  return procedures;
}

// The layout is the magic, the string table, then the procedures. SymbolTable::Parse reads the
// fields in exactly this order, so the two must change together.
std::vector<uint8_t> PackSymbols(const std::vector<PackedProcedure>& procedures) {
  std::vector<std::string> strings;
  std::unordered_map<std::string, uint32_t> indexOf;
  // Gives equal texts one index, so procedures from the same source file share a single string.
  auto intern = [&](const std::string& text) {
    auto [it, added] = indexOf.try_emplace(text, static_cast<uint32_t>(strings.size()));
    if (added) strings.push_back(text);
    return it->second;
  };
  struct Coded {
    uint32_t name, file;
  };
  std::vector<Coded> coded;
  // All strings are interned before anything is written, because the table precedes the procedures
  // that refer to it. File indices are shifted by one to keep 0 for "no lines".
  for (const PackedProcedure& p : procedures)
    coded.push_back({intern(p.name), p.lines.empty() ? 0 : intern(p.sourceFile) + 1});

  std::vector<uint8_t> out(std::begin(symbols::kMagic), std::end(symbols::kMagic));
  symbols::PutVarint(out, strings.size());
  for (const std::string& text : strings) {
    symbols::PutVarint(out, text.size());
    out.insert(out.end(), text.begin(), text.end());
  }
  symbols::PutVarint(out, procedures.size());
  uint32_t previousRva = 0;
  for (size_t i = 0; i < procedures.size(); ++i) {
    const PackedProcedure& p = procedures[i];
    // Starts at 0x1000 and 0x1040 are written as 0x1000 and 0x40. The subtraction is unsigned, so
    // a descending order would wrap around.
    symbols::PutVarint(out, p.rva - previousRva);
    previousRva = p.rva;
    symbols::PutVarint(out, coded[i].name);
    symbols::PutVarint(out, coded[i].file);
    symbols::PutVarint(out, coded[i].file ? p.lines.size() : 0);
    // Without lines the record ends at its zero line count; the reader then expects no first line
    // number either.
    if (!coded[i].file) continue;
    symbols::PutVarint(out, p.firstLine);
    uint32_t lineRva = p.rva;
    int64_t number = 0;
    for (const PackedLine& line : p.lines) {
      symbols::PutVarint(out, line.rva - lineRva);
      symbols::PutSigned(out, int64_t(line.number) - number);
      lineRva = line.rva;
      number = line.number;
    }
  }
  return out;
}

uint64_t PeImageBase(std::string_view bytes) {
  // Reads little-endian, so the bytes 4D 5A give 0x5A4D. A read past the end yields 0, which
  // matches none of the signatures below and makes a truncated file end in the result 0.
  auto read = [&](size_t at, size_t size) -> uint64_t {
    if (at + size > bytes.size()) return 0;
    uint64_t value = 0;
    for (size_t i = size; i-- > 0;) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return value;
  };
  if (read(0, 2) != 0x5A4D) return 0;                       // "MZ"
  const size_t pe = read(0x3C, 4);
  if (read(pe, 4) != 0x4550) return 0;                      // "PE\0\0"
  // Skips the 4-byte signature and the 20-byte file header.
  const size_t optional = pe + 24;
  switch (read(optional, 2)) {
    case 0x20B: return read(optional + 24, 8);              // PE32+
    case 0x10B: return read(optional + 28, 4);              // PE32
    default: return 0;
  }
}

}  // namespace qv
