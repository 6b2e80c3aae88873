// The user's app mode (Settings > Personalisation > Colours) in the test prefix's registry,
// for a scope: the value the chooser reads, put back as it was afterwards.
#pragma once
#include <windows.h>

namespace qv::test {

class ScopedAppMode {
 public:
  explicit ScopedAppMode(bool light) {
    DWORD size = sizeof saved_;
    hadValue_ = RegGetValueA(HKEY_CURRENT_USER, kKey, kValue, RRF_RT_REG_DWORD, nullptr, &saved_, &size) == ERROR_SUCCESS;
    Set(light);
  }
  ~ScopedAppMode() {
    if (hadValue_)
      Write(saved_);
    else
      RegDeleteKeyValueA(HKEY_CURRENT_USER, kKey, kValue);
  }
  ScopedAppMode(const ScopedAppMode&) = delete;
  ScopedAppMode& operator=(const ScopedAppMode&) = delete;

  // Changes the value as Settings does; the windows learn of it from the broadcast below.
  static void Set(bool light) { Write(light ? 1 : 0); }
  // What Settings sends every top-level window after the change.
  static void Broadcast() {
    DWORD_PTR answer = 0;
    SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("ImmersiveColorSet"),
                        SMTO_ABORTIFHUNG, 5000, &answer);
  }

 private:
  static constexpr const char* kKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  static constexpr const char* kValue = "AppsUseLightTheme";
  static void Write(DWORD value) {
    RegSetKeyValueA(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &value, sizeof value);
  }
  bool hadValue_ = false;
  DWORD saved_ = 0;
};

}  // namespace qv::test
