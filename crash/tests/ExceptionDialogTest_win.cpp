// The report dialog of a real process under Wine and Xvfb: crash_probe raises on command,
// this program finds the dialog and drives it as a user would.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/Process_win.h"
#include "tests/support/WindowProbe_win.h"

namespace qv::test {
namespace {

constexpr int kOk = IDOK, kSend = 101, kSave = 102, kDetails = 103, kTextMemo = 104, kDetailsMemo = 105;
const std::string kExplanation =
    "There was an error during the execution of this program.\r\n"
    "The application might become unstable and even useless.\r\n"
    "It's recommended that you save your work and close this application.\r\n\r\n";

void Click(HWND dialog, int id) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id))); }

SIZE ClientSize(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return {r.right, r.bottom};
}

int OuterHeight(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r.bottom - r.top;
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// A running crash_probe and its report dialog.
class ProbeRun {
 public:
  explicit ProbeRun(const std::string& command, const std::string& exe = BuildDir() + "crash_probe.exe")
      : process_("\"" + exe + "\" " + command) {}
  DWORD Id() const { return process_.Id(); }
  HWND MainWindow() { return WaitForWindow(Id(), "QvCrashProbe"); }
  HWND Dialog() {
    HWND dialog = WaitForWindow(Id(), "TExceptionDialogMail");
    if (dialog == nullptr) ADD_FAILURE() << "no report dialog; " << DescribeProcess(process_.Handle(), Id());
    return dialog;
  }
  // The dialog once its report has been built (Details enabled).
  HWND ReadyDialog() {
    HWND dialog = Dialog();
    if (dialog != nullptr) WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, kDetails)) != FALSE; });
    return dialog;
  }
  std::optional<DWORD> Wait(DWORD timeoutMs = 10000) { return process_.Wait(timeoutMs); }
  void CloseDialogAndExit(HWND dialog) {
    Click(dialog, kOk);
    WaitUntil([&] { return WindowsOf(Id(), "TExceptionDialogMail").empty(); });
    PostMessageA(MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(Wait(), DWORD{0});
  }

 private:
  ChildProcess process_;
};

std::string ReportText(HWND dialog) {
  std::string text = TextOf(GetDlgItem(dialog, kTextMemo));
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") text += "\r\n";
  return text + "\r\n" + TextOf(GetDlgItem(dialog, kDetailsMemo));
}

TEST(ExceptionDialog, ShowsCaptionExplanationMessageAndHead) {
  ProbeRun probe("exception");
  HWND dialog = probe.ReadyDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(TextOf(dialog), "Quorvane - application error");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, kTextMemo)), kExplanation + "Invalid data type for 'DefaultAssociation'.");
  const std::string details = TextOf(GetDlgItem(dialog, kDetailsMemo));
  const std::string dashes(78, '-');
  EXPECT_EQ(details.rfind(dashes + "\r\nException log with detailed tech info. Generated on ", 0), 0u) << details;
  EXPECT_NE(details.find("\r\n Application title: Quorvane\r\n Application file: "), std::string::npos);
  EXPECT_NE(details.find("crash_probe.exe\r\n" + dashes + "\r\nException class: ERegistryException\r\n"
                         "Exception message: Invalid data type for 'DefaultAssociation'.\r\nException address: 1"),
            std::string::npos)
      << details;
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kSend)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kSave)));
  EXPECT_EQ(GetFocus(), nullptr);  // (focus belongs to the probe's thread)
  probe.CloseDialogAndExit(dialog);
}

struct MessageCase {
  const char* command;
  const char* className;
  const char* shown;
};

TEST(ExceptionDialog, ClassAndMessageOfEachKindOfRaisedObject) {
  const MessageCase cases[] = {
      {"multiline", "Exception", "first line\r\nsecond line."},
      {"av", "EAccessViolation", "Access violation at address "},
      {"divzero", "EDivByZero", "Division by zero at address "},
      {"std", "std::out_of_range", "std::out_of_range."},
  };
  for (const MessageCase& c : cases) {
    ProbeRun probe(c.command);
    HWND dialog = probe.ReadyDialog();
    ASSERT_NE(dialog, nullptr) << c.command;
    EXPECT_EQ(TextOf(GetDlgItem(dialog, kTextMemo)).rfind(kExplanation + c.shown, 0), 0u) << c.command;
    EXPECT_NE(TextOf(GetDlgItem(dialog, kDetailsMemo)).find(std::string("\r\nException class: ") + c.className + "\r\n"),
              std::string::npos)
        << c.command;
    probe.CloseDialogAndExit(dialog);
  }
}

TEST(ExceptionDialog, ThreadRouteNamesTheThreadInsteadOfTheAddress) {
  ProbeRun probe("thread");
  HWND dialog = probe.ReadyDialog();
  ASSERT_NE(dialog, nullptr);
  const std::string details = TextOf(GetDlgItem(dialog, kDetailsMemo));
  EXPECT_NE(details.find("Exception message: Worker failed.\r\nThread: 000004D2 [TWorker] \"loader\"\r\n"), std::string::npos)
      << details;
  EXPECT_EQ(details.find("Exception address:"), std::string::npos);
  EXPECT_NE(details.find("Exception thread ID = 1234\r\n"), std::string::npos);
  probe.CloseDialogAndExit(dialog);
}

