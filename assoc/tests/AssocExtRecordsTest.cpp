// The association records: their layout under both roots and reading them back, on every
// registry backend; the merged classes view, denial and failures on the in-memory one.
#include <gtest/gtest.h>

#include <optional>

#include "assoc/AssocExt.h"
#include "platform/Exception.h"
#include "platform/RegistryMemory.h"
#include "platform/tests/RegistryBackends.h"
#include "tests/support/RecordingShell.h"

namespace qv::test {
namespace {

// Names of their own, so that runs on the real registry meet nothing else.
constexpr std::string_view kExtension = ".qvrecordstest";
constexpr std::string_view kProgId = "QV Records Test File";
constexpr std::string_view kScheme = "QvRecordsTest";
constexpr std::string_view kProgram = "C:\\Apps\\Client\\client.exe";
constexpr std::string_view kCommand = "\"C:\\Apps\\Client\\client.exe\" \"%1\"";

// The path below the root is the same for both roots, so the tests choose between a per-user and a
// machine-wide record by the RegRoot alone.
std::string Classes(std::string_view path) { return "Software\\Classes\\" + std::string(path); }

// String values are compared as stored, with their closing NUL, so even an empty text is one byte
// of data: Sz("") has size 1.
std::string Sz(std::string_view text) { return std::string(text) + '\0'; }

// One value exactly as stored. Equality covers type and bytes, so the right text under the wrong
// registry type still fails a test.
struct RawValue {
  uint32_t type;
  std::string data;
  bool operator==(const RawValue&) const = default;
};

// gtest finds this by argument lookup and prints both sides of a failed comparison with it;
// without it the values would show as raw bytes.
std::ostream& operator<<(std::ostream& out, const RawValue& value) {
  return out << "type " << value.type << " \"" << value.data << "\"";
}

// Set-up shared by the parameterised and the in-memory tests. It does not derive from
// ::testing::Test, so each test class can inherit it beside its own gtest base without getting two
// Test bases. The constructor body runs once all the members exist and the destructor body before
// any of them goes, so Tidy() has a live backend both times.
class RecordsFixture {
 protected:
  explicit RecordsFixture(std::unique_ptr<RegistryBackend> backend) : backend_(std::move(backend)) {
    // Registration writes nothing when no file exists at the program path, so the recording shell
    // has to know the program before a test registers it.
    shell_.files = {std::string(kProgram)};
    // A backend that outlives the process may still hold keys from a run that was cut short.
    Tidy();
  }
  ~RecordsFixture() { Tidy(); }

  // Removes the three test keys under both roots. The results are ignored, so keys that are not
  // there do no harm. Other keys, such as the "Machine.File" ProgID, are not covered; only tests
  // on a fresh in-memory registry write those.
  void Tidy() {
    for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine})
      for (std::string_view key : {kExtension, kProgId, kScheme}) backend_->DeleteKeyTree(root, Classes(key));
  }

  // Reads past the code under test, straight from one root instead of the merged view. An empty
  // name means the key's default value. A missing key and a missing value both give nullopt, so
  // tests that need to know the key itself is absent call OpenKey.
  std::optional<RawValue> Raw(RegRoot root, const std::string& path, std::string_view name = "") {
    auto key = backend_->OpenKey(root, path, regaccess::kRead);
    RawValue value{};
    if (key == nullptr || !key->QueryValue(name, value.type, value.data)) return std::nullopt;
    return value;
  }

  // Seeds a value, creating its key first. Only kSz data gets a closing NUL here; for other types
  // the caller passes the complete bytes. The assertions need a void function, and a failed one
  // leaves Put but not the test that called it.
  void Put(RegRoot root, const std::string& path, std::string_view name, std::string_view data,
           uint32_t type = regtype::kSz) {
    auto key = backend_->CreateKey(root, path, regaccess::kAllAccess);
    ASSERT_NE(key, nullptr) << path;
    ASSERT_TRUE(key->SetValue(name, type, type == regtype::kSz ? Sz(data) : std::string(data)));
  }

  // Order matters: useRegistry_ and useShell_ refer to backend_ and shell_, so they are declared
  // later, constructed after them and destroyed before them.
  std::unique_ptr<RegistryBackend> backend_;
  RecordingShell shell_;
  UseRegistry useRegistry_{*backend_};
  UseShell useShell_{shell_};
};

