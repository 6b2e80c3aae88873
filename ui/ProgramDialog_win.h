// The open-file dialog in which the user picks a program (the download client): existing
// .exe files only, opened at the program given.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace qv {

// Modal, owned by `owner`, its file name preset to `fileName`: the chosen path, or nothing
// when the user cancelled. A dialog that could not be shown is no choice of the user's: an
// error box owned by `owner` says so, and the answer is nothing.
std::optional<std::string> PickProgram(HWND owner, const std::string& fileName);

}  // namespace qv
