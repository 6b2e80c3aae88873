// The report dialog of a real process under Wine and Xvfb: crash_probe raises on command,
// this program finds the dialog and drives it as a user would.
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/Translate.h"
#include "tests/support/Process_win.h"
#include "tests/support/RaisingChooser_win.h"
#include "tests/support/WindowProbe_win.h"

namespace qv::test {
namespace {

constexpr int kOk = IDOK, kSend = 101, kSave = 102, kDetails = 103, kTextMemo = 104, kDetailsMemo = 105;
// The text memo starts with this, followed by the exception's message. Lines end in CR LF, as a
// multi-line edit control needs them.
const std::string kExplanation =
    "There was an error during the execution of this program.\r\n"
    "The application might become unstable and even useless.\r\n"
    "It's recommended that you save your work and close this application.\r\n\r\n";

// Builds the message a real button sends to its parent. It is posted, not sent: a click on Send or
// Save opens further modal windows, and a sent message would hold the test until they were closed.
void Click(HWND dialog, int id) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id))); }

// A client rectangle starts at 0,0, so its right and bottom are the width and the height.
SIZE ClientSize(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return {r.right, r.bottom};
}

// The height with the frame, in contrast to ClientSize; for a memo it is the height of the whole
// control.
int OuterHeight(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r.bottom - r.top;
}

// Binary mode keeps CR LF and the byte order mark as they are in the file. A file that cannot be
// opened gives an empty string, so callers can poll until content appears.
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
  HANDLE Handle() const { return process_.Handle(); }
  DWORD MainThreadId() const { return process_.MainThreadId(); }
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

// Rebuilds the text that copying, saving and sending are expected to deliver: the text memo, ended
// with CR LF if it lacks one, an empty line, then the details memo. "a" and "b" give "a", CR LF,
// CR LF, "b". The length check keeps `size() - 2` from wrapping around on a short text.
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
  // The probe raises the message without a full stop; the dialog adds it.
  EXPECT_EQ(TextOf(GetDlgItem(dialog, kTextMemo)), kExplanation + "Invalid data type for 'DefaultAssociation'.");
  const std::string details = TextOf(GetDlgItem(dialog, kDetailsMemo));
  const std::string dashes(78, '-');
  // `rfind(x, 0) == 0` means "begins with x": a search backwards from position 0 can match only
  // there. The tests below use the same form. The text stops before the date, which differs in
  // each run.
  EXPECT_EQ(details.rfind(dashes + "\r\nException log with detailed tech info. Generated on ", 0), 0u) << details;
  EXPECT_NE(details.find("\r\n Application title: Quorvane\r\n Application file: "), std::string::npos);
  // The match ends after the first digit of the address, because the remaining digits depend on
  // the build.
  EXPECT_NE(details.find("crash_probe.exe\r\n" + dashes + "\r\nException class: ERegistryException\r\n"
                         "Exception message: Invalid data type for 'DefaultAssociation'.\r\nException address: 1"),
            std::string::npos)
      << details;
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kSend)));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kSave)));
  EXPECT_EQ(GetFocus(), nullptr);  // (focus belongs to the probe's thread)
  probe.CloseDialogAndExit(dialog);
}

// `className` must match the whole class line of the details, while `shown` is only the beginning
// of the message, since a fault's message goes on with an address.
struct MessageCase {
  const char* command;
  const char* className;
  const char* shown;
};

TEST(ExceptionDialog, ClassAndMessageOfEachKindOfRaisedObject) {
  // "multiline" shows that a bare LF becomes CR LF and that a message already ending in a full
  // stop gets no second one. "std" shows the class name as its message, although the probe threw
  // it with the text "index out of range".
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
    // The line breaks on both sides make this an exact match: "Exception" would otherwise also be
    // found at the start of a longer class name.
    EXPECT_NE(TextOf(GetDlgItem(dialog, kDetailsMemo)).find(std::string("\r\nException class: ") + c.className + "\r\n"),
              std::string::npos)
        << c.command;
    probe.CloseDialogAndExit(dialog);
  }
}

TEST(ExceptionDialog, ThreadRouteNamesTheThreadInsteadOfTheAddress) {
  // The probe starts no worker here: it passes a ready-made record with ID 1234 and the thread's
  // text to ExceptionThreadHandler. 1234 is 4D2 in hexadecimal, so both forms of the ID below
  // belong to the same thread.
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
  // Both commands use a dialog class whose AfterCreateDetails fails: one throws a C++ exception,
  // the other first writes through a null pointer. The box texts tell which failure was reported.
  const ReportFailureCase cases[] = {{"report-fails", "Report building failed."}, {"report-av", "Access violation at address "}};
  for (const ReportFailureCase& c : cases) {
    ProbeRun probe(c.command);
    // "#32770" is the window class of the system's standard dialogs, message boxes included; the
    // caption tells them apart.
    HWND box = WaitForWindow(probe.Id(), "#32770", "Quorvane");
    ASSERT_NE(box, nullptr) << c.command;
    EXPECT_EQ(MessageBoxText(box).rfind(c.boxText, 0), 0u) << MessageBoxText(box);
    HWND dialog = probe.Dialog();
    ASSERT_NE(dialog, nullptr) << c.command;
    const std::string details = TextOf(GetDlgItem(dialog, kDetailsMemo));
    // The thread ID and the module list were written before the failure and must still be there.
    EXPECT_NE(details.find("Exception thread ID = "), std::string::npos) << c.command;
    EXPECT_NE(details.find("List of loaded modules:"), std::string::npos) << c.command;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kOk))) << c.command;
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kDetails))) << c.command;
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kDetailsMemo))) << c.command;  // redrawing again
    // After a failed report Send and Save stay disabled, while OK and Details work.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSend))) << c.command;
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, kSave))) << c.command;
    // The checks above ran with the box still open. It is answered before the dialog is closed,
    // because its message loop runs on the same thread on top of the dialog.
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
  // That nothing appears can only be tested by waiting; this gives a late box time to come up.
  Sleep(300);
  EXPECT_TRUE(WindowsOf(probe.Id(), "#32770").empty());
  EXPECT_TRUE(WindowsOf(probe.Id(), "TExceptionDialogMail").empty());
  PostMessageA(window, WM_CLOSE, 0, 0);
  EXPECT_EQ(probe.Wait(), DWORD{0});
}

