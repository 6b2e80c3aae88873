// Which installation a copy of the program belongs to, read from the uninstall entries that
// Setup writes: one contract for every registry backend, the in-memory one and in the Windows
// build the real registry of the test's Wine prefix.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "assoc/TorrentAssoc.h"
#include "platform/Registry.h"
#include "platform/tests/RegistryBackends.h"

namespace qv::test {

extern bool (*gRealRegistryIsTestPrefix)();

namespace {

// Where Setup keeps its entry, under HKEY_LOCAL_MACHINE for all users, else HKEY_CURRENT_USER.
const std::string kEntry = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quorvane";
// The folder is deliberately not called Quorvane like the uninstall key, so a match can come only
// from InstallLocation. kFolder must remain the parent folder of this path.
constexpr const char* kProgram = "C:\\Program Files\\Zantrope\\quorvane.exe";
constexpr const char* kFolder = "C:\\Program Files\\Zantrope";

// Turns the scope into text so that a failed comparison prints a name instead of a bare number.
const char* Name(AssocScope scope) {
  switch (scope) {
    case AssocScope::Both: return "Both";
    case AssocScope::CurrentUser: return "CurrentUser";
    case AssocScope::AllUsers: return "AllUsers";
  }
  return "?";
}

class InstalledScopeContract : public ::testing::TestWithParam<BackendFactory> {
 protected:
  // InstallLocation of one root's entry: its type and bytes.
  struct Location {
    // Kept raw rather than as text, so a case can store a value that isn't a string at all.
    uint32_t type;
    std::string data;
  };
  static Location Sz(std::string_view text) { return {regtype::kSz, std::string(text) + '\0'}; }

  void SetUp() override {
    if (!Allowed()) GTEST_SKIP() << "writes uninstall entries; on the real registry only under Wine";
    Clean();
  }
  // Also runs after a skip, hence the second check: Clean would otherwise delete a real uninstall
  // entry.
  void TearDown() override {
    if (Allowed()) Clean();
  }
  bool Allowed() const {
    return GetParam().name == "Memory" || (gRealRegistryIsTestPrefix != nullptr && gRealRegistryIsTestPrefix());
  }
  void Clean() {
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) backend_->DeleteKeyTree(root, kEntry);
  }
  // Nothing given means that no entry is created in that root, which differs from an entry with an
  // empty location. Nothing is removed either, so the caller has to clean first.
  void Put(RegRoot root, const std::optional<Location>& location) {
    if (!location) return;
    auto key = backend_->CreateKey(root, kEntry, regaccess::kAllAccess);
    ASSERT_NE(key, nullptr);
    // The count of 9 takes in the eight letters and the terminating null, which a string built
    // from the bare literal would lose.
    ASSERT_TRUE(key->SetValue("DisplayName", regtype::kSz, std::string("Quorvane\0", 9)));
    ASSERT_TRUE(key->SetValue("InstallLocation", location->type, location->data));
  }

  std::unique_ptr<RegistryBackend> backend_ = GetParam().make();
  UseRegistry use_{*backend_};
};

// Both is the answer in two opposite situations: when neither entry names the program's folder and
// when both do. One match alone decides for its root.
TEST_P(InstalledScopeContract, TheScopeOfTheEntryThatNamesTheProgramsFolder) {
  struct Case {
    const char* label;
    // The machine's location comes first in each row, then the user's; swapping them would reverse
    // the expected scope.
    std::optional<Location> machine, user;
    AssocScope expected;
  };
  const Case cases[] = {
      {"no entry: a copy not installed by Setup", std::nullopt, std::nullopt, AssocScope::Both},
      {"the machine's entry", Sz(kFolder), std::nullopt, AssocScope::AllUsers},
      {"the user's entry", std::nullopt, Sz(kFolder), AssocScope::CurrentUser},
      {"both entries name the folder", Sz(kFolder), Sz(kFolder), AssocScope::Both},
      {"the machine's; the user's names another folder", Sz(kFolder), Sz("C:\\Users\\u\\Programs\\Quorvane"),
       AssocScope::AllUsers},
      {"the user's; the machine's names another folder", Sz("C:\\Program Files\\Quorvane"), Sz(kFolder),
       AssocScope::CurrentUser},
      {"other letter case, a trailing backslash", Sz("c:\\PROGRAM FILES\\zantrope\\"), std::nullopt,
       AssocScope::AllUsers},
      {"a trailing backslash in the user's", std::nullopt, Sz("C:\\Program Files\\Zantrope\\"),
       AssocScope::CurrentUser},
      {"the parent folder and a subfolder", Sz("C:\\Program Files"), Sz("C:\\Program Files\\Zantrope\\bin"),
       AssocScope::Both},
      {"a folder whose name begins the same", Sz("C:\\Program Files\\Zantrope 2"), Sz("C:\\Program Files\\Zan"),
       AssocScope::Both},
      {"empty locations", Sz(""), Sz(""), AssocScope::Both},
      {"the machine's of another type, the user's names the folder",
       Location{regtype::kDword, std::string("\1\0\0\0", 4)}, Sz(kFolder), AssocScope::CurrentUser},
      {"the user's of another type, the machine's names the folder", Sz(kFolder),
       Location{regtype::kMultiSz, std::string(kFolder) + std::string("\0\0", 2)}, AssocScope::AllUsers},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Needed for each row, because a row without an entry would otherwise inherit the one written
    // before it.
    Clean();
    Put(RegRoot::LocalMachine, c.machine);
    Put(RegRoot::CurrentUser, c.user);
    EXPECT_STREQ(Name(InstalledScope(kProgram)), Name(c.expected));
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, InstalledScopeContract, ::testing::ValuesIn(RegistryBackendFactories()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qv::test
