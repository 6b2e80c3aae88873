#include "assoc/TorrentAssoc.h"

#include "platform/HandOffMark.h"
#include "platform/RtlText.h"
#include "platform/Shell.h"

namespace qv {

bool IsMagnetURI(std::string_view text) { return AsciiLower(text.substr(0, 7)) == "magnet:"; }

std::string QuoteArgument(std::string_view argument) {
  // Backslashes are literal except in a run that ends at a double quote: there each one is
  // doubled, and the quote itself gets one more backslash (or, at the end, closes the text).
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, '\\');
  out.push_back('"');
  return out;
}

std::string BuildDownloadParameters(std::string_view programPath, std::string_view argument) {
  std::string text(argument);
  const std::string_view tail = programPath.substr(programPath.size() - std::min<size_t>(7, programPath.size()));
  if (AsciiLower(tail) == "vlc.exe" && IsMagnetURI(text)) {
    // The argument starts with the scheme, so its first occurrence is at the very start.
    const size_t at = AsciiLower(text).find("magnet:");
    text.replace(at, 7, "magnet://");
  }
  return QuoteArgument(text);
}

bool ExecuteDownload(std::string_view programPath, std::string_view argument) {
  Shell& shell = ShellSeam::Get();
  // The user chose this program: it comes to the front rather than flash in the task bar.
  shell.HandOnForeground();
  const HandOffMark mark;
  return shell.Open(programPath, BuildDownloadParameters(programPath, argument)) > 32;
}

bool IsSelfOrUninstaller(std::string_view programPath, std::string_view selfPath) {
  if (programPath.empty()) return false;
  const std::string selfName = ExtractFileName(selfPath);
  if (SameTextAscii(programPath, selfPath) || SameTextAscii(ExtractFileName(programPath), selfName)) return true;
  if (!SameTextAscii(ExtractFileName(programPath), kUninstallerName)) return false;
  const std::string folder = ExtractFilePath(programPath);
  return SameTextAscii(folder, ExtractFilePath(selfPath)) || FileExists(folder + selfName);
}

}  // namespace qv
