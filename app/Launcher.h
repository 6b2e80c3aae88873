// Start-up and dispatch: reads the first argument and chooses how the run goes.
#pragma once
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "assoc/TorrentAssoc.h"

namespace qv {

// What the launcher needs from the application around it.
struct LauncherHost {
  std::function<void(const std::string&)> setTitle;  // the application title
  std::function<std::string()> exePath;              // full path of the running executable
  // Creates the chooser window and runs the loop; the argument names the remembered program
  // that could not be started, or is empty.
  std::function<void(const std::string&)> runChooser;
  // Opens the settings window and runs the loop until it closes (or brings the window of a
  // run already showing it to the front); the process exit code.
  std::function<int()> runSettings;
  std::function<bool()> shiftHeld;                   // Shift is down now (unset: never)
  // The application's standard exception box, for a setting that cannot be read.
  std::function<void(std::exception_ptr)> reportError;
  bool startedByHandOff = false;  // the process carries the mark of a hand-off
};

// The three ways a run can go.
enum class LaunchWay { HandOff, TakeOver, Chooser };

// The process exit codes of every run: the installer acts on them.
enum ExitCode : int {
  kExitSuccess = 0,
  // The take-over could not write what it had to, or /unregister left records naming the
  // program; or the program file is missing.
  kExitNotWritten = 2,
  // /user and /allusers together.
  kExitBadOptions = 87,
};

// What the command line asks for: the first argument, then options in any order and letter
// case ("/silent", "/user", "/allusers"); anything else after the first is ignored.
struct CommandLine {
  bool settings = false;    // "/settings" first
  bool unregister = false;  // "/unregister" first
  bool silent = false;      // "/silent" first, or after "/unregister"
  AssocScope scope = AssocScope::Both;
  bool scopeGiven = false;  // "/user" or "/allusers"
  bool conflictingScope = false;
};
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Which way a run goes for these arguments (the program name excluded), the remembered
// program of the argument's kind and the Shift key: held, it brings the chooser back for
// this one open while the program stays remembered.
LaunchWay ChooseLaunchWay(const std::vector<std::string>& arguments, const std::string& rememberedProgram,
                          bool shiftHeld);
bool IsSilentFlag(const std::vector<std::string>& arguments);

// The whole start-up; returns the process exit code. A remembered program that cannot be
// read (a value of the wrong type) is reported once and counts as none; so does one that
// is this program, a copy of it or its uninstaller, and any in a run started by a hand-off.
// One that is gone or fails to start brings the chooser back, told which one it was.
// A take-over without a scope option keeps to the scope that Setup recorded for this copy
// (InstalledScope).
int RunLauncher(const std::vector<std::string>& arguments, const LauncherHost& host);

// Takes over the associations for the program at exePath in the scope and reports the result
// in a message box unless silent. Never raises; returns the exit code.
int RunTakeOver(const std::string& exePath, bool silent, AssocScope scope = AssocScope::Both);

// "/unregister" as the first argument, letters in any case: the uninstaller's run.
bool IsUnregisterFlag(const std::vector<std::string>& arguments);
// "/settings" as the first argument, letters in any case: the settings window.
bool IsSettingsFlag(const std::vector<std::string>& arguments);
// Gives the associations back and removes Quorvane's registration (see UnregisterAssociations);
// unless silent, one message box says what was handed back. Never raises; returns the exit code.
int RunUnregister(const std::string& exePath, bool silent, AssocScope scope = AssocScope::Both);

}  // namespace qv
