// Functions of system DLLs that only some runs need (dialogs, common controls, version
// data), resolved on first use: a direct hand-off then loads none of those DLLs.
#pragma once
#include <windows.h>

#include "platform/Exception.h"

namespace qv {

// The function `name` of the system DLL `dll`, loaded on the first call; raises EOSError
// when the DLL or the function is missing.
template <class Function>
Function* SystemFunction(const char* dll, const char* name) {
  HMODULE module = GetModuleHandleA(dll);
  if (module == nullptr) module = LoadLibraryA(dll);  // stays loaded for the process
  FARPROC address = module != nullptr ? GetProcAddress(module, name) : nullptr;
  if (address == nullptr) throw EOSError(GetLastError(), std::string("Cannot find ") + name + " in " + dll);
  return reinterpret_cast<Function*>(reinterpret_cast<void*>(address));
}

}  // namespace qv
