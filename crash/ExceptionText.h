// Texts of the exception report dialog that need no window: the message as the dialog shows
// it, the head of the technical report, and the full report text.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// Width of the report's delimiter lines and of the log file's stamp.
inline constexpr int ReportMaxColumns = 78;
inline constexpr char ReportNewBlockDelimiterChar = '-';

// ReportNewBlockDelimiterChar repeated ReportMaxColumns times.
std::string DelimiterLine();

// A full stop appended unless the text already ends with one (an empty text becomes ".").
std::string WithFullStop(std::string_view text);
// Every line break (CR LF, bare LF, bare CR) written as CR LF.
std::string WithCrLfBreaks(std::string_view text);
// The three lines of explanation, each ended by CR LF, and one more CR LF (translated).
std::string ExplanationText();
// What the dialog's text area shows: the explanation, then the message with its full stop
// and CR LF line breaks.
std::string DialogMessageText(std::string_view message);

// Splits a text into lines at CR LF, LF or CR; a final line break adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

struct ExceptionHead {
  std::string dateTime;           // current local date and time as text
  std::string applicationTitle;
  std::string applicationFile;
  std::string className;
  std::optional<std::string> message;  // only for the program's own exception classes
  // Exactly one of these: the raise address (application route) or the thread's info text.
  std::optional<unsigned long long> address;
  std::optional<std::string> threadInfo;
};

// The report's head: delimiter, header block, delimiter, exception block, delimiter.
std::vector<std::string> HeadLines(const ExceptionHead& head);

// Upper-case hexadecimal with at least eight digits, as "%p" shows an address.
std::string PointerText(unsigned long long address);

// The report as copied, saved and mailed: the dialog's message text ending with CR LF, an
// empty line, then the details lines, each ended by CR LF.
std::string ReportAsText(std::string_view messageText, const std::vector<std::string>& detailLines);

}  // namespace qv