// Faults the redirect turns into exceptions of their own classes; the program goes on.
TEST(ExceptionDialog, FaultsInsideAWindowProcedureOpenTheDialogAndTheProgramGoesOn) {
  // "overflow" recurses until the stack runs out; "crt-av" passes a null pointer to strlen, so
  // that the fault lies inside the C run-time library and not in the probe's own code.
  const MessageCase cases[] = {
      {"overflow", "EStackOverflow", "Stack overflow at address "},
      {"crt-av", "EAccessViolation", "Access violation at address "},
  };
  for (const MessageCase& c : cases) {
    ProbeRun probe(c.command);
    // The second round matters most for the stack overflow: Windows uses up the stack's guard page
    // on the first one, and unless it is set up again the next overflow ends the process without
    // an exception that can be handled.
    for (int round = 0; round < 2; ++round) {  // the same fault again is caught again
      HWND dialog = probe.ReadyDialog();
      ASSERT_NE(dialog, nullptr) << c.command << " round " << round;
      EXPECT_EQ(TextOf(GetDlgItem(dialog, kTextMemo)).rfind(kExplanation + c.shown, 0), 0u) << c.command;
      EXPECT_NE(TextOf(GetDlgItem(dialog, kDetailsMemo)).find(std::string("\r\nException class: ") + c.className + "\r\n"),
                std::string::npos)
          << c.command;
      // Leaves the second dialog open for CloseDialogAndExit after the loop.
      if (round == 1) break;
      Click(dialog, kOk);
      // Without this wait the next ReadyDialog could find the dialog that is just closing.
      ASSERT_TRUE(WaitUntil([&] { return WindowsOf(probe.Id(), "TExceptionDialogMail").empty(); }));
      // WM_APP makes the probe raise the same fault again.
      PostMessageA(probe.MainWindow(), WM_APP, 0, 0);
    }
    probe.CloseDialogAndExit(probe.Dialog());
  }
}

// Sets the value of the test's Wine prefix that keeps Wine's own crash dialog away.
class NoWineCrashDialog {
 public:
  // Create this object before the probe, so that the value is in place when the probe faults and
  // is removed only after the probe object has gone. RegCreateKeyExA opens the key if it exists
  // already.
  NoWineCrashDialog() {
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\WineDbg", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    const DWORD off = 0;
    RegSetValueExA(key_, "ShowCrashDialog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&off), sizeof off);
  }
  ~NoWineCrashDialog() {
    RegDeleteValueA(key_, "ShowCrashDialog");
    RegCloseKey(key_);
  }
  // A copy would close the same key a second time.
  NoWineCrashDialog(const NoWineCrashDialog&) = delete;
  NoWineCrashDialog& operator=(const NoWineCrashDialog&) = delete;

 private:
  HKEY key_ = nullptr;
};

TEST(ExceptionDialog, FaultThatNoGuardCatchesShowsTheFatalErrorBoxThenEndsTheProcess) {
  NoWineCrashDialog quiet;
  // This command faults in WinMain, before any window exists, so no window procedure guard is on
  // the stack.
  ProbeRun probe("handoff-av");
  const auto box = WaitForMessageBox(probe.Id(), "Application Error");
  ASSERT_TRUE(box.has_value());
  // The address is printed with leading zeros; the match stops after the first of them, as the
  // others depend on the build.
  EXPECT_EQ(box->text.rfind("Exception EAccessViolation in module crash_probe.exe at 0", 0), 0u) << box->text;
  EXPECT_NE(box->text.find(".\r\nAccess violation at address "), std::string::npos) << box->text;
  // The probe writes through a null pointer, hence the sixteen zeros of a 64-bit address.
  EXPECT_NE(box->text.find(". Write of address 0000000000000000"), std::string::npos) << box->text;
  EXPECT_FALSE(probe.Wait(500).has_value());  // the box holds the process until answered
  PressOk(box->window);
  const std::optional<DWORD> exitCode = probe.Wait(20000);
  ASSERT_TRUE(exitCode.has_value());
  // The exact exit code is left open; it only must not look like a normal end.
  EXPECT_NE(*exitCode, DWORD{0});
}

// A stack that runs out outside any guard leaves too little of it for a message box: the box
// comes from a thread of its own, and holds the process until it is answered.
TEST(ExceptionDialog, OverflowThatNoGuardCatchesShowsTheFatalBoxFromAThreadOfItsOwn) {
  NoWineCrashDialog quiet;
  ProbeRun probe("handoff-overflow");
  const auto box = WaitForMessageBox(probe.Id(), "Application Error");
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text.rfind("Exception EStackOverflow in module crash_probe.exe at 0", 0), 0u) << box->text;
  EXPECT_NE(box->text.find(".\r\nStack overflow at address "), std::string::npos) << box->text;
  EXPECT_NE(GetWindowThreadProcessId(box->window, nullptr), probe.MainThreadId()) << "shown on the thread that overflowed";
  EXPECT_FALSE(probe.Wait(500).has_value());  // the box holds the process until answered
  PressOk(box->window);
  const std::optional<DWORD> exitCode = probe.Wait(20000);
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_NE(*exitCode, DWORD{0});
}

