// The identifiers of the chooser window's controls, which it draws itself, named after the
// controls. Other programs, such as the window tests, find the controls by them in the
// window's description of its controls (ui/ControlDescription.h).
#pragma once
#include <string_view>

namespace qv {

enum class ChooserId : int {
  lName = 101,
  lSite,
  lBy,
  lTags,
  lTranslateTo,
  pPlay,
  Label1,
  lPlay,
  lPlayBy,
  pDownload,
  Label4,
  lDownload,
  lDownloadBy,
  lAnotherApp,
  bSelectApp,
  cbRemember,
  bCancel,
  lUnstarted,  // after the others, which keep their numbers
  lSize,
};

// The window's caption, which stays while the task-bar shows the application title.
inline constexpr std::string_view kChooserCaption = "Please select an action for the torrent file";
// The window class of the chooser and of the application window.
inline constexpr std::string_view kChooserClass = "TfMain";
inline constexpr std::string_view kApplicationClass = "QuorvaneApplication";

}  // namespace qv
