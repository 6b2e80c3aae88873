// Taking over the .torrent and magnet: associations, on the in-memory registry, whose
// HKEY_CLASSES_ROOT merges the per-user and machine-wide classes keys as Windows does.
#include <gtest/gtest.h>

#include <optional>

#include "assoc/TorrentAssoc.h"
#include "platform/Exception.h"
#include "platform/RegistryMemory.h"
#include "platform/tests/RegistryBackends.h"
#include "tests/support/RecordingShell.h"

namespace qv::test {
namespace {

constexpr std::string_view kProduct = "C:\\Apps\\Quorvane\\quorvane.exe";
// Stored before a take-over so that "unchanged" can be told from "emptied" and from "replaced": no
// owner command in the tests uses this path.
constexpr std::string_view kPriorOwner = "C:\\Prior\\prior.exe";
// Denying these two rights blocks writing while reading still works, so the code gets as far as
// its first write.
constexpr uint32_t kWriteRights = regaccess::kSetValue | regaccess::kCreateSubKey;

// Only the bytes with their terminator; the type is given to Put separately, where REG_SZ is the
// default.
std::string Sz(std::string_view text) { return std::string(text) + '\0'; }
std::string OpenCommand(std::string_view program) { return "\"" + std::string(program) + "\" \"%1\""; }

// The two associations, with where each keeps its open command.
struct Kind {
  std::string_view name;
  bool isMagnet;
  // The pointer type picks the overload that takes just the program; the hand-back test calls the
  // one with options.
  void (*takeOver)(std::string_view);
  std::string_view recordCommandKey;
};
// Some tests use the index: 0 is torrent, 1 is magnet. For magnet the record key is also the key
// where a client's own command lives, which matters when checking the machine-wide side.
const Kind kKinds[] = {
    {"torrent", false, SetTorrentAssociation, "Software\\Classes\\Torrent File\\Shell\\Open\\Command"},
    {"magnet", true, SetMagnetAssociation, "Software\\Classes\\Magnet\\Shell\\Open\\Command"},
};

// How far the current owner's machine-wide record goes.
enum class Found { NoKey, KeyWithoutHandler, NoOpenCommand, Command };

// Runs the take-over against a registry in memory and a shell that only records, so a test can set
// which files exist, deny rights and count notifications.
class TakeOver : public ::testing::Test {
 protected:
  TakeOver() {
    // Only the product exists as a file at first. A stored client that is not listed here counts
    // as gone and may be replaced or emptied.
    shell_.files = {std::string(kProduct)};
    ResetRegistry();
  }

  void ResetRegistry() {
    // The guard refers to the registry, so it is dropped before the old registry is destroyed and
    // set up again on the new one.
    useRegistry_.reset();
    registry_ = std::make_unique<MemoryRegistry>();
    useRegistry_.emplace(*registry_);
    // The counter is set back as well, because table tests check the count of each case
    // separately.
    shell_.notifications = 0;
  }

  void Put(RegRoot root, const std::string& path, std::string_view name, std::string_view data,
           uint32_t type = regtype::kSz) {
    // Missing keys on the path are created. The type can be changed to store a value that the code
    // under test cannot read as text.
    registry_->CreateKey(root, path, regaccess::kAllAccess)->SetValue(name, type, data);
  }

  // Nothing stands for a missing key as well as a missing value; otherwise the bytes come back
  // with their terminator and without the type.
  std::optional<std::string> Raw(RegRoot root, std::string_view path, std::string_view name = "") {
    auto key = registry_->OpenKey(root, path, regaccess::kRead);
    uint32_t type = 0;
    std::string data;
    if (key == nullptr || !key->QueryValue(name, type, data)) return std::nullopt;
    return data;
  }

