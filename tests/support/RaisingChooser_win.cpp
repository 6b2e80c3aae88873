/*
 * Puts two registry values of the current user in place for the lifetime of one object, then
 * drives the chooser's window with posted keys. The earlier values are saved on construction and
 * written back on destruction, so the object has to outlive the chooser's reading of them.
 */
#include "tests/support/RaisingChooser_win.h"

#include "tests/support/Process_win.h"

namespace qv::test {
namespace {

constexpr char kSettingsKey[] = "Software\\Velmarc\\Quorvane";
constexpr char kTorrentChoiceKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.torrent\\UserChoice";

// The raw bytes of a REG_DWORD: 1 becomes 01 00 00 00.
std::string Number(DWORD value) { return std::string(reinterpret_cast<const char*>(&value), sizeof value); }

void PostKey(HWND window, WPARAM key) {
  PostMessageA(window, WM_KEYDOWN, key, 1);
  // Repeat count 1, with bits 30 and 31 set as a key release carries them.
  PostMessageA(window, WM_KEYUP, key, 0xC0000001);
}

}  // namespace

ScopedUserValue::ScopedUserValue(const std::string& keyPath, const std::string& name, DWORD type,
                                 const std::string& data)
    : name_(name) {
  RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
  DWORD size = 0;
  // Asks for the size only; the second call then fills the buffer.
  if (RegQueryValueExA(key_, name_.c_str(), nullptr, &type_, nullptr, &size) == ERROR_SUCCESS) {
    previous_.resize(size);
    hadValue_ = RegQueryValueExA(key_, name_.c_str(), nullptr, &type_, previous_.data(), &size) == ERROR_SUCCESS;
  }
  RegSetValueExA(key_, name_.c_str(), 0, type, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
}

ScopedUserValue::~ScopedUserValue() {
  // A value that was absent is deleted, not left empty; the key stays even if the constructor
  // created it.
  if (hadValue_)
    RegSetValueExA(key_, name_.c_str(), 0, type_, previous_.data(), static_cast<DWORD>(previous_.size()));
  else
    RegDeleteValueA(key_, name_.c_str());
  RegCloseKey(key_);
}

// The '\0' is added because data.size() is the size written, and a REG_SZ counts its terminator.
ChooserThatRaisesOnDownload::ChooserThatRaisesOnDownload()
    : client_(kSettingsKey, "DefaultAssociation", REG_SZ, RecorderPath() + '\0'),
      choice_(kTorrentChoiceKey, "ProgId", REG_DWORD, Number(1)) {}

void TickRememberAndDownload(HWND chooser) {
  for (const WPARAM key : {VK_TAB, VK_TAB, VK_TAB, VK_SPACE, VK_UP, VK_SPACE}) PostKey(chooser, key);
}

}  // namespace qv::test
