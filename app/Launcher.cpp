#include "app/Launcher.h"

#include "assoc/TorrentAssoc.h"
#include "platform/RtlText.h"
#include "platform/Translate.h"

namespace qv {

bool IsSilentFlag(const std::vector<std::string>& arguments) {
  return !arguments.empty() && AsciiLower(arguments.front()) == "/silent";
}

LaunchWay ChooseLaunchWay(const std::vector<std::string>& arguments, const std::string& rememberedProgram,
                          bool shiftHeld) {
  if (arguments.empty() || IsSilentFlag(arguments)) return LaunchWay::TakeOver;
  return rememberedProgram.empty() || shiftHeld ? LaunchWay::Chooser : LaunchWay::HandOff;
}

int RunLauncher(const std::vector<std::string>& arguments, const LauncherHost& host) {
  TextDomain("quorvane");
  host.setTitle("Quorvane");
  const std::string argument = arguments.empty() ? std::string() : arguments.front();
  const bool silent = IsSilentFlag(arguments);
  // The uninstaller runs "/unregister /silent": before anything is read that could fail.
  if (IsUnregisterFlag(arguments)) {
    const bool quiet = arguments.size() > 1 && AsciiLower(arguments[1]) == "/silent";
    RunUnregister(host.exePath(), quiet);
    return 0;
  }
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
      RunTakeOver(host.exePath(), silent);
      break;
    case LaunchWay::Chooser:
      host.runChooser();
      break;
  }
  return 0;
}

}  // namespace qv
