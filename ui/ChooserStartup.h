// Start-up decisions of the chooser window that need no window: where the shown name comes
// from, what the line under it says of the torrent's contents, which panel has the focus,
// whether the "Translate to" link shows, and the caption that names the download client.
#pragma once
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "link/TorrentFile.h"
#include "ui/ChooserActions.h"

namespace qv {

// The text the shown name is parsed from. For a magnet link: the value of its display-name
// parameter, from right after the first "&dn=" up to the next "&" or the end of the link,
// unchanged (still percent-encoded). A link without "&dn=" whose parameters start with
// "?dn=" gives that first parameter's value the same way; any other link gives empty text.
// For anything else: the whole argument.
std::string TorrentNameSource(std::string_view torrentParam, bool isMagnet);

// The text to parse for a torrent's own name: the name with exactly "%", "\" and ":"
// percent-encoded. The parse keeps only what follows the last "\" or ":" and percent-decodes
// it, so that it gets the name back whole rather than a folder's tail or a decoded escape.
std::string OwnNameParseSource(std::string_view name);

// What the chooser shows of the argument's name: the parse's five texts.
struct ShownName {
  std::string cleanName, title, tags, year, site;
  std::string source;  // the text the name was parsed from
};

// The shown name. A torrent file that reads as one (`contents` Ok) is named by its own name;
// when that gives no site, the site of the file's name stays (sites tag the files they hand
// out: "[rutracker.org].t6143247.torrent"). A name with nothing to show, and anything else,
// is parsed from TorrentNameSource as before. `contents`: what the torrent file holds, none
// for a magnet link.
ShownName ChooserShownName(std::string_view torrentParam, bool isMagnet, const std::optional<TorrentSummary>& contents);

// Number texts in the user's locale: a size as the system writes file sizes ("4.37 GB"), a
// count of files.
using NumberText = std::function<std::string(uint64_t)>;

// The line under the name: what the argument holds, or that the file is no torrent (shown as
// a warning). Empty text: nothing to say, the line stays hidden.
struct SizeLine {
  std::string text;
  bool warning = false;
};

// A torrent that reads: its total size and its number of files; a magnet link with an exact
// length: that size; a file that is no torrent: says so. A file that is missing, too large or
// unreadable, or a magnet link without a length: nothing.
SizeLine ChooserSizeLine(std::string_view torrentParam, bool isMagnet, const std::optional<TorrentSummary>& contents,
                         const NumberText& byteSize, const NumberText& count);

// True for a torrent that reads but holds no file the player opens.
bool NothingToPlay(const std::optional<TorrentSummary>& contents);
// The panel that has the focus at start: "Download only" when there is nothing to play,
// else "Play & Download".
ChooserControl InitialFocus(const std::optional<TorrentSummary>& contents);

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
