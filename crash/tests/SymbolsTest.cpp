/*
 * Checks how listings from nm and objdump become a table that answers which procedure and source
 * line an address belongs to. The PackedSymbols fixture runs the chain in its fixed order: decoded
 * lines and hand-written symbols go to BuildProcedures, the result to PackSymbols, and those bytes
 * to SymbolTable::Parse. Its tests share the sample kDecodedLines, so changing an address or line
 * there shifts the expected values of several tests. The parsers, the name shortening and the PE
 * header reader are also tested alone.
 */
#include "crash/Symbols.h"

#include <gtest/gtest.h>

#include "crash/SymbolPack.h"

namespace qv {
namespace {

// A cut at the first parenthesis or the last blank would fail here: "(anonymous namespace)",
// "operator()" and "Call<void (*)(int)>" hold parentheses that belong to the name, and "operator
// bool" and "operator new" hold a blank that does.
TEST(ProcedureName, DropsParametersQualifiersClonesAndReturnType) {
  const std::pair<const char*, const char*> cases[] = {
      {"WinMain", "WinMain"},
      {"qv::RunChooser()", "qv::RunChooser"},
      {"qv::TfMain::lPlayMouseDown(HWND__*, int) const", "qv::TfMain::lPlayMouseDown"},
      {"qv::(anonymous namespace)::Helper(int) [clone .cold]", "qv::(anonymous namespace)::Helper"},
      {"std::vector<int, std::allocator<int> > qv::Make<int>(int)", "qv::Make<int>"},
      {"qv::K::operator()(int) const", "qv::K::operator()"},
      {"operator new(unsigned long long)", "operator new"},
      {"qv::Name[abi:cxx11](std::string const&) &&", "qv::Name"},
      {"void qv::Call<void (*)(int)>(void (*)(int))", "qv::Call<void (*)(int)>"},
      {"qv::operator<(qv::A const&, qv::A const&)", "qv::operator<"},
      {"std::ostream& std::operator<< <std::char_traits<char> >(std::ostream&, char const*)",
       "std::operator<< <std::char_traits<char> >"},
      {"qv::Holder::operator bool() const", "qv::Holder::operator bool"},
      {"qv::Iter::operator->() const", "qv::Iter::operator->"},
  };
  for (auto [demangled, expected] : cases) EXPECT_EQ(ProcedureName(demangled), expected) << demangled;
}

// Of six lines three remain, in input order: the section symbol .text goes although its type is t
// like helper's, and the D and U lines go as no code. Parameters stay in the name at this stage;
// the fixture's procedures show them removed later.
TEST(ParseNmOutput, KeepsCodeSymbolsOnly) {
  const auto symbols = ParseNmOutput(
      "0000000140001000 t .text\r\n"
      "0000000140001450 T qv::Foo(int)\n"
      "0000000140001500 t helper\n"
      "0000000140003000 D some_data\n"
      "                 U undefined_one\n"
      "0000000140001600 W weak_one()\n");
  ASSERT_EQ(symbols.size(), 3u);
  EXPECT_EQ(symbols[0].address, 0x140001450u);
  EXPECT_EQ(symbols[0].name, "qv::Foo(int)");
  EXPECT_EQ(symbols[1].name, "helper");
  EXPECT_EQ(symbols[2].name, "weak_one()");
}

// The shape of `objdump --dwarf=decodedline` output of binutils 2.40.
constexpr char kDecodedLines[] =
    "\n"
    "a.exe:     file format pei-x86-64\n"
    "\n"
    "Contents of the .debug_line section:\n"
    "\n"
    "CU: ./src/a.cpp:\n"
    "File name                            Line number    Starting address    View    Stmt\n"
    "a.cpp                                          9         0x140001000               x\n"
    "a.cpp                                         10         0x140001000       1       x\n"
    "a.cpp                                         11         0x140001008               x\n"
    "\n"
    "/usr/include/c++/bits/basic_string.h:\n"
    "basic_string.h                               200         0x140001010        \n"
    "\n"
    "./src/a.cpp:\n"
    "a.cpp                                         12         0x140001020       1       x\n"
    "a.cpp                                         20         0x140001040               x\n"
    "a.cpp                                         21         0x140001050               x\n"
    "a.cpp                                          -         0x140001060\n";

// The second row carries only the tail of the file name, so the full path must come from the "CU:"
// heading above the rows.
TEST(ParseDecodedLines, LongFileNamesInWideAndNarrowOutput) {
  const auto rows = ParseDecodedLines(
      "CU: /src/a_very_long_source_file_name_for_objdump_test.cpp:\n"
      "File name                            Line number    Starting address    View    Stmt\n"
      "a_very_long_source_file_name_for_objdump_test.cpp            1         0x140001530               x\n"
      "urce_file_name_for_objdump_test.cpp            2         0x140001545               x\n");
  ASSERT_EQ(rows.size(), 2u);
  for (const LineRow& row : rows) EXPECT_EQ(row.path, "/src/a_very_long_source_file_name_for_objdump_test.cpp");
  EXPECT_EQ(rows[1].line, 2u);
}

TEST(ParseDecodedLines, ReadsRowsWithTheirFullPaths) {
  const auto rows = ParseDecodedLines(kDecodedLines);
  // Three rows of a.cpp, one of the header, then four of a.cpp again, the closing "-" row among
  // them.
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0].path, "./src/a.cpp");
  EXPECT_EQ(rows[1].line, 10u);
  EXPECT_EQ(rows[1].address, 0x140001000u);
  EXPECT_EQ(rows[3].path, "/usr/include/c++/bits/basic_string.h");
  EXPECT_EQ(rows[3].line, 200u);
  EXPECT_EQ(rows[4].path, "./src/a.cpp");
  EXPECT_EQ(rows[7].line, 0u);  // end of sequence
}

