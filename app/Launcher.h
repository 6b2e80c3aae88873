// Start-up and dispatch: reads the first argument and chooses how the run goes.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace qv {

// What the launcher needs from the application around it.
struct LauncherHost {
  std::function<void(const std::string&)> setTitle;  // the application title
  std::function<std::string()> exePath;              // full path of the running executable
  std::function<void()> runChooser;                  // create the chooser window, run the loop
  std::function<bool()> shiftHeld;                   // Shift is down now (unset: never)
};

// The three ways a run can go.
enum class LaunchWay { HandOff, TakeOver, Chooser };

// Which way a run goes for these arguments (the program name excluded), the remembered
// program of the argument's kind and the Shift key: held, it brings the chooser back for
// this one open while the program stays remembered.
LaunchWay ChooseLaunchWay(const std::vector<std::string>& arguments, const std::string& rememberedProgram,
                          bool shiftHeld);
bool IsSilentFlag(const std::vector<std::string>& arguments);

// The whole start-up; returns the process exit code.
int RunLauncher(const std::vector<std::string>& arguments, const LauncherHost& host);

// Takes over the associations for the program at exePath and reports the result in a
// message box unless silent. Never raises.
void RunTakeOver(const std::string& exePath, bool silent);

// "/unregister" as the first argument, letters in any case: the uninstaller's run.
bool IsUnregisterFlag(const std::vector<std::string>& arguments);
// Gives the associations back and removes Quorvane's registration (see UnregisterAssociations);
// unless silent, one message box says what was handed back. Never raises.
void RunUnregister(const std::string& exePath, bool silent);

}  // namespace qv
