// The chooser way of a run: the chooser window as the main window, and the message loop
// until it closes.
#pragma once
#include <string>

namespace qv {

// unstartedProgram: the remembered program that this run could not start (missing, or its
// launch failed); not empty, the chooser says so in one line.
void RunChooser(const std::string& unstartedProgram = {});

}  // namespace qv
