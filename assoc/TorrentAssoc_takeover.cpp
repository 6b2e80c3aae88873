// Taking over the .torrent and magnet: associations.
#include "assoc/TorrentAssoc.h"

namespace qv {

// Filled in with the association records.
void SetTorrentAssociation(std::string_view) {}
void SetMagnetAssociation(std::string_view) {}

}  // namespace qv
