// Where Windows lets only the user choose who opens a kind (the user's choice of Windows 8
// and later, which no program may write): the owner that still stands after a take-over, and
// the offer to open the page where the user picks Quorvane.
#pragma once
#include <optional>
#include <string>

#include "assoc/TorrentAssoc.h"

namespace qv {

// The owner of a kind when it is not the program at exePath.
std::optional<AssociationOwner> OtherOwner(bool isMagnet, const std::string& exePath);

// The owner as the user knows it: the program's description, else the ProgID in quotes.
std::string OwnerName(const AssociationOwner& owner);

// Names the programs that still open the kinds given, and asks whether to open the page of
// this Windows version where the user picks Quorvane; opens it on Yes, and where it cannot
// be opened, says where to find it.
void OfferDefaultAppsPage(const std::optional<AssociationOwner>& torrent, const std::optional<AssociationOwner>& magnet);

}  // namespace qv
