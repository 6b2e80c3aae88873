// Ownership of kernel objects: threads, files and the like closed with CloseHandle, and open
// registry keys.
#pragma once
#include <windows.h>

#include "platform/UniqueResource.h"

namespace qv {

// Kernel functions give failure as null or as INVALID_HANDLE_VALUE, depending on the
// function: neither is closed.
struct KernelHandleTraits {
  static HANDLE Empty() noexcept { return nullptr; }
  static bool IsEmpty(HANDLE handle) noexcept { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }
  static void Release(HANDLE handle) noexcept { CloseHandle(handle); }
};

// Owns one kernel handle.
using UniqueHandle = UniqueResource<HANDLE, KernelHandleTraits>;

struct RegistryKeyTraits : NullIsEmpty<HKEY> {
  static void Release(HKEY key) noexcept { RegCloseKey(key); }
};

// Owns one key that RegOpenKeyEx or RegCreateKeyEx opened.
using RegistryKeyHandle = UniqueResource<HKEY, RegistryKeyTraits>;

}  // namespace qv
