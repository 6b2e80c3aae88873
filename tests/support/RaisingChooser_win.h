// The shipped chooser made to raise inside its message handling, as a user can meet it: with a
// download client stored and "Remember my choice" ticked, Download only first reads the
// user's choice in Windows for .torrent files, and one that is no string raises there
// ("Invalid data type for 'ProgId'"). For the tests of the report dialog.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace qv::test {

// One registry value of the current user set for a scope; what was there (or that nothing
// was) comes back after.
class ScopedUserValue {
 public:
  ScopedUserValue(const std::string& keyPath, const std::string& name, DWORD type, const std::string& data);
  ~ScopedUserValue();
  ScopedUserValue(const ScopedUserValue&) = delete;
  ScopedUserValue& operator=(const ScopedUserValue&) = delete;

 private:
  HKEY key_ = nullptr;
  std::string name_;
  bool hadValue_ = false;
  DWORD type_ = 0;
  std::vector<BYTE> previous_;
};

// A stored client (the argument recorder) and a user's choice of the wrong type.
class ChooserThatRaisesOnDownload {
 public:
  ChooserThatRaisesOnDownload();

  // The message of the exception the Download action raises.
  static constexpr const char* kMessage = "Invalid data type for 'ProgId'";

 private:
  ScopedUserValue client_;
  ScopedUserValue choice_;
};

// Ticks "Remember my choice" and presses Download only with keys posted to the chooser, which
// has just opened with the Play panel focused: Tab three times, Space, Up, Space.
void TickRememberAndDownload(HWND chooser);

}  // namespace qv::test
