#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/Shell.h"
#include "platform/SystemFunction_win.h"

namespace qv {
namespace {

// A function of shell32, or null when the system has none to give.
template <class Function>
Function* ShellFunction(const char* name) {
  try {
    return SystemFunction<Function>("shell32.dll", name);
  } catch (const EOSError&) {
    return nullptr;
  }
}

// shell32 and what it pulls in (shlwapi, shcore and more) load only when a program or an
// address is opened: the chooser's start and a direct hand-off's lookup do without them.
class WinShell : public Shell {
 public:
  intptr_t Open(std::string_view file, std::string_view parameters, void* owner) override {
    static auto* const execute = ShellFunction<decltype(ShellExecuteA)>("ShellExecuteA");
    if (execute == nullptr) return SE_ERR_DLLNOTFOUND;
    const std::string fileText(file), parameterText(parameters);
    const HINSTANCE result = execute(static_cast<HWND>(owner), "open", fileText.c_str(),
                                     parameters.empty() ? nullptr : parameterText.c_str(), nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<intptr_t>(result);
  }

  void HandOnForeground() override { AllowSetForegroundWindow(ASFW_ANY); }

  void NotifyAssociationsChanged() override {
    static auto* const notify = ShellFunction<decltype(SHChangeNotify)>("SHChangeNotify");
    if (notify != nullptr) notify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  }

  bool FileExists(std::string_view path) override {
    if (path.empty()) return false;
    const std::string text(path);
    const DWORD attributes = GetFileAttributesA(text.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }
};

}  // namespace

template <>
Shell& SeamDefault<Shell>() {
  static WinShell shell;
  return shell;
}

}  // namespace qv
