// Loading a version resource through the Windows loader.
#include <windows.h>

#include "assoc/uVersionInfo.h"
#include "platform/AnsiText_win.h"
#include "platform/Exception.h"
#include "platform/SystemError_win.h"

namespace qv {
namespace {

// "System Error.  Code: N." CR LF and the system's text for the code.
std::string SystemErrorMessage(DWORD code) {
  return "System Error.  Code: " + std::to_string(static_cast<int>(code)) + ".\r\n" + SysErrorMessage(code);
}

[[noreturn]] void NoResource() { throw Exception("Unable to load version info resource"); }

}  // namespace

void TVersionInfo::ModuleRelease::operator()(void* module) const noexcept { FreeLibrary(static_cast<HMODULE>(module)); }

void TVersionInfo::ResourceRelease::operator()(void* resource) const noexcept {
  FreeResource(static_cast<HGLOBAL>(resource));
}

TVersionInfo::TVersionInfo(void* module) : Module(module) { LoadResourceBytes(); }

TVersionInfo::TVersionInfo(std::string_view fileName) {
  const std::string path(fileName);
  HMODULE image = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (image == nullptr) {
    const DWORD code = GetLastError();
    throw EOSError(code, SystemErrorMessage(code));
  }
  OwnedModule.reset(image);
  Module = image;
  LoadResourceBytes();
}

void TVersionInfo::LoadResourceBytes() {
  const auto image = static_cast<HMODULE>(Module);
  HRSRC found = FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16));  // RT_VERSION
  if (found == nullptr) NoResource();
  HGLOBAL loaded = LoadResource(image, found);
  if (loaded == nullptr) NoResource();
  ResourceHandle.reset(loaded);
  const void* bytes = LockResource(loaded);
  const DWORD size = SizeofResource(image, found);
  if (bytes == nullptr || size == 0) NoResource();
  Data = std::span(static_cast<const uint8_t*>(bytes), size);
}

bool TVersionInfo::SameKey(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) return a.empty() && b.empty();  // the system rejects empty texts
  // Compared as UTF-16: CompareStringA reads its texts in the locale's code page, which is
  // not the program's (UTF-8).
  const std::wstring wideA = AnsiToWide(a), wideB = AnsiToWide(b);
  return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, wideA.data(), static_cast<int>(wideA.size()),
                        wideB.data(), static_cast<int>(wideB.size())) == CSTR_EQUAL;
}

}  // namespace qv
