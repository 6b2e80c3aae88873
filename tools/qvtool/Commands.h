// qvtool: developer commands over the program's own code. Each command takes its
// arguments (after the command name) and returns the exit code.
#pragma once
#include <string>
#include <vector>

namespace qvtool {

using Arguments = std::vector<std::string>;

int IsMagnet(const Arguments& args);
int Quote(const Arguments& args);
int Describe(const Arguments& args);
int ParseName(const Arguments& args);
int Owner(const Arguments& args);
int Torrent(const Arguments& args);
int MagnetSize(const Arguments& args);
int Clients(const Arguments& args);

// The path this tool was started by (its first argument).
const std::string& ToolPath();

}  // namespace qvtool
