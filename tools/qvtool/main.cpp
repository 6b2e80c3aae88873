/*
 * Looks up the first argument in a table of commands and runs the matching function on the
 * arguments after it. The function's return value becomes the exit code; with no command or an
 * unknown one, the usage text goes to stderr and the exit code is 2. The tool's own path is stored
 * before a command runs, because Clients derives the folder of quorvane.exe from it through
 * ToolPath.
 */
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/qvtool/Commands.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

std::string toolPath;

struct Command {
  const char* name;
  const char* usage;
  int (*run)(const qvtool::Arguments&);
};

const Command kCommands[] = {
    {"is-magnet", "is-magnet TEXT      prints 1 for a magnet link, else 0", qvtool::IsMagnet},
    {"quote", "quote TEXT          prints the parameter text handed to a launched program", qvtool::Quote},
    {"describe", "describe PATH...    prints the description of each program, one a line", qvtool::Describe},
    {"parse-name", "parse-name          parses each line of stdin: CleanName, Title, Tags, Year, Site", qvtool::ParseName},
    {"owner", "owner               prints the Windows version and who opens .torrent files and magnet links", qvtool::Owner},
    {"torrent", "torrent PATH...     prints status, name, size, files and playable files of each torrent", qvtool::Torrent},
    {"clients", "clients torrent|magnet  prints the download clients of the kind: path, tab, name", qvtool::Clients},
    {"magnet-size", "magnet-size LINK    prints the exact length a magnet link gives, or nothing", qvtool::MagnetSize},
};

int Usage() {
  std::fputs("usage: qvtool COMMAND ARGS...\n", stderr);
  for (const Command& command : kCommands) std::fprintf(stderr, "  %s\n", command.usage);
  return 2;
}

}  // namespace

const std::string& qvtool::ToolPath() { return toolPath; }

int main(int argc, char** argv) {
#ifdef _WIN32
  // Bytes out as produced: no CR LF translation.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  toolPath = argv[0];
  if (argc < 2) return Usage();
  // For "qvtool quote abc" argc is 3 and the command receives the single argument "abc"; with
  // nothing after the name it receives an empty list.
  for (const Command& command : kCommands)
    if (std::strcmp(argv[1], command.name) == 0) return command.run(qvtool::Arguments(argv + 2, argv + argc));
  return Usage();
}
