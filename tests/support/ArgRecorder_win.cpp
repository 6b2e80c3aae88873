// A stand-in program for the tests: writes the arguments it received (each as UTF-8,
// followed by a NUL byte) to the file named by QV_RECORD_FILE, or to "<its own path>.args"
// when that variable is not set, and exits. It reads its command line as UTF-16 and names
// its files in UTF-16, so no code page stands between what it was given and what it writes.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return {};
  std::string out(static_cast<size_t>(length - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), length, nullptr, nullptr);
  return out;
}

std::wstring RecordPath() {
  wchar_t buffer[32768];
  const DWORD length = GetEnvironmentVariableW(L"QV_RECORD_FILE", buffer, 32768);
  if (length > 0 && length < 32768) return std::wstring(buffer, length);
  const DWORD self = GetModuleFileNameW(nullptr, buffer, 32768);
  return std::wstring(buffer, self) + L".args";
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  const std::wstring target = RecordPath();
  // Written under a temporary name of its own and renamed, so a reader never sees half a
  // record, even with two stand-ins writing at once.
  const std::wstring partial = target + L".part" + std::to_wstring(GetCurrentProcessId());
  std::FILE* out = _wfopen(partial.c_str(), L"wb");
  if (out == nullptr) return 2;
  for (int i = 1; i < __argc; ++i) {
    const std::string argument = Utf8(__wargv[i]);
    std::fwrite(argument.c_str(), 1, argument.size() + 1, out);
  }
  std::fclose(out);
  return MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 3;
}
