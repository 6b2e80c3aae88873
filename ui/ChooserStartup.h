// Start-up decisions of the chooser window that need no window: where the shown name comes
// from, whether the "Translate to" link shows, and the caption that names the download client.
#pragma once
#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace qv {

// The text the shown name is parsed from. For a magnet link: the value of its display-name
// parameter, from right after the first "&dn=" up to the next "&" or the end of the link,
// unchanged (still percent-encoded). A link without "&dn=" whose parameters start with
// "?dn=" gives that first parameter's value the same way; any other link gives empty text.
// For anything else: the whole argument.
std::string TorrentNameSource(std::string_view torrentParam, bool isMagnet);

// Whether "Translate to" shows: only while no catalogue is in use (its "POT-Creation-Date"
// is empty) and the language code does not start with "en" (small letters, exactly).
bool ShowTranslateLink(std::string_view potCreationDate, std::string_view languageCode);

// The download client that start-up offers for the kind: the stored one, or none (empty) when
// it is this program, a copy of it or its uninstaller. A stored value that cannot be read (a
// registry exception, such as a value that is no string) goes to `report` and counts as none.
std::string OfferedDownloadClient(bool isMagnet, std::string_view selfPath,
                                  const std::function<void(std::exception_ptr)>& report);

// The caption under "Download only": the remembered prefix, one blank, the client's name.
std::string DownloadByCaption(std::string_view byPrefix, std::string_view clientName);

}  // namespace qv
