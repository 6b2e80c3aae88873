// Module TorrentAssoc: magnet detection and handler launch, the stored preferences, and
// taking over the .torrent and magnet: associations.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/Registry.h"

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
// The parameters that a client's own open command gives for the argument: what follows the
// program in it, each "%1" or "%L" (with or without its quotes) the argument as QuoteArgument
// quotes it; the quoted argument appended when the command names none.
std::string CommandParameters(std::string_view command, std::string_view argument);
// As ExecuteDownload, with the client's own open command when one is known (not empty).
bool ExecuteClient(std::string_view programPath, std::string_view command, std::string_view argument);
// True for a program that must never receive an argument, nor be stored as one that does:
// this program (by path), another copy of it (a program of the same file name, as the
// take-over judges it) and the uninstaller beside this program or beside such a copy.
bool IsSelfOrUninstaller(std::string_view programPath, std::string_view selfPath);
inline constexpr std::string_view kUninstallerName = "uninstall.exe";

// --- stored preferences (HKEY_CURRENT_USER\Software\Velmarc\Quorvane) ---------------------
inline constexpr std::string_view kSettingsKey = "\\Software\\Velmarc\\Quorvane";
void SaveDefaultExe(std::string_view programPath, bool isMagnet);
std::string ReadDefaultExe(bool isMagnet);
void SaveDefaultAssociation(std::string_view programPath, bool isMagnet);
std::string GetDefaultAssociation(bool isMagnet);

// --- taking over the associations ------------------------------------------------------
// Whose records a run writes and removes: the current user's and, where writable, the
// machine's (Both); the current user's alone, never the machine's even with the right to
// (CurrentUser, a per-user installation); the machine's alone (AllUsers, an installation
// for all users).
enum class AssocScope { Both, CurrentUser, AllUsers };
struct TakeOverOptions {
  AssocScope scope = AssocScope::Both;
  std::string_view self;  // this program's path; empty: the program taking over is this one
};
// The download client remembered is the effective owner found first (GetEffectiveOwner),
// unless that is this program (by path, by its own ProgIDs, or another copy of it) or names
// nothing while a stored client exists. The classic records are written unless they already
// name the program; before the first change of a root's records they are backed up
// (AssocBackup.h). A failed write raises: of the per-user records in Both, else of the
// scope's one root; the machine's records in Both are written where the user may.
void SetTorrentAssociation(std::string_view programPath);
void SetMagnetAssociation(std::string_view programPath);
void SetTorrentAssociation(std::string_view programPath, const TakeOverOptions& options);
void SetMagnetAssociation(std::string_view programPath, const TakeOverOptions& options);
// The scope in which this program's take-over keeps its records: CurrentUser when only the
// per-user backup names it, else Both.
AssocScope TakenOverScope(std::string_view selfPath);
// The scope Setup recorded for the installation that holds the program at exePath: AllUsers
// when the machine's uninstall entry names the program's folder, CurrentUser when the user's
// does; Both for a copy that no entry names, or that both name.
AssocScope InstalledScope(std::string_view exePath);
// The roots a scope writes and removes, the one whose failure counts first.
std::vector<RegRoot> ScopeRoots(AssocScope scope);
// The program in the kind's classic record under one root, not merged; empty when none.
std::string RecordProgram(bool isMagnet, RegRoot root);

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
// Where Windows lists the programs that Default apps offers, one value each.
inline constexpr std::string_view kRegisteredApplicationsKey = "Software\\RegisteredApplications";
// Writes the ProgIDs, the .torrent OpenWithProgids entry, the capabilities and the
// RegisteredApplications value for the program under the scope's roots: for Both the current
// user (a failure raises) and then all users (where writable), else the scope's one root (a
// failure raises); one shell notification at the end. Nothing is written when no file exists
// at programPath.
void RegisterDefaultApps(std::string_view programPath, AssocScope scope = AssocScope::Both);

// --- giving everything back (the uninstaller's /unregister) --------------------------------
enum class HandBack { NotOwned, ToClient, Removed };
struct KindHandBack {
  HandBack result = HandBack::NotOwned;
  std::string client;  // with ToClient: the program that opens the kind again
};
struct UnregisterReport {
  KindHandBack torrent;
  KindHandBack magnet;
  bool complete = true;  // nothing under the scope's roots names the program any more
};
// Under each root the user may write, the current user's and the machine's whatever the scope
// (a take-over by hand may have written beyond it): where a backup of this program's
// take-over exists, puts back exactly what its records held before (AssocBackup.h); else, for
// each kind whose records name the program, hands them to the stored download client when it
// exists, or removes them. Then removes the Default apps registration of the root where it
// names this program, and notifies the shell once. Records of other programs stay. Only the
// scope's roots count for `complete`; beyond them it is best effort. Never raises for a
// refused write or removal.
UnregisterReport UnregisterAssociations(std::string_view programPath, AssocScope scope = AssocScope::Both);

}  // namespace qv