  // A client installed for all users, as most installers do.
  void PutMachineOwner(const Kind& kind, Found found, std::string_view command) {
    // The stages build on each other: each one writes what the stage before it wrote and one step
    // more, up to the open command. For torrent the command sits under the ProgID, for magnet
    // directly under the Magnet key.
    if (found == Found::NoKey) return;
    if (!kind.isMagnet) {
      Put(RegRoot::LocalMachine, "Software\\Classes\\.torrent", "Content Type", Sz("application/x-bittorrent"));
      if (found == Found::KeyWithoutHandler) return;
      Put(RegRoot::LocalMachine, "Software\\Classes\\.torrent", "", Sz("Client.Torrent"));
      Put(RegRoot::LocalMachine, "Software\\Classes\\Client.Torrent\\DefaultIcon", "", Sz("client.exe,0"));
      if (found == Found::NoOpenCommand) return;
      Put(RegRoot::LocalMachine, "Software\\Classes\\Client.Torrent\\Shell\\Open\\Command", "", Sz(command));
    } else {
      Put(RegRoot::LocalMachine, "Software\\Classes\\Magnet", "URL Protocol", Sz(""));
      if (found == Found::KeyWithoutHandler) return;
      Put(RegRoot::LocalMachine, "Software\\Classes\\Magnet\\Shell\\Open", "", Sz("&Open"));
      if (found == Found::NoOpenCommand) return;
      Put(RegRoot::LocalMachine, "Software\\Classes\\Magnet\\Shell\\Open\\Command", "", Sz(command));
    }
  }

  // Order matters: members are destroyed in reverse, so the guard below goes before the registry
  // it points to. The same holds for the shell and its guard.
  std::unique_ptr<MemoryRegistry> registry_;
  std::optional<UseRegistry> useRegistry_;
  RecordingShell shell_;
  UseShell useShell_{shell_};
};

// Two questions per case: what is stored as the earlier owner, and whether records are written. A
// case with no stored change expects kPriorOwner, and one with an empty string expects the store
// to be emptied.
TEST_F(TakeOver, WhatATakeOverLeavesByTheOwnerFound) {
  struct Case {
    std::string_view label;
    Found found;
    std::string_view ownerCommand;
    std::optional<std::string_view> earlierOwnerAfterwards;  // nothing: unchanged
    bool recordWritten;
  };
  // Only the exact path counts as already done. A different letter case, as in c:\apps\QUORVANE,
  // or another copy still gets new records, but is recognised as this program and not stored as
  // the client.
  const Case cases[] = {
      {"the given program itself", Found::Command, "\"C:\\Apps\\Quorvane\\quorvane.exe\" \"%1\"", std::nullopt, false},
      {"no key", Found::NoKey, "", "", true},
      {"a key without ProgID or Shell", Found::KeyWithoutHandler, "", "", true},
      {"no open command", Found::NoOpenCommand, "", "", true},
      {"an empty open command", Found::Command, "", "", true},
      {"another copy of the program", Found::Command, "\"D:\\Old Copy\\quorvane.exe\" \"%1\"", std::nullopt, true},
      {"the program with its folder in other letter case", Found::Command,
       "\"c:\\apps\\QUORVANE\\quorvane.exe\" \"%1\"", std::nullopt, true},
      {"the program with its file name in other letter case", Found::Command,
       "\"C:\\Apps\\Quorvane\\Quorvane.exe\" \"%1\"", std::nullopt, true},
      {"another program", Found::Command, "\"C:\\Client\\client.exe\" \"%1\"", "C:\\Client\\client.exe", true},
      {"another program with more arguments", Found::Command, "\"C:\\Client\\client.exe\" /open \"%1\"",
       "C:\\Client\\client.exe", true},
  };
  for (const Kind& kind : kKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(kind.name) + ": " + std::string(c.label));
      ResetRegistry();
      PutMachineOwner(kind, c.found, c.ownerCommand);
      // Filled for both kinds, so a take-over that touches the store of the other kind is noticed.
      // This path is not among the shell's files, so the cases without an owner may empty it.
      SaveDefaultAssociation(kPriorOwner, false);
      SaveDefaultAssociation(kPriorOwner, true);

      kind.takeOver(kProduct);

      EXPECT_EQ(GetDefaultAssociation(kind.isMagnet), c.earlierOwnerAfterwards.value_or(kPriorOwner));
      EXPECT_EQ(GetDefaultAssociation(!kind.isMagnet), kPriorOwner) << "the other kind stays";
      // For the product itself nothing is expected under the current user: the machine-wide record
      // already suffices.
      const std::optional<std::string> written =
          c.recordWritten ? std::optional(Sz(OpenCommand(kProduct))) : std::nullopt;
      EXPECT_EQ(Raw(RegRoot::CurrentUser, kind.recordCommandKey), written) << "per-user record";
      // Not checked when nothing is written: in the magnet case this key then still holds the
      // owner's command that PutMachineOwner put there.
      if (c.recordWritten) {
        EXPECT_EQ(Raw(RegRoot::LocalMachine, kind.recordCommandKey), written) << "all-users record";
      }
      // One notification for each root written.
      EXPECT_EQ(shell_.notifications, c.recordWritten ? 2 : 0);
    }
  }
}