// Makes a recording stand-in the debugger that Wine starts for a crash nothing handled (as
// Windows starts its error reporting): "<debugger> <process id> <event>".
class StandInDebugger {
 public:
  StandInDebugger() : folder_(MakeTempDir("debugger")) {
    if (!CopyTo(RecorderPath(), Program())) ADD_FAILURE() << "cannot copy the recorder to " << Program();
    RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug", 0,
                  KEY_QUERY_VALUE | KEY_SET_VALUE, &key_);
    char before[1024];
    DWORD size = sizeof before;
    if (RegQueryValueExA(key_, "Debugger", nullptr, nullptr, reinterpret_cast<BYTE*>(before), &size) == ERROR_SUCCESS)
      before_ = std::string(before, size > 0 ? size - 1 : 0);
    const std::string command = "\"" + Program() + "\" %ld %ld";
    if (RegSetValueExA(key_, "Debugger", 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                       static_cast<DWORD>(command.size() + 1)) != ERROR_SUCCESS)
      ADD_FAILURE() << "cannot set the debugger";
  }
  ~StandInDebugger() {
    if (before_)
      RegSetValueExA(key_, "Debugger", 0, REG_SZ, reinterpret_cast<const BYTE*>(before_->c_str()),
                     static_cast<DWORD>(before_->size() + 1));
    else
      RegDeleteValueA(key_, "Debugger");
    RegCloseKey(key_);
    DeleteFileW(Wide(Record()).c_str());
    DeleteFileW(Wide(Program()).c_str());
    RemoveDirectoryW(Wide(folder_).c_str());
  }
  StandInDebugger(const StandInDebugger&) = delete;
  StandInDebugger& operator=(const StandInDebugger&) = delete;
  std::string Record() const { return Program() + ".args"; }

 private:
  std::string Program() const { return folder_ + "debugger.exe"; }
  std::string folder_;
  HKEY key_ = nullptr;
  std::optional<std::string> before_;
};

// Where no thread can start for the box (the faulting thread holds the loader lock), the last
// chance does not wait for it for ever: after a few seconds the crash goes on to the system.
TEST(ExceptionDialog, OverflowWhileNoThreadCanStartGoesOnToTheSystemWithoutTheBox) {
  if (!RunningUnderWine()) GTEST_SKIP() << "sets the machine's debugger";
  StandInDebugger debugger;
  ProbeRun probe("handoff-overflow-locked");
  const auto started = WaitForRecord(debugger.Record(), 40000);
  ASSERT_TRUE(started.has_value()) << "the crash never went on to the system; " << DescribeProcess(probe.Handle(), probe.Id());
  ASSERT_FALSE(started->empty());
  EXPECT_EQ(started->front(), std::to_string(probe.Id()));
  EXPECT_TRUE(WindowsOf(probe.Id(), "#32770").empty());
  const std::optional<DWORD> exitCode = probe.Wait(20000);
  ASSERT_TRUE(exitCode.has_value());
  EXPECT_EQ(*exitCode, DWORD{EXCEPTION_STACK_OVERFLOW});
}

// A program in a folder whose UTF-8 path is longer than MAX_PATH bytes: the box names the
// module whole, not a piece of its folder. (A Linux file name holds at most 255 bytes, too few
// to make the fault message cut a character here: that cut is tested on Utf8CompleteLength.)
TEST(ExceptionDialog, TheFatalBoxNamesAModuleOfALongUtf8PathWhole) {
  NoWineCrashDialog quiet;
  std::string folderName, fileName;
  // The folder name takes 60 * 2 = 120 bytes and the file name 80 * 3 + 4 = 244, within the limit
  // of 255 for one name. Counted in UTF-16 units they are just 60 and 84, so the path is long in
  // bytes but not for the wide Windows functions.
  for (int i = 0; i < 60; ++i) folderName += "\xD0\x94";  // Д
  for (int i = 0; i < 80; ++i) fileName += "\xE9\x80\xB2";  // 進
  fileName += ".exe";
  const std::string outer = MakeTempDir("fault"), folder = outer + folderName + "\\";
  // The wide functions are used for these paths because their characters may have no place in the
  // ANSI code page.
  ASSERT_TRUE(CreateDirectoryW(Wide(folder).c_str(), nullptr));
  const std::string exe = folder + fileName;
  ASSERT_GT(exe.size(), 400u) << "longer than any MAX_PATH-byte buffer";
  ASSERT_TRUE(CopyTo(BuildDir() + "crash_probe.exe", exe));
  {
    // The inner block ends the probe object before the clean-up below: Windows does not delete the
    // file of a running program.
    ProbeRun probe("handoff-av", exe);
    const auto box = WaitForMessageBox(probe.Id(), "Application Error");
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->text.rfind("Exception EAccessViolation in module " + fileName + " at 0", 0), 0u) << box->text;
    EXPECT_NE(box->text.find(".\r\nAccess violation at address "), std::string::npos) << box->text;
    PressOk(box->window);
    EXPECT_TRUE(probe.Wait(20000).has_value());
  }
  // RemoveDirectoryW removes only empty directories, so the order is file, inner folder, outer
  // folder.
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
  // Asks the probe for its paint counter. A sent message is needed because the answer is its
  // return value; the timeout keeps a hanging probe from blocking the test, and `count` then stays
  // 0.
  auto paints = [&] {
    DWORD_PTR count = 0;
    SendMessageTimeoutA(window, WM_APP + 5, 0, 0, SMTO_NORMAL, 10000, &count);
    return count;
  };
  // Validated: the failed paint does not come back by itself.
  const DWORD_PTR settled = paints();
  // Windows keeps generating WM_PAINT for a window whose update region was not validated, so the
  // counter would climb during this pause.
  Sleep(500);
  EXPECT_EQ(paints(), settled);
  // Painted again while the dialog is open, it fails again: no box, no second dialog.
  for (int i = 0; i < 3; ++i) {
    // Each round waits until its own paint has happened. Three invalidations in a row could merge
    // into a single WM_PAINT and test the repeat only once.
    const DWORD_PTR before = paints();
    PostMessageA(window, WM_APP + 7, 0, 0);  // invalidates itself
    ASSERT_TRUE(WaitUntil([&] { return paints() > before; }, 5000));
  }
  Sleep(300);
  EXPECT_TRUE(WindowsOf(probe.Id(), "#32770").empty());
  EXPECT_EQ(WindowsOf(probe.Id(), "TExceptionDialogMail").size(), 1u);
  // Must come before the dialog is closed: a paint that failed afterwards would open a new dialog
  // and spoil the normal end.
  PostMessageA(window, WM_APP + 4, 0, 0);  // paints succeed from now on
  probe.CloseDialogAndExit(dialog);
}

