#include "ui/ChooserStartup.h"

#include "assoc/TorrentAssoc.h"
#include "platform/Exception.h"

namespace qv {
namespace {

// The parameter value that starts right after `marker` at `at`, up to the next "&".
std::string ValueAfter(std::string_view link, size_t at, std::string_view marker) {
  const size_t start = at + marker.size();
  const size_t end = link.find('&', start);
  return std::string(link.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

}  // namespace

std::string TorrentNameSource(std::string_view torrentParam, bool isMagnet) {
  if (!isMagnet) return std::string(torrentParam);
  constexpr std::string_view kDisplayName = "&dn=";
  if (const size_t at = torrentParam.find(kDisplayName); at != std::string_view::npos)
    return ValueAfter(torrentParam, at, kDisplayName);
  // The display name as the link's first parameter: "magnet:?dn=...".
  constexpr std::string_view kFirstDisplayName = "?dn=";
  if (const size_t at = torrentParam.find('?');
      at != std::string_view::npos && torrentParam.substr(at, kFirstDisplayName.size()) == kFirstDisplayName)
    return ValueAfter(torrentParam, at, kFirstDisplayName);
  return {};
}

bool ShowTranslateLink(std::string_view potCreationDate, std::string_view languageCode) {
  if (!potCreationDate.empty()) return false;
  return languageCode.substr(0, 2) != "en";
}

std::string OfferedDownloadClient(bool isMagnet, std::string_view selfPath,
                                  const std::function<void(std::exception_ptr)>& report) {
  std::string client;
  try {
    client = GetDefaultAssociation(isMagnet);
  } catch (const ERegistryException&) {
    report(std::current_exception());
    return {};
  }
  return IsSelfOrUninstaller(client, selfPath) ? std::string() : client;
}

std::string DownloadByCaption(std::string_view byPrefix, std::string_view clientName) {
  std::string caption(byPrefix);
  caption += ' ';
  caption += clientName;
  return caption;
}

}  // namespace qv
