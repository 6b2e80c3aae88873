#include "ui/ProgramDialog_win.h"

#include <commdlg.h>

#include <algorithm>
#include <cstdio>

#include "platform/SystemFunction_win.h"
#include "platform/Translate.h"

namespace qv {
namespace {

// The open-file dialog's own error (CommDlgExtendedError), for the error box.
std::string FileDialogErrorText(unsigned long error) {
  char code[16];
  snprintf(code, sizeof code, "0x%04lX", error);
  return FillIn(Tr("The file dialog could not be shown (error %s)."), {code});
}

}  // namespace

std::optional<std::string> PickProgram(HWND owner, const std::string& fileName) {
  // One filter entry, "Applications (*.exe)" showing "*.exe".
  std::string filter = Tr("Applications (*.exe)");
  filter.push_back('\0');
  filter += "*.exe";
  filter.push_back('\0');
  std::string file(32768, '\0');
  fileName.copy(file.data(), std::min(fileName.size(), file.size() - 1));
  OPENFILENAMEA dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  // An existing program only; the process's current folder stays where it is.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                 OFN_NOCHANGEDIR;
  static auto* openFileName = SystemFunction<decltype(GetOpenFileNameA)>("comdlg32.dll", "GetOpenFileNameA");
  if (openFileName(&dialog)) return std::string(file.c_str());
  static auto* extendedError = SystemFunction<decltype(CommDlgExtendedError)>("comdlg32.dll", "CommDlgExtendedError");
  if (const DWORD error = extendedError(); error != 0)
    MessageBoxA(owner, FileDialogErrorText(error).c_str(), Tr("Error").c_str(), MB_OK | MB_ICONERROR);
  return std::nullopt;
}

}  // namespace qv
