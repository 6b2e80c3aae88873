/*
 * Checks the text layer of the report with fixed inputs, so exact strings can be compared without
 * a real crash or a particular machine. FormatText is the base, with its own number and padding
 * rules, and the later tests compare whole lines for stack entries, modules, system and processor.
 * Those tests fill a plain struct, format it, then change a field or two and format it again to
 * show which part of the line depends on them.
 */
#include "crash/ReportFormat.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"

namespace qv {
namespace {

// Hex digits are upper case. A precision on %x sets the least number of digits, while %p has at
// least eight and grows for larger addresses. A width pads but does not cut, whereas a precision
// on %s cuts after that many characters.
TEST(FormatText, FollowsTheReportsNumberRules) {
  struct Case {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
  } cases[] = {
      {"Build: %x", {uint64_t(2600)}, "Build: A28"},
      {"%x", {uint64_t(0)}, "0"},
      {"[%p]", {uint64_t(0x4A2B)}, "[00004A2B]"},
      {"[%p]", {uint64_t(0x14000A2B0)}, "[14000A2B0]"},  // a 64-bit address keeps every digit
      {"<%.8x> ", {uint64_t(0xabc)}, "<00000ABC> "},
      {"{%-12s}", {std::string("kernel32.dll")}, "{kernel32.dll}"},
      {"{%-12s}", {std::string("a.exe")}, "{a.exe       }"},
      {"{%-12s}", {std::string("quorvane_long.exe")}, "{quorvane_long.exe}"},
      {"{%-12s}", {std::string("進撃.exe")}, "{進撃.exe      }"},  // widths count characters
      {"{%8s}", {std::string("caf\xC3\xA9")}, "{    caf\xC3\xA9}"},
      {"<%.2s>", {std::string("\xC3\xA9\xF0\x9F\x98\x80z")}, "<\xC3\xA9\xF0\x9F\x98\x80>"},  // never half a character
      {"%d; free %d", {int64_t(-3), uint64_t(7)}, "-3; free 7"},
      {"%u.%u", {uint64_t(1), uint64_t(22)}, "1.22"},
      {"100%% %s", {std::string("done")}, "100% done"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.format, c.args), c.expected) << c.format;
}

// In order: too few arguments, text for a number, a number for text, a lone percent sign at the
// end, and an unknown conversion letter.
TEST(FormatText, RaisesOnFormatsThatDoNotMatchTheArguments) {
  EXPECT_THROW(FormatText("%s %s", {std::string("one")}), EConvertError);
  EXPECT_THROW(FormatText("%d", {std::string("text")}), EConvertError);
  EXPECT_THROW(FormatText("%s", {uint64_t(1)}), EConvertError);
  EXPECT_THROW(FormatText("trailing %", {}), EConvertError);
  EXPECT_THROW(FormatText("%q", {uint64_t(1)}), EConvertError);
}

// The points within a hundred are 0, 20, 33, 50, 60, 66, 80, 90 and 100, and a tie goes to the
// higher one. So 26 falls to 20 (6 away against 7), while 10, halfway between 0 and 20, becomes
// 20. From 95 upwards the value carries into the next hundred, as in 2395 to 2400.
TEST(RoundFrequency, MovesToTheNearestPointOfItsHundred) {
  const std::pair<int, int> cases[] = {
      {0, 0},       {9, 0},       {10, 20},     {26, 20},    {27, 33},     {41, 33},    {42, 50},
      {55, 60},     {63, 66},     {64, 66},     {73, 80},    {85, 90},     {95, 100},   {2394, 2390},
      {2395, 2400}, {2999, 3000}, {3466, 3466}, {1733, 1733}, {1728, 1733}, {1710, 1720},
  };
  for (auto [input, expected] : cases) EXPECT_EQ(RoundFrequency(input), expected) << input;
}

// The arguments are positions in the list, and the result is 1, -1 or 0. A 64-bit difference
// squeezed into an int could lose its high part and with it the order.
TEST(SortModulesListByAddressCompare, ComparesWholeBaseAddresses) {
  const std::vector<ModuleEntry> list{{"a", 0x7FFA00001000}, {"b", 0x140000000}, {"c", 0x140000000}, {"d", 0x00001000}};
  EXPECT_EQ(SortModulesListByAddressCompare(list, 0, 1), 1);
  EXPECT_EQ(SortModulesListByAddressCompare(list, 1, 0), -1);
  EXPECT_EQ(SortModulesListByAddressCompare(list, 1, 2), 0);
  // Equal low 32 bits: the high part decides.
  EXPECT_EQ(SortModulesListByAddressCompare(list, 0, 3), 1);
  EXPECT_EQ(SortModulesListByAddressCompare(list, 3, 0), -1);
}

TEST(SortModulesByAddress, OrdersAscendingWhateverTheInputOrder) {
  // The bases lie on both sides of the 4 GB limit, so sorting by the low 32 bits would give
  // another order.
  std::vector<ModuleEntry> list{{"ntdll", 0x7FFA00000000}, {"exe", 0x140000000}, {"dll", 0x3A0000000},
                                {"low", 0x10000000}};
  SortModulesByAddress(list);
  std::vector<std::string> order;
  for (const auto& m : list) order.push_back(m.path);
  EXPECT_EQ(order, (std::vector<std::string>{"low", "exe", "dll", "ntdll"}));
}

class StackEntryLine : public ::testing::Test {
 protected:
  // Leaves location unset, so the entry counts as unresolved until a test assigns one.
  StackEntry Entry(uint64_t address) {
    StackEntry entry;
    entry.address = address;
    entry.moduleName = "quorvane.exe";
    entry.moduleBase = 0x140000000;
    return entry;
  }
  // Carries no line information. The start lies 0x45 below the address 0x140012345 used in the
  // tests.
  SymbolLocation Procedure() {
    SymbolLocation at;
    at.unit = "Chooser_win";
    at.procedure = "qv::RunChooser";
    at.procedureStart = 0x140012300;
    return at;
  }
};

TEST_F(StackEntryLine, WithLineInformation) {
  StackEntry entry = Entry(0x140012345);
  SymbolLocation at = Procedure();
  at.hasLine = true;
  at.sourceFile = "Chooser_win.cpp";
  at.line = 42;
  at.procedureFirstLine = 40;
  at.lineStart = 0x140012340;
  entry.location = at;
  EXPECT_EQ(FormatStackEntryLine(entry),
            "(00011345){quorvane.exe} [140012345] Chooser_win.qv::RunChooser (Line 42, \"Chooser_win.cpp\" + 2) + $5");
  // Before its line's start, and without a known first line.
  entry.location->lineStart = 0x140012350;
  // Zero means the first line is unknown, so the "+ 2" goes away. The address is now 0xB before
  // the line's start, printed with a minus sign and not as a wrapped unsigned number.
  entry.location->procedureFirstLine = 0;
  EXPECT_EQ(FormatStackEntryLine(entry),
            "(00011345){quorvane.exe} [140012345] Chooser_win.qv::RunChooser (Line 42, \"Chooser_win.cpp\") - $B");
}

TEST_F(StackEntryLine, ProcedureWithoutLines) {
  StackEntry entry = Entry(0x140012345);
  entry.location = Procedure();
  // Without a line, the offset counts from the start of the procedure: 0x12345 - 0x12300 = 0x45.
  EXPECT_EQ(FormatStackEntryLine(entry), "(00011345){quorvane.exe} [140012345] Chooser_win.qv::RunChooser + $45");
  // An empty unit takes its dot with it, so the line does not begin the name with a stray ".".
  entry.location->unit.clear();
  entry.moduleName = "kernel32.dll";
  EXPECT_EQ(FormatStackEntryLine(entry), "(00011345){kernel32.dll} [140012345] qv::RunChooser + $45");
}

TEST_F(StackEntryLine, UnresolvedAndOutsideAnyModule) {
  StackEntry entry = Entry(0x140002000);
  EXPECT_EQ(FormatStackEntryLine(entry), "(00001000){quorvane.exe} [140002000]");
  entry.moduleName = "a.dll";
  // The first 25 characters are 10 for the relative address, 14 for the name padded to twelve
  // inside braces, and one space.
  EXPECT_EQ(FormatStackEntryLine(entry).substr(0, 25), "(00001000){a.dll       } ");
  // With no module there is nothing to count from, so the full address appears in both places,
  // without the 0x1000 subtracted, and the name is twelve blanks.
  StackEntry loose;
  loose.address = 0x1234;
  EXPECT_EQ(FormatStackEntryLine(loose), "(00001234){            } [00001234]");
}

TEST(ModuleLines, PrefixVersionDescriptionAndUnitRecords) {
  ModuleReport module;
  module.base = 0x140000000;
  module.path = "C:\\Program Files\\Quorvane\\quorvane.exe";
  // Equal to the actual base, so the version line is indented with spaces instead of the preferred
  // address.
  module.preferredBase = 0x140000000;
  module.version = FileVersion{1, 0, 0, 1, "1.0.0.1", "Quorvane"};
  // The first inner list is empty and adds nothing. The records of the second follow under a
  // single heading.
  module.unitModules = {{}, {{"app/", "main_win.cpp", "1a2b3c4", "2026-12-15"}, {"ui/", "Chooser_win.cpp", "r", "d"}}};
  std::vector<std::string> lines;
  AppendModuleLines(module, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "[140000000] C:\\Program Files\\Quorvane\\quorvane.exe",
                       "           1.0.0.1 - 1.0.0.1",
                       "           Quorvane",
                       "           Unit versioning information:",
                       "             app/ main_win.cpp 1a2b3c4 2026-12-15",
                       "             ui/ Chooser_win.cpp r d",
                   }));
}

