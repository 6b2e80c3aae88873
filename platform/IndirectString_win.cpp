/*
 * Returns plain text unchanged and hands text that starts with "@" to SHLoadIndirectString,
 * converting it to wide characters and the result back. A failed load and an EOSError both become
 * empty text, so neither reaches the caller as an error.
 */
#include <windows.h>
#include <shlwapi.h>

#include "platform/IndirectString.h"
#include "platform/SystemFunction_win.h"
#include "platform/AnsiText.h"
#include "platform/AnsiText_win.h"

namespace qv {

std::string ResolveIndirectString(std::string_view text) {
  if (text.empty() || text.front() != '@') return std::string(text);
  try {
    // shlwapi loads only for a run that names clients, from the system folder.
    static auto* const load = SystemFunction<decltype(SHLoadIndirectString)>("shlwapi.dll", "SHLoadIndirectString");
    const std::wstring source = AnsiToWide(text);
    wchar_t resolved[1024] = L"";
    if (FAILED(load(source.c_str(), resolved, static_cast<UINT>(std::size(resolved)), nullptr))) return {};
    const std::wstring_view wide(resolved);
    // wchar_t is 16 bits on Windows, so the same units can be viewed as char16_t.
    return WideToAnsi(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
  } catch (const EOSError&) {
    return {};
  }
}

}  // namespace qv
