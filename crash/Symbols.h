// Reader of the packed debug data that a module of the program carries in its section
// ".qvsym": procedures with their source file and line table, sorted by address.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "crash/ReportFormat.h"

namespace qv {

// Name of the section that holds the packed data.
inline constexpr char kSymbolSectionName[] = ".qvsym";

class SymbolTable {
 public:
  // Decodes packed data; nothing when it is not packed debug data or is damaged.
  static std::optional<SymbolTable> Parse(std::span<const uint8_t> packed);

  // Resolves a code address of the module loaded at `base`. Stack addresses are return
  // addresses: the line is the one of the byte before, the call that led there.
  std::optional<SymbolLocation> Resolve(uint64_t address, uint64_t base) const;

  size_t ProcedureCount() const { return procedures_.size(); }

 private:
  struct Procedure {
    uint32_t rva;
    uint32_t nameIndex;
    uint32_t fileIndex;  // 0: no line information, else index + 1
    uint32_t firstLineIndex;  // into lines_
    uint32_t lineCount;
    uint32_t firstLineNumber;  // where the procedure begins
  };
  struct Line {
    uint32_t rva;
    uint32_t number;
  };
  std::vector<std::string> strings_;
  std::vector<Procedure> procedures_;
  std::vector<Line> lines_;
};

// The unit of a source file: its file name without the extension.
std::string UnitOfSourceFile(const std::string& fileName);

}  // namespace qv
