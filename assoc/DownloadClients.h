// The torrent clients a kind (torrent files or magnet links) can go to: every program that
// declared it opens the kind, found where Windows' "Open with" finds them, in the user's and
// the machine's classes, with the command it was found through.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct DownloadClient {
  std::string program;  // the full path of an existing program
  std::string command;  // the open command it declared; empty when it is known by its path only
  std::string name;     // as the user sees it: the name it registered with, else its description
};

// The clients of the kind, each program once (paths compared without regard to letter case),
// never this program, a copy of it or its uninstaller, only programs that exist. In the order
// found: the registered applications' capabilities, OpenWithProgids, the legacy OpenWithList
// and Applications\<exe>\SupportedTypes, the classic record and the user's choice, then the
// stored download client and the owner that the take-over replaced.
std::vector<DownloadClient> FindDownloadClients(bool isMagnet, std::string_view selfPath);

// The open command the program declared for the kind; empty when it is known by its path only.
std::string DeclaredClientCommand(bool isMagnet, std::string_view program, std::string_view selfPath);

// The clients in the order a menu shows them: the current one first, the others by name.
void OrderForMenu(std::vector<DownloadClient>& clients, std::string_view currentProgram);

}  // namespace qv