TEST(ExceptionDialog, DialogThatCannotBeCreatedFallsBackToTheApplicationErrorBox) {
  // The function that creates the dialog throws in both cases: once the program's own exception
  // class, once std::bad_alloc, which does not derive from it.
  for (const char* command : {"dialog-fails", "dialog-oom"}) {
    ProbeRun probe(command);
    const auto box = WaitForMessageBox(probe.Id(), "Quorvane");
    ASSERT_TRUE(box.has_value()) << command;
    // The box shows the exception that was to be reported, not the failure to create the dialog.
    EXPECT_EQ(box->text, "Invalid data type for 'DefaultAssociation'.") << command;  // the exception itself
    EXPECT_TRUE(WindowsOf(probe.Id(), "TExceptionDialogMail").empty());
    PressOk(box->window);
    // The next box has the same class and caption, so this one must be gone before the search for
    // it begins.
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
  // The probe throws the number 42. The caption is "Error" here, not the application's title as in
  // the boxes for real exceptions.
  HWND box = WaitForWindow(probe.Id(), "#32770", "Error");
  ASSERT_NE(box, nullptr);
  // The type's name is shown in place of a class name; the address after it is not compared.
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
  // Reaches the main window although the open dialog has disabled it: disabling blocks mouse and
  // keyboard input, not posted messages.
  PostMessageA(probe.MainWindow(), WM_APP + 2, 0, 0);
  HWND box = WaitForWindow(probe.Id(), "#32770", "Quorvane");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box), "Failed to get data for 'DefaultExe'.");
  EXPECT_EQ(WindowsOf(probe.Id(), "TExceptionDialogMail").size(), 1u);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(WaitUntil([&] { return WindowsOf(probe.Id(), "#32770").empty(); }));
  // The box has not harmed the first report: its dialog is still shown and can still be saved.
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kSave)));

  Click(dialog, kOk);
  ASSERT_TRUE(WaitUntil([&] { return WindowsOf(probe.Id(), "TExceptionDialogMail").empty(); }));
  // With the dialog closed, the same message that gave a box above must now give a dialog again.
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
  // A handler registered twice would meet the one exception twice: its second call, with the
  // dialog open, would show a box.
  EXPECT_TRUE(WindowsOf(probe.Id(), "#32770").empty());  // no box beside the one dialog
  // Uninstalls the handler twice and raises once more; the application's plain error box must
  // answer that one.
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
  // Collapsed, the client is 119 high; the 164 pixels of the details part bring it to 283 below.
  EXPECT_EQ(ClientSize(dialog).cx, 483);
  EXPECT_EQ(ClientSize(dialog).cy, 119);
  EXPECT_FALSE(IsWindowEnabled(memo));
  const int collapsed = OuterHeight(dialog);

  Click(dialog, kDetails);
  // The click is posted, so the new caption serves as the sign that the dialog has handled it.
  ASSERT_TRUE(WaitUntil([&] { return TextOf(details) == "<< &Details"; }));
  EXPECT_EQ(ClientSize(dialog).cy, 283);
  EXPECT_EQ(OuterHeight(memo), 151);  // 283 - 129 - 3
  EXPECT_TRUE(IsWindowEnabled(memo));

  RECT frame;
  GetWindowRect(dialog, &frame);
  // Adds 100 to the outer height. The frame keeps its size, so the client must grow by the same
  // amount, from 283 to 383.
  SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + 100, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_EQ(ClientSize(dialog).cy, 383);
  Click(dialog, kDetails);
  ASSERT_TRUE(WaitUntil([&] { return TextOf(details) == "&Details >>"; }));
  // Collapsing from the enlarged state returns to the original collapsed height; the extra 100
  // must not be left over.
  EXPECT_EQ(OuterHeight(dialog), collapsed);
  EXPECT_FALSE(IsWindowEnabled(memo));

  // collapsed: only the width can change
  GetWindowRect(dialog, &frame);
  // Asks for a width of 100 and 50 more in height. The dialog must refuse both: the height stays
  // and the width stops at its minimum of 200.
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
  // SendInput takes no window: its keys go to whatever is in the foreground, so the dialog must be
  // brought there first.
  SetForegroundWindow(dialog);
  // A timeout is ignored and the keys are sent anyway; the caller checks the clipboard and tries
  // again.
  WaitUntil([&] { return TakesKeys(dialog); }, 5000);
  // Four events: Ctrl down, C down, C up, Ctrl up. Without the last one Ctrl would count as
  // pressed for all later input on the desktop.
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

// Returns an empty text when there is none or when the clipboard cannot be opened, for instance
// while another process has it open. Callers therefore poll it.
std::string ClipboardText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    // CF_TEXT data ends with a null character. The memory belongs to the clipboard: it is locked
    // for the copy and must not be freed here.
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
  // Text left from an earlier copy would end the wait below at once.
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
  // The ASSERTs here leave only this function, not the test that called it; after a failure the
  // caller goes on and fails at its own checks.
  Click(dialog, kSave);
  HWND save = WaitForWindow(probe.Id(), "#32770", "Save log as...");
  ASSERT_NE(save, nullptr);
  HWND nameField = nullptr;
  // The dialog's window can exist before its child controls do, so the search is repeated until
  // the field turns up.
  WaitUntil([&] {
    EnumChildWindows(
        save,
        [](HWND child, LPARAM found) -> BOOL {
          // Both class and ID must match. The lambda captures nothing, as a Windows callback
          // requires, and reaches `nameField` through the pointer in its LPARAM.
          if (ClassOf(child) == "Edit" && GetDlgCtrlID(child) == 0x47C) *reinterpret_cast<HWND*>(found) = child;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&nameField));
    return nameField != nullptr;
  });
  ASSERT_NE(nameField, nullptr);
  EXPECT_EQ(TextOf(nameField), "Zantrope-Exceptions.log");
  // The wide form carries names in any script. Windows copies WM_SETTEXT strings between
  // processes, and the temporary string lives until the call returns.
  SendMessageTimeoutW(nameField, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(fileName).c_str()), SMTO_NORMAL, 20000,
                      nullptr);
  PostMessageA(save, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(save, IDOK)));
  // Shows only that the dialog has closed. The file may be written after that, so callers wait for
  // its content as well.
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(save); }));
}

