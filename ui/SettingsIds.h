// The identifiers of the settings window's controls: one set for each kind (torrent files,
// magnet links), then the buttons of the window. Other programs, such as the window tests,
// find the controls by them (GetDlgItem).
#pragma once
#include <string_view>

namespace qv {

enum class SettingsId : int {
  gbKind,      // the group box that names the kind
  lWhenOpen,   // "When I open one:"
  rbAsk,
  rbPlay,
  rbDownload,
  lClient,     // "Download client:", the name of the list after it
  cmbClient,
  bAnotherApp,
  lOwnerCaption,
  lOwner,      // who opens the kind now
  bTakeOver,   // shown while that is not Quorvane
};

inline constexpr int kSettingsTorrentBase = 1000;
inline constexpr int kSettingsMagnetBase = 2000;
inline constexpr int SettingsControlId(bool isMagnet, SettingsId id) {
  return (isMagnet ? kSettingsMagnetBase : kSettingsTorrentBase) + static_cast<int>(id);
}
// OK and Cancel are the dialog's IDOK and IDCANCEL; Apply has the id property sheets give it.
inline constexpr int kSettingsApplyId = 0x3021;

// The settings window's class: a dialog of its own class, so that a second run finds it.
inline constexpr std::string_view kSettingsClass = "QuorvaneSettings";

}  // namespace qv