// The take-over and the chooser's hand-back to the client both read the owner and may store it
// as the download client: never this program, and never nothing over a client that is there.
TEST_F(TakeOver, TheStoredClientIsNeverThisProgramAndNeverEmptiedOverAGoodOne) {
  constexpr std::string_view kClient = "C:\\Client\\client.exe";
  const char* fileChoice = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.torrent\\UserChoice";
  struct Case {
    const char* label;
    const char* choice;        // the ProgID of the user's choice, or null
    const char* ownerCommand;  // the machine's classic record, or null
    bool clientThere;          // the stored client exists
    std::optional<std::string_view> storedAfterwards;  // nothing: unchanged
  };
  // With the client there, an owner replaces it only if it is another program whose file exists:
  // other.exe does, gone.exe does not. With no owner and the client gone, the store is emptied.
  const Case cases[] = {
      {"choice of Quorvane's ProgID", "Quorvane.Torrent", nullptr, true, std::nullopt},
      {"choice of Quorvane's ProgID, which is gone", "Quorvane.Gone", nullptr, true, std::nullopt},
      {"another copy, other letter case", nullptr, "\"D:\\Old\\QUORVANE.EXE\" \"%1\"", true, std::nullopt},
      {"nothing, a client is there", nullptr, nullptr, true, std::nullopt},
      {"nothing, the client is gone", nullptr, nullptr, false, ""},
      {"a deleted program, a client is there", nullptr, "\"C:\\Gone\\gone.exe\" \"%1\"", true, std::nullopt},
      {"another program", nullptr, "\"C:\\Other\\other.exe\" \"%1\"", true, "C:\\Other\\other.exe"},
  };
  // Both directions run through the same table and must leave the same stored client, although one
  // registers the product and the other registers the client.
  for (const bool handBack : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(handBack ? "hand-back: " : "take-over: ") + c.label);
      ResetRegistry();
      // Lists the files that exist in this case; the client is added only when the case says so.
      shell_.files = {std::string(kProduct), "C:\\Other\\other.exe"};
      if (c.clientThere) shell_.files.insert(std::string(kClient));
      SaveDefaultAssociation(kClient, false);
      // Gives the choice of Quorvane.Torrent a command to resolve to, so the owner found is the
      // product.
      Put(RegRoot::LocalMachine, "Software\\Classes\\Quorvane.Torrent\\Shell\\Open\\Command", "",
          Sz(OpenCommand(kProduct)));
      if (c.choice != nullptr) {
        // "Quorvane.Gone" stands for Quorvane's ProgID after it was removed.
        const std::string progId = std::string(c.choice) == "Quorvane.Gone" ? "Quorvane.Torrent" : c.choice;
        // The choice is still written below with the same ProgID but now leads to no command, so
        // the owner cannot be read from it.
        if (std::string(c.choice) == "Quorvane.Gone")
          registry_->DeleteKeyTree(RegRoot::LocalMachine, "Software\\Classes\\Quorvane.Torrent");
        Put(RegRoot::CurrentUser, fileChoice, "ProgId", Sz(progId));
      }
      // The classic route to an owner: .torrent names a ProgID, and the ProgID holds the open
      // command.
      if (c.ownerCommand != nullptr) {
        Put(RegRoot::LocalMachine, "Software\\Classes\\.torrent", "", Sz("Owner.Torrent"));
        Put(RegRoot::LocalMachine, "Software\\Classes\\Owner.Torrent\\Shell\\Open\\Command", "", Sz(c.ownerCommand));
      }

      // In the hand-back the program being registered is the client, so the product's path is
      // passed in the options to be recognised as the one not to store.
      if (handBack)
        SetTorrentAssociation(kClient, TakeOverOptions{AssocScope::Both, kProduct});
      else
        SetTorrentAssociation(kProduct);

      EXPECT_EQ(GetDefaultAssociation(false), c.storedAfterwards.value_or(kClient));
    }
  }
}

