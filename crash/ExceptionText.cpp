/*
 * Builds the dialog's message and the technical report purely from strings passed in. HeadLines
 * fills English templates and turns them into a list of single lines, which ReportAsText later
 * joins with CR LF after the dialog's message. Line breaks are normalised on the way, so mixed CR,
 * LF and CR LF input comes out uniform. The functions share no mutable state and can be called in
 * any order.
 */
#include "crash/ExceptionText.h"

#include <cstdio>
#include <initializer_list>

#include "platform/Translate.h"

namespace qv {
namespace {

constexpr std::string_view kCrLf = "\r\n";

// The size test comes first because size() - 2 would wrap on a shorter text and make substr throw.
bool EndsWithCrLf(std::string_view text) { return text.size() >= 2 && text.substr(text.size() - 2) == kCrLf; }

// Fills the "%s" and "%p" places of a resource text in order.
std::string Fill(std::string_view format, std::initializer_list<std::string_view> values) {
  std::string text;
  auto value = values.begin();
  for (size_t i = 0; i < format.size(); ++i) {
    // Only the format is scanned, so a "%s" inside an inserted value stays literal; places left
    // over once the values run out are copied unchanged.
    if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'p') &&
        value != values.end()) {
      text += *value++;
      ++i;
    } else {
      text += format[i];
    }
  }
  return text;
}

void AppendPiece(std::vector<std::string>& lines, std::string_view piece) {
  std::vector<std::string> split = SplitLines(piece);
  // SplitLines gives nothing for an empty text, yet an empty piece must still take up one line.
  if (split.empty()) split.emplace_back();
  lines.insert(lines.end(), split.begin(), split.end());
}

}  // namespace

// Parentheses matter: braces would choose the initializer-list constructor and give two
// characters.
std::string DelimiterLine() { return std::string(ReportMaxColumns, ReportNewBlockDelimiterChar); }

std::string WithFullStop(std::string_view text) {
  std::string result(text);
  if (result.empty() || result.back() != '.') result += '.';
  return result;
}

std::string WithCrLfBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      result += kCrLf;
      // Skips the LF of a pair, so CR LF yields one break, not two.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      result += kCrLf;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string ExplanationText() {
  return Tr("There was an error during the execution of this program.\r\n"
            "The application might become unstable and even useless.\r\n"
            "It's recommended that you save your work and close this application.\r\n\r\n");
}

std::string DialogMessageText(std::string_view message) {
  return ExplanationText() + WithCrLfBreaks(WithFullStop(message));
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    // A CR LF pair counts as one break: "a\r\n\r\nb" gives "a", "" and "b".
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

std::string PointerText(unsigned long long address) {
  char text[32];
  // Eight is a minimum width: 0x401000 gives "00401000", while a longer address keeps all its
  // digits.
  std::snprintf(text, sizeof text, "%08llX", address);
  return text;
}

// The report itself stays English in every language: the maker's support reads it.
std::vector<std::string> HeadLines(const ExceptionHead& head) {
  std::vector<std::string> lines;
  lines.push_back(DelimiterLine());
  AppendPiece(lines, Fill("Exception log with detailed tech info. Generated on %s.\r\n"
                            "You may send it to the application vendor, helping him to understand what had happened.\r\n"
                            " Application title: %s\r\n"
                            " Application file: %s",
                         {head.dateTime, head.applicationTitle, head.applicationFile}));
  lines.push_back(DelimiterLine());
  AppendPiece(lines, Fill("Exception class: %s", {head.className}));
  if (head.message) AppendPiece(lines, Fill("Exception message: %s", {WithFullStop(*head.message)}));
  // Thread info wins if both are set; with neither, the line is left out.
  if (head.threadInfo)
    AppendPiece(lines, Fill("Thread: %s", {*head.threadInfo}));
  else if (head.address)
    AppendPiece(lines, Fill("Exception address: %p", {PointerText(*head.address)}));
  lines.push_back(DelimiterLine());
  return lines;
}

std::string ReportAsText(std::string_view messageText, const std::vector<std::string>& detailLines) {
  std::string text(messageText);
  // Added only when missing, so the next break always makes exactly one empty line after text that
  // lacked it.
  if (!EndsWithCrLf(text)) text += kCrLf;
  text += kCrLf;
  for (const std::string& line : detailLines) {
    text += line;
    text += kCrLf;
  }
  return text;
}

}  // namespace qv