TEST(ModuleLines, RelocatedWithoutVersionResource) {
  ModuleReport module;
  module.base = 0x7FF5A000;
  module.path = "C:\\t\\report_test_dll.dll";
  // Differs from the actual base, so it is printed in front of the version text. With no version
  // and no unit records, the module has just these two lines.
  module.preferredBase = 0x3A0000000;
  std::vector<std::string> lines;
  AppendModuleLines(module, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"[7FF5A000] C:\\t\\report_test_dll.dll",
                                             "<3A0000000> (no module version info)"}));
}

TEST(ModuleLines, EmptyDescriptionGivesNoLineAndUnknownPreferredBaseNoPrefix) {
  ModuleReport module;
  module.base = 0x10000000;
  module.path = "x.dll";
  // The four numbers are joined with dots before the dash, and the version text follows unchanged,
  // even where it repeats them. Since preferredBase is not set, the differing base does not count
  // as a relocation.
  module.version = FileVersion{6, 1, 7601, 17514, "6.1.7601.17514 (win7sp1_rtm.101119-1850)", ""};
  std::vector<std::string> lines;
  AppendModuleLines(module, lines);
  EXPECT_EQ(lines, (std::vector<std::string>{"[10000000] x.dll",
                                             "           6.1.7601.17514 - 6.1.7601.17514 (win7sp1_rtm.101119-1850)"}));
}

