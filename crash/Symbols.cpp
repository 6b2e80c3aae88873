/*
 * Decodes the bytes written by PackSymbols and looks up addresses in the result. Parse turns the
 * stored differences back into offsets and puts the lines of all procedures into one shared
 * vector, where each procedure owns a consecutive range. Resolve finds the procedure by binary
 * search, then the line within its range; it relies on the ascending order of the data and on the
 * index checks made in Parse.
 */
#include "crash/Symbols.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "crash/SymbolEncoding.h"

namespace qv {

// Only the last extension goes: "a.b.cpp" gives "a.b".
std::string UnitOfSourceFile(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::optional<SymbolTable> SymbolTable::Parse(std::span<const uint8_t> packed) {
  if (packed.size() < sizeof symbols::kMagic || std::memcmp(packed.data(), symbols::kMagic, sizeof symbols::kMagic))
    return std::nullopt;
  try {
    symbols::Reader in(packed.subspan(sizeof symbols::kMagic));
    SymbolTable table;
    table.strings_.resize(in.Count(1));
    for (std::string& text : table.strings_) text = in.Text();
    // A procedure takes at least four bytes, one each for offset, name, file and line count.
    table.procedures_.resize(in.Count(4));
    uint64_t rva = 0;
    for (Procedure& procedure : table.procedures_) {
      rva += in.Varint();
      procedure.rva = static_cast<uint32_t>(rva);
      procedure.nameIndex = static_cast<uint32_t>(in.Varint());
      procedure.fileIndex = static_cast<uint32_t>(in.Varint());
      // A file index may equal the string count because it is stored plus one: with four strings,
      // 4 means the last. Resolve uses both indices without checking again.
      if (procedure.nameIndex >= table.strings_.size() || procedure.fileIndex > table.strings_.size())
        return std::nullopt;
      procedure.firstLineIndex = static_cast<uint32_t>(table.lines_.size());
      procedure.lineCount = in.Count(2);
      // Mirrors the writer, which omits this number when there are no lines.
      procedure.firstLineNumber = procedure.lineCount ? static_cast<uint32_t>(in.Varint()) : 0;
      uint64_t lineRva = rva;
      int64_t number = 0;
      for (uint32_t i = 0; i < procedure.lineCount; ++i) {
        lineRva += in.Varint();
        number += in.Signed();
        table.lines_.push_back({static_cast<uint32_t>(lineRva), static_cast<uint32_t>(number)});
      }
    }
    return table;
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

std::optional<SymbolLocation> SymbolTable::Resolve(uint64_t address, uint64_t base) const {
  if (address < base || address - base > UINT32_MAX) return std::nullopt;
  const auto rva = static_cast<uint32_t>(address - base);
  // Finds the first procedure beyond the address; the one before it is the match. No ends are
  // stored, so an address in a gap or behind the last procedure counts to the one preceding it.
  auto after = std::upper_bound(procedures_.begin(), procedures_.end(), rva,
                                [](uint32_t value, const Procedure& p) { return value < p.rva; });
  if (after == procedures_.begin()) return std::nullopt;
  const Procedure& procedure = *std::prev(after);

  SymbolLocation location;
  location.procedure = strings_[procedure.nameIndex];
  location.procedureStart = base + procedure.rva;
  if (procedure.fileIndex == 0 || procedure.lineCount == 0) return location;

  location.sourceFile = strings_[procedure.fileIndex - 1];
  location.unit = UnitOfSourceFile(location.sourceFile);
  // A name that starts with a copy of the unit's name and a dot loses it.
  if (location.procedure.starts_with(location.unit + ".")) location.procedure.erase(0, location.unit.size() + 1);
  const auto first = lines_.begin() + procedure.firstLineIndex;
  const auto last = first + procedure.lineCount;
  // When a call is the last instruction of its line, the return address already belongs to the
  // next one. If that line starts at 0x1010, looking up 0x100F finds the calling line. At the very
  // start of a procedure there is no step back, which would leave it.
  const uint32_t target = rva > procedure.rva ? rva - 1 : rva;
  auto lineAfter =
      std::upper_bound(first, last, target, [](uint32_t value, const Line& l) { return value < l.rva; });
  // An address before the procedure's first line (its prologue) takes that first line.
  const Line& line = lineAfter == first ? *first : *std::prev(lineAfter);
  location.hasLine = true;
  location.line = line.number;
  location.lineStart = base + line.rva;
  location.procedureFirstLine = procedure.firstLineNumber;
  return location;
}

}  // namespace qv
