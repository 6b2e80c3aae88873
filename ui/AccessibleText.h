// The texts that screen readers get for the chooser's drawn controls: names as the controls
// show them, without the accelerator marks of their captions.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A caption as drawn: "&&" shows one ampersand and a single "&" only underlines the next
// letter, so it is dropped.
std::string StripAccelerators(std::string_view caption);
// One line of text for a reader: runs of blanks, tabs and line breaks become one blank, and
// the ends are trimmed.
std::string CollapseBlanks(std::string_view text);
// The name of a control that shows several lines, such as a panel's title and the "by" line
// under it: the non-empty lines, each collapsed, joined with ", ".
std::string JoinedName(const std::vector<std::string>& lines);

}  // namespace qv
