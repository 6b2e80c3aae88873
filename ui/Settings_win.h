// The settings way of a run (quorvane.exe /settings): the settings window as the main window,
// and the message loop until it closes. One at a time: a second run brings the open window to
// the front and ends.
#pragma once

namespace qv {

// The process exit code.
int RunSettings();

}  // namespace qv