struct ReportFailureCase {
  const char* command;
  const char* boxText;  // how the failure's message box begins
};

// A C++ exception and a hardware fault, both after the report body was written.
TEST(ExceptionDialog, FailureWhileBuildingTheReportKeepsWhatWasWrittenAndShowsAMessageBox) {
  const ReportFailureCase cases[] = {{"report-fails", "Report building failed."}, {"report-av", "Access violation at address "}};
  for (const ReportFailureCase& c : cases) {
    ProbeRun probe(c.command);
    HWND box = WaitForWindow(probe.Id(), "#32770", "Quorvane");
    ASSERT_NE(box, nullptr) << c.command;
    EXPECT_EQ(MessageBoxText(box).rfind(c.boxText, 0), 0u) << MessageBoxText(box);
    HWND dialog = probe.Dialog();
    ASSERT_NE(dialog, nullptr) << c.command;
    const std::string details = TextOf(GetDlgItem(dialog, kDetailsMemo));
    EXPECT_NE(details.find("Exception thread ID = "), std::string::npos) << c.command;
    EXPECT_NE(details.find("List of loaded modules:"), std::string::npos) << c.command;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kOk))) << c.command;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kDetails))) << c.command;
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kDetailsMemo))) << c.command;  // redrawing again
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSend))) << c.command;
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSave))) << c.command;
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    probe.CloseDialogAndExit(dialog);
  }
}

TEST(ExceptionDialog, AbortShowsNothing) {
  ProbeRun probe("abort");
  HWND window = probe.MainWindow();
  ASSERT_NE(window, nullptr);
  // The probe names its window "handled" in a message posted before the abort was raised: a
  // box or dialog shown for the abort would exist by then, and stay.
  ASSERT_TRUE(WaitUntil([&] { return TextOf(window) == "handled"; }));
  Sleep(300);
  EXPECT_TRUE(WindowsOf(probe.Id(), "#32770").empty());
  EXPECT_TRUE(WindowsOf(probe.Id(), "TExceptionDialogMail").empty());
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(probe.Wait(), DWORD{0});
}

// Faults the redirect turns into exceptions of their own classes; the program goes on.
TEST(ExceptionDialog, FaultsInsideAWindowProcedureOpenTheDialogAndTheProgramGoesOn) {
  const MessageCase cases[] = {
      {"overflow", "EStackOverflow", "Stack overflow at address "},
      {"crt-av", "EAccessViolation", "Access violation at address "},
  };
  for (const MessageCase& c : cases) {
    ProbeRun probe(c.command);
    for (int round = 0; round < 2; ++round) {  // the same fault again is caught again
      HWND dialog = probe.ReadyDialog();
      ASSERT_NE(dialog, nullptr) << c.command << " round " << round;
      EXPECT_EQ(TextOf(GetDlgItem(dialog, kTextMemo)).rfind(kExplanation + c.shown, 0), 0u) << c.command;
      EXPECT_NE(TextOf(GetDlgItem(dialog, kDetailsMemo)).find(std::string("\r\nException class: ") + c.className + "\r\n"),
                std::string::npos)
          << c.command;
      if (round == 1) break;
      Click(dialog, kOk);
      ASSERT_TRUE(WaitUntil([&] { return WindowsOf(probe.Id(), "TExceptionDialogMail").empty(); }));
      PostMessageA(probe.MainWindow(), WM_APP, 0, 0);
    }
    probe.CloseDialogAndExit(probe.Dialog());
  }
}

// Sets the value of the test's Wine prefix that keeps Wine's own crash dialog away.
class NoWineCrashDialog {
 public:
  NoWineCrashDialog() {
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\WineDbg", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    const DWORD off = 0;
    RegSetValueExA(key_, "ShowCrashDialog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
  }
  ~NoWineCrashDialog() {
    RegDeleteValueA(key_, "ShowCrashDialog");
    RegCloseKey(key_);
  }
  NoWineCrashDialog(const NoWineCrashDialog&) = delete;
  NoWineCrashDialog& operator=(const NoWineCrashDialog&) = delete;

 private:
  HKEY key_ = nullptr;
};

TEST(ExceptionDialog, FaultThatNoGuardCatchesShowsTheFatalErrorBoxThenEndsTheProcess) {
  NoWineCrashDialog quiet;
  ProbeRun probe("handoff-av");
  const auto box = WaitForMessageBox(probe.Id(), "Application Error");
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text.rfind("Exception EAccessViolation in module crash_probe.exe at 0", 0), 0u) << box->text;
  EXPECT_NE(box->text.find(".\r\nAccess violation at address "), std::string::npos) << box->text;
  EXPECT_NE(box->text.find(". Write of address 0000000000000000"), std::string::npos) << box->text;
  EXPECT_FALSE(probe.Wait(500).has_value());  // the box holds the process until answered
  PressOk(box->window);
  const std::optional<DWORD> exitCode = probe.Wait(20000);
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_NE(*exitCode, DWORD{0});
}

