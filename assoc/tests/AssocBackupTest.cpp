// The backup of the classic records and its restore, as one contract for every registry
// backend: the in-memory one, and in the Windows build the real registry of the test's Wine
// prefix.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "assoc/AssocBackup.h"
#include "platform/Registry.h"
#include "platform/tests/RegistryBackends.h"

namespace qv::test {

// Set by the Windows build (AssocBackupTest_win.cpp): true where the real registry is the
// test's own (a Wine prefix), never a developer's associations.
bool (*gRealRegistryIsTestPrefix)() = nullptr;

namespace {

class RecordBackupContract : public ::testing::TestWithParam<BackendFactory> {
 protected:
  static constexpr const char* kSelf = "C:\\Apps\\Quorvane\\quorvane.exe";
  static constexpr const char* kExtension = "Software\\Classes\\.torrent";
  static constexpr const char* kProgId = "Software\\Classes\\Torrent File";
  static constexpr const char* kCommand = "Software\\Classes\\Torrent File\\Shell\\Open\\Command";

  struct Raw {
    uint32_t type;
    std::string data;
    bool operator==(const Raw&) const = default;
  };

  void SetUp() override {
    if (!Allowed()) GTEST_SKIP() << "writes association records; on the real registry only under Wine";
    Clean();
  }
  void TearDown() override {
    if (Allowed()) Clean();
  }
  bool Allowed() const {
    return GetParam().name == "Memory" || (gRealRegistryIsTestPrefix != nullptr && gRealRegistryIsTestPrefix());
  }

  void Clean() {
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
      for (const char* key : {kExtension, kProgId, "Software\\Classes\\Magnet", "Software\\Classes\\Fetcher.Torrent"})
        backend_->DeleteKeyTree(root, key);
      backend_->DeleteKeyTree(root, "Software\\Velmarc");
    }
  }

  void Put(RegRoot root, const std::string& key, std::string_view name, const Raw& value) {
    auto handle = backend_->CreateKey(root, key, regaccess::kAllAccess);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(handle->SetValue(name, value.type, value.data));
  }
  std::optional<Raw> Get(RegRoot root, const std::string& key, std::string_view name = "") {
    auto handle = backend_->OpenKey(root, key, regaccess::kRead);
    Raw value{};
    if (handle == nullptr || !handle->QueryValue(name, value.type, value.data)) return std::nullopt;
    return value;
  }
  bool Exists(RegRoot root, const std::string& key) { return backend_->OpenKey(root, key, regaccess::kRead) != nullptr; }

  // What the take-over does to one root: writes the .torrent record and notes it.
  void WriteTorrentRecordAsQuorvane(RegRoot root, std::string_view program) {
    const auto values = ClassicRecordValues(false, program);
    for (const RecordValue& value : values) Put(root, value.key, value.name, Sz(value.data));
    NoteWrittenRecords(root, values);
  }

  static Raw Sz(std::string_view text) { return {regtype::kSz, std::string(text) + '\0'}; }