// The expected stamp: three lines; the middle one holds a date and time padded to 74.
void ExpectStampAt(const std::string& bytes, size_t at) {
  // Each line takes 80 bytes: 78 characters and CR LF. The three lines make the 240 bytes that the
  // callers skip.
  const std::string border(78, '=');
  ASSERT_GE(bytes.size(), at + 3 * 80);
  EXPECT_EQ(bytes.substr(at, 80), border + "\r\n");
  // "= " (2), the padded text (74), " =" and CR LF (4) add up to 80, so the closing part starts at
  // 76.
  const std::string middle = bytes.substr(at + 80, 80);
  EXPECT_EQ(middle.substr(0, 2), "= ");
  EXPECT_EQ(middle.substr(76), " =\r\n");
  // The text is aligned to the left: the padding comes after it.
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
  // The UTF-8 byte order mark, 3 bytes. The stamp follows at 3 and the report at 3 + 240.
  EXPECT_EQ(first.substr(0, 3), "\xEF\xBB\xBF");
  ExpectStampAt(first, 3);
  EXPECT_EQ(first.substr(3 + 240), report);  // the report has no trailing blanks

  SaveThroughDialog(probe, dialog, path);
  // An appended report adds CR LF (2), a stamp (240) and the text, but no second byte order mark.
  // The exact size shows that the write is complete.
  ASSERT_TRUE(WaitUntil([&] { return ReadFileBytes(path).size() == first.size() + 2 + 240 + report.size(); }));
  const std::string both = ReadFileBytes(path);
  // Appending must leave the earlier bytes as they were.
  EXPECT_EQ(both.substr(0, first.size()), first);
  EXPECT_EQ(both.substr(first.size(), 2), "\r\n");
  ExpectStampAt(both, first.size() + 2);
  EXPECT_EQ(both.substr(first.size() + 2 + 240), report);
  probe.CloseDialogAndExit(dialog);
}

// A probe in a folder with a Japanese name, its report saved under a Cyrillic name: the file
// holds the UTF-8 of the report, the folder's name whole in its module list.
TEST(ExceptionDialog, SaveToAPathInAnotherScriptWritesTheUtf8OfTheReport) {
  // The probe is itself a loaded module, so the name of its folder gets into the report.
  const std::string probeDir = MakeTempDir("進撃の巨人");
  ASSERT_TRUE(CopyTo(BuildDir() + "crash_probe.exe", probeDir + "crash_probe.exe"));
  ProbeRun probe("exception", probeDir + "crash_probe.exe");
  HWND dialog = probe.ReadyDialog();
  ASSERT_NE(dialog, nullptr);
  const std::string report = ReportText(dialog);
  EXPECT_NE(report.find("進撃の巨人"), std::string::npos) << report;
  const std::string path = MakeTempDir("Отчёты") + "отчёт об ошибке.log";
  SaveThroughDialog(probe, dialog, path);
  // Until the file exists, `value_or` gives an empty string and the wait goes on.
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
  // A share mode of 0 keeps the probe from opening the file while this handle is open.
  // CREATE_ALWAYS leaves it empty, which the last check relies on.
  HANDLE lock = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  SaveThroughDialog(probe, dialog, path);
  HWND box = WaitForWindow(probe.Id(), "#32770", "Quorvane");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(MessageBoxText(box).rfind("Cannot create file \"" + path + "\".", 0), 0u) << MessageBoxText(box);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  // Must come before the file is read below: with the lock held, ReadFileBytes could not open it
  // and would return an empty string whatever the file held.
  CloseHandle(lock);
  EXPECT_TRUE(WaitUntil([&] { return WindowsOf(probe.Id(), "#32770").empty(); }));
  EXPECT_TRUE(IsWindowVisible(dialog));
  EXPECT_EQ(ReadFileBytes(path), "");
  probe.CloseDialogAndExit(dialog);
}

// Turns each percent sequence into one byte, so "%41" gives "A"; a plus sign stays as it is. A "%"
// without two characters after it is copied unchanged, and std::stoi throws if the first of the
// two is no hexadecimal digit.
std::string UrlDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      // Skips the two digits; the loop's own step then passes the "%".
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
    // The process has ended by now, so the handle is normally no longer a window; the second half
    // accepts that.
    EXPECT_TRUE(IsWindowEnabled(window) || !IsWindow(window)) << c.command;
  }
}

TEST(ExceptionDialog, TwoProcessesAppendingToOneLogLoseNoReport) {
  const std::string path = MakeTempDir("crash-shared-log") + "shared.log";
  constexpr int kReports = 25;
  const std::string command = "save-log \"" + path + "\" " + std::to_string(kReports);
  // Both processes are started before either is waited for, so that their writes can overlap. They
  // show no window; only their IDs and exit codes are used.
  ProbeRun first(command), second(command);
  EXPECT_EQ(first.Wait(30000), DWORD{0});
  EXPECT_EQ(second.Wait(30000), DWORD{0});
  const std::string log = ReadFileBytes(path);
  EXPECT_EQ(log.rfind("\xEF\xBB\xBF" + std::string(78, '='), 0), 0u);
  // The search starts at 3, behind the mark at the beginning of the file. A second mark would mean
  // that both processes thought they had created it.
  EXPECT_EQ(log.find("\xEF\xBB\xBF", 3), std::string::npos);  // created once
  for (const ProbeRun* probe : {&first, &second})
    for (int i = 0; i < kReports; ++i) {
      // The process ID tells the two writers apart, and the line break at the end keeps one ID
      // from matching the beginning of a longer one.
      const std::string line = "Report " + std::to_string(i) + " of process " + std::to_string(probe->Id()) + "\r\n";
      EXPECT_NE(log.find(line), std::string::npos) << line;
    }
  size_t stamps = 0;
  // The middle line of a stamp starts with "= ", a border line with "==". Each stamp is thus
  // counted once: 2 * 25 = 50.
  for (size_t at = log.find("\r\n= "); at != std::string::npos; at = log.find("\r\n= ", at + 1)) ++stamps;
  EXPECT_EQ(stamps, size_t{2 * kReports});
}

