// Ownership of one kernel handle: threads, files and other objects closed with CloseHandle.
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

}  // namespace qv