TEST(SystemBlockLines, SystemMemoryAndDisplay) {
  // The build number is in hex, unlike the version: 2600 is A28.
  EXPECT_EQ(FormatSystemLine({"Windows XP", "Professional", 5, 1, 2600, "Service Pack 3"}),
            "System   : Windows XP Professional, Version: 5.1, Build: A28, \"Service Pack 3\"");
  // Sizes are cut down to whole megabytes: one byte short of 8193 MB still shows 8192.
  EXPECT_EQ(FormatMemoryLine(8ull * 1024 * 1024 * 1024 + 1024 * 1024 - 1, 512ull * 1024 * 1024 + 5),
            "Memory: 8192; free 512");
  EXPECT_EQ(FormatDisplayLine(1024, 768, 24), "Display  : 1024x768 pixels, 24 bpp");
}

TEST(ProcessorLine, AppendsFeatureWordsInTableOrder) {
  ProcessorInfo cpu;
  cpu.vendor = "AuthenticAMD";
  cpu.name = "AMD Ryzen 7";
  // The frequency goes through the rounding above: 94 is nearer to 90 than to 100, so 3390 is
  // shown.
  cpu.frequencyMHz = 3394;
  EXPECT_EQ(FormatProcessorLine(cpu), "Processor: AuthenticAMD, AMD Ryzen 7, 3390 MHz");
  // This flag works the other way round from the rest: its word appears when it is false.
  cpu.fdivCorrect = false;
  cpu.mmxExtended = cpu.mmx = cpu.amd3DNowExtended = cpu.amd3DNow = cpu.is64Bits = cpu.dep = true;
  // The eight bits stand for the eight SSE words, from bit 0 for SSE to bit 7 for SSE5.
  cpu.sse = 0xFF;
  EXPECT_EQ(FormatProcessorLine(cpu),
            "Processor: AuthenticAMD, AMD Ryzen 7, 3390 MHz [FDIV Bug] MMXex MMX SSE SSE2 SSE3 SSSE3 SSE41 SSE42 SSE4A "
            "SSE5 3DNow!ex 3DNow! 64 bits DEP");
  // Resetting brings back the default for fdivCorrect, so no bug note appears. Empty vendor and
  // name keep their commas.
  cpu = {};
  cpu.sse = 0b00100010;  // SSE2 and SSE4.2 only
  cpu.is64Bits = true;
  EXPECT_EQ(FormatProcessorLine(cpu), "Processor: , , 0 MHz SSE2 SSE42 64 bits");
}

}  // namespace
}  // namespace qv
