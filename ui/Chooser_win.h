// The chooser way of a run: the chooser window as the main window, and the message loop
// until it closes.
#pragma once

namespace qv {

void RunChooser();

}  // namespace qv
