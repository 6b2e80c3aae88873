// The chooser's client menu as its actions decide it, free of any window: one item per
// download client, the current one ticked and first, the others by name, then "Another app…"
// after a separator.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "assoc/DownloadClients.h"

namespace qv {

struct ClientMenuItem {
  // What the menu shows and a screen reader reads: the access key marked with "&", every
  // ampersand of the name doubled so that it shows as itself.
  std::string text;
  std::string program;  // whose own icon the item shows; empty for none
  bool checked = false;  // the current download client
  bool separatorBefore = false;
};

// The items for the clients, already in menu order (OrderForMenu), and "Another app…" last.
// The first nine clients carry the access keys 1 to 9. Names are one line of text; two clients
// of one name (two installations of a program) are told apart by their paths.
std::vector<ClientMenuItem> ClientMenuItems(const std::vector<DownloadClient>& clients, std::string_view current);

}  // namespace qv
