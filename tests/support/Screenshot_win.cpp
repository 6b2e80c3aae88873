/*
 * Turns the window's screen rectangle into a crop of the X root window, taken by a Unix tool;
 * whatever covers the window is therefore in the picture too.
 */
#include "tests/support/Screenshot_win.h"

#include <algorithm>

#include "tests/support/Process_win.h"
#include "tests/support/WindowProbe_win.h"

namespace qv::test {

bool SaveScreenshot(HWND window, const std::string& name, bool clientAreaOnly) {
  std::string unixDir = BuildDir() + "screenshots";
  if (unixDir.rfind("Z:", 0) != 0) return false;  // the build folder is not on Wine's drive Z:
  // Z:\build\screenshots becomes /build/screenshots for the shell.
  unixDir = unixDir.substr(2);
  std::replace(unixDir.begin(), unixDir.end(), '\\', '/');
  RECT area;
  if (clientAreaOnly) {
    GetClientRect(window, &area);
    // Treats the RECT as two points, moving both corners to screen coordinates.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&area), 2);
  } else {
    GetWindowRect(window, &area);
  }
  // Left 100, top 50, right 740, bottom 530 give 640x480+100+50.
  const std::string crop = std::to_string(area.right - area.left) + "x" + std::to_string(area.bottom - area.top) + "+" +
                           std::to_string(area.left) + "+" + std::to_string(area.top);
  const std::string target = unixDir + "/" + name + ".png";
  const std::wstring windowsTarget = Wide("Z:" + target);
  // An earlier picture of that name would end the wait below at once.
  DeleteFileW(windowsTarget.c_str());
  // Wine starts the Unix tool without waiting for it: written under another name, then renamed.
  RunAndWait("/bin/sh -c \"mkdir -p '" + unixDir + "' && /usr/bin/import -window root -crop " + crop + " +repage '" +
             target + ".part.png' && mv '" + target + ".part.png' '" + target + "'\"");
  return WaitUntil([&] { return GetFileAttributesW(windowsTarget.c_str()) != INVALID_FILE_ATTRIBUTES; }, 15000);
}

}  // namespace qv::test