// A program in a folder whose UTF-8 path is longer than MAX_PATH bytes: the box names the
// module whole, not a piece of its folder. (A Linux file name holds at most 255 bytes, too few
// to make the fault message cut a character here: that cut is tested on Utf8CompleteLength.)
TEST(ExceptionDialog, TheFatalBoxNamesAModuleOfALongUtf8PathWhole) {
  NoWineCrashDialog quiet;
  std::string folderName, fileName;
  for (int i = 0; i < 60; ++i) folderName += "\xD0\x94";  // Д
  for (int i = 0; i < 80; ++i) fileName += "\xE9\x80\xB2";  // 進
  fileName += ".exe";
  const std::string outer = MakeTempDir("fault"), folder = outer + folderName + "\\";
  ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
  const std::string exe = folder + fileName;
  ASSERT_GT(exe.size(), 400u) << "longer than any MAX_PATH-byte buffer";
  ASSERT_TRUE(CopyTo(BuildDir() + "crash_probe.exe", exe));
  {
    ProbeRun probe("handoff-av", exe);
    const auto box = WaitForMessageBox(probe.Id(), "Application Error");
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text.rfind("Exception EAccessViolation in module " + fileName + " at 0", 0), 0u) << box->text;
    EXPECT_NE(box->text.find(".\r\nAccess violation at address "), std::string::npos) << box->text;
    PressOk(box->window);
    EXPECT_TRUE(probe.Wait(20000).has_value());
  }
  DeleteFileW(Wide(exe).c_str());
  RemoveDirectoryW(Wide(folder).c_str());
  RemoveDirectoryW(Wide(outer).c_str());
}

TEST(ExceptionDialog, FaultWhilePaintingValidatesTheWindowAndRepeatsGiveNoSecondBox) {
  ProbeRun probe("paint-av");
  HWND dialog = probe.ReadyDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(TextOf(GetDlgItem(dialog, kTextMemo)).rfind(kExplanation + "Access violation at address ", 0), 0u);
  HWND window = probe.MainWindow();
  auto paints = [&] {
    DWORD_PTR count = 0;
    SendMessageTimeoutA(window, WM_APP + 5, 0, 0, SMTO_NORMAL, 10000, &count);
    return count;
  };
  // Validated: the failed paint does not come back by itself.
  const DWORD_PTR settled = paints();
  Sleep(500);
  EXPECT_EQ(paints(), settled);
  // Painted again while the dialog is open, it fails again: no box, no second dialog.
  for (int i = 0; i < 3; ++i) {
    const DWORD_PTR before = paints();
    PostMessageA(window, WM_APP + 7, 0, 0);  // invalidates itself
    ASSERT_TRUE(WaitUntil([&] { return paints() > before; }, 5000));
  }
  Sleep(300);
  EXPECT_TRUE(WindowsOf(probe.Id(), "#32770").empty());
  EXPECT_EQ(WindowsOf(probe.Id(), "TExceptionDialogMail").size(), 1u);
  PostMessageA(window, WM_APP + 4, 0, 0);  // paints succeed from now on
  probe.CloseDialogAndExit(dialog);
}

TEST(ExceptionDialog, DialogThatCannotBeCreatedFallsBackToTheApplicationErrorBox) {
  for (const char* command : {"dialog-fails", "dialog-oom"}) {
    ProbeRun probe(command);
    const auto box = WaitForMessageBox(probe.Id(), "Quorvane");
    ASSERT_TRUE(box.has_value()) << command;
    EXPECT_EQ(box->text, "Invalid data type for 'DefaultAssociation'.") << command;  // the exception itself
    EXPECT_TRUE(WindowsOf(probe.Id(), "TExceptionDialogMail").empty());
    PressOk(box->window);
    ASSERT_TRUE(WaitUntil([&] { return WindowsOf(probe.Id(), "#32770").empty(); }));
    PostMessageA(probe.MainWindow(), WM_APP + 2, 0, 0);  // the next exception: the same way again
    const auto next = WaitForMessageBox(probe.Id(), "Quorvane");
    ASSERT_TRUE(next.has_value()) << command;
    EXPECT_EQ(next->text, "Failed to get data for 'DefaultExe'.") << command;
    PressOk(next->window);
    ASSERT_TRUE(WaitUntil([&] { return WindowsOf(probe.Id(), "#32770").empty(); }));
    PostMessageA(probe.MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(probe.Wait(), DWORD{0}) << command;
  }
}

TEST(ExceptionDialog, ObjectsThatAreNoExceptionsGetThePlainErrorDisplay) {
  ProbeRun probe("int");
  HWND box = WaitForWindow(probe.Id(), "#32770", "Error");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box).rfind("Exception int at ", 0), 0u) << MessageBoxText(box);
  EXPECT_TRUE(WindowsOf(probe.Id(), "TExceptionDialogMail").empty());
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  PostMessageA(probe.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(probe.Wait(), DWORD{0});
}