// Runs each test once per backend. The gtest base comes first in the list and is therefore
// constructed before the fixture asks the factory for its backend.
class Records : public ::testing::TestWithParam<BackendFactory>, public RecordsFixture {
 protected:
  Records() : RecordsFixture(GetParam().make()) {}
};

// The extension key holds only the ProgID's name; the description, icon and command hang below the
// ProgID key. Both passes share one fixture, so what the first leaves behind matters to the
// second.
TEST_P(Records, FileRecordLayoutUnderTheChosenRootOnly) {
  for (const bool allUsers : {false, true}) {
    SCOPED_TRACE(allUsers ? "all users" : "current user");
    // Without this the per-user records of the first pass would still be there in the second,
    // where the per-user root is the one that must be empty.
    Tidy();
    RegisterFileAssociation(kExtension, kProgId, "Test File", kProgram, 3, true, allUsers);
    const RegRoot written = allUsers ? RegRoot::LocalMachine : RegRoot::CurrentUser;
    const RegRoot other = allUsers ? RegRoot::CurrentUser : RegRoot::LocalMachine;
    const std::string progIdKey = Classes(kProgId);
    EXPECT_EQ(Raw(written, Classes(kExtension)), (RawValue{regtype::kSz, Sz(kProgId)}));
    EXPECT_EQ(Raw(written, progIdKey), (RawValue{regtype::kSz, Sz("Test File")}));
    // The icon is the bare program path, a comma and the index: index 3 gives "client.exe,3", with
    // no quotes around the path.
    EXPECT_EQ(Raw(written, progIdKey + "\\DefaultIcon"), (RawValue{regtype::kSz, Sz("C:\\Apps\\Client\\client.exe,3")}));
    EXPECT_EQ(Raw(written, progIdKey + "\\Shell\\Open"), (RawValue{regtype::kSz, Sz("&Open")}));
    EXPECT_EQ(Raw(written, progIdKey + "\\Shell\\Open\\Command"), (RawValue{regtype::kSz, Sz(kCommand)}));
    // Checks for the key rather than a value, because a key left empty in the other root would
    // count as a failure too.
    EXPECT_EQ(backend_->OpenKey(other, Classes(kExtension), regaccess::kRead), nullptr);
    EXPECT_EQ(backend_->OpenKey(other, progIdKey, regaccess::kRead), nullptr);
  }
  // The shell counter is not reset between passes: one notification for each of the two
  // registrations.
  EXPECT_EQ(shell_.notifications, 2);
}

// A scheme needs no ProgID in between: its own key carries the description, icon and command.
TEST_P(Records, ProtocolRecordLayoutUnderTheChosenRootOnly) {
  for (const bool allUsers : {false, true}) {
    SCOPED_TRACE(allUsers ? "all users" : "current user");
    Tidy();
    RegisterProtocolHandler(kScheme, "Test Link", kProgram, -1, true, allUsers);
    const RegRoot written = allUsers ? RegRoot::LocalMachine : RegRoot::CurrentUser;
    const RegRoot other = allUsers ? RegRoot::CurrentUser : RegRoot::LocalMachine;
    const std::string schemeKey = Classes(kScheme);
    EXPECT_EQ(Raw(written, schemeKey), (RawValue{regtype::kSz, Sz("Test Link")}));
    // Windows takes a key for a URL scheme because this value exists, whatever its text, so it is
    // expected as an empty string and not as missing.
    EXPECT_EQ(Raw(written, schemeKey, "URL Protocol"), (RawValue{regtype::kSz, Sz("")}));
    // A negative icon index keeps its sign in the text.
    EXPECT_EQ(Raw(written, schemeKey + "\\DefaultIcon"), (RawValue{regtype::kSz, Sz("C:\\Apps\\Client\\client.exe,-1")}));
    EXPECT_EQ(Raw(written, schemeKey + "\\Shell\\Open"), (RawValue{regtype::kSz, Sz("&Open")}));
    EXPECT_EQ(Raw(written, schemeKey + "\\Shell\\Open\\Command"), (RawValue{regtype::kSz, Sz(kCommand)}));
    EXPECT_EQ(backend_->OpenKey(other, schemeKey, regaccess::kRead), nullptr);
  }
  EXPECT_EQ(shell_.notifications, 2);
}

