// A program's own icon as the system shows it beside the program's name: its first icon
// resource, at one size.
#pragma once
#include <string>

#include "platform/AppIcon_win.h"

namespace qv {

// The first icon of the program file, the image nearest to `size` pixels square scaled to
// it; none when the file cannot be read or carries no icon.
IconHandle LoadProgramIcon(const std::string& program, int size);

}  // namespace qv
