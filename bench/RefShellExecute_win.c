/* Reference for the hand-off benchmark: the least a program can do to hand its first
   argument to another program with ShellExecuteA. Plain C (no C++ run-time to start), shell32
   in the import table (loaded with the program), the argument in double quotes. Usage:
   ref_shellexecute PROGRAM ARGUMENT */
#include <windows.h>
#include <shellapi.h>

#include <stdlib.h>
#include <string.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int show) {
  static char parameters[32768];
  (void)instance, (void)previous, (void)commandLine, (void)show;
  if (__argc < 3) return 2;
  const size_t length = strlen(__argv[2]);
  if (length + 3 > sizeof parameters) return 2;
  parameters[0] = '"';
  memcpy(parameters + 1, __argv[2], length);
  parameters[length + 1] = '"';
  parameters[length + 2] = '\0';
  const INT_PTR result = (INT_PTR)ShellExecuteA(NULL, "open", __argv[1], parameters, NULL, SW_SHOWNORMAL);
  return result > 32 ? 0 : 1;
}