// Both calls ask for a notification, one per user and one for all users, so a count of 0 shows
// that the file check comes before the writes and before the notification, under either root.
TEST_P(Records, NoFileAtTheProgramPathWritesAndNotifiesNothing) {
  shell_.files.clear();
  RegisterFileAssociation(kExtension, kProgId, "Test File", kProgram, 0, true, false);
  RegisterProtocolHandler(kScheme, "Test Link", kProgram, 0, true, true);
  for (RegRoot root : {RegRoot::CurrentUser, RegRoot::LocalMachine})
    for (std::string_view key : {kExtension, kProgId, kScheme})
      EXPECT_EQ(backend_->OpenKey(root, Classes(key), regaccess::kRead), nullptr) << key;
  EXPECT_EQ(shell_.notifications, 0);
}

TEST_P(Records, NotifiesOnlyWhenAsked) {
  RegisterFileAssociation(kExtension, kProgId, "Test File", kProgram, 0, false, false);
  RegisterProtocolHandler(kScheme, "Test Link", kProgram, 0, false, false);
  EXPECT_EQ(shell_.notifications, 0);
  // The record is written all the same; only the notification is left out.
  EXPECT_EQ(Raw(RegRoot::CurrentUser, Classes(kScheme) + "\\Shell\\Open\\Command")->data, Sz(kCommand));
}

// Seeds neighbours of the values that registration writes, registers over them, then checks that
// just the open command has changed.
TEST_P(Records, ReplacesOnlyItsOwnValuesAndLeavesTheRestAlone) {
  const RegRoot root = RegRoot::CurrentUser;
  const std::string progIdKey = Classes(kProgId), schemeKey = Classes(kScheme);
  Put(root, Classes(kExtension), "Content Type", "application/x-test");
  Put(root, Classes(kExtension) + "\\OpenWithProgids", "Other.File", "");
  // The default value of the Shell key names the default verb. Registration writes below this key
  // and must leave that choice as it was.
  Put(root, progIdKey + "\\Shell", "", "edit");
  Put(root, progIdKey + "\\Shell\\Edit\\Command", "", "\"C:\\editor.exe\" \"%1\"");
  // The one seeded value that registration is expected to overwrite.
  Put(root, progIdKey + "\\Shell\\Open\\Command", "", "\"C:\\old.exe\" \"%1\"");
  // The length is given because the bytes contain NULs, at which a string built from the literal
  // alone would end.
  Put(root, schemeKey, "EditFlags", std::string("\2\0\0\0", 4), regtype::kDword);
  Put(root, schemeKey + "\\Shell\\Play\\Command", "", "\"C:\\player.exe\" \"%1\"");

  RegisterFileAssociation(kExtension, kProgId, "Test File", kProgram, 0, false, false);
  RegisterProtocolHandler(kScheme, "Test Link", kProgram, 0, false, false);

  EXPECT_EQ(Raw(root, progIdKey + "\\Shell\\Open\\Command")->data, Sz(kCommand));
  EXPECT_EQ(Raw(root, Classes(kExtension), "Content Type")->data, Sz("application/x-test"));
  EXPECT_TRUE(Raw(root, Classes(kExtension) + "\\OpenWithProgids", "Other.File").has_value());
  EXPECT_EQ(Raw(root, progIdKey + "\\Shell")->data, Sz("edit"));
  EXPECT_EQ(Raw(root, progIdKey + "\\Shell\\Edit\\Command")->data, Sz("\"C:\\editor.exe\" \"%1\""));
  EXPECT_EQ(Raw(root, schemeKey, "EditFlags"), (RawValue{regtype::kDword, std::string("\2\0\0\0", 4)}));
  EXPECT_EQ(Raw(root, schemeKey + "\\Shell\\Play\\Command")->data, Sz("\"C:\\player.exe\" \"%1\""));
}

TEST_P(Records, WritingTwiceLeavesTheSameRecord) {
  RegisterFileAssociation(kExtension, kProgId, "Test File", kProgram, 0, true, true);
  const auto first = Raw(RegRoot::LocalMachine, Classes(kProgId) + "\\Shell\\Open\\Command");
  RegisterFileAssociation(kExtension, kProgId, "Test File", kProgram, 0, true, true);
  EXPECT_EQ(Raw(RegRoot::LocalMachine, Classes(kProgId) + "\\Shell\\Open\\Command"), first);
  // The second registration notifies as well, although it changes nothing.
  EXPECT_EQ(shell_.notifications, 2);
}