TEST_F(TakeOver, WritesTheTorrentAndMagnetRecordsUnderBothRoots) {
  // The registry is empty here, so every key below has to come from these two calls.
  SetTorrentAssociation(kProduct);
  SetMagnetAssociation(kProduct);
  const std::string icon = Sz(std::string(kProduct) + ",0");
  for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine}) {
    SCOPED_TRACE(root == RegRoot::CurrentUser ? "current user" : "all users");
    EXPECT_EQ(Raw(root, "Software\\Classes\\.torrent"), Sz("Torrent File"));
    EXPECT_EQ(Raw(root, "Software\\Classes\\Torrent File"), Sz("BitTorrent File"));
    EXPECT_EQ(Raw(root, "Software\\Classes\\Torrent File\\DefaultIcon"), icon);
    EXPECT_EQ(Raw(root, "Software\\Classes\\Torrent File\\Shell\\Open"), Sz("&Open"));
    EXPECT_EQ(Raw(root, "Software\\Classes\\Torrent File\\Shell\\Open\\Command"), Sz(OpenCommand(kProduct)));
    EXPECT_EQ(Raw(root, "Software\\Classes\\Magnet"), Sz("Magnet Link"));
    EXPECT_EQ(Raw(root, "Software\\Classes\\Magnet", "URL Protocol"), Sz(""));
    EXPECT_EQ(Raw(root, "Software\\Classes\\Magnet\\DefaultIcon"), icon);
    EXPECT_EQ(Raw(root, "Software\\Classes\\Magnet\\Shell\\Open"), Sz("&Open"));
    EXPECT_EQ(Raw(root, "Software\\Classes\\Magnet\\Shell\\Open\\Command"), Sz(OpenCommand(kProduct)));
  }
}

TEST_F(TakeOver, FindsALowerCaseMagnetKeyAndWritesIntoIt) {
  // Registry key names ignore letter case. The take-over must therefore land in this existing key,
  // and the values it does not own must survive.
  Put(RegRoot::CurrentUser, "Software\\Classes\\magnet", "EditFlags", std::string("\2\0\0\0", 4), regtype::kDword);
  Put(RegRoot::CurrentUser, "Software\\Classes\\magnet\\shell\\open\\command", "", Sz("\"C:\\Client\\client.exe\" \"%1\""));
  Put(RegRoot::CurrentUser, "Software\\Classes\\magnet\\shell\\stream\\command", "", Sz("\"C:\\Client\\s.exe\" \"%1\""));
  SetMagnetAssociation(kProduct);
  // The earlier owner was read through the lower-case path before its command was replaced.
  EXPECT_EQ(GetDefaultAssociation(true), "C:\\Client\\client.exe");
  EXPECT_EQ(Raw(RegRoot::CurrentUser, "Software\\Classes\\magnet\\shell\\open\\command"), Sz(OpenCommand(kProduct)));
  EXPECT_EQ(Raw(RegRoot::CurrentUser, "Software\\Classes\\magnet", "EditFlags"), std::string("\2\0\0\0", 4));
  EXPECT_EQ(Raw(RegRoot::CurrentUser, "Software\\Classes\\magnet\\shell\\stream\\command"),
            Sz("\"C:\\Client\\s.exe\" \"%1\""));
}

TEST_F(TakeOver, LeavesTheOwnersOtherVerbsAndValuesAlone) {
  Put(RegRoot::CurrentUser, "Software\\Classes\\.torrent", "Content Type", Sz("application/x-bittorrent"));
  // The client's own default verb is "seed". The take-over writes its Open verb beside it and must
  // neither change the default nor drop the other verb.
  Put(RegRoot::CurrentUser, "Software\\Classes\\Torrent File\\Shell", "", Sz("seed"));
  Put(RegRoot::CurrentUser, "Software\\Classes\\Torrent File\\Shell\\Seed\\Command", "", Sz("\"C:\\s.exe\" \"%1\""));
  SetTorrentAssociation(kProduct);
  EXPECT_EQ(Raw(RegRoot::CurrentUser, "Software\\Classes\\.torrent", "Content Type"), Sz("application/x-bittorrent"));
  EXPECT_EQ(Raw(RegRoot::CurrentUser, "Software\\Classes\\Torrent File\\Shell"), Sz("seed"));
  EXPECT_EQ(Raw(RegRoot::CurrentUser, "Software\\Classes\\Torrent File\\Shell\\Seed\\Command"),
            Sz("\"C:\\s.exe\" \"%1\""));
}

