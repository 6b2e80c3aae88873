/*
 * Collects the process's modules through psapi and reads two further facts from a module's file on
 * disk: the preferred base in its header and its version resource. LoadedModulesList yields the
 * paths that the other two functions accept, and those two work independently of each other, one
 * file per call. A file that cannot be opened or has no version resource gives an empty optional,
 * so a caller can still list that module without the detail. The version functions are resolved at
 * run time and their pointers kept in function-local statics.
 */
#include "crash/ModuleList_win.h"

#include <windows.h>
#include <psapi.h>

#include <cstdio>

#include "crash/SymbolPack.h"
#include "platform/AnsiText_win.h"
#include "platform/Handle_win.h"
#include "platform/SystemFunction_win.h"

namespace qv {

std::optional<std::vector<ModuleEntry>> LoadedModulesList() {
  std::vector<HMODULE> handles(256);
  // A list that does not fit is asked for again with a larger buffer. In a 64-bit process 300
  // modules need 2400 bytes against the 2048 of 256 handles, so the next try has room for 316.
  for (;;) {
    DWORD needed = 0;
    if (!EnumProcessModules(GetCurrentProcess(), handles.data(), DWORD(handles.size() * sizeof(HMODULE)), &needed))
      return std::nullopt;
    if (needed <= handles.size() * sizeof(HMODULE)) {
      // Cuts off the unused slots, which would otherwise be passed on as null handles.
      handles.resize(needed / sizeof(HMODULE));
      break;
    }
    handles.resize(needed / sizeof(HMODULE) + 16);  // modules were loaded meanwhile
  }
  std::vector<ModuleEntry> modules;
  for (HMODULE handle : handles) {
    char path[kMaxPathBytes] = "";
    if (!GetModuleFileNameExA(GetCurrentProcess(), handle, path, sizeof path)) continue;
    // A module handle is the address at which the module is mapped, so it serves directly as the
    // base.
    modules.push_back({path, reinterpret_cast<uint64_t>(handle)});
  }
  return modules;
}

std::optional<uint64_t> PreferredLoadAddress(const std::string& path) {
  // Sharing read, write and delete access keeps the open from failing because another handle
  // already holds the file with one of these.
  const UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file) return std::nullopt;
  std::string headers(4096, '\0');
  DWORD read = 0;
  if (!ReadFile(file.Get(), headers.data(), DWORD(headers.size()), &read, nullptr)) return std::nullopt;
  // Only the bytes really read go to the parser; a file shorter than the buffer must not appear to
  // continue with zeros.
  headers.resize(read);
  const uint64_t base = PeImageBase(headers);
  // A base of 0 counts as not readable.
  return base ? std::optional(base) : std::nullopt;
}

namespace {

// version.dll is loaded only when a report lists modules.
BOOL QueryVersionValue(const void* block, const char* subBlock, void** buffer, UINT* length) {
  static auto* query = SystemFunction<decltype(VerQueryValueA)>("version.dll", "VerQueryValueA");
  return query(block, subBlock, buffer, length);
}

// Looks up a path such as \StringFileInfo\040904E4\FileVersion. The pointer received lies inside
// `data`, so the text is copied out; strnlen drops the terminator and keeps the read within the
// reported length.
std::string StringValue(const std::vector<char>& data, const char* languageCodePage, const char* key) {
  char query[96];
  std::snprintf(query, sizeof query, "\\StringFileInfo\\%s\\%s", languageCodePage, key);
  char* value = nullptr;
  UINT length = 0;
  if (!QueryVersionValue(data.data(), query, reinterpret_cast<void**>(&value), &length) || !value || length == 0)
    return {};
  return std::string(value, strnlen(value, length));
}

}  // namespace

std::optional<FileVersion> ReadFileVersion(const std::string& path) {
  static auto* infoSize = SystemFunction<decltype(GetFileVersionInfoSizeA)>("version.dll", "GetFileVersionInfoSizeA");
  static auto* info = SystemFunction<decltype(GetFileVersionInfoA)>("version.dll", "GetFileVersionInfoA");
  DWORD ignored = 0;
  const DWORD size = infoSize(path.c_str(), &ignored);
  if (size == 0) return std::nullopt;
  std::vector<char> data(size);
  if (!info(path.c_str(), 0, size, data.data())) return std::nullopt;
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The root block holds the binary version numbers. `fixed` points into `data` too, and is read
  // only once its length covers the whole structure.
  if (!QueryVersionValue(data.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
      length < sizeof(VS_FIXEDFILEINFO))
    return std::nullopt;
  FileVersion version;
  // Each 32-bit half packs two numbers, the high word first: 0x000A0001 gives major 10 and minor
  // 1.
  version.major = HIWORD(fixed->dwFileVersionMS);
  version.minor = LOWORD(fixed->dwFileVersionMS);
  version.release = HIWORD(fixed->dwFileVersionLS);
  version.build = LOWORD(fixed->dwFileVersionLS);

  // The strings of the first translation the resource names, else of the usual ones.
  std::vector<std::string> tables;
  WORD* translation = nullptr;
  // One translation is two 16-bit words, language and code page, hence the four bytes. 0x0409 and
  // 0x04E4 become the table name "040904e4".
  if (QueryVersionValue(data.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) &&
      translation && length >= 4) {
    char name[16];
    std::snprintf(name, sizeof name, "%04x%04x", translation[0], translation[1]);
    tables.push_back(name);
  }
  tables.insert(tables.end(), {"040904E4", "040904B0", "000004B0"});
  // The first table with either string ends the search, so both texts come from the same table. If
  // none has one, both stay empty and the numbers are still returned.
  for (const std::string& table : tables) {
    version.fileVersion = StringValue(data, table.c_str(), "FileVersion");
    version.description = StringValue(data, table.c_str(), "FileDescription");
    if (!version.fileVersion.empty() || !version.description.empty()) break;
  }
  return version;
}

}  // namespace qv
