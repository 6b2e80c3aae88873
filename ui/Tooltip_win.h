// A tip drawn by the program: a small pop-up in the system's tip colours that shows one text
// under a point of the screen. Its window, with the text as its own text, is made on the
// first Show, so a run that never shows a tip makes none (and loads no common controls).
#pragma once
#include <windows.h>

#include <string>

#include "platform/Gdi_win.h"

namespace qv {

class TTooltip {
 public:
  TTooltip() = default;
  ~TTooltip();
  TTooltip(const TTooltip&) = delete;
  TTooltip& operator=(const TTooltip&) = delete;

  // Shows the text with its top-left corner at `at` (moved onto the monitor), over `owner`;
  // a line break ("\n") starts a new line.
  void Show(HWND owner, const std::string& text, POINT at);
  void Hide();
  bool Shown() const { return window_ != nullptr && IsWindowVisible(window_); }
  HWND Window() const { return window_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void Paint();

  HWND window_ = nullptr;
  FontHandle font_;
  std::string text_;
};

}  // namespace qv
