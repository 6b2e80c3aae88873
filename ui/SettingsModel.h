// The settings window's model: for each kind (torrent files, magnet links) what happens when
// one is opened, the download client, and who opens the kind now; read from the registry when
// the window opens, and written back only where the user changed something, exactly as the
// chooser's own actions write it (ui/RememberChoice.h). Portable: no window in here.
#pragma once
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "assoc/DownloadClients.h"
#include "assoc/TorrentAssoc.h"

namespace qv {

// "When I open one": the chooser each time, straight to the player (Play & Download), or
// straight to the download client (Download only, remembered).
enum class OpenChoice { Ask, Play, Download };

// One kind as the registry holds it now.
struct KindSettings {
  bool isMagnet = false;
  // From the remembered program (DefaultExe, DefaultExeMagnet); nothing when the value could
  // not be read (a value of the wrong type). None, or this program or its uninstaller, is Ask.
  std::optional<OpenChoice> open;
  // The download client (DefaultAssociation, DefaultAssociationMagnet); nothing when the value
  // could not be read; empty for none, and for this program, a copy of it or its uninstaller.
  std::optional<std::string> client;
  // The clients of the kind, as the chooser's client menu lists them: the stored one first.
  std::vector<DownloadClient> clients;
  AssociationOwner owner;   // who opens the kind now
  bool ownedBySelf = false;  // that is this program
};

// Reads one kind. A setting that cannot be read goes to `report` (once) and stays nothing.
KindSettings ReadKindSettings(bool isMagnet, const std::string& selfPath,
                              const std::function<void(std::exception_ptr)>& report);

// What the user set in the window for one kind; nothing where the user left a setting alone.
struct KindChoices {
  std::optional<OpenChoice> open;
  std::optional<std::string> client;
};

// True when the choices would write something: a setting chosen other than it was read, or
// chosen at all where it could not be read.
bool ChangesSomething(const KindSettings& read, const KindChoices& choices);

// A program the chooser would hand an argument to: a file exists there, and it is neither
// this program, a copy of it nor its uninstaller.
bool IsUsableClient(const std::string& program, const std::string& selfPath);

// Writes what the choices change, and nothing else: a new client as the chooser's client
// picking stores it; then, when "When I open one" changed (or stays Download with a new
// client), Ask forgets the remembered program, Play remembers the player as the chooser's
// Play with "Remember my choice" does, and Download hands the kind to the client as its
// Download with "Remember my choice" does. Download with no usable client writes nothing for
// that setting. A failed write raises; what was written before it stays.
void ApplyKindChoices(const KindSettings& read, const KindChoices& choices, const std::string& selfPath);

// Makes this program the opener of the kind again: the take-over of that kind in the scope
// its Setup recorded, with its Default apps registration; where the user's choice in Windows
// still names another program, offers the page where the user picks Quorvane, as the
// take-over run does. A failed write raises.
void TakeOverKind(bool isMagnet, const std::string& selfPath);

}  // namespace qv