TEST(ExceptionDialog, ReportNamesTheDrawnControlThatHadTheFocus) {
  ProbeRun run("drawn-focus");
  HWND dialog = run.ReadyDialog();
  ASSERT_NE(dialog, nullptr);
  const std::string details = TextOf(GetDlgItem(dialog, kDetailsMemo));
  // The order runs from the inside out: the drawn button, the panel around it, then the real
  // window, which has a class but an empty name. The first two come from the window's
  // FocusedParts.
  EXPECT_NE(details.find("Active Controls hierarchy:\r\nTButton \"bDrawn\"\r\nTPanel \"pDrawn\"\r\nQvDrawnProbe \"\"\r\n"),
            std::string::npos)
      << details.substr(details.size() > 400 ? details.size() - 400 : 0);
  // CloseDialogAndExit does not fit here: it looks for the main window by the class
  // "QvCrashProbe", which this command does not create.
  Click(dialog, kOk);
  WaitUntil([&] { return WindowsOf(run.Id(), "TExceptionDialogMail").empty(); });
  PostMessageA(WaitForWindow(run.Id(), "QvDrawnProbe"), WM_CLOSE, 0, 0);
  EXPECT_EQ(run.Wait(), DWORD{0});
}

TEST(ExceptionDialog, ChooserActionRaisingOpensTheDialogAndTheChooserGoesOn) {
  ChooserThatRaisesOnDownload raising;
  ChildProcess quorvane("\"" + ProductPath() + "\" \"C:\\x.torrent\"");
  HWND chooser = WaitForWindow(quorvane.Id(), "TfMain");
  ASSERT_NE(chooser, nullptr);
  TickRememberAndDownload(chooser);
  HWND dialog = WaitForWindow(quorvane.Id(), "TExceptionDialogMail");
  ASSERT_NE(dialog, nullptr);
  WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, kDetails)) != FALSE; });
  EXPECT_EQ(TextOf(dialog), TextOf(GetWindow(chooser, GW_OWNER)) + " - application error");  // the parsed title
  EXPECT_EQ(TextOf(GetDlgItem(dialog, kTextMemo)), kExplanation + ChooserThatRaisesOnDownload::kMessage + ".");
  EXPECT_NE(TextOf(GetDlgItem(dialog, kDetailsMemo)).find("\r\nException class: ERegistryException\r\n"), std::string::npos);
  Click(dialog, kOk);
  ASSERT_TRUE(WaitUntil([&] { return WindowsOf(quorvane.Id(), "TExceptionDialogMail").empty(); }));
  EXPECT_TRUE(IsWindowVisible(chooser)) << "the chooser goes on";
  PostMessageA(chooser, WM_CLOSE, 0, 0);
  EXPECT_TRUE(quorvane.Wait(20000).has_value());
}

// --- the dialog in the user's language ------------------------------------------------------

// Memory in another process, for control messages that answer through a pointer: the control
// reads and writes it in its own address space.
class RemoteMemory {
 public:
  RemoteMemory(DWORD processId, size_t size)
      : process_(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId)) {
    if (process_ != nullptr) address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  }
  ~RemoteMemory() {
    if (address_ != nullptr) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
    if (process_ != nullptr) CloseHandle(process_);
  }
  RemoteMemory(const RemoteMemory&) = delete;
  RemoteMemory& operator=(const RemoteMemory&) = delete;

  bool Usable() const { return address_ != nullptr; }
  char* At(size_t offset) const { return static_cast<char*>(address_) + offset; }
  bool Write(size_t offset, const void* data, size_t size) {
    return WriteProcessMemory(process_, At(offset), data, size, nullptr) != FALSE;
  }
  bool Read(size_t offset, void* data, size_t size) const {
    return ReadProcessMemory(process_, At(offset), data, size, nullptr) != FALSE;
  }

 private:
  HANDLE process_ = nullptr;
  void* address_ = nullptr;
};

// The tooltip window that the dialog owns.
HWND TooltipsOf(HWND dialog) {
  struct Search {
    HWND dialog;
    HWND found = nullptr;
  } search{dialog};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (GetWindow(window, GW_OWNER) == s->dialog && ClassOf(window) == TOOLTIPS_CLASSA) s->found = window;
        return s->found == nullptr;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// The hint that the dialog's tooltip gives for `control`; empty when it has none.
std::string HintOf(DWORD processId, HWND dialog, HWND control) {
  HWND tips = TooltipsOf(dialog);
  if (tips == nullptr) return "<no tooltip window>";
  // In UTF-16: the 8-bit form of the message gives at most 80 bytes.
  constexpr size_t kRoom = 1024;
  RemoteMemory memory(processId, sizeof(TTTOOLINFOW) + kRoom * sizeof(wchar_t));
  if (!memory.Usable()) return "<no memory in the process>";
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = dialog;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = reinterpret_cast<wchar_t*>(memory.At(sizeof tool));
  const wchar_t none = L'\0';
  memory.Write(0, &tool, sizeof tool);
  memory.Write(sizeof tool, &none, sizeof none);
  SendMessageTimeoutW(tips, TTM_GETTEXTW, kRoom, reinterpret_cast<LPARAM>(memory.At(0)), SMTO_NORMAL, 20000, nullptr);
  std::wstring text(kRoom, L'\0');
  memory.Read(sizeof tool, text.data(), kRoom * sizeof(wchar_t));
  text.resize(text.find(L'\0'));
  return Utf8(text);
}

// The width that a push button asks for its caption in its own font, frame and margins
// included; 0 when it cannot tell.
int IdealWidth(DWORD processId, HWND button) {
  RemoteMemory memory(processId, sizeof(SIZE));
  SIZE size{0, 0};
  DWORD_PTR answered = 0;
  if (!memory.Usable() || !memory.Write(0, &size, sizeof size) ||
      !SendMessageTimeoutA(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(memory.At(0)), SMTO_NORMAL, 20000,
                           &answered) ||
      !answered || !memory.Read(0, &size, sizeof size))
    return 0;
  return size.cx;
}

// A control's bounds in its dialog's client area.
RECT ClientBoundsOf(HWND dialog, HWND control) {
  RECT bounds;
  GetWindowRect(control, &bounds);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&bounds), 2);
  return bounds;
}

