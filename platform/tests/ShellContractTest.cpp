// One contract for the shell the program starts programs through: the recording stand-in that
// most tests use must answer as the real shell does, and the real one (in the Windows build)
// must really start programs, tell files from folders and hand the right to come to the
// front on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Shell.h"
#include "tests/support/RecordingShell.h"

#ifdef _WIN32
#include <windows.h>

#include <cstring>

#include "tests/support/Process_win.h"
#endif

namespace qv::test {
namespace {

// One side of the seam, and what a test needs to see of its effects.
class ShellSide {
 public:
  virtual ~ShellSide() = default;
  virtual Shell& Get() = 0;
  virtual std::string Program() = 0;  // a program that exists and starts
  virtual std::string Folder() = 0;   // a folder that exists, with "\"
  // Whether Program() was started since the last time this was asked (waits for it where it
  // runs).
  virtual bool ProgramStarted() = 0;
  // Whether the right to come to the front was handed on for the program started last.
  virtual ::testing::AssertionResult ForegroundHandedOn() = 0;
};

class RecordingSide : public ShellSide {
 public:
  RecordingSide() { shell_.files = {Program()}; }
  Shell& Get() override { return shell_; }
  std::string Program() override { return "C:\\Stand-in Ü\\recorder.exe"; }
  std::string Folder() override { return "C:\\Stand-in Ü\\"; }
  bool ProgramStarted() override { return !shell_.launches.empty() && shell_.launches.back().file == Program(); }
  ::testing::AssertionResult ForegroundHandedOn() override {
    if (shell_.launches.empty()) return ::testing::AssertionFailure() << "nothing was started";
    if (!shell_.launches.back().foregroundHandedOn) return ::testing::AssertionFailure() << "not handed on";
    return ::testing::AssertionSuccess();
  }

 private:
  RecordingShell shell_;
};

#ifdef _WIN32
// The slot of this program's import table through which it calls `function` of `dll`; null
// when it imports no such function.
void** ImportSlot(const char* dll, const char* function) {
  auto* const base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<IMAGE_DOS_HEADER*>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto* module = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); module->Name != 0;
       ++module) {
    if (_stricmp(reinterpret_cast<const char*>(base + module->Name), dll) != 0) continue;
    auto* name = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->OriginalFirstThunk);
    auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk);
    for (; name->u1.AddressOfData != 0; ++name, ++slot) {
      if (IMAGE_SNAP_BY_ORDINAL(name->u1.Ordinal)) continue;
      const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + name->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
        return reinterpret_cast<void**>(&slot->u1.Function);
    }
  }
  return nullptr;
}

// Puts a function in an import slot for the lifetime of the object.
class ImportReplacement {
 public:
  ImportReplacement(void** slot, void* replacement) : slot_(slot) {
    if (slot_ == nullptr) return;
    original_ = Swap(replacement);
  }
  ~ImportReplacement() {
    if (slot_ != nullptr) Swap(original_);
  }
  ImportReplacement(const ImportReplacement&) = delete;
  ImportReplacement& operator=(const ImportReplacement&) = delete;
  void* Original() const { return original_; }

 private:
  void* Swap(void* value) {
    DWORD protection = 0;
    VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &protection);
    void* previous = *slot_;
    *slot_ = value;
    VirtualProtect(slot_, sizeof *slot_, protection, &protection);
    return previous;
  }
  void** slot_;
  void* original_ = nullptr;
};

// Wine lets any process take the foreground whenever it asks: a process that is not in the
// foreground takes it with SetForegroundWindow whether or not the foreground process called
// AllowSetForegroundWindow (for any process or for its id) or LockSetForegroundWindow, and
// AllowSetForegroundWindow succeeds in any process (on Windows it fails in one that may not
// take the foreground itself). So nothing a test could see there changes with the right
// handed on: the real side is held to asking the system for it, which its calls through
// this program's import table show.
std::vector<DWORD> allowedForeground;
ImportReplacement* allowReplacement = nullptr;

BOOL WINAPI RecordAllowSetForegroundWindow(DWORD processId) {
  allowedForeground.push_back(processId);
  return reinterpret_cast<decltype(&AllowSetForegroundWindow)>(allowReplacement->Original())(processId);
}

