/*
 * Builds the text of a log entry purely in memory, with no file access: the caller passes in how
 * the file was found and how to convert text, and writes the returned bytes itself.
 */
#include "crash/LogFile.h"

#include "crash/ExceptionText.h"
#include "platform/Utf8Text.h"

namespace qv {
namespace {

std::string WithoutTrailingBlanks(std::string_view line) {
  // Counts control characters as blanks too, so a stray CR or tab goes as well; a line of blanks
  // alone becomes empty.
  size_t end = line.size();
  while (end > 0 && static_cast<unsigned char>(line[end - 1]) <= ' ') --end;
  return std::string(line.substr(0, end));
}

}  // namespace

std::string LogStampLine(std::string_view dateTime) {
  std::string middle(dateTime);
  // The "= " and " =" at the ends take four columns: 78 leaves 74. A longer date is not cut, so
  // its line then outgrows the borders.
  const size_t width = ReportMaxColumns - 4;
  const size_t length = Utf8Length(middle);  // a locale's date may hold letters of any script
  if (length < width) middle.append(width - length, ' ');
  const std::string border(ReportMaxColumns, '=');
  return border + "\r\n= " + middle + " =\r\n" + border;
}

std::string LogEntryBytes(LogFileState state, std::string_view dateTime, std::string_view reportText,
                          const std::function<std::string(std::string_view)>& ansiToUtf8) {
  std::string bytes;
  if (state == LogFileState::Created) bytes += kUtf8ByteOrderMark;
  if (state == LogFileState::ExistingWithText) bytes += "\r\n";
  for (const std::string& line : SplitLines(LogStampLine(dateTime))) bytes += ansiToUtf8(line) + "\r\n";
  for (const std::string& line : SplitLines(reportText)) bytes += ansiToUtf8(WithoutTrailingBlanks(line)) + "\r\n";
  return bytes;
}

}  // namespace qv