TEST(ExceptionDialog, SecondExceptionWhileOpenGivesAMessageBoxAndTheNextOneANewDialog) {
  ProbeRun probe("exception");
  HWND dialog = probe.ReadyDialog();
  ASSERT_NE(dialog, nullptr);
  PostMessageA(probe.MainWindow(), WM_APP + 2, 0, 0);
  HWND box = WaitForWindow(probe.Id(), "#32770", "Quorvane");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Failed to get data for 'DefaultExe'.");
  EXPECT_EQ(WindowsOf(probe.Id(), "TExceptionDialogMail").size(), 1u);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitUntil([&] { return WindowsOf(probe.Id(), "#32770").empty(); }));
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kSave)));

  Click(dialog, kOk);
  ASSERT_TRUE(WaitUntil([&] { return WindowsOf(probe.Id(), "TExceptionDialogMail").empty(); }));
  PostMessageA(probe.MainWindow(), WM_APP + 2, 0, 0);
  HWND next = probe.ReadyDialog();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(TextOf(GetDlgItem(next, kTextMemo)), kExplanation + "Failed to get data for 'DefaultExe'.");
  probe.CloseDialogAndExit(next);
}

TEST(ExceptionDialog, InstallingTwiceGivesOneDialogAndUninstallingTwiceNone) {
  ProbeRun probe("install-twice");
  HWND dialog = probe.ReadyDialog();
  ASSERT_NE(dialog, nullptr);
  Click(dialog, kOk);
  ASSERT_TRUE(WaitUntil([&] { return WindowsOf(probe.Id(), "TExceptionDialogMail").empty(); }));
  EXPECT_TRUE(WindowsOf(probe.Id(), "#32770").empty());  // no box beside the one dialog
  PostMessageA(probe.MainWindow(), WM_APP + 3, 0, 0);
  HWND box = WaitForWindow(probe.Id(), "#32770", "Quorvane");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Raised after uninstall.");
  EXPECT_TRUE(WindowsOf(probe.Id(), "TExceptionDialogMail").empty());
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  PostMessageA(probe.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(probe.Wait(), DWORD{0});
}

TEST(ExceptionDialog, DetailsToggleCaptionsAndHeights) {
  ProbeRun probe("exception");
  HWND dialog = probe.ReadyDialog();
  ASSERT_NE(dialog, nullptr);
  HWND details = GetDlgItem(dialog, kDetails);
  HWND memo = GetDlgItem(dialog, kDetailsMemo);
  EXPECT_EQ(TextOf(details), "&Details >>");
  EXPECT_EQ(ClientSize(dialog).cx, 483);
  EXPECT_EQ(ClientSize(dialog).cy, 119);
  EXPECT_FALSE(IsWindowEnabled(memo));
  const int collapsed = OuterHeight(dialog);

  Click(dialog, kDetails);
  ASSERT_TRUE(WaitUntil([&] { return TextOf(details) == "<< &Details"; }));
  EXPECT_EQ(ClientSize(dialog).cy, 283);
  EXPECT_EQ(OuterHeight(memo), 151);  // 283 - 129 - 3
  EXPECT_TRUE(IsWindowEnabled(memo));

  RECT frame;
  GetWindowRect(dialog, &frame);
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + 100, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(ClientSize(dialog).cy, 383);
  Click(dialog, kDetails);
  ASSERT_TRUE(WaitUntil([&] { return TextOf(details) == "&Details >>"; }));
  EXPECT_EQ(OuterHeight(dialog), collapsed);
  EXPECT_FALSE(IsWindowEnabled(memo));

  // collapsed: only the width can change
  GetWindowRect(dialog, &frame);
  SetWindowPos(dialog, nullptr, 0, 0, 100, frame.bottom - frame.top + 50, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(OuterHeight(dialog), collapsed);
  GetWindowRect(dialog, &frame);
  EXPECT_EQ(frame.right - frame.left, 200);

  Click(dialog, kDetails);
  ASSERT_TRUE(WaitUntil([&] { return TextOf(details) == "<< &Details"; }));
  EXPECT_EQ(ClientSize(dialog).cy, 383);  // the enlarged height comes back
  probe.CloseDialogAndExit(dialog);
}

// True once the dialog is the foreground window and one of its controls has the keyboard
// focus: only then do keys sent to the desktop reach it.
bool TakesKeys(HWND dialog) {
  const HWND focus = FocusedWindow(dialog);
  return GetForegroundWindow() == dialog && focus != nullptr && (focus == dialog || IsChild(dialog, focus));
}

void PressCtrlC(HWND dialog) {
  SetForegroundWindow(dialog);
  WaitUntil([&] { return TakesKeys(dialog); }, 5000);
  INPUT keys[4] = {};
  for (INPUT& key : keys) key.type = INPUT_KEYBOARD;
  keys[0].ki.wVk = VK_CONTROL;
  keys[1].ki.wVk = 'C';
  keys[2].ki.wVk = 'C';
  keys[2].ki.dwFlags = KEYEVENTF_KEYUP;
  keys[3].ki.wVk = VK_CONTROL;
  keys[3].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(4, keys, sizeof(INPUT));
}

std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    text = static_cast<const char*>(GlobalLock(data));
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

void ClearClipboard() {
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
}

TEST(ExceptionDialog, CtrlCCopiesTheWholeReportWhateverHasTheFocus) {
  ProbeRun probe("exception");
  HWND dialog = probe.ReadyDialog();
  ASSERT_NE(dialog, nullptr);
  const std::string report = ReportText(dialog);
  ClearClipboard();
  // Under Xvfb the X focus change may still be on its way when the keys
  // arrive; copying is idempotent, so a press that went elsewhere is simply repeated.
  bool copied = false;
  for (int attempt = 0; attempt < 3 && !copied; ++attempt) {
    PressCtrlC(dialog);
    copied = WaitUntil([] { return !ClipboardText().empty(); }, 3000);
  }
  EXPECT_TRUE(copied);
  EXPECT_EQ(ClipboardText(), report);
  EXPECT_NE(report.find("Exception class: ERegistryException"), std::string::npos);
  probe.CloseDialogAndExit(dialog);
}

// Drives the real save-file dialog: types the name into its file name field and confirms.
void SaveThroughDialog(ProbeRun& probe, HWND dialog, const std::string& fileName) {
  Click(dialog, kSave);
  HWND save = WaitForWindow(probe.Id(), "#32770", "Save log as...");
  ASSERT_NE(save, nullptr);
  HWND nameField = nullptr;
  WaitUntil([&] {
    EnumChildWindows(
        save,
        [](HWND child, LPARAM found) -> BOOL {
          if (ClassOf(child) == "Edit" && GetDlgCtrlID(child) == 0x47C) *reinterpret_cast<HWND*>(found) = child;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&nameField));
    return nameField != nullptr;
  });
  ASSERT_NE(nameField, nullptr);
  EXPECT_EQ(TextOf(nameField), "Zantrope-Exceptions.log");
  SendMessageTimeoutW(nameField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(fileName).c_str()), SMTO_NORMAL, 20000,
                      nullptr);
  PostMessageA(save, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(save, IDOK)));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(save); }));
}

