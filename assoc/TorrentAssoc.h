// Module TorrentAssoc: magnet detection and handler launch, the stored preferences, and
// taking over the .torrent and magnet: associations.
#pragma once
#include <string>
#include <string_view>

namespace qv {

// --- magnet detection and handler launch ----------------------------------------------
// True when the text starts with "magnet:" in any letter case.
bool IsMagnetURI(std::string_view text);
// The argument as one command-line argument in double quotes, quoted so that the Windows
// rules for splitting a command line give back exactly the argument.
std::string QuoteArgument(std::string_view argument);
// The parameter text that ExecuteDownload passes for this program and argument: a magnet
// link going to a program whose path ends in "vlc.exe" gets the scheme "magnet://".
std::string BuildDownloadParameters(std::string_view programPath, std::string_view argument);
// Starts the program on the argument; true when the platform reports that it started.
bool ExecuteDownload(std::string_view programPath, std::string_view argument);

// --- stored preferences (HKEY_CURRENT_USER\Software\Velmarc\Quorvane) ---------------------
inline constexpr std::string_view kSettingsKey = "\\Software\\Velmarc\\Quorvane";
void SaveDefaultExe(std::string_view programPath, bool isMagnet);
std::string ReadDefaultExe(bool isMagnet);
void SaveDefaultAssociation(std::string_view programPath, bool isMagnet);
std::string GetDefaultAssociation(bool isMagnet);

// --- taking over the associations ------------------------------------------------------
void SetTorrentAssociation(std::string_view programPath);
void SetMagnetAssociation(std::string_view programPath);

}  // namespace qv
