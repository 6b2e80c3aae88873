#include "app/Launcher.h"

#include "assoc/TorrentAssoc.h"
#include "platform/RtlText.h"
#include "platform/Translate.h"

namespace qv {

bool IsSilentFlag(const std::vector<std::string>& arguments) {
  return !arguments.empty() && AsciiLower(arguments.front()) == "/silent";
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command;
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

void CheckSettingsReadable() {
  for (const bool isMagnet : {false, true}) {
    ReadDefaultExe(isMagnet);
    GetDefaultAssociation(isMagnet);
  }
}

int RunLauncher(const std::vector<std::string>& arguments, const LauncherHost& host) {
  TextDomain("quorvane");
  host.setTitle("Quorvane");
  const CommandLine command = ParseCommandLine(arguments);
  // The installer's runs: before anything else is read that could fail, and never a box
  // that would hold a silent setup.
  if (command.unregister || command.silent) {
    if (command.conflictingScope) return kExitBadOptions;
    // A setting of the wrong type must not keep the uninstaller from removing the program.
    if (command.unregister) return RunUnregister(host.exePath(), command.silent, command.scope);
    try {
      CheckSettingsReadable();
    } catch (...) {
      return kExitSettingUnreadable;  // the value stays as it is
    }
    const std::string exePath = host.exePath();
    return RunTakeOver(exePath, true, command.scopeGiven ? command.scope : InstalledScope(exePath));
  }
  const std::string argument = arguments.empty() ? std::string() : arguments.front();
  // Read on every run, also when the run goes on to take over.
  const std::string remembered = ReadDefaultExe(IsMagnetURI(argument));
  // The key is read only where it can change the way: an argument with a remembered program.
  const bool shiftHeld =
      ChooseLaunchWay(arguments, remembered, false) == LaunchWay::HandOff && host.shiftHeld && host.shiftHeld();
  switch (ChooseLaunchWay(arguments, remembered, shiftHeld)) {
    case LaunchWay::HandOff:
      ExecuteDownload(remembered, argument);  // a failed launch is silent
      break;
    case LaunchWay::TakeOver:
      return RunTakeOver(host.exePath(), false, command.scopeGiven ? command.scope : InstalledScope(host.exePath()));
    case LaunchWay::Chooser:
      host.runChooser({});
      break;
  }
  return kExitSuccess;
}

}  // namespace qv
