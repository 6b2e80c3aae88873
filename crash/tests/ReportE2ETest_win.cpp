// The report of the shipped program: quorvane.exe, whose chooser raises in its Download action
// on a registry value of the wrong type, shows the dialog; its details hold the body built
// from the exe's own packed debug data. Runs under Wine and Xvfb.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>

#include "tests/support/Process_win.h"
#include "tests/support/RaisingChooser_win.h"
#include "tests/support/WindowProbe_win.h"

namespace qv::test {
namespace {

constexpr int kDetailsButton = 103, kDetailsMemo = 105;
const std::string kDelimiter(78, '-');

MATCHER_P(RegexMatch, pattern, "matches " + std::string(pattern)) {
  return std::regex_match(std::string(arg), std::regex(std::string(pattern)));
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The body's blocks (from "Main thread ID"), each without its closing delimiter.
std::vector<std::vector<std::string>> BodyBlocks(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> blocks;
  bool inBody = false;
  for (const std::string& line : lines) {
    if (line.starts_with("Main thread ID = ")) {
      inBody = true;
      blocks.emplace_back();
    }
    if (!inBody) continue;
    if (line == kDelimiter)
      blocks.emplace_back();
    else
      blocks.back().push_back(line);
  }
  if (!blocks.empty() && blocks.back().empty()) blocks.pop_back();
  return blocks;
}

// The details of the report dialog that quorvane.exe shows for its chooser's exception.
std::string ReportDetailsOfQuorvane() {
  ChooserThatRaisesOnDownload raising;
  ChildProcess quorvane("\"" + ProductPath() + "\" \"C:\\x.torrent\"");
  const HWND chooser = WaitForWindow(quorvane.Id(), "TfMain");
  if (!chooser) return {};
  TickRememberAndDownload(chooser);
  const HWND dialog = WaitForWindow(quorvane.Id(), "TExceptionDialogMail");
  if (!dialog) return {};
  WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, kDetailsButton)) != FALSE; });
  const std::string details = TextOf(GetDlgItem(dialog, kDetailsMemo));
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  WaitUntil([&] { return WindowsOf(quorvane.Id(), "TExceptionDialogMail").empty(); });
  PostMessageA(chooser, WM_CLOSE, 0, 0);
  quorvane.Wait(20000);
  return details;
}

TEST(QuorvaneReport, BodyFromTheShippedProgramsOwnDebugData) {
  const std::string details = ReportDetailsOfQuorvane();
  ASSERT_FALSE(details.empty());
  const auto blocks = BodyBlocks(Lines(details));
  ASSERT_GE(blocks.size(), 5u) << details;

  // An exception on the main thread: both IDs are the same.
  ASSERT_EQ(blocks[0].size(), 2u);
  const std::string id = blocks[0][0].substr(std::string("Main thread ID = ").size());
  EXPECT_EQ(blocks[0][1], "Exception thread ID = " + id);

  // Raised by the read of the user's choice, named with unit, procedure, line and source file.
  ASSERT_EQ(blocks[1][0], "Exception stack") << details;
  EXPECT_THAT(blocks[1][1], RegexMatch(R"(Stack list, generated \S.* \S.*)"));
  EXPECT_THAT(blocks[1], ::testing::Contains(RegexMatch(
                             R"(\([0-9A-F]{8}\)\{quorvane.exe\} \[[0-9A-F]{8,}\] AssocExt_records\.[^"]*GetFileUserChoice \(Line [0-9]+, "AssocExt_records\.cpp"( \+ -?[0-9]+)?\) [+-] \$[0-9A-F]+)")))
      << details;

  ASSERT_EQ(blocks[2][0], "Call stack for main thread");
  EXPECT_THAT(blocks[2], ::testing::Contains(RegexMatch(R"(.*\{quorvane.exe\} .* \(Line [0-9]+, "main_win\.cpp".*)")));

  // The program starts no thread of its own: next comes the system block.
  const auto& system = blocks[3];
  ASSERT_EQ(system.size(), 4u) << details;
  EXPECT_THAT(system[0], RegexMatch(R"(System   : .+, Version: [0-9]+\.[0-9]+, Build: [0-9A-F]+, ".*")"));
  EXPECT_THAT(system[1], RegexMatch(R"(Processor: .*, .*, [0-9]+ MHz.*)"));
  EXPECT_THAT(system[2], RegexMatch(R"(Memory: [0-9]+; free [0-9]+)"));
  EXPECT_THAT(system[3], RegexMatch(R"(Display  : [0-9]+x[0-9]+ pixels, [0-9]+ bpp)"));

  const auto& modules = blocks[4];
  ASSERT_EQ(modules[0], "List of loaded modules:");
  const auto exe = std::find_if(modules.begin(), modules.end(),
                                [](const std::string& line) { return line.ends_with("\\quorvane.exe"); });
  ASSERT_NE(exe, modules.end());
  EXPECT_THAT(*exe, RegexMatch(R"(\[140000000\] .*\\quorvane\.exe)"));
  ASSERT_GE(modules.end() - exe, 5);
  EXPECT_EQ(exe[1], "           " QV_PRODUCT_VERSION " - " QV_PRODUCT_VERSION);
  EXPECT_EQ(exe[2], "           Quorvane");
  EXPECT_EQ(exe[3], "           Unit versioning information:");
  EXPECT_THAT(exe[4], RegexMatch(R"(             app/ main_win\.cpp [0-9a-f]+ [0-9]{4}-[0-9]{2}-[0-9]{2})"));
}

}  // namespace
}  // namespace qv::test
