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
// The download client remembered is the effective owner found first (GetEffectiveOwner);
// the classic records are written unless they already name the program.
void SetTorrentAssociation(std::string_view programPath);
void SetMagnetAssociation(std::string_view programPath);

// --- who opens a kind: the user's choice, else the classic records -------------------------
struct AssociationOwner {
  std::string progId;   // the ProgID of the user's choice; empty when there is no choice
  std::string command;  // the open command the shell follows; empty when none is found
  std::string program;  // the program path in that command; empty when none
};
AssociationOwner GetEffectiveOwner(bool isMagnet);
// True when the owner's program is the one at programPath (letter case not counting, as in
// Windows paths).
bool IsOwnedBy(const AssociationOwner& owner, std::string_view programPath);

// --- Quorvane's registration with Windows' Default apps ----------------------------------------
// The ProgIDs offered for the two kinds, and where the capabilities live. The capabilities
// key is beside the settings key, not below it: the settings key keeps no subkeys.
inline constexpr std::string_view kTorrentProgIdOwn = "Quorvane.Torrent";
inline constexpr std::string_view kMagnetProgIdOwn = "Quorvane.Magnet";
inline constexpr std::string_view kRegisteredAppName = "Quorvane";
inline constexpr std::string_view kCapabilitiesKey = "Software\\Velmarc\\QuorvaneCapabilities";
// Writes the ProgIDs, the .torrent OpenWithProgids entry, the capabilities and the
// RegisteredApplications value for the program, for the current user (a failure raises) and
// then for all users (where writable); one shell notification at the end. Nothing is written
// when no file exists at programPath.
void RegisterDefaultApps(std::string_view programPath);

// --- giving everything back (the uninstaller's /unregister) --------------------------------
enum class HandBack { NotOwned, ToClient, Removed };
struct KindHandBack {
  HandBack result = HandBack::NotOwned;
  std::string client;  // with ToClient: the program that opens the kind again
};
struct UnregisterReport {
  KindHandBack torrent;
  KindHandBack magnet;
};
// For each kind whose records name the program: hands them to the stored download client
// when it exists, else removes them; then removes the Default apps registration, per user
// and, where writable, for all users, and notifies the shell once. Records of other programs
// stay. Never raises for a refused write or removal.
UnregisterReport UnregisterAssociations(std::string_view programPath);

}  // namespace qv
