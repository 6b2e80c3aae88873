// Reference for the hand-off benchmark: the least a program can do to hand its first
// argument to another program with ShellExecuteA.
#include <windows.h>
#include <shellapi.h>

#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (__argc < 3) return 2;
  const std::string parameters = std::string("\"") + __argv[2] + "\"";
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteA(nullptr, "open", __argv[1], parameters.c_str(), nullptr, SW_SHOWNORMAL));
  return result > 32 ? 0 : 1;
}