// HKEY_CLASSES_ROOT shows the machine-wide records on every backend (under Wine it shows
// nothing else), so the readers are checked here against records written for all users.
TEST_P(Records, ReadersReturnTheCommandJustWrittenAndExtractExeNameGivesThePathBack) {
  // Blanks and parentheses in the path show that the quotes in the stored command are what lets
  // ExtractExeName find its end.
  const std::string program = "C:\\Program Files (x86)\\Some Client\\client 2.exe";
  // Replaces the fixture's file list, since registration looks for this program and not for
  // kProgram.
  shell_.files = {program};
  RegisterFileAssociation(kExtension, kProgId, "Test File", program, 0, false, true);
  RegisterProtocolHandler(kScheme, "Test Link", program, 0, false, true);
  const std::string command = "\"" + program + "\" \"%1\"";
  EXPECT_EQ(GetAssociation(kExtension), command);
  // A whole file name works as well as a bare extension. The text from the last dot counts, so the
  // dots in "Down.loads" and "Some.Movie" do not mislead the lookup.
  EXPECT_EQ(GetAssociation("D:\\Down.loads\\Some.Movie" + std::string(kExtension)), command);
  EXPECT_EQ(GetProtocolHandler(kScheme), command);
  EXPECT_EQ(GetProtocolHandler("qvrecordstest"), command) << "scheme names match in any letter case";
  EXPECT_EQ(ExtractExeName(GetAssociation(kExtension)), program);
}

// Builds the records up piece by piece and reads after each step. Every incomplete stage must give
// empty text and not an exception.
TEST_P(Records, ReadersGiveEmptyTextForMissingOrIncompleteRecords) {
  EXPECT_EQ(GetAssociation(kExtension), "");
  EXPECT_EQ(GetProtocolHandler(kScheme), "");
  // The extension key without a ProgID: its own Shell\Open\Command is not looked at.
  Put(RegRoot::LocalMachine, Classes(kExtension) + "\\Shell\\Open\\Command", "", kCommand);
  EXPECT_EQ(GetAssociation(kExtension), "");
  // A ProgID whose key has no open command.
  Put(RegRoot::LocalMachine, Classes(kExtension), "", kProgId);
  Put(RegRoot::LocalMachine, Classes(kProgId) + "\\DefaultIcon", "", "x.exe,0");
  EXPECT_EQ(GetAssociation(kExtension), "");
  // A scheme key with an icon and "URL Protocol" but no open command.
  Put(RegRoot::LocalMachine, Classes(kScheme), "URL Protocol", "");
  EXPECT_EQ(GetProtocolHandler(kScheme), "");
}

TEST_P(Records, ReadersReturnExpandableCommandsUnexpandedAndRejectOtherTypes) {
  // Put adds no NUL for kExpandSz, so Sz supplies it here.
  Put(RegRoot::LocalMachine, Classes(kScheme) + "\\Shell\\Open\\Command", "",
      Sz("\"%ProgramFiles%\\client.exe\" \"%1\""), regtype::kExpandSz);
  EXPECT_EQ(GetProtocolHandler(kScheme), "\"%ProgramFiles%\\client.exe\" \"%1\"");
  // The extension's default value should name a ProgID. As a DWORD it makes the lookup raise at
  // its first step, whereas a missing value would give empty text.
  Put(RegRoot::LocalMachine, Classes(kExtension), "", std::string("\1\0\0\0", 4), regtype::kDword);
  try {
    GetAssociation(kExtension);
    FAIL() << "no exception";
  } catch (const ERegistryException& e) {
    // The quotes are empty because the default value has no name.
    EXPECT_EQ(e.Message(), "Invalid data type for ''");
  }
}

// The factory's name becomes part of the test name, so a failure tells which backend it came from.
INSTANTIATE_TEST_SUITE_P(Backends, Records, ::testing::ValuesIn(RegistryBackendFactories()),
                         [](const auto& info) { return info.param.name; });