class PackedSymbols : public ::testing::Test {
 protected:
  // The image base the sample addresses assume: 0x140001040 less this is the offset 0x1040 used in
  // the tests below.
  static constexpr uint64_t kBase = 0x140000000;
  void SetUp() override {
    // First at 0x1000 (begins at line 9; lines 10-12 with inlined string code), an alias of it, second at 0x1040
    // (lines 20-21), a line-less third at 0x1100.
    procedures_ = BuildProcedures({{0x140001040, "qv::Second(int)"},
                                   {0x140001000, "qv::First()"},
                                   {0x140001000, "qv::FirstAlias()"},
                                   {0x140001100, "memcpy"}},
                                  ParseDecodedLines(kDecodedLines), kBase);
    packed_ = PackSymbols(procedures_);
    table_ = SymbolTable::Parse(packed_);
    // A fatal failure here makes GoogleTest skip the test body, so the tests may use table_
    // without checking it.
    ASSERT_TRUE(table_);
  }
  std::vector<PackedProcedure> procedures_;
  std::vector<uint8_t> packed_;
  std::optional<SymbolTable> table_;
};

TEST_F(PackedSymbols, BuildKeepsOneProcedurePerAddressAndItsOwnFilesLines) {
  // Four symbols give three procedures, sorted by address although the input is not; of the two
  // names at 0x140001000 the one listed first stays.
  ASSERT_EQ(procedures_.size(), 3u);
  EXPECT_EQ(procedures_[0].name, "qv::First");
  EXPECT_EQ(procedures_[0].sourceFile, "a.cpp");
  EXPECT_EQ(procedures_[0].firstLine, 9u);
  ASSERT_EQ(procedures_[0].lines.size(), 3u);  // the inlined header row and line 9 at the same address as 10 go
  EXPECT_EQ(procedures_[0].lines[2].number, 12u);
  EXPECT_EQ(procedures_[1].lines.size(), 2u);
  EXPECT_TRUE(procedures_[2].lines.empty());
  EXPECT_TRUE(procedures_[2].sourceFile.empty());
}

