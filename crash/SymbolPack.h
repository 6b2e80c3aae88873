// Writer of the packed debug data (see Symbols.h), built from what the mingw binutils tell
// about a linked executable: `nm -C` for procedures, `objdump --dwarf=decodedline` for lines.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct PackedLine {
  uint32_t rva;
  uint32_t number;
};

struct PackedProcedure {
  uint32_t rva = 0;
  std::string name;
  std::string sourceFile;          // file name without folder; empty without lines
  uint32_t firstLine = 0;          // the line of its first row: where the procedure begins
  std::vector<PackedLine> lines;   // ascending rva; of several rows at one address the last
};

// Serialises procedures sorted by rva.
std::vector<uint8_t> PackSymbols(const std::vector<PackedProcedure>& procedures);

struct FunctionSymbol {
  uint64_t address;
  std::string name;  // demangled
};
// Code symbols ("t", "T", "W") of `nm -C` output, in the order given.
std::vector<FunctionSymbol> ParseNmOutput(std::string_view text);

struct LineRow {
  uint64_t address;
  uint32_t line;  // 0 marks the end of a sequence
  std::string path;
};
// Rows of `objdump --dwarf=decodedline` output, in the order given.
std::vector<LineRow> ParseDecodedLines(std::string_view text);

// A demangled name without its parameter list, qualifiers, clone suffix and return type:
// "int qv::Make<int>(int) const [clone .cold]" gives "qv::Make<int>".
std::string ProcedureName(std::string_view demangled);

// Procedures of the image at `imageBase`, each with the line rows of its own source file
// that lie between its start and the next procedure's start.
std::vector<PackedProcedure> BuildProcedures(std::vector<FunctionSymbol> functions, std::vector<LineRow> rows,
                                             uint64_t imageBase);

// ImageBase of a PE image file's optional header (PE32+ or PE32); 0 when the bytes are no
// such image.
uint64_t PeImageBase(std::string_view fileBytes);

}  // namespace qv