TEST_F(TakeOver, ASecondTakeOverDoesNothing) {
  PutMachineOwner(kKinds[0], Found::Command, OpenCommand("C:\\Client\\client.exe"));
  PutMachineOwner(kKinds[1], Found::Command, OpenCommand("C:\\Client\\client.exe"));
  SetTorrentAssociation(kProduct);
  SetMagnetAssociation(kProduct);
  // Two kinds, each written under two roots.
  ASSERT_EQ(shell_.notifications, 4);
  // Any write now would fail and raise.
  for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine})
    registry_->Deny(root, "Software\\Classes", kWriteRights);

  EXPECT_NO_THROW(SetTorrentAssociation(kProduct));
  EXPECT_NO_THROW(SetMagnetAssociation(kProduct));
  EXPECT_EQ(shell_.notifications, 4);
  // After the first take-over the owner found is the product itself; the stored client must not be
  // replaced by it.
  EXPECT_EQ(GetDefaultAssociation(false), "C:\\Client\\client.exe");
  EXPECT_EQ(GetDefaultAssociation(true), "C:\\Client\\client.exe");
}

TEST_F(TakeOver, WithoutRightsToAllUsersKeepsThePerUserRecordsSilently) {
  // Stands for a user without administrator rights: the machine-wide classes can be read but not
  // changed.
  registry_->Deny(RegRoot::LocalMachine, "Software\\Classes", kWriteRights);
  PutMachineOwner(kKinds[0], Found::NoKey, "");
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    EXPECT_NO_THROW(kind.takeOver(kProduct));
    EXPECT_EQ(Raw(RegRoot::CurrentUser, kind.recordCommandKey), Sz(OpenCommand(kProduct)));
    EXPECT_EQ(Raw(RegRoot::LocalMachine, kind.recordCommandKey), std::nullopt);
    // There was no owner to remember, so the store reads as empty.
    EXPECT_EQ(GetDefaultAssociation(kind.isMagnet), "");
  }
  EXPECT_EQ(shell_.notifications, 2) << "one per-user record of each kind";
}

TEST_F(TakeOver, AFailedPerUserWriteRaisesAfterStoringTheEarlierOwner) {
  // The machine-wide side stays writable, which is why the owner can still be set up there inside
  // the loop.
  registry_->Deny(RegRoot::CurrentUser, "Software\\Classes", kWriteRights);
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    PutMachineOwner(kind, Found::Command, OpenCommand("C:\\Client\\client.exe"));
    try {
      kind.takeOver(kProduct);
      ADD_FAILURE() << "a failed per-user write must not pass for success";
    } catch (const ERegistryException& e) {
      // The name in quotes is empty because the value that could not be set is a key's default
      // value.
      EXPECT_EQ(e.Message(), "Failed to set data for ''");
    }
    // The owner is stored before the records are written, so it is not lost when the writing
    // fails.
    EXPECT_EQ(GetDefaultAssociation(kind.isMagnet), "C:\\Client\\client.exe");
    // Compared with "not equal" because for magnet this key holds the client's command. The
    // per-user record comes first, and its failure ends the take-over before the machine-wide one.
    EXPECT_NE(Raw(RegRoot::LocalMachine, kind.recordCommandKey), Sz(OpenCommand(kProduct))) << "all users not tried";
  }
  EXPECT_EQ(shell_.notifications, 0);
}

TEST_F(TakeOver, AnUnreadableOwnerCommandRaisesBeforeAnythingIsStored) {
  SaveDefaultAssociation(kPriorOwner, false);
  // The ProgID is stored as a number. Reading the owner fails on it, and the failure must surface
  // before the store or the records are changed.
  Put(RegRoot::LocalMachine, "Software\\Classes\\.torrent", "", std::string("\1\0\0\0", 4), regtype::kDword);
  try {
    SetTorrentAssociation(kProduct);
    FAIL() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), "Invalid data type for ''");
  }
  // Still the value from before: an owner that could not be read must not be treated as no owner.
  EXPECT_EQ(GetDefaultAssociation(false), kPriorOwner);
  EXPECT_EQ(Raw(RegRoot::CurrentUser, "Software\\Classes\\.torrent"), std::nullopt);
}

TEST_F(TakeOver, AMissingProgramStillRecordsTheEarlierOwnerButWritesNoRecord) {
  // With no files at all, the program to be registered does not exist either.
  shell_.files.clear();
  PutMachineOwner(kKinds[1], Found::Command, OpenCommand("C:\\Client\\client.exe"));
  EXPECT_NO_THROW(SetMagnetAssociation(kProduct));
  EXPECT_EQ(GetDefaultAssociation(true), "C:\\Client\\client.exe");
  // A record for a missing program would leave links that open nothing, so neither a record nor a
  // notification is expected.
  EXPECT_EQ(Raw(RegRoot::CurrentUser, kKinds[1].recordCommandKey), std::nullopt);
  EXPECT_EQ(shell_.notifications, 0);
}

}  // namespace
}  // namespace qv::test