// What only the in-memory backend shows: the merged view, refused keys and failing reads.
class RecordsInMemory : public ::testing::Test, public RecordsFixture {
 protected:
  RecordsInMemory() : RecordsFixture(std::make_unique<MemoryRegistry>()) {}
  // The cast holds because the constructor above always makes a MemoryRegistry. Deny and FailReads
  // are reached through it.
  MemoryRegistry& Memory() { return static_cast<MemoryRegistry&>(*backend_); }
};

// Reads the machine-wide record first, to show that it is visible, then registers per user and
// expects the same calls to return the new command while the old keys are still in place.
TEST_F(RecordsInMemory, PerUserRecordsTakePrecedenceInTheMergedView) {
  Put(RegRoot::LocalMachine, Classes(kExtension), "", "Machine.File");
  Put(RegRoot::LocalMachine, Classes("Machine.File\\Shell\\Open\\Command"), "", "\"C:\\machine.exe\" \"%1\"");
  Put(RegRoot::LocalMachine, Classes(kScheme) + "\\Shell\\Open\\Command", "", "\"C:\\machine.exe\" \"%1\"");
  EXPECT_EQ(GetAssociation(kExtension), "\"C:\\machine.exe\" \"%1\"");

  RegisterFileAssociation(kExtension, kProgId, "Test File", kProgram, 0, false, false);
  RegisterProtocolHandler(kScheme, "Test Link", kProgram, 0, false, false);
  EXPECT_EQ(GetAssociation(kExtension), kCommand);
  EXPECT_EQ(GetProtocolHandler(kScheme), kCommand);
}

// The two lookups, extension to ProgID and ProgID to command, each go through the merged view, so
// they may end in different roots.
TEST_F(RecordsInMemory, APerUserExtensionMayNameAMachineWideProgId) {
  Put(RegRoot::CurrentUser, Classes(kExtension), "", "Machine.File");
  Put(RegRoot::LocalMachine, Classes("Machine.File\\Shell\\Open\\Command"), "", kCommand);
  EXPECT_EQ(GetAssociation(kExtension), kCommand);
}

// The readers try KEY_READ, then a smaller set of rights, then KEY_QUERY_VALUE alone. Each denial
// below defeats one more of these attempts.
TEST_F(RecordsInMemory, ReadersFallBackToNarrowerReadRights) {
  Put(RegRoot::LocalMachine, Classes(kScheme) + "\\Shell\\Open\\Command", "", kCommand);
  // KEY_READ refused: READ_CONTROL | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE is tried next.
  constexpr uint32_t kNotify = 0x0010;  // KEY_NOTIFY: in KEY_READ only
  // Refusing this single right is enough to fail the first attempt and leaves the second
  // untouched.
  Memory().Deny(RegRoot::LocalMachine, Classes(kScheme), kNotify);
  EXPECT_EQ(GetProtocolHandler(kScheme), kCommand);
  // Everything but KEY_QUERY_VALUE refused: that alone still reads.
  Memory().Deny(RegRoot::LocalMachine, Classes(kScheme), regaccess::kReadControl);
  EXPECT_EQ(GetProtocolHandler(kScheme), kCommand);
  // All three attempts include this right, so none of them can succeed any more.
  Memory().Deny(RegRoot::LocalMachine, Classes(kScheme), regaccess::kQueryValue);
  EXPECT_EQ(GetProtocolHandler(kScheme), "") << "a key that cannot be opened reads as missing";
}

// Unlike a key that cannot be opened, which reads as missing, a key that opens but whose value
// cannot be read raises an exception.
TEST_F(RecordsInMemory, AFailedReadRaises) {
  Put(RegRoot::LocalMachine, Classes(kScheme) + "\\Shell\\Open\\Command", "", kCommand);
  Memory().FailReads(RegRoot::LocalMachine, Classes(kScheme) + "\\Shell\\Open\\Command");
  try {
    GetProtocolHandler(kScheme);
    FAIL() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), "Failed to get data for ''");
  }
}

