#include "ui/ProgramIcon_win.h"

#include <cstdint>

#include "platform/AnsiText_win.h"
#include "platform/SystemFunction_win.h"

namespace qv {
namespace {

// A resource's name: a number, or a text.
struct ResourceName {
  bool found = false;
  WORD id = 0;
  std::wstring text;
  LPCWSTR Get() const { return text.empty() ? MAKEINTRESOURCEW(id) : text.c_str(); }
};

// The first icon group in the resource order, which is the icon the shell shows.
BOOL CALLBACK TakeFirst(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) noexcept {
  auto& first = *reinterpret_cast<ResourceName*>(found);
  try {
    if (IS_INTRESOURCE(name))
      first.id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    else
      first.text = name;
    first.found = true;
  } catch (...) {
    // No memory for the name: no icon.
  }
  return FALSE;
}

}  // namespace

IconHandle LoadProgramIcon(const std::string& program, int size) {
  // As data: nothing of the program runs, and its imports are not looked at.
  LibraryHandle module(LoadLibraryExW(AnsiToWide(program).c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (!module) return IconHandle();
  ResourceName first;
  EnumResourceNamesW(module.Get(), reinterpret_cast<LPCWSTR>(RT_GROUP_ICON), TakeFirst, reinterpret_cast<LONG_PTR>(&first));
  if (!first.found) return IconHandle();
  // The icon is a copy of the resource's image: it stays when the module goes.
  return IconHandle(static_cast<HICON>(LoadImageW(module.Get(), first.Get(), IMAGE_ICON, size, size, LR_DEFAULTCOLOR)));
}

}  // namespace qv