int WidthOf(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r.right - r.left;
}

// The access key of a caption: the character after a single ampersand ("&&" is an ampersand),
// ASCII letters in lower case; empty when there is none.
std::string AccessKey(const std::string& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    const auto lead = static_cast<unsigned char>(caption[i + 1]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    std::string key = caption.substr(i + 1, length);
    if (length == 1) key[0] = static_cast<char>(std::tolower(lead));
    return key;
  }
  return {};
}

std::vector<HWND> ButtonsOf(HWND dialog) {
  std::vector<HWND> buttons;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM found) -> BOOL {
        if (ClassOf(child) == "Button") reinterpret_cast<std::vector<HWND>*>(found)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&buttons));
  return buttons;
}

// quorvane.exe in one language whose chooser raises in its Download action: its report dialog
// as users see it (themed controls, the program's fonts and catalogues).
class ProductDialogRun {
 public:
  explicit ProductDialogRun(const std::string& language)
      : language_("LANGUAGE", language), process_("\"" + ProductPath() + "\" \"C:\\x.torrent\"") {}
  DWORD Id() const { return process_.Id(); }
  // The dialog once its report has been built (Details enabled).
  HWND ReadyDialog() {
    chooser_ = WaitForWindow(Id(), "TfMain");
    if (chooser_ == nullptr) {
      ADD_FAILURE() << "no chooser; " << DescribeProcess(process_.Handle(), Id());
      return nullptr;
    }
    TickRememberAndDownload(chooser_);
    HWND dialog = WaitForWindow(Id(), "TExceptionDialogMail");
    if (dialog == nullptr) {
      ADD_FAILURE() << "no report dialog; " << DescribeProcess(process_.Handle(), Id());
      return nullptr;
    }
    WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, kDetails)) != FALSE; });
    return dialog;
  }
  // OK closes the dialog; the chooser that goes on is closed too.
  void CloseAndExit(HWND dialog) {
    Click(dialog, kOk);
    EXPECT_TRUE(WaitUntil([&] { return WindowsOf(Id(), "TExceptionDialogMail").empty(); }));
    if (chooser_ != nullptr) PostMessageA(chooser_, WM_CLOSE, 0, 0);
    EXPECT_TRUE(process_.Wait(20000).has_value());
  }

 private:
  ScopedEnv language_;
  ChooserThatRaisesOnDownload raising_;
  ChildProcess process_;
  HWND chooser_ = nullptr;
};

// The translation unit of this program in a language for a scope, back to the user's after.
class ScopedTestLanguage {
 public:
  explicit ScopedTestLanguage(const char* language) {
    UseLanguage(language);
    TextDomain("quorvane");
  }
  ~ScopedTestLanguage() {
    TextDomain("");
    UseLanguage("");
  }
  ScopedTestLanguage(const ScopedTestLanguage&) = delete;
  ScopedTestLanguage& operator=(const ScopedTestLanguage&) = delete;
};

// English and the languages with a catalogue of the build.
const char* const kLanguages[] = {"en", "de", "fr", "es", "it", "pt_BR", "ru", "uk", "pl", "nl", "tr", "ja", "zh_CN", "ko"};

struct DialogControlTexts {
  int id;
  const char* caption;  // nullptr: a memo, whose text is data
  const char* hint;     // nullptr: none
};
const DialogControlTexts kControlTexts[] = {
    {kOk, "&OK", nullptr},
    {kSend, "&Send", "Send bug report using default mail client"},
    {kSave, "&Save", "Save bug report"},
    {kDetails, "&Details", "Show or hide additional information"},
    {kTextMemo, nullptr, "Use Ctrl+C to copy the report to the clipboard"},
};

