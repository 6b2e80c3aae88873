// Fitting a caption into its place: lines of whole words, and an ellipsis at the end of the
// last line shown when the text needs more room than the place has. Portable: the width of
// a piece of text comes from the caller. Text is UTF-8; no cut falls inside a character.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// The width of one line of text in pixels.
using MeasureText = std::function<int(std::string_view)>;

struct FittedText {
  std::vector<std::string> lines;
  bool clipped = false;  // the last line ends with an ellipsis in place of the rest
};

struct FitRules {
  int width = 0;         // pixels a line may take
  int maxLines = 1;      // lines the place can show, at least 1
  bool wordWrap = false; // break lines between words (otherwise one line)
  bool prefixes = false; // "&" marks an accelerator ("&&" is one "&"): no cut right after a lone "&"
};

// The lines that show `text` within the rules. A line breaks at the last blank that lets its
// words fit; a word wider than a whole line breaks between characters. When the text needs
// more lines than maxLines, or a single line is too wide, the last line shown takes as many
// characters as fit before an ellipsis.
FittedText FitText(std::string_view text, const FitRules& rules, const MeasureText& measure);

}  // namespace qv