TEST_F(PackedSymbols, ResolvesReturnAddressesToTheLineOfTheCall) {
  struct Case {
    uint64_t rva;
    const char* procedure;
    uint32_t line;
    uint64_t lineStartRva;
  } cases[] = {
      {0x1001, "qv::First", 10, 0x1000},
      {0x1009, "qv::First", 11, 0x1008},
      {0x1008, "qv::First", 10, 0x1000},  // a return address at a line's start belongs to the call before
      {0x1015, "qv::First", 11, 0x1008},  // inside inlined header code: the line that led there
      {0x1030, "qv::First", 12, 0x1020},
      {0x1044, "qv::Second", 20, 0x1040},
  };
  for (const Case& c : cases) {
    auto at = table_->Resolve(kBase + c.rva, kBase);
    ASSERT_TRUE(at) << std::hex << c.rva;
    EXPECT_EQ(at->procedure, c.procedure);
    EXPECT_TRUE(at->hasLine);
    EXPECT_EQ(at->line, c.line) << std::hex << c.rva;
    EXPECT_EQ(at->lineStart, kBase + c.lineStartRva) << std::hex << c.rva;
    EXPECT_EQ(at->unit, "a");
    EXPECT_EQ(at->sourceFile, "a.cpp");
  }
  EXPECT_EQ(table_->Resolve(kBase + 0x1044, kBase)->procedureFirstLine, 20u);
  EXPECT_EQ(table_->Resolve(kBase + 0x1030, kBase)->procedureFirstLine, 9u);
}

TEST_F(PackedSymbols, RelocatedBaseAndAddressesWithoutProcedure) {
  // Only offsets from the base are looked up, and results are given relative to the base passed
  // in: 0x1044 finds the procedure at 0x1040 wherever the image was loaded.
  const uint64_t relocated = 0x7FF500000000;
  auto at = table_->Resolve(relocated + 0x1044, relocated);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->procedureStart, relocated + 0x1040);
  EXPECT_EQ(at->lineStart, relocated + 0x1040);

  // The last procedure has no known end, so 0x1180 still counts as part of memcpy, which starts at
  // 0x1100.
  auto lineless = table_->Resolve(kBase + 0x1180, kBase);
  ASSERT_TRUE(lineless);
  EXPECT_FALSE(lineless->hasLine);
  EXPECT_EQ(lineless->procedure, "memcpy");
  EXPECT_TRUE(lineless->unit.empty());

  EXPECT_FALSE(table_->Resolve(kBase + 0xFFF, kBase));  // before the first procedure
  // Below the base the unsigned offset would wrap to a huge value and seem to lie in the last
  // procedure.
  EXPECT_FALSE(table_->Resolve(kBase - 1, kBase));
}

TEST_F(PackedSymbols, DamagedDataIsRejectedNotRead) {
  EXPECT_FALSE(SymbolTable::Parse({}));
  std::vector<uint8_t> wrongMagic = packed_;
  wrongMagic[0] = 'X';
  EXPECT_FALSE(SymbolTable::Parse(wrongMagic));
  // Every proper prefix must fail, the empty one included; the full length is what SetUp parses.
  for (size_t length = 0; length < packed_.size(); ++length)
    EXPECT_FALSE(SymbolTable::Parse({packed_.data(), length})) << length;
  std::vector<uint8_t> hugeCount(packed_.begin(), packed_.begin() + 8);
  hugeCount.insert(hugeCount.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
  EXPECT_FALSE(SymbolTable::Parse(hugeCount));
}

TEST(PeImageBase, ReadsPe32PlusAndPe32Headers) {
  std::string image(0x200, '\0');
  // The field at 0x3C holds the offset of the PE signature, 0x80. Four signature bytes and a
  // 20-byte file header follow, so the optional header starts at 0x98.
  image[0] = 'M', image[1] = 'Z', image[0x3C] = char(0x80);
  image[0x80] = 'P', image[0x81] = 'E';
  image[0x98] = char(0x0B), image[0x99] = char(0x02);  // PE32+
  // Wider than 32 bits, so reading only half of the eight-byte field would show.
  const uint64_t base = 0x3A0000000;
  for (int i = 0; i < 8; ++i) image[0x98 + 24 + i] = char(base >> (8 * i));
  EXPECT_EQ(PeImageBase(image), base);
  image[0x99] = char(0x01);  // PE32: a 32-bit field four bytes further
  // Little-endian 0x00400000. The bytes at offset 24 still hold part of the earlier base, so
  // reading the PE32+ position would give a wrong value.
  image[0x98 + 28] = 0, image[0x98 + 29] = 0, image[0x98 + 30] = 0x40, image[0x98 + 31] = 0;
  EXPECT_EQ(PeImageBase(image), 0x400000u);
  // Cut before the optional header at 0x98: zero stands for no readable base.
  EXPECT_EQ(PeImageBase(image.substr(0, 0x90)), 0u);
  EXPECT_EQ(PeImageBase("not an image"), 0u);
}

}  // namespace
}  // namespace qv