// Refusing the icon key shows the order of the writes: extension, ProgID description, icon, open
// verb, command, and the notification last. Nothing is rolled back, so the first two values stay
// and the later steps never happen.
TEST_F(RecordsInMemory, AKeyThatCannotBeCreatedStopsTheWriteThere) {
  Memory().Deny(RegRoot::LocalMachine, Classes(kProgId) + "\\DefaultIcon", regaccess::kAllAccess);
  try {
    RegisterFileAssociation(kExtension, kProgId, "Test File", kProgram, 0, true, true);
    FAIL() << "no exception";
  } catch (const ERegistryException& e) {
    // A key that cannot be created is reported with the same message as a value that cannot be
    // set.
    EXPECT_EQ(e.Message(), "Failed to set data for ''");
  }
  EXPECT_EQ(Raw(RegRoot::LocalMachine, Classes(kExtension))->data, Sz(kProgId));
  EXPECT_EQ(Raw(RegRoot::LocalMachine, Classes(kProgId))->data, Sz("Test File"));
  EXPECT_FALSE(Raw(RegRoot::LocalMachine, Classes(kProgId) + "\\Shell\\Open").has_value());
  EXPECT_FALSE(Raw(RegRoot::LocalMachine, Classes(kProgId) + "\\Shell\\Open\\Command").has_value());
  EXPECT_EQ(shell_.notifications, 0);
}

TEST_F(RecordsInMemory, ARefusedSchemeKeyWritesNothing) {
  // The refusal sits on the parent, so the scheme key cannot even be created. Only writing rights
  // are refused.
  Memory().Deny(RegRoot::LocalMachine, "Software\\Classes", regaccess::kSetValue | regaccess::kCreateSubKey);
  EXPECT_THROW(RegisterProtocolHandler(kScheme, "Test Link", kProgram, 0, true, true), ERegistryException);
  EXPECT_EQ(backend_->OpenKey(RegRoot::LocalMachine, Classes(kScheme), regaccess::kRead), nullptr);
  EXPECT_EQ(shell_.notifications, 0);
}

// A leading quote means everything up to the next quote, taken as it is and without asking for
// files. Otherwise the text is tried at each blank.
TEST(ExtractExeName, CutsTheProgramPathOutOfACommandLine) {
  RecordingShell shell;
  // Two of these names share a beginning, so that for "C:\Tools\tool.exe -x %1" both blanks end at
  // an existing file. The first one wins and gives "C:\Tools\tool.exe".
  shell.files = {"C:\\Program Files\\Client\\client.exe", "C:\\Tools\\tool.exe", "C:\\Tools\\tool.exe -x"};
  UseShell useShell(shell);
  struct Case {
    std::string_view commandLine;
    std::string_view exeName;
  };
  // Some edges: with the closing quote after a blank, that blank stays in the result; with no
  // closing quote, or two quotes at the start, the result is empty. For "C:\Missing
  // Folder\client.exe %1" no beginning is a file, so the first blank cuts it to "C:\Missing". A
  // leading blank is itself the first blank and leaves nothing.
  const Case cases[] = {
      {"", ""},
      {"\"C:\\Apps\\client.exe\" \"%1\"", "C:\\Apps\\client.exe"},
      {"\"C:\\Apps\\client.exe\" /open \"%1\" --x", "C:\\Apps\\client.exe"},
      {"\"C:\\Apps\\client.exe\"", "C:\\Apps\\client.exe"},
      {"\"C:\\Apps\\client.exe \"%1", "C:\\Apps\\client.exe "},
      {"\"C:\\Apps\\client.exe", ""},
      {"\"\"C:\\Apps\\client.exe\" \"%1\"", ""},
      {"\"", ""},
      // Without a leading quote: the first blank at which the text names an existing file...
      {"C:\\Program Files\\Client\\client.exe \"%1\"", "C:\\Program Files\\Client\\client.exe"},
      {"C:\\Program Files\\Client\\client.exe", "C:\\Program Files\\Client\\client.exe"},
      {"C:\\Tools\\tool.exe -x %1", "C:\\Tools\\tool.exe"},
      // ...else the first blank.
      {"C:\\Missing Folder\\client.exe %1", "C:\\Missing"},
      {"C:\\Apps\\client.exe %1", "C:\\Apps\\client.exe"},
      {"C:\\Apps\\client.exe", "C:\\Apps\\client.exe"},
      {" C:\\Apps\\client.exe", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractExeName(c.commandLine), c.exeName) << c.commandLine;
}

}  // namespace
}  // namespace qv::test