// In every language: the captions of the buttons, the Details button's both ways, and every
// tooltip are the catalogue's (English's as they were designed); each caption fits its button
// in the button's own font; in every translation no two buttons share an access key.
TEST(ExceptionDialog, ButtonsAndHintsSpeakTheUsersLanguageAndFitBothWaysOfTheDetailsToggle) {
  for (const char* language : kLanguages) {
    SCOPED_TRACE(language);
    ScopedTestLanguage catalogue(language);
    const bool english = std::string(language) == "en";
    // Captions may read as in English ("&OK"); no language keeps these sentences.
    for (const DialogControlTexts& texts : kControlTexts)
      if (texts.hint != nullptr && !english) {
        EXPECT_NE(Tr(texts.hint), texts.hint) << "no translation";
      }

    ProductDialogRun run(language);
    HWND dialog = run.ReadyDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(dialog), FillIn(Tr("%s - application error"), {"x"})) << "named by the torrent's title";
    HWND details = GetDlgItem(dialog, kDetails);
    const std::string collapsed = Tr("&Details") + " >>", expanded = "<< " + Tr("&Details");
    if (english) {
      EXPECT_EQ(collapsed, "&Details >>");
      EXPECT_EQ(expanded, "<< &Details");
    }
    for (const DialogControlTexts& texts : kControlTexts) {
      HWND control = GetDlgItem(dialog, texts.id);
      if (texts.caption != nullptr) {
        EXPECT_EQ(TextOf(control), texts.id == kDetails ? collapsed : Tr(texts.caption));
      }
      EXPECT_EQ(HintOf(run.Id(), dialog, control), texts.hint != nullptr ? Tr(texts.hint) : "") << "control " << texts.id;
    }

    // Each caption, Details' both, stays inside its button's focus rectangle (the frame and
    // the rectangle: 4 px on either side), measured by the button in its own font. Where one
    // needs more than the design's 75 px, the buttons widen together towards the message,
    // which gives up that room, as far as the widest caption needs.
    constexpr int kDesignWidth = 75, kFocusInset = 4;
    std::string widest;
    int widestNeed = 0;
    auto measure = [&](HWND button) {
      const int ideal = IdealWidth(run.Id(), button);
      ASSERT_GT(ideal, 0) << "the button tells no ideal size";
      const int need = ideal + 2 * kFocusInset;
      EXPECT_LE(need, WidthOf(button)) << "\"" << TextOf(button) << "\" does not fit its button";
      if (need > widestNeed) widest = TextOf(button), widestNeed = need;
    };
    for (HWND button : ButtonsOf(dialog)) measure(button);
    Click(dialog, kDetails);
    EXPECT_TRUE(WaitUntil([&] { return TextOf(details) == expanded; })) << TextOf(details);
    measure(details);
    Click(dialog, kDetails);
    EXPECT_TRUE(WaitUntil([&] { return TextOf(details) == collapsed; })) << TextOf(details);
    const RECT memo = ClientBoundsOf(dialog, GetDlgItem(dialog, kTextMemo));
    for (HWND button : ButtonsOf(dialog)) {
      const RECT bounds = ClientBoundsOf(dialog, button);
      EXPECT_EQ(bounds.right, ClientSize(dialog).cx - 5) << TextOf(button);
      EXPECT_EQ(bounds.left, memo.right + 15) << TextOf(button) << ": the gap to the message";
      EXPECT_LE(bounds.right - bounds.left, std::max(kDesignWidth, widestNeed + 2)) << "wider than the captions need";
    }
    std::cout << "language " << language << ": the widest caption \"" << widest << "\" needs " << widestNeed
              << " px; the buttons are " << WidthOf(details) << " px wide (" << kDesignWidth << " designed)" << std::endl;

    // Access keys: English keeps its design, where Send and Save share S.
    if (!english) {
      std::set<std::string> keys;
      for (HWND button : ButtonsOf(dialog)) {
        const std::string key = AccessKey(TextOf(button));
        EXPECT_FALSE(key.empty()) << "\"" << TextOf(button) << "\" has no access key";
        EXPECT_TRUE(key.empty() || keys.insert(key).second) << "access key " << key << " twice: " << TextOf(button);
      }
    }
    run.CloseAndExit(dialog);
  }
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
  ChooserThatRaisesOnDownload raising;
  ChildProcess quorvane("\"" + ProductPath() + "\" \"C:\\x.torrent\"");
  HWND chooser = WaitForWindow(quorvane.Id(), "TfMain");
  ASSERT_NE(chooser, nullptr);
  TickRememberAndDownload(chooser);
  HWND dialog = WaitForWindow(quorvane.Id(), "TExceptionDialogMail");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, kDetails)) != FALSE; }));
  const std::vector<std::string> controls = LoadedModules(quorvane.Handle(), "comctl32.dll");
  EXPECT_FALSE(controls.empty()) << "no common controls loaded";
  for (const std::string& path : controls)
    EXPECT_NE(path.find("microsoft.windows.common-controls_"), std::string::npos) << path;
  Click(dialog, kOk);
  ASSERT_TRUE(WaitUntil([&] { return WindowsOf(quorvane.Id(), "TExceptionDialogMail").empty(); }));
  PostMessageA(chooser, WM_CLOSE, 0, 0);
  EXPECT_TRUE(quorvane.Wait(20000).has_value());
}

// Tells Wine, for the named programs, to take the first file it finds for those DLL names
// instead of its own, as Windows does for DLLs that are not on its known-DLLs list (in the
// test's prefix; a Wine child reads WINEDLLOVERRIDES from the Unix environment only).
class ScopedNativeFirst {
 public:
  // Create this before the programs start. A program whose key cannot be created is passed over,
  // so the test has to prove that the setting works.
  ScopedNativeFirst(std::initializer_list<const char*> programs, std::initializer_list<const char*> dlls) {
    for (const char* program : programs) {
      const std::string path = std::string("Software\\Wine\\AppDefaults\\") + program + "\\DllOverrides";
      HKEY key = nullptr;
      if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        continue;
      // The 15 bytes are the 14 characters of "native,builtin" and the closing null, which a
      // REG_SZ size includes.
      for (const char* dll : dlls) RegSetValueExA(key, dll, 0, REG_SZ, reinterpret_cast<const BYTE*>("native,builtin"), 15);
      RegCloseKey(key);
      // Records the program's own key, one level above DllOverrides, so that the destructor
      // removes the whole branch.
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

  ChooserThatRaisesOnDownload raising;
  ChildProcess quorvane("\"" + folder + "quorvane.exe\" \"C:\\x.torrent\"");
  HWND chooser = WaitForWindow(quorvane.Id(), "TfMain");
  ASSERT_NE(chooser, nullptr);
  TickRememberAndDownload(chooser);
  HWND dialog = WaitForWindow(quorvane.Id(), "TExceptionDialogMail");
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(GetDlgItem(dialog, kSend)) != FALSE; }));  // report built
  Click(dialog, kSend);
  ASSERT_TRUE(WaitUntil([&] { return GetFileAttributesA(recordPath.c_str()) != INVALID_FILE_ATTRIBUTES; }, 20000));
  ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(dialog) != FALSE; }));
  Click(dialog, kOk);
  ASSERT_TRUE(WaitUntil([&] { return WindowsOf(quorvane.Id(), "TExceptionDialogMail").empty(); }));
  // Painted whole before this returns: the paint is sent to the chooser's thread and waited for.
  RedrawWindow(chooser, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  SendMessageTimeoutA(chooser, WM_NULL, 0, 0, SMTO_NORMAL, 10000, nullptr);
  PostMessageA(chooser, WM_CLOSE, 0, 0);
  EXPECT_TRUE(quorvane.Wait(20000).has_value());
  for (const char* name : kPlanted) EXPECT_FALSE(loaded(name)) << name << ".dll beside the program was loaded";
}

}  // namespace
}  // namespace qv::test
