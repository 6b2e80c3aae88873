#include "ui/TextFit.h"

#include <algorithm>

#include "platform/Utf8Text.h"

namespace qv {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimRightBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view TrimLeftBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

// A cut right after a lone "&" would underline what follows it instead of showing it.
std::string_view WithoutLonePrefix(std::string_view text) {
  size_t ampersands = 0;
  while (ampersands < text.size() && text[text.size() - 1 - ampersands] == '&') ++ampersands;
  if (ampersands % 2 == 1) text.remove_suffix(1);
  return text;
}

// Character boundaries of the text, in byte positions, 0 and the end included.
std::vector<size_t> Boundaries(std::string_view text) {
  std::vector<size_t> at{0};
  for (size_t next = 0; next < text.size();) at.push_back(next = Utf8NextBoundary(text, next));
  return at;
}

// The longest prefix of the text, ended by an ellipsis, that fits the width. Widths grow
// with the prefix, so the search halves the candidates each time.
std::string WithEllipsis(std::string_view text, const FitRules& rules, const MeasureText& measure) {
  const std::vector<size_t> cuts = Boundaries(text);
  const auto candidate = [&](size_t index) {
    std::string_view head = TrimRightBlanks(text.substr(0, cuts[index]));
    if (rules.prefixes) head = WithoutLonePrefix(head);
    return std::string(head) + std::string(kEllipsis);
  };
  size_t low = 0, high = cuts.size() - 1;  // candidate(low) is the best known to fit
  while (low < high) {
    const size_t middle = (low + high + 1) / 2;
    if (measure(candidate(middle)) <= rules.width)
      low = middle;
    else
      high = middle - 1;
  }
  return candidate(low);
}

// The byte length of the longest start of the text that fits on one line: up to the last
// blank that lets its words fit, or, when the first word alone is too wide, as many of its
// characters as fit (at least one). The whole text when it fits.
size_t LineLength(std::string_view text, const FitRules& rules, const MeasureText& measure) {
  if (text.empty() || measure(text) <= rules.width) return text.size();
  size_t fitting = 0;
  for (size_t blank = text.find(' '); blank != std::string_view::npos; blank = text.find(' ', blank + 1)) {
    if (measure(TrimRightBlanks(text.substr(0, blank))) > rules.width) break;
    fitting = blank;
  }
  if (fitting > 0) return fitting;
  const std::vector<size_t> cuts = Boundaries(text);
  size_t low = 1, high = cuts.size() - 1;
  while (low < high) {
    const size_t middle = (low + high + 1) / 2;
    if (measure(text.substr(0, cuts[middle])) <= rules.width)
      low = middle;
    else
      high = middle - 1;
  }
  return cuts[low];
}

}  // namespace

FittedText FitText(std::string_view text, const FitRules& rules, const MeasureText& measure) {
  FittedText fitted;
  const int maxLines = std::max(1, rules.maxLines);
  if (!rules.wordWrap) {
    if (measure(text) <= rules.width) {
      fitted.lines.emplace_back(text);
    } else {
      fitted.lines.push_back(WithEllipsis(text, rules, measure));
      fitted.clipped = true;
    }
    return fitted;
  }
  std::string_view rest = text;
  while (true) {
    // A line break in the text ends a line too.
    const size_t breakAt = rest.find('\n');
    std::string_view paragraph = rest.substr(0, breakAt);
    if (!paragraph.empty() && paragraph.back() == '\r') paragraph.remove_suffix(1);
    const size_t length = LineLength(paragraph, rules, measure);
    const bool last = length == paragraph.size() && breakAt == std::string_view::npos;
    if (static_cast<int>(fitted.lines.size()) == maxLines - 1 && !last) {
      fitted.lines.push_back(WithEllipsis(rest.substr(0, rest.find('\n')), rules, measure));
      fitted.clipped = true;
      return fitted;
    }
    fitted.lines.emplace_back(TrimRightBlanks(paragraph.substr(0, length)));
    if (last) return fitted;
    rest = length == paragraph.size() ? rest.substr(breakAt + 1) : TrimLeftBlanks(rest.substr(length));
  }
}

}  // namespace qv
