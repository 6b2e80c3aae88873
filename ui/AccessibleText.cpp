/*
 * Turns captions and lines as drawn into plain names; JoinedName sends each line through
 * CollapseBlanks, but removing accelerator marks is left to its caller.
 */
#include "ui/AccessibleText.h"

namespace qv {

std::string StripAccelerators(std::string_view caption) {
  std::string shown;
  shown.reserve(caption.size());
  for (size_t at = 0; at < caption.size(); ++at) {
    if (caption[at] == '&') {
      // "A && &B" becomes "A & B"; a single mark at the very end is dropped too.
      if (at + 1 < caption.size() && caption[at + 1] == '&') {
        shown.push_back('&');
        ++at;
      }
      continue;
    }
    shown.push_back(caption[at]);
  }
  return shown;
}

std::string CollapseBlanks(std::string_view text) {
  std::string line;
  line.reserve(text.size());
  bool blank = false;
  for (const char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      // The blank is only noted here and written before the next other character, so leading and
      // trailing ones vanish.
      blank = !line.empty();
      continue;
    }
    if (blank) line.push_back(' ');
    blank = false;
    line.push_back(c);
  }
  return line;
}

std::string JoinedName(const std::vector<std::string>& lines) {
  std::string name;
  for (const std::string& line : lines) {
    const std::string piece = CollapseBlanks(line);
    if (piece.empty()) continue;
    if (!name.empty()) name += ", ";
    name += piece;
  }
  return name;
}

}  // namespace qv
