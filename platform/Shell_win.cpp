#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include "platform/Shell.h"

namespace qv {
namespace {

class WinShell : public Shell {
 public:
  intptr_t Open(std::string_view file, std::string_view parameters, void* owner) override {
    const std::string fileText(file), parameterText(parameters);
    const HINSTANCE result = ShellExecuteA(static_cast<HWND>(owner), "open", fileText.c_str(),
                                           parameters.empty() ? nullptr : parameterText.c_str(), nullptr,
                                           SW_SHOWNORMAL);
    return reinterpret_cast<intptr_t>(result);
  }

  void NotifyAssociationsChanged() override { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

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
