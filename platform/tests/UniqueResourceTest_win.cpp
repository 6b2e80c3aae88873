// The handle owners give real handles back to the system. Each handle is asked after its
// owner went whether the system still knows it. (Wine's per-process counters,
// GetGuiResources and GetProcessHandleCount, stay at 0, so a count before and after would
// pass with any leak there.) Kernel handle values are used again at once, so each one is
// asked right after its release, before anything else is opened.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/AppIcon_win.h"
#include "platform/Gdi_win.h"
#include "platform/Handle_win.h"
#include "platform/SystemFunction_win.h"

namespace qv::test {
namespace {

bool KernelHandleOpen(HANDLE handle) {
  DWORD flags = 0;
  return GetHandleInformation(handle, &flags) != FALSE;
}

TEST(HandleOwners, CloseTheirKernelHandle) {
  HANDLE event = nullptr;
  {
    const UniqueHandle owner(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    event = owner.Get();
    ASSERT_TRUE(owner);
    ASSERT_TRUE(KernelHandleOpen(event));
  }
  EXPECT_FALSE(KernelHandleOpen(event)) << "the event is still open";

  UniqueHandle reset(CreateEventA(nullptr, TRUE, FALSE, nullptr));
  event = reset.Get();
  ASSERT_TRUE(KernelHandleOpen(event));
  reset.Reset();
  EXPECT_FALSE(KernelHandleOpen(event)) << "Reset left the event open";
}

TEST(HandleOwners, TakeNullAndInvalidHandleValueForNoKernelHandle) {
  // CreateFile fails with INVALID_HANDLE_VALUE, most other functions with null.
  EXPECT_FALSE(UniqueHandle(nullptr));
  EXPECT_FALSE(UniqueHandle(INVALID_HANDLE_VALUE));
}

TEST(HandleOwners, CloseTheirRegistryKey) {
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);
  { const RegistryKeyHandle owner(key); }
  EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_INVALID_HANDLE)
      << "the key is still open";
}

TEST(HandleOwners, DeleteTheirGdiObjects) {
  const struct {
    const char* what;
    HGDIOBJ (*make)();  // makes the object and hands it to its owner, which it lets go
  } cases[] = {
      {"font",
       [] {
         LOGFONTA font{};
         font.lfHeight = 12;
         return HGDIOBJ(FontHandle(CreateFontIndirectA(&font)).Get());
       }},
      {"brush", [] { return HGDIOBJ(BrushHandle(CreateSolidBrush(RGB(1, 2, 3))).Get()); }},
      {"pen", [] { return HGDIOBJ(PenHandle(CreatePen(PS_SOLID, 1, RGB(1, 2, 3))).Get()); }},
      {"bitmap", [] { return HGDIOBJ(BitmapHandle(CreateBitmap(4, 4, 1, 32, nullptr)).Get()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const HGDIOBJ object = c.make();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(GetObjectType(object), 0u) << "still a GDI object";  // GDI handles are never used again at once
  }

  BrushHandle brush(CreateSolidBrush(RGB(1, 2, 3)));
  const HBRUSH first = brush.Get();
  ASSERT_EQ(GetObjectType(first), static_cast<DWORD>(OBJ_BRUSH));
  brush = BrushHandle(CreateSolidBrush(RGB(4, 5, 6)));
  EXPECT_EQ(GetObjectType(first), 0u) << "the brush replaced by a move is still there";
  EXPECT_EQ(GetObjectType(brush.Get()), static_cast<DWORD>(OBJ_BRUSH));
}

TEST(HandleOwners, DeleteTheirMemoryDC) {
  HDC dc = nullptr;
  {
    const MemoryDC memory(nullptr);
    dc = memory.Get();
    ASSERT_EQ(GetObjectType(dc), static_cast<DWORD>(OBJ_MEMDC));
  }
  EXPECT_EQ(GetObjectType(dc), 0u) << "the memory DC is still there";
}

TEST(HandleOwners, DestroyTheirIcon) {
  const std::vector<BYTE> andMask(32 * 32 / 8, 0xFF), xorMask(32 * 32 / 8, 0);  // transparent
  HICON icon = nullptr;
  const auto iconExists = [](HICON candidate) {
    ICONINFO info{};
    if (!GetIconInfo(candidate, &info)) return false;
    const BitmapHandle colour(info.hbmColor), mask(info.hbmMask);  // GetIconInfo's copies
    return true;
  };
  {
    const IconHandle owner(CreateIcon(nullptr, 32, 32, 1, 1, andMask.data(), xorMask.data()));
    icon = owner.Get();
    ASSERT_TRUE(iconExists(icon));
  }
  EXPECT_FALSE(iconExists(icon)) << "the icon was not destroyed";
}

TEST(HandleOwners, FreeTheirLibrary) {
  // A system DLL that neither this program nor the system DLLs it uses load.
  const char* const dll = "cabinet.dll";
  ASSERT_EQ(GetModuleHandleA(dll), nullptr) << dll << " was loaded already: the test cannot tell";
  {
    const LibraryHandle library(LoadSystemLibrary(dll));
    ASSERT_TRUE(library);
    ASSERT_EQ(GetModuleHandleA(dll), library.Get());
  }
  EXPECT_EQ(GetModuleHandleA(dll), nullptr) << dll << " is still loaded";
}

}  // namespace
}  // namespace qv::test
