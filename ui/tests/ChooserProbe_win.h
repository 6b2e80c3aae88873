// Finding and reading the chooser window of a quorvane.exe under test, from outside the
// process: the window by its class; its controls, which it draws itself, through the
// description it gives of them (texts, places, visibility, focus, check state).
#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "tests/support/Process_win.h"
#include "tests/support/WindowProbe_win.h"
#include "ui/ChooserIds.h"
#include "ui/ControlDescription.h"
#include "ui/FormLayout.h"

namespace qv::test {

// A running quorvane.exe with one argument; closed (or ended) when the object goes.
class ChooserRun {
 public:
  // Starts `exePath` (the build's product unless given) with the argument in double quotes.
  explicit ChooserRun(const std::string& argument, const std::string& exePath = ProductPath());
  ~ChooserRun();

  DWORD ProcessId() const { return process_.Id(); }
  // Waits until the chooser window is shown; null on timeout.
  HWND WaitForWindow(DWORD timeoutMs = 15000);
  HWND Window() const { return window_; }
  // Closes the window as the close button does and waits for the exit code.
  std::optional<DWORD> CloseAndWait(DWORD timeoutMs = 10000);

 private:
  ChildProcess process_;
  HWND window_ = nullptr;
};

// Waits for a visible top-level window of the process, other than the chooser, that shows
// `text` in itself or one of its controls: the report of an error, whichever dialog shows it.
HWND WaitForWindowShowing(DWORD processId, const std::string& text, DWORD timeoutMs = 15000);

// All controls as the window describes them; empty when it does not answer.
std::vector<ControlDescription> DescribeControls(HWND window);
// One control; a description with id 0 when the window has no such control.
ControlDescription DescribeControl(HWND window, ChooserId id);
// The control that has the keyboard focus, or 0.
int FocusedControl(HWND window);
// The topmost control at a point of the client area, or 0.
int ControlAt(HWND window, POINT inClient);
// A control's place on the screen, and its centre there.
RECT ScreenBounds(HWND window, ChooserId id);
POINT ScreenCentre(HWND window, ChooserId id);
// The client area's size.
Extent ClientSize(HWND window);
// Saves the window's client area as <build>/screenshots/<name>.png and waits for it.
void SaveClientScreenshot(HWND window, const std::string& name);
// A length of the 96-DPI design at the screen's DPI.
int Scaled(int value);
Bounds Scaled(const Bounds& design);

}  // namespace qv::test
