#include "assoc/TorrentAssoc.h"

#include <algorithm>

#include "assoc/AssocExt.h"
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

std::string CommandParameters(std::string_view command, std::string_view argument) {
  // What follows the program: after its closing quote, or after its path.
  std::string_view rest;
  if (!command.empty() && command.front() == '"') {
    const size_t closing = command.find('"', 1);
    rest = closing == std::string_view::npos ? std::string_view() : command.substr(closing + 1);
  } else {
    rest = command.substr(std::min(command.size(), ExtractExeName(command).size()));
  }
  while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
  const std::string quoted = QuoteArgument(argument);
  std::string out;
  bool named = false;
  for (size_t i = 0; i < rest.size(); ++i) {
    const auto placeholder = [&](size_t at) {
      return at + 1 < rest.size() && rest[at] == '%' && (rest[at + 1] == '1' || rest[at + 1] == 'L' || rest[at + 1] == 'l');
    };
    if (rest[i] == '"' && placeholder(i + 1) && i + 3 < rest.size() && rest[i + 3] == '"') {
      out += quoted;
      i += 3;
      named = true;
    } else if (placeholder(i)) {
      out += quoted;
      i += 1;
      named = true;
    } else {
      out.push_back(rest[i]);
    }
  }
  if (!named) out += (out.empty() ? "" : " ") + quoted;
  return out;
}

bool ExecuteClient(std::string_view programPath, std::string_view command, std::string_view argument) {
  if (command.empty()) return ExecuteDownload(programPath, argument);
  Shell& shell = ShellSeam::Get();
  shell.HandOnForeground();
  const HandOffMark mark;
  return shell.Open(programPath, CommandParameters(command, argument)) > 32;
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