// The expected stamp: three lines; the middle one holds a date and time padded to 74.
void ExpectStampAt(const std::string& bytes, size_t at) {
  const std::string border(78, '=');
  ASSERT_GE(bytes.size(), at + 3 * 80);
  EXPECT_EQ(bytes.substr(at, 80), border + "\r\n");
  const std::string middle = bytes.substr(at + 80, 80);
  EXPECT_EQ(middle.substr(0, 2), "= ");
  EXPECT_EQ(middle.substr(76), " =\r\n");
  EXPECT_NE(middle[2], ' ');
  EXPECT_EQ(bytes.substr(at + 160, 80), border + "\r\n");
}

TEST(ExceptionDialog, SaveWritesNewFileThenAppends) {
  ProbeRun probe("exception");
  HWND dialog = probe.ReadyDialog();
  ASSERT_NE(dialog, nullptr);
  const std::string folder = MakeTempDir("crash-save");
  const std::string path = folder + "report.log";
  const std::string report = ReportText(dialog);

  SaveThroughDialog(probe, dialog, path);
  ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(path).size() > 3 + 240 + report.size() / 2; }));
  const std::string first = ReadFileBytes(path);
  EXPECT_EQ(first.substr(0, 3), "\xEF\xBB\xBF");
  ExpectStampAt(first, 3);
  EXPECT_EQ(first.substr(3 + 240), report);  // the report has no trailing blanks

  SaveThroughDialog(probe, dialog, path);
  ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(path).size() == first.size() + 2 + 240 + report.size(); }));
  const std::string both = ReadFileBytes(path);
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_EQ(both.substr(first.size(), 2), "\r\n");
  ExpectStampAt(both, first.size() + 2);
  EXPECT_EQ(both.substr(first.size() + 2 + 240), report);
  probe.CloseDialogAndExit(dialog);
}

// A probe in a folder with a Japanese name, its report saved under a Cyrillic name: the file
// holds the UTF-8 of the report, the folder's name whole in its module list.
TEST(ExceptionDialog, SaveToAPathInAnotherScriptWritesTheUtf8OfTheReport) {
  const std::string probeDir = MakeTempDir("進撃の巨人");
  ASSERT_TRUE(CopyTo(BuildDir() + "crash_probe.exe", probeDir + "crash_probe.exe"));
  ProbeRun probe("exception", probeDir + "crash_probe.exe");
  HWND dialog = probe.ReadyDialog();
  ASSERT_NE(dialog, nullptr);
  const std::string report = ReportText(dialog);
  EXPECT_NE(report.find("進撃の巨人"), std::string::npos) << report;
  const std::string path = MakeTempDir("Отчёты") + "отчёт об ошибке.log";
  SaveThroughDialog(probe, dialog, path);
  ASSERT_TRUE(WaitUntil([&] { return ReadBytes(path).value_or("").size() >= 3 + 240 + report.size(); }));
  const std::string bytes = ReadBytes(path).value_or("");
  EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
  ExpectStampAt(bytes, 3);
  EXPECT_EQ(bytes.substr(3 + 240), report);
  probe.CloseDialogAndExit(dialog);
}

