// The signed Setup of a release (scripts/release.sh, run by the test release.made), installed
// and uninstalled under Wine in a prefix of the test's own: it does what the unsigned one
// does (the take-over and its give-back run the signed program, and Setup fails on either
// failing), and what it installs are the signed program and the signed uninstaller byte for
// byte. The release's files are named by QV_SIGNED_SETUP, QV_SIGNED_PROGRAM and
// QV_SIGNED_UNINSTALLER (Unix paths).
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/Process_win.h"

namespace qv::test {
namespace {

const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane";
const std::string kProgIdCommand = "Software\\Classes\\Quorvane.Torrent\\shell\\open\\command";

// A file the environment names with its Unix path, as Windows sees it (Wine maps / to Z:).
std::string FileNamedBy(const char* variable) {
  const char* unixPath = std::getenv(variable);
  if (unixPath == nullptr || *unixPath == '\0') return {};
  char path[MAX_PATH];
  const DWORD length = GetFullPathNameA(unixPath, MAX_PATH, path, nullptr);
  return length > 0 && length < MAX_PATH ? std::string(path, length) : std::string();
}

std::optional<std::string> ReadText(HKEY root, const std::string& key, const std::string& name) {
  char buffer[2048];
  DWORD size = sizeof buffer;
  if (RegGetValueA(root, key.c_str(), name.empty() ? nullptr : name.c_str(), RRF_RT_REG_SZ, nullptr, buffer,
                   &size) != ERROR_SUCCESS)
    return std::nullopt;
  return std::string(buffer);
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Equal files, told without printing their megabytes.
::testing::AssertionResult SameBytes(const std::string& installed, const std::string& released) {
  const auto a = ReadBytes(installed);
  const auto b = ReadBytes(released);
  if (!a) return ::testing::AssertionFailure() << "cannot read " << installed;
  if (!b) return ::testing::AssertionFailure() << "cannot read " << released;
  if (*a != *b)
    return ::testing::AssertionFailure() << installed << " (" << a->size() << " bytes) is not " << released << " ("
                                         << b->size() << " bytes)";
  return ::testing::AssertionSuccess();
}

TEST(SignedSetupE2E, InstallsTheSignedFilesAndUninstallsAsTheUnsignedSetupDoes) {
  const std::string setup = FileNamedBy("QV_SIGNED_SETUP");
  const std::string program = FileNamedBy("QV_SIGNED_PROGRAM");
  const std::string uninstaller = FileNamedBy("QV_SIGNED_UNINSTALLER");
  ASSERT_FALSE(setup.empty() || program.empty() || uninstaller.empty())
      << "QV_SIGNED_SETUP, QV_SIGNED_PROGRAM and QV_SIGNED_UNINSTALLER name the release's files";
  ASSERT_TRUE(FileExists(setup)) << setup;

  ASSERT_EQ(RunTreeAndWait("\"" + setup + "\" /S /CURRENTUSER", 120000), 0u);
  char localAppData[MAX_PATH];
  ASSERT_EQ(SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, localAppData), S_OK);
  const std::string folder = std::string(localAppData) + "\\Programs\\Quorvane";
  EXPECT_TRUE(SameBytes(folder + "\\quorvane.exe", program));
  EXPECT_TRUE(SameBytes(folder + "\\uninstall.exe", uninstaller));
  EXPECT_TRUE(FileExists(folder + "\\locale\\de\\LC_MESSAGES\\quorvane.mo"));
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "DisplayVersion"), QV_VERSION);
  EXPECT_EQ(ReadText(HKEY_CURRENT_USER, kUninstallKey, "InstallLocation"), folder);
  // Setup ran the signed program's take-over: the user's records start it.
  const auto command = ReadText(HKEY_CURRENT_USER, kProgIdCommand, "");
  ASSERT_TRUE(command.has_value()) << "no take-over: " << kProgIdCommand;
  EXPECT_NE(command->find(folder + "\\quorvane.exe"), std::string::npos) << *command;

  const auto quiet = ReadText(HKEY_CURRENT_USER, kUninstallKey, "QuietUninstallString");
  ASSERT_TRUE(quiet.has_value());
  EXPECT_EQ(RunTreeAndWait(*quiet, 120000), 0u);
  EXPECT_FALSE(FileExists(folder + "\\quorvane.exe"));
  EXPECT_FALSE(FileExists(folder + "\\uninstall.exe"));
  EXPECT_FALSE(ReadText(HKEY_CURRENT_USER, kUninstallKey, "InstallLocation").has_value());
  // The signed program's give-back ran too.
  EXPECT_FALSE(ReadText(HKEY_CURRENT_USER, kProgIdCommand, "").has_value());
}

}  // namespace
}  // namespace qv::test
