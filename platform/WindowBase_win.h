// A C++ object behind a window of the program's own class: the object receives the window's
// messages through HandleMessage, guarded so that no exception crosses the window procedure.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace qv {

class TWindowBase {
 public:
  TWindowBase() = default;
  virtual ~TWindowBase();
  TWindowBase(const TWindowBase&) = delete;
  TWindowBase& operator=(const TWindowBase&) = delete;

  HWND Handle() const { return handle_; }
  // The object of a window created through CreateHandle, or null.
  static TWindowBase* FromHandle(HWND window);
  // Controls drawn by this window that hold the keyboard focus while the window has it,
  // innermost first, as pairs of class name and control name.
  virtual std::vector<std::pair<std::string, std::string>> FocusedParts() const { return {}; }

 protected:
  struct ClassInfo {
    const char* name;
    UINT style = 0;
    LPCSTR cursor = IDC_ARROW;
  };
  // Registers the class on first use and creates the window; its messages come to this object.
  void CreateHandle(const ClassInfo& windowClass, DWORD exStyle, DWORD style, const char* text, const RECT& bounds,
                    HWND parent, int id = 0);
  // Everything not handled goes to DefWindowProc.
  virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultHandling(UINT message, WPARAM wParam, LPARAM lParam);

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  HWND handle_ = nullptr;
};

// The DPI of the monitor a window is on (96 where the system cannot say).
int WindowDpi(HWND window);
// A system metric (SM_CXVSCROLL and the like) at a DPI.
int SystemMetricForDpi(int index, int dpi);
// The outer size of a window whose client area has this size.
SIZE WindowSizeForClient(SIZE client, DWORD style, DWORD exStyle, int dpi);

}  // namespace qv