  std::unique_ptr<RegistryBackend> backend_ = GetParam().make();
  UseRegistry use_{*backend_};
};

// The client's record as it was, by the type it had, and whether the client changed it after
// the take-over: unchanged values come back exactly, changed ones stay as the client left them.
TEST_P(RecordBackupContract, RestorePutsBackExactlyWhatWasThereUnlessChangedSince) {
  struct Case {
    const char* label;
    std::optional<Raw> original;  // of the command; nothing: absent, and the keys too
    bool changedSince;
  };
  const Raw clientNow = Sz("\"C:\\Fetcher\\fetcher.exe\" --add --new \"%1\"");
  const Case cases[] = {
      {"absent", std::nullopt, false},
      {"absent, client wrote it since", std::nullopt, true},
      {"string with the client's own arguments", Sz("\"C:\\Fetcher\\fetcher.exe\" --add \"%1\""), false},
      {"string, client changed it since", Sz("\"C:\\Fetcher\\fetcher.exe\" --add \"%1\""), true},
      {"expand-string", Raw{regtype::kExpandSz, std::string("\"%ProgramFiles%\\f.exe\" \"%1\"\0", 28)}, false},
      {"expand-string, changed since", Raw{regtype::kExpandSz, std::string("\"%ProgramFiles%\\f.exe\" \"%1\"\0", 28)},
       true},
      {"another type", Raw{regtype::kDword, std::string("\x07\0\0\0", 4)}, false},
      {"multi-string", Raw{regtype::kMultiSz, std::string("a\0b\0\0", 5)}, false},
  };
  for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(root == RegRoot::CurrentUser ? "HKCU: " : "HKLM: ") + c.label);
      Clean();
      if (c.original) {
        Put(root, kExtension, "", Sz("Torrent File"));
        Put(root, kExtension, "Content Type", Sz("application/x-bittorrent"));
        Put(root, kCommand, "", *c.original);
      }
      BackUpClassicRecords(root, kSelf);
      WriteTorrentRecordAsQuorvane(root, kSelf);
      if (c.changedSince) Put(root, kCommand, "", clientNow);

      EXPECT_TRUE(RestoreClassicRecords(root));

      EXPECT_EQ(Get(root, kCommand), c.changedSince ? std::optional<Raw>(clientNow) : c.original);
      if (c.original) {
        EXPECT_EQ(Get(root, kExtension, "Content Type"), Sz("application/x-bittorrent")) << "never Quorvane's";
        EXPECT_FALSE(Get(root, kProgId).has_value()) << "the description Quorvane added goes";
        EXPECT_FALSE(Exists(root, std::string(kProgId) + "\\DefaultIcon")) << "a key Quorvane created, now empty";
      } else if (!c.changedSince) {
        EXPECT_FALSE(Exists(root, kExtension));
        EXPECT_FALSE(Exists(root, kProgId));
      } else {
        EXPECT_FALSE(Get(root, kExtension).has_value());
        EXPECT_TRUE(Exists(root, kCommand)) << "holds the client's value";
      }
      EXPECT_FALSE(HasRecordBackup(root));
      EXPECT_FALSE(Exists(root, std::string(kRecordBackupKey)));
      const RegRoot other = root == RegRoot::CurrentUser ? RegRoot::LocalMachine : RegRoot::CurrentUser;
      EXPECT_FALSE(Exists(other, kProgId)) << "the other root is not touched";
    }
  }
  EXPECT_FALSE(Exists(RegRoot::LocalMachine, "Software\\Velmarc")) << "nothing of the machine's backup stays";
}

// A later take-over (the chooser's hand-back, an update) never replaces the first backup; the
// values it writes are the ones given back from then on.
TEST_P(RecordBackupContract, TakenOnceAndLaterWritesAreGivenBackToo) {
  const Raw original = Sz("\"C:\\Fetcher\\fetcher.exe\" --add \"%1\"");
  Put(RegRoot::CurrentUser, kExtension, "", Sz("Fetcher.Torrent"));
  Put(RegRoot::CurrentUser, kCommand, "", original);
  BackUpClassicRecords(RegRoot::CurrentUser, kSelf);
  WriteTorrentRecordAsQuorvane(RegRoot::CurrentUser, kSelf);
  EXPECT_EQ(RecordBackupProgram(RegRoot::CurrentUser), kSelf);

  const std::string moved = "D:\\Moved\\quorvane.exe";
  BackUpClassicRecords(RegRoot::CurrentUser, moved);
  WriteTorrentRecordAsQuorvane(RegRoot::CurrentUser, "C:\\Client\\client.exe");
  EXPECT_EQ(RecordBackupProgram(RegRoot::CurrentUser), moved);
  EXPECT_FALSE(HasRecordBackup(RegRoot::LocalMachine));

  ASSERT_TRUE(RestoreClassicRecords(RegRoot::CurrentUser));
  EXPECT_EQ(Get(RegRoot::CurrentUser, kExtension), Sz("Fetcher.Torrent"));
  EXPECT_EQ(Get(RegRoot::CurrentUser, kCommand), original);
  EXPECT_FALSE(RestoreClassicRecords(RegRoot::CurrentUser)) << "no backup left";
}

