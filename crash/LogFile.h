// The bytes that saving a report appends to a crash log file.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace qv {

// The UTF-8 byte order mark that begins a new log file.
inline constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// How the log file was found when it was opened for appending.
enum class LogFileState { Created, ExistingEmpty, ExistingWithText };

// The three stamp lines (without line ends): 78 "=", "= <date and time padded to 74> =",
// 78 "=".
std::string LogStampLine(std::string_view dateTime);

// What to write for one report: the byte order mark into a created file, an empty line
// into a non-empty one, the stamp, then every report line with its trailing blanks removed,
// each ended by CR LF. All text goes through ansiToUtf8.
std::string LogEntryBytes(LogFileState state, std::string_view dateTime, std::string_view reportText,
                          const std::function<std::string(std::string_view)>& ansiToUtf8);

}  // namespace qv
