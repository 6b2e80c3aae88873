// The names and records that differ between the .torrent and the magnet: association; shared
// by the take-over, the owner lookup and the unregistration.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "assoc/AssocExt.h"
#include "assoc/TorrentAssoc.h"

namespace qv::kinds {

inline constexpr std::string_view kTorrentExtension = ".torrent";
inline constexpr std::string_view kTorrentProgId = "Torrent File";
inline constexpr std::string_view kTorrentDescription = "BitTorrent File";
inline constexpr std::string_view kMagnetScheme = "Magnet";
inline constexpr std::string_view kMagnetDescription = "Magnet Link";
inline constexpr int32_t kIconIndex = 0;

struct AssociationKind {
  bool isMagnet;
  std::string_view ownProgId;  // Quorvane's ProgID offered in Default apps
  // The open command of the merged classes view (the classic records).
  std::string (*readClassicCommand)();
  // The ProgID of the user's choice, or empty text.
  std::string (*readUserChoice)();
  // Writes the classic record for the program under one root.
  void (*writeRecord)(std::string_view programPath, bool notify, bool allUsers);
};

inline const AssociationKind kTorrent{
    false, kTorrentProgIdOwn, [] { return GetAssociation(kTorrentExtension); },
    [] { return GetFileUserChoice(kTorrentExtension); },
    [](std::string_view programPath, bool notify, bool allUsers) {
      RegisterFileAssociation(kTorrentExtension, kTorrentProgId, kTorrentDescription, programPath, kIconIndex, notify,
                              allUsers);
    }};

// The user's choice for URLs is stored under the scheme in small letters, as browsers ask for it.
inline const AssociationKind kMagnet{
    true, kMagnetProgIdOwn, [] { return GetProtocolHandler(kMagnetScheme); }, [] { return GetUrlUserChoice("magnet"); },
    [](std::string_view programPath, bool notify, bool allUsers) {
      RegisterProtocolHandler(kMagnetScheme, kMagnetDescription, programPath, kIconIndex, notify, allUsers);
    }};

inline const AssociationKind& Kind(bool isMagnet) { return isMagnet ? kMagnet : kTorrent; }

}  // namespace qv::kinds
