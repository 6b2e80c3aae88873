// Functions of system DLLs that only some runs need (dialogs, common controls, version
// data), resolved on first use: a direct hand-off then loads none of those DLLs.
#pragma once
#include <windows.h>

#include <string>

#include "platform/Exception.h"
#include "platform/UniqueResource.h"

namespace qv {

// Loads a system DLL from the system folder only: never from the program's folder or the
// current folder, where a file of the same name could have been placed.
inline HMODULE LoadSystemLibrary(const char* dll) {
  HMODULE module = LoadLibraryExA(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {  // a system without that flag
    char folder[MAX_PATH] = "";
    const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
      module = LoadLibraryExA((std::string(folder) + "\\" + dll).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  return module;
}

// A DLL loaded for a while (LoadLibrary, LoadSystemLibrary); FreeLibrary on release.
struct LibraryTraits : NullIsEmpty<HMODULE> {
  static void Release(HMODULE module) noexcept { FreeLibrary(module); }
};
using LibraryHandle = UniqueResource<HMODULE, LibraryTraits>;

// The function `name` of the system DLL `dll`, loaded on the first call; raises EOSError
// when the DLL or the function is missing.
template <class Function>
Function* SystemFunction(const char* dll, const char* name) {
  // A DLL already loaded under that name comes back as it is. Asking GetModuleHandle first
  // would cost a search of the system folder of its own for one that is not loaded yet.
  HMODULE module = LoadSystemLibrary(dll);  // stays loaded for the process
  FARPROC address = module != nullptr ? GetProcAddress(module, name) : nullptr;
  if (address == nullptr) throw EOSError(GetLastError(), std::string("Cannot find ") + name + " in " + dll);
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(address));
}

}  // namespace qv
