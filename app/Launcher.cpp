#include "app/Launcher.h"

#include "assoc/TorrentAssoc.h"
#include "platform/Exception.h"
#include "platform/RtlText.h"
#include "platform/Shell.h"
#include "platform/Translate.h"

namespace qv {

bool IsSilentFlag(const std::vector<std::string>& arguments) {
  return !arguments.empty() && AsciiLower(arguments.front()) == "/silent";
}

bool IsSettingsFlag(const std::vector<std::string>& arguments) {
  return !arguments.empty() && AsciiLower(arguments.front()) == "/settings";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command;
  command.settings = IsSettingsFlag(arguments);
  command.unregister = IsUnregisterFlag(arguments);
  command.silent = IsSilentFlag(arguments);
  if (!command.unregister && !command.silent) return command;
  bool user = false, allUsers = false;
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string option = AsciiLower(arguments[i]);
    if (option == "/silent") command.silent = true;
    if (option == "/user") user = true;
    if (option == "/allusers") allUsers = true;
  }
  command.scopeGiven = user || allUsers;
  command.conflictingScope = user && allUsers;
  command.scope = user == allUsers ? AssocScope::Both : user ? AssocScope::CurrentUser : AssocScope::AllUsers;
  return command;
}

LaunchWay ChooseLaunchWay(const std::vector<std::string>& arguments, const std::string& rememberedProgram,
                          bool shiftHeld) {
  if (arguments.empty() || IsSilentFlag(arguments)) return LaunchWay::TakeOver;
  return rememberedProgram.empty() || shiftHeld ? LaunchWay::Chooser : LaunchWay::HandOff;
}

namespace {

// The remembered program of the kind as the hand-off may use it; empty for none.
std::string UsableRememberedProgram(bool isMagnet, const LauncherHost& host) {
  std::string remembered;
  try {
    remembered = ReadDefaultExe(isMagnet);
  } catch (const ERegistryException&) {
    // Said once; the chooser then lets the user choose again, which mends the value.
    if (host.reportError) host.reportError(std::current_exception());
    return {};
  }
  // Handing on to itself again would start copies of itself without end.
  if (host.startedByHandOff || IsSelfOrUninstaller(remembered, host.exePath())) return {};
  return remembered;
}

}  // namespace

int RunLauncher(const std::vector<std::string>& arguments, const LauncherHost& host) {
  TextDomain("quorvane");
  host.setTitle("Quorvane");
  const CommandLine command = ParseCommandLine(arguments);
  // Where the user changes what was remembered: the Start menu entry and Settings > Apps.
  if (command.settings) return host.runSettings();
  // The installer's runs: never a box that would hold a silent setup. Neither needs the
  // remembered programs: the take-over writes proper empty strings over them, whatever their
  // type, and /unregister reads only the download clients, where one it cannot read is none.
  if (command.unregister || command.silent) {
    if (command.conflictingScope) return kExitBadOptions;
    // A take-over without a scope option keeps to the scope Setup recorded for this copy.
    const std::string exePath = host.exePath();
    return command.unregister ? RunUnregister(exePath, command.silent, command.scope)
                              : RunTakeOver(exePath, true, command.scopeGiven ? command.scope : InstalledScope(exePath));
  }
  // The take-over forgets the remembered programs: it need not read them.
  if (arguments.empty()) return RunTakeOver(host.exePath(), false, InstalledScope(host.exePath()));
  const std::string& argument = arguments.front();
  const std::string remembered = UsableRememberedProgram(IsMagnetURI(argument), host);
  // The key is read only where it can change the way: an argument with a remembered program.
  const bool shiftHeld =
      ChooseLaunchWay(arguments, remembered, false) == LaunchWay::HandOff && host.shiftHeld && host.shiftHeld();
  const LaunchWay way = ChooseLaunchWay(arguments, remembered, shiftHeld);
  // A program that is gone (or will not start) must not swallow every open of its kind: the
  // user chooses again, and the remembered program stays until then.
  if (way == LaunchWay::HandOff && FileExists(remembered) && ExecuteDownload(remembered, argument)) return kExitSuccess;
  host.runChooser(way == LaunchWay::HandOff ? remembered : std::string());
  return kExitSuccess;
}

}  // namespace qv