TEST(ExceptionDialog, SaveIntoAFileThatCannotBeOpenedNamesItAndKeepsTheDialog) {
  ProbeRun probe("exception");
  HWND dialog = probe.ReadyDialog();
  ASSERT_NE(dialog, nullptr);
  const std::string path = MakeTempDir("crash-locked") + "locked.log";
  HANDLE lock = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  SaveThroughDialog(probe, dialog, path);
  HWND box = WaitForWindow(probe.Id(), "#32770", "Quorvane");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box).rfind("Cannot create file \"" + path + "\".", 0), 0u) << MessageBoxText(box);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  CloseHandle(lock);
  EXPECT_TRUE(WaitUntil([&] { return WindowsOf(probe.Id(), "#32770").empty(); }));
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(ReadFileBytes(path), "");
  probe.CloseDialogAndExit(dialog);
}

std::string UrlDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

TEST(ExceptionDialog, SendHandsRecipientSubjectAndReportToTheMailSystem) {
  const char* record = std::getenv("QV_MAIL_RECORD");
  ASSERT_NE(record, nullptr) << "run through ctest: it puts the stand-in mail client on PATH";
  std::string recordPath = std::string("Z:") + record;
  for (char& c : recordPath)
    if (c == '/') c = '\\';
  DeleteFileA(recordPath.c_str());

  ProbeRun probe("exception");
  HWND dialog = probe.ReadyDialog();
  ASSERT_NE(dialog, nullptr);
  const std::string report = ReportText(dialog);
  Click(dialog, kSend);
  const std::optional<std::string> mail = WaitForFile(recordPath);
  ASSERT_TRUE(mail.has_value());
  const std::string link = *mail;
  EXPECT_EQ(link.rfind("mailto:" QV_SUPPORT_ADDRESS_FOR_TESTS "?", 0), 0u) << link;
  const std::string decoded = UrlDecoded(link);
  EXPECT_NE(decoded.find("subject=Zantrope Exception"), std::string::npos) << decoded;
  EXPECT_NE(decoded.find("body=" + report), std::string::npos) << decoded;
  EXPECT_TRUE(WaitUntil([&] { return IsWindowEnabled(dialog) != FALSE; }));
  EXPECT_FALSE(IsWindowEnabled(probe.MainWindow()));  // still disabled by the open dialog
  probe.CloseDialogAndExit(dialog);
}

struct MailFailureCase {
  const char* command;
  const char* boxText;  // empty: no box
};

// The mail stand-in disables the program's windows as a modal compose window would, names
// the main window "mail handed over", then fails or reports a cancel by the user.
TEST(ExceptionDialog, SendThatFailsOrIsCancelledEnablesTheWindowsAgain) {
  const MailFailureCase cases[] = {{"mail-fails", "General MAPI failure (MAPI error 2)."}, {"mail-cancel", ""}};
  for (const MailFailureCase& c : cases) {
    ProbeRun probe(c.command);
    HWND dialog = probe.ReadyDialog();
    ASSERT_NE(dialog, nullptr) << c.command;
    HWND window = probe.MainWindow();
    Click(dialog, kSend);
    if (*c.boxText != '\0') {
      const auto box = WaitForMessageBox(probe.Id(), "Quorvane");
      ASSERT_TRUE(box.has_value()) << c.command;
      EXPECT_EQ(box->text, c.boxText);
      PressOk(box->window);
      ASSERT_TRUE(WaitUntil([&] { return WindowsOf(probe.Id(), "#32770").empty(); }));
    } else {
      ASSERT_TRUE(WaitUntil([&] { return TextOf(window) == "mail handed over"; }));
      ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(dialog) != FALSE; }));
      Sleep(300);
      EXPECT_TRUE(WindowsOf(probe.Id(), "#32770").empty()) << c.command;
    }
    EXPECT_TRUE(IsWindowEnabled(dialog)) << c.command;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kSend))) << c.command;
    EXPECT_FALSE(IsWindowEnabled(window)) << c.command;  // as before: disabled by the open dialog
    probe.CloseDialogAndExit(dialog);
    EXPECT_TRUE(IsWindowEnabled(window) || !IsWindow(window)) << c.command;
  }
}

TEST(ExceptionDialog, TwoProcessesAppendingToOneLogLoseNoReport) {
  const std::string path = MakeTempDir("crash-shared-log") + "shared.log";
  constexpr int kReports = 25;
  const std::string command = "save-log \"" + path + "\" " + std::to_string(kReports);
  ProbeRun first(command), second(command);
  EXPECT_EQ(first.Wait(30000), DWORD{0});
  EXPECT_EQ(second.Wait(30000), DWORD{0});
  const std::string log = ReadFileBytes(path);
  EXPECT_EQ(log.rfind("\xEF\xBB\xBF" + std::string(78, '='), 0), 0u);
  EXPECT_EQ(log.find("\xEF\xBB\xBF", 3), std::string::npos);  // created once
  for (const ProbeRun* probe : {&first, &second})
    for (int i = 0; i < kReports; ++i) {
      const std::string line = "Report " + std::to_string(i) + " of process " + std::to_string(probe->Id()) + "\r\n";
      EXPECT_NE(log.find(line), std::string::npos) << line;
    }
  size_t stamps = 0;
  for (size_t at = log.find("\r\n= "); at != std::string::npos; at = log.find("\r\n= ", at + 1)) ++stamps;
  EXPECT_EQ(stamps, size_t{2 * kReports});
}

