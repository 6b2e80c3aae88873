// Screenshots of a window as the X display shows it, kept in <build>/screenshots for a person
// to look at.
#pragma once
#include <windows.h>

#include <string>

namespace qv::test {

// Saves the window's client area (or its whole frame) as <build>/screenshots/<name>.png and
// waits until the file is there; false when it did not come.
bool SaveScreenshot(HWND window, const std::string& name, bool clientAreaOnly = true);

}  // namespace qv::test
