// clients torrent|magnet: the download clients of the kind in the chooser menu's order (the
// stored client first, the others by name), one a line: path, a tab, name. The program
// judged as Quorvane itself is the quorvane.exe beside this tool.
#include <cstdio>
#include <string>
#include <vector>

#include "assoc/DownloadClients.h"
#include "assoc/TorrentAssoc.h"
#include "platform/Exception.h"
#include "platform/RtlText.h"
#include "tools/qvtool/Commands.h"

namespace qvtool {

int Clients(const Arguments& args) {
  if (args.size() != 1 || (args[0] != "torrent" && args[0] != "magnet")) return 2;
  const bool isMagnet = args[0] == "magnet";
  std::string current;
  try {
    current = qv::GetDefaultAssociation(isMagnet);
  } catch (const qv::ERegistryException&) {
  }
  std::vector<qv::DownloadClient> clients = qv::FindDownloadClients(isMagnet, qv::ExtractFilePath(ToolPath()) + "quorvane.exe");
  qv::OrderForMenu(clients, current);
  for (const qv::DownloadClient& client : clients) std::printf("%s\t%s\n", client.program.c_str(), client.name.c_str());
  return 0;
}

}  // namespace qvtool