// Sets a value of the settings key for one test and puts back what was there.
class ScopedSettingsValue {
 public:
  ScopedSettingsValue(const char* name, DWORD value) : name_(name) {
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Velmarc\\Quorvane", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    DWORD size = 0;
    if (RegQueryValueExA(key_, name, nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
      previous_.resize(size);
      RegQueryValueExA(key_, name, nullptr, &type_, previous_.data(), &size);
      hadValue_ = true;
    }
    RegSetValueExA(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }
  ~ScopedSettingsValue() {
    if (hadValue_)
      RegSetValueExA(key_, name_, 0, type_, previous_.data(), static_cast<DWORD>(previous_.size()));
    else
      RegDeleteValueA(key_, name_);
    RegCloseKey(key_);
  }
  ScopedSettingsValue(const ScopedSettingsValue&) = delete;
  ScopedSettingsValue& operator=(const ScopedSettingsValue&) = delete;

 private:
  const char* name_;
  HKEY key_ = nullptr;
  DWORD type_ = 0;
  std::vector<BYTE> previous_;
  bool hadValue_ = false;
};

TEST(ExceptionDialog, ReportNamesTheDrawnControlThatHadTheFocus) {
  ProbeRun run("drawn-focus");
  HWND dialog = run.ReadyDialog();
  ASSERT_NE(dialog, nullptr);
  const std::string details = TextOf(GetDlgItem(dialog, kDetailsMemo));
  EXPECT_NE(details.find("Active Controls hierarchy:\r\nTButton \"bDrawn\"\r\nTPanel \"pDrawn\"\r\nQvDrawnProbe \"\"\r\n"),
            std::string::npos)
      << details.substr(details.size() > 400 ? details.size() - 400 : 0);
  Click(dialog, kOk);
  WaitUntil([&] { return WindowsOf(run.Id(), "TExceptionDialogMail").empty(); });
  PostMessageA(WaitForWindow(run.Id(), "QvDrawnProbe"), WM_CLOSE, 0, 0);
  EXPECT_EQ(run.Wait(), DWORD{0});
}

TEST(ExceptionDialog, ChooserStartUpStepRaisingOpensTheDialog) {
  ScopedSettingsValue wrongType("DefaultAssociation", 1);
  ChildProcess quorvane("\"" + ProductPath() + "\" \"C:\\x.torrent\"");
  HWND dialog = WaitForWindow(quorvane.Id(), "TExceptionDialogMail");
  ASSERT_NE(dialog, nullptr);
  WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, kDetails)) != FALSE; });
  EXPECT_EQ(TextOf(dialog), "Quorvane - application error");  // the title before the parsed one is set
  EXPECT_EQ(TextOf(GetDlgItem(dialog, kTextMemo)), kExplanation + "Invalid data type for 'DefaultAssociation'.");
  EXPECT_NE(TextOf(GetDlgItem(dialog, kDetailsMemo)).find("\r\nException class: ERegistryException\r\n"), std::string::npos);
  Click(dialog, kOk);
  HWND chooser = WaitForWindow(quorvane.Id(), "TfMain");  // the start-up goes on with what it has
  ASSERT_NE(chooser, nullptr);
  EXPECT_TRUE(WindowsOf(quorvane.Id(), "TExceptionDialogMail").empty());
  PostMessageA(chooser, WM_CLOSE, 0, 0);
  EXPECT_TRUE(quorvane.Wait(20000).has_value());
}

// The full paths of a running process's modules whose file is named `name` (letters in any
// case), the folder's "\" included.
std::vector<std::string> LoadedModules(HANDLE process, const std::string& name) {
  auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  const std::string suffix = "\\" + lower(name);
  HMODULE modules[512];
  DWORD bytes = 0;
  std::vector<std::string> paths;
  if (!EnumProcessModules(process, modules, sizeof modules, &bytes)) return paths;
  for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < 512; ++i) {
    char path[MAX_PATH * 2] = "";
    if (GetModuleFileNameExA(process, modules[i], path, sizeof path) == 0) continue;
    const std::string full = lower(path);
    if (full.size() >= suffix.size() && full.compare(full.size() - suffix.size(), suffix.size(), suffix) == 0)
      paths.push_back(full);
  }
  return paths;
}

