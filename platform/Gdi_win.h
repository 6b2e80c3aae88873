// Owners of GDI handles: each one is released exactly once, on every path. Move-only.
#pragma once
#include <windows.h>

#include "platform/UniqueResource.h"

namespace qv {

// An HFONT, HBRUSH, HPEN or HBITMAP that this program created; DeleteObject on release.
template <class Handle>
struct GdiObjectTraits : NullIsEmpty<Handle> {
  static void Release(Handle handle) noexcept { DeleteObject(handle); }
};
template <class Handle>
using GdiObject = UniqueResource<Handle, GdiObjectTraits<Handle>>;

using FontHandle = GdiObject<HFONT>;
using BrushHandle = GdiObject<HBRUSH>;
using PenHandle = GdiObject<HPEN>;
using BitmapHandle = GdiObject<HBITMAP>;

// Selects an object into a DC for a scope and puts the previous one back.
class SelectedObject {
 public:
  SelectedObject(HDC dc, HGDIOBJ object) : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
  ~SelectedObject() {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
  }
  SelectedObject(const SelectedObject&) = delete;
  SelectedObject& operator=(const SelectedObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// BeginPaint / EndPaint.
class PaintDC {
 public:
  explicit PaintDC(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~PaintDC() { EndPaint(window_, &paint_); }
  PaintDC(const PaintDC&) = delete;
  PaintDC& operator=(const PaintDC&) = delete;
  HDC Get() const { return dc_; }
  const RECT& Dirty() const { return paint_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// GetDC / ReleaseDC.
class WindowDC {
 public:
  explicit WindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~WindowDC() {
    if (dc_ != nullptr) ReleaseDC(window_, dc_);
  }
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// A memory DC this program created; DeleteDC on release.
struct MemoryDcTraits : NullIsEmpty<HDC> {
  static void Release(HDC dc) noexcept { DeleteDC(dc); }
};

// CreateCompatibleDC / DeleteDC.
class MemoryDC {
 public:
  explicit MemoryDC(HDC like) : dc_(CreateCompatibleDC(like)) {}
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  HDC Get() const { return dc_.Get(); }

 private:
  UniqueResource<HDC, MemoryDcTraits> dc_;
};

// Draws into an off-screen bitmap and copies it to the target in one step when it goes:
// painting without flicker. Coordinates stay those of the target.
class BufferedPaint {
 public:
  BufferedPaint(HDC target, const RECT& area)
      : target_(target),
        area_(area),
        memory_(target),
        bitmap_(CreateCompatibleBitmap(target, Width(), Height())),
        select_(memory_.Get(), bitmap_.Get()) {
    SetViewportOrgEx(memory_.Get(), -area.left, -area.top, nullptr);
  }
  ~BufferedPaint() {
    SetViewportOrgEx(memory_.Get(), 0, 0, nullptr);
    BitBlt(target_, area_.left, area_.top, Width(), Height(), memory_.Get(), 0, 0, SRCCOPY);
  }
  BufferedPaint(const BufferedPaint&) = delete;
  BufferedPaint& operator=(const BufferedPaint&) = delete;
  HDC Get() const { return memory_.Get(); }

 private:
  int Width() const { return area_.right > area_.left ? area_.right - area_.left : 1; }
  int Height() const { return area_.bottom > area_.top ? area_.bottom - area_.top : 1; }

  HDC target_;
  RECT area_;
  MemoryDC memory_;
  BitmapHandle bitmap_;
  SelectedObject select_;
};

// The colour of a system colour index (COLOR_WINDOW and the like).
inline COLORREF SystemColour(int index) { return GetSysColor(index); }

}  // namespace qv