// A backup cut short (no program named yet) is no backup: the next one is taken whole.
TEST_P(RecordBackupContract, ABackupCutShortIsTakenAgain) {
  Put(RegRoot::CurrentUser, std::string(kRecordBackupKey) + "\\Original", std::string(kCommand) + "|",
      Sz("\"C:\\Stale\\stale.exe\" \"%1\""));
  EXPECT_FALSE(HasRecordBackup(RegRoot::CurrentUser));
  const Raw original = Sz("\"C:\\Fetcher\\fetcher.exe\" \"%1\"");
  Put(RegRoot::CurrentUser, kCommand, "", original);
  BackUpClassicRecords(RegRoot::CurrentUser, kSelf);
  WriteTorrentRecordAsQuorvane(RegRoot::CurrentUser, kSelf);
  ASSERT_TRUE(RestoreClassicRecords(RegRoot::CurrentUser));
  EXPECT_EQ(Get(RegRoot::CurrentUser, kCommand), original);
}

// An earlier version kept the backup inside the settings key, which keeps no subkeys: it is
// read once, moved beside it and removed, and still gives back exactly what was there.
TEST_P(RecordBackupContract, ABackupInsideTheSettingsKeyIsMovedBesideItAndGivesBackTheSame) {
  const std::string legacy(kLegacyRecordBackupKey);
  const Raw original{regtype::kDword, std::string("\x07\0\0\0", 4)};
  const std::string quorvanes = "\"" + std::string(kSelf) + "\" \"%1\"";
  for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
    SCOPED_TRACE(root == RegRoot::CurrentUser ? "HKCU" : "HKLM");
    Clean();
    if (root == RegRoot::CurrentUser) Put(root, "Software\\Velmarc\\Quorvane", "DefaultExe", Sz("C:\\p.exe"));
    Put(root, kCommand, "", Sz(quorvanes));
    Put(root, legacy + "\\Original", std::string(kCommand) + "|", original);
    Put(root, legacy + "\\Written", std::string(kCommand) + "|", Sz(quorvanes));
    Put(root, legacy + "\\NewKeys", std::string(kProgId) + "\\DefaultIcon", Sz(""));
    Put(root, legacy, "Program", Sz(kSelf));

    EXPECT_EQ(RecordBackupProgram(root), kSelf);
    EXPECT_FALSE(Exists(root, legacy)) << "moved";
    EXPECT_EQ(Get(root, std::string(kRecordBackupKey) + "\\Original", std::string(kCommand) + "|"), original);

    ASSERT_TRUE(RestoreClassicRecords(root));
    EXPECT_EQ(Get(root, kCommand), original) << "type and data as they were";
    EXPECT_FALSE(Exists(root, std::string(kRecordBackupKey)));
    if (root == RegRoot::CurrentUser)
      EXPECT_EQ(Get(root, "Software\\Velmarc\\Quorvane", "DefaultExe"), Sz("C:\\p.exe")) << "the settings stay";
    else
      EXPECT_FALSE(Exists(root, "Software\\Velmarc")) << "nothing machine-wide stays";
  }
  // A backup already beside the settings key wins over a stale one inside it.
  Clean();
  Put(RegRoot::CurrentUser, std::string(kRecordBackupKey), "Program", Sz(kSelf));
  Put(RegRoot::CurrentUser, legacy, "Program", Sz("C:\\Old\\quorvane.exe"));
  EXPECT_EQ(RecordBackupProgram(RegRoot::CurrentUser), kSelf);
  EXPECT_FALSE(Exists(RegRoot::CurrentUser, legacy));
}

INSTANTIATE_TEST_SUITE_P(Backends, RecordBackupContract, ::testing::ValuesIn(RegistryBackendFactories()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qv::test