// The program's own manifest leaves the visual styles out, so that a hand-off does not look
// them up at start; its windows ask for them before they are made. The common controls that
// the report dialog loads are then those of the Common Controls 6 assembly, not the system
// folder's older ones.
TEST(ExceptionDialog, TheProgramsDialogLoadsTheCommonControlsOfVersion6) {
  ScopedSettingsValue wrongType("DefaultAssociation", 1);
  ChildProcess quorvane("\"" + ProductPath() + "\" \"C:\\x.torrent\"");
  HWND dialog = WaitForWindow(quorvane.Id(), "TExceptionDialogMail");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, kDetails)) != FALSE; }));
  const std::vector<std::string> controls = LoadedModules(quorvane.Handle(), "comctl32.dll");
  EXPECT_FALSE(controls.empty()) << "no common controls loaded";
  for (const std::string& path : controls)
    EXPECT_NE(path.find("microsoft.windows.common-controls_"), std::string::npos) << path;
  Click(dialog, kOk);
  HWND chooser = WaitForWindow(quorvane.Id(), "TfMain");
  ASSERT_NE(chooser, nullptr);
  PostMessageA(chooser, WM_CLOSE, 0, 0);
  EXPECT_TRUE(quorvane.Wait(20000).has_value());
}

// Tells Wine, for the named programs, to take the first file it finds for those DLL names
// instead of its own, as Windows does for DLLs that are not on its known-DLLs list (in the
// test's prefix; a Wine child reads WINEDLLOVERRIDES from the Unix environment only).
class ScopedNativeFirst {
 public:
  ScopedNativeFirst(std::initializer_list<const char*> programs, std::initializer_list<const char*> dlls) {
    for (const char* program : programs) {
      const std::string path = std::string("Software\\Wine\\AppDefaults\\") + program + "\\DllOverrides";
      HKEY key = nullptr;
      if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        continue;
      for (const char* dll : dlls) RegSetValueExA(key, dll, 0, REG_SZ, reinterpret_cast<const BYTE*>("native,builtin"), 15);
      RegCloseKey(key);
      paths_.push_back(std::string("Software\\Wine\\AppDefaults\\") + program);
    }
  }
  ~ScopedNativeFirst() {
    for (const std::string& path : paths_) RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
  }
  ScopedNativeFirst(const ScopedNativeFirst&) = delete;
  ScopedNativeFirst& operator=(const ScopedNativeFirst&) = delete;

 private:
  std::vector<std::string> paths_;
};

// DLLs named like system DLLs beside a copy of the program. Wine is told to prefer such files
// to its own, as Windows does for DLLs that are not on its known-DLLs list: none of them may
// be loaded while the report is built, Send runs or the chooser paints.
TEST(ExceptionDialog, DllsPlacedBesideTheProgramAreNotLoaded) {
  const char* record = std::getenv("QV_MAIL_RECORD");
  ASSERT_NE(record, nullptr) << "run through ctest: it puts the stand-in mail client on PATH";
  std::string recordPath = std::string("Z:") + record;
  for (char& c : recordPath)
    if (c == '/') c = '\\';
  DeleteFileA(recordPath.c_str());

  const std::string folder = MakeTempDir("planted");
  ASSERT_TRUE(CopyFileA(ProductPath().c_str(), (folder + "quorvane.exe").c_str(), FALSE));
  ASSERT_TRUE(CopyFileA((BuildDir() + "crash_probe.exe").c_str(), (folder + "crash_probe.exe").c_str(), FALSE));
  const auto kPlanted = {"uxtheme", "mapi32", "dbghelp", "comdlg32"};
  for (const char* name : kPlanted)
    ASSERT_TRUE(CopyFileA((BuildDir() + "planted.dll").c_str(), (folder + name + ".dll").c_str(), FALSE)) << name;
  auto loaded = [&](const char* name) {
    return GetFileAttributesA((folder + name + ".dll.loaded").c_str()) != INVALID_FILE_ATTRIBUTES;
  };
  ScopedNativeFirst overrides({"quorvane.exe", "crash_probe.exe"}, kPlanted);

  // The set-up plants for real: a plain load from that folder takes the planted file.
  EXPECT_TRUE(RunAndWait("\"" + folder + "crash_probe.exe\" load-library uxtheme.dll").has_value());
  ASSERT_TRUE(loaded("uxtheme")) << "Wine did not prefer the planted DLL; the test proves nothing here";
  DeleteFileA((folder + "uxtheme.dll.loaded").c_str());

  ScopedSettingsValue wrongType("DefaultAssociation", 1);
  ChildProcess quorvane("\"" + folder + "quorvane.exe\" \"C:\\x.torrent\"");
  HWND dialog = WaitForWindow(quorvane.Id(), "TExceptionDialogMail");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, kSend)) != FALSE; }));  // report built
  Click(dialog, kSend);
  ASSERT_TRUE(WaitUntil([&] { return GetFileAttributesA(recordPath.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(dialog) != FALSE; }));
  Click(dialog, kOk);
  HWND chooser = WaitForWindow(quorvane.Id(), "TfMain");
  ASSERT_NE(chooser, nullptr);
  RedrawWindow(chooser, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
  Sleep(1000);  // time to paint
  SendMessageTimeoutA(chooser, WM_NULL, 0, 0, SMTO_NORMAL, 10000, nullptr);
  PostMessageA(chooser, WM_CLOSE, 0, 0);
  EXPECT_TRUE(quorvane.Wait(20000).has_value());
  for (const char* name : kPlanted) EXPECT_FALSE(loaded(name)) << name << ".dll beside the program was loaded";
}

}  // namespace
}  // namespace qv::test
