// A stand-in program for the tests: writes the arguments it received (each followed by a
// NUL byte) to the file named by QV_RECORD_FILE, or to "<its own path>.args" when that
// variable is not set, and exits.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::string target;
  if (const char* file = std::getenv("QV_RECORD_FILE"); file != nullptr && *file != '\0') {
    target = file;
  } else {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    target = std::string(self) + ".args";
  }
  // Written under a temporary name and renamed, so a reader never sees half a record.
  const std::string partial = target + ".part";
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (out == nullptr) return 2;
  for (int i = 1; i < __argc; ++i) std::fwrite(__argv[i], 1, std::strlen(__argv[i]) + 1, out);
  std::fclose(out);
  return MoveFileExA(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 3;
}
