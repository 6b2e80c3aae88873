// Where catalogues lie and which language the user has, on Windows.
#include <windows.h>

#include "platform/RtlText.h"
#include "platform/Translate.h"
#include "platform/Window_win.h"

namespace qv {
namespace {

std::string Environment(const char* name) {
  // Without a buffer the call gives the size including the terminating null, or 0 for an unset
  // variable: "de" needs 3.
  const DWORD needed = GetEnvironmentVariableA(name, nullptr, 0);
  if (needed == 0) return {};
  std::string value(needed, '\0');
  const DWORD length = GetEnvironmentVariableA(name, value.data(), needed);
  // On success the second call counts without the null (2 for "de"), which cuts it off. A result
  // not below the buffer size means the value grew between the calls, and it is then read as
  // empty.
  value.resize(length < needed ? length : 0);
  return value;
}

std::string LocaleText(LCID locale, LCTYPE type) {
  char text[16] = {};
  return GetLocaleInfoA(locale, type, text, sizeof text) > 0 ? std::string(text) : std::string();
}

// The user's interface language as "de_DE", or "de" when it names no country.
std::string SystemUiLanguage() {
  const LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  const std::string language = LocaleText(locale, LOCALE_SISO639LANGNAME);
  const std::string country = LocaleText(locale, LOCALE_SISO3166CTRYNAME);
  // Covers a missing language too, so the result never starts with "_".
  if (language.empty() || country.empty()) return language;
  return language + "_" + country;
}

}  // namespace

std::string UserLanguage() {
  // The views handed over point into temporary strings, which live until ChooseLanguage has
  // returned.
  return ChooseLanguage({Environment("LANGUAGE"), Environment("LC_ALL"), Environment("LC_MESSAGES"), Environment("LANG")},
                        SystemUiLanguage());
}

// Adds no separator, since ExtractFilePath keeps the trailing backslash.
std::string DefaultCatalogueRoot() { return ExtractFilePath(TApplication::Instance().ExeName()) + "locale"; }

std::string CatalogueFile(std::string_view root, std::string_view language, std::string_view domain) {
  return std::string(root) + "\\" + std::string(language) + "\\LC_MESSAGES\\" + std::string(domain) + ".mo";
}

}  // namespace qv