class WindowsSide : public ShellSide {
 public:
  WindowsSide()
      : folder_(MakeTempDir("shell contract Ü")),
        recording_(ImportSlot("user32.dll", "AllowSetForegroundWindow"),
                   reinterpret_cast<void*>(&RecordAllowSetForegroundWindow)) {
    allowedForeground.clear();
    allowReplacement = &recording_;
    if (!CopyTo(RecorderPath(), Program())) ADD_FAILURE() << "cannot copy the recorder to " << Program();
  }
  ~WindowsSide() override {
    allowReplacement = nullptr;
    DeleteFileW(Wide(Program()).c_str());
    DeleteFileW(Wide(Record()).c_str());
    RemoveDirectoryW(Wide(folder_).c_str());
  }
  Shell& Get() override { return SeamDefault<Shell>(); }
  std::string Program() override { return folder_ + "recorder.exe"; }
  std::string Folder() override { return folder_; }
  bool ProgramStarted() override {
    const bool started = WaitForRecord(Record()).has_value();
    DeleteFileW(Wide(Record()).c_str());  // the next start writes a new one
    return started;
  }
  ::testing::AssertionResult ForegroundHandedOn() override {
    if (allowReplacement->Original() == nullptr)
      return ::testing::AssertionFailure() << "nothing in this program calls AllowSetForegroundWindow";
    if (allowedForeground != std::vector<DWORD>{ASFW_ANY})
      return ::testing::AssertionFailure() << allowedForeground.size() << " calls of AllowSetForegroundWindow, "
                                           << "not one for any process";
    return ::testing::AssertionSuccess();
  }
  std::string Record() { return Program() + ".args"; }

 private:
  std::string folder_;
  ImportReplacement recording_;
};
#endif

struct SideFactory {
  std::string name;
  std::unique_ptr<ShellSide> (*make)();
};
void PrintTo(const SideFactory& side, std::ostream* out) { *out << side.name; }

std::vector<SideFactory> Sides() {
  std::vector<SideFactory> sides{{"StandIn", [] () -> std::unique_ptr<ShellSide> { return std::make_unique<RecordingSide>(); }}};
#ifdef _WIN32
  sides.push_back({"Windows", [] () -> std::unique_ptr<ShellSide> { return std::make_unique<WindowsSide>(); }});
#endif
  return sides;
}

class ShellContract : public ::testing::TestWithParam<SideFactory> {
 protected:
  std::unique_ptr<ShellSide> side_ = GetParam().make();
  Shell& shell_ = side_->Get();
};

TEST_P(ShellContract, FileExistsOnlyForAFile) {
  struct Case {
    const char* label;
    std::string path;
    bool exists;
  };
  const Case cases[] = {
      {"a file", side_->Program(), true},
      {"a folder", side_->Folder(), false},
      {"a folder without its backslash", side_->Folder().substr(0, side_->Folder().size() - 1), false},
      {"empty text", "", false},
      {"missing", side_->Folder() + "missing.exe", false},
      {"in a missing folder", side_->Folder() + "missing\\recorder.exe", false},
  };
  for (const Case& c : cases) EXPECT_EQ(shell_.FileExists(c.path), c.exists) << c.label << ": " << c.path;
}

TEST_P(ShellContract, OpenStartsAProgramThatExistsAndAnswersTwoForAMissingOne) {
  EXPECT_EQ(shell_.Open(side_->Folder() + "missing.exe", "\"x\""), 2);
  EXPECT_GT(shell_.Open(side_->Program(), "\"C:\\a.torrent\""), 32);
  EXPECT_TRUE(side_->ProgramStarted());
}

TEST_P(ShellContract, OnlyAStartAfterHandOnForegroundMayComeToTheFront) {
  ASSERT_GT(shell_.Open(side_->Program(), ""), 32);
  ASSERT_TRUE(side_->ProgramStarted());
  EXPECT_FALSE(side_->ForegroundHandedOn()) << "opened without HandOnForeground";
  shell_.HandOnForeground();
  ASSERT_GT(shell_.Open(side_->Program(), ""), 32);
  ASSERT_TRUE(side_->ProgramStarted());
  EXPECT_TRUE(side_->ForegroundHandedOn());
}

INSTANTIATE_TEST_SUITE_P(Sides, ShellContract, ::testing::ValuesIn(Sides()),
                         [](const ::testing::TestParamInfo<SideFactory>& info) { return info.param.name; });

#ifdef _WIN32
// What the started program receives is the parameter text split by the system's rules: each
// argument exactly, in any script.
TEST(WindowsShell, OpenGivesTheProgramExactlyItsParameters) {
  WindowsSide side;
  struct Case {
    const char* parameters;
    std::vector<std::string> received;
  };
  const Case cases[] = {
      {"\"C:\\My Files\\a b.torrent\"", {"C:\\My Files\\a b.torrent"}},
      {"\"magnet:?xt=urn:btih:1&dn=A%20B\"", {"magnet:?xt=urn:btih:1&dn=A%20B"}},
      {"\"\"", {""}},
      {"", {}},
      {"\"say \\\"hi\\\"\" second", {"say \"hi\"", "second"}},
      {"\"C:\\dir\\\\\"", {"C:\\dir\\"}},
      {"\"C:\\Загрузки\\進.torrent\"", {"C:\\Загрузки\\進.torrent"}},
  };
  for (const Case& c : cases) {
    DeleteFileW(Wide(side.Record()).c_str());
    ASSERT_GT(side.Get().Open(side.Program(), c.parameters), 32) << c.parameters;
    EXPECT_EQ(WaitForRecord(side.Record()), c.received) << c.parameters;
  }
}

#endif

}  // namespace
}  // namespace qv::test
