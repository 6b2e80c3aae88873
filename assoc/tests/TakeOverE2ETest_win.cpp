// quorvane.exe taking over the associations for real, on the test prefix's registry, from a
// stand-in torrent client registered for all users. Wine's HKEY_CLASSES_ROOT shows only the
// machine-wide classes, so the client is registered there.
#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/Launcher.h"
#include "assoc/TorrentAssoc.h"
#include "tests/support/FixedSystemVersion.h"
#include "tests/support/Process_win.h"
#include "tests/support/RecordingMessageBoxes.h"
#include "tests/support/WindowProbe_win.h"
#include "ui/ChooserActions.h"

namespace qv::test {
namespace {

// Runs the product as child processes against the registry of a Wine prefix, then compares the
// registry values, message boxes and started programs with what is expected. The base fixture
// clears the touched keys and registers a copy of a recording program as the torrent client under
// HKEY_LOCAL_MACHINE. Derived fixtures add a user's choice or a client with richer records on top
// of that. A test then starts the product and reads the result back through Raw, WideValue,
// Snapshot or Export. The registry is shared state, so tests on one prefix must not overlap, and
// settings such as the reported Windows version must be written before the process that reads them
// starts.
constexpr const char* kClientProgId = "QvStandIn.Torrent";
// The paths carry no root, so the same constant serves under HKEY_CURRENT_USER and
// HKEY_LOCAL_MACHINE.
constexpr const char* kSettingsKey = "Software\\Velmarc\\Quorvane";
// Also used as data: the value Quorvane under RegisteredApplications must hold exactly this path.
constexpr const char* kCapabilities = "Software\\Velmarc\\QuorvaneCapabilities";
constexpr const char* kFileChoice = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.torrent";
constexpr const char* kUrlChoice = "Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\magnet";
// Other programs may have values in this key, so it is not among the touched keys: cleanup removes
// a single value from it, never the key.
constexpr const char* kRegisteredApplications = "Software\\RegisteredApplications";

struct KeyRef {
  HKEY root;
  std::string path;
};

// Every key these tests create or make the product create.
std::vector<KeyRef> TouchedKeys() {
  // Seven class names under two roots, the vendor key under both, and two user-choice keys give 18
  // entries.
  std::vector<KeyRef> keys;
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
    for (const char* name : {".torrent", "Torrent File", "Magnet", kClientProgId, "Quorvane.Torrent", "Quorvane.Magnet",
                             "ms-settings"})
      keys.push_back({root, std::string("Software\\Classes\\") + name});
  // The common parent of the settings key and the capabilities key, so deleting or dumping it
  // covers both.
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) keys.push_back({root, "Software\\Velmarc"});
  keys.push_back({HKEY_CURRENT_USER, kFileChoice});
  keys.push_back({HKEY_CURRENT_USER, kUrlChoice});
  return keys;
}

// Runs before and after each test. Results are ignored because most of these keys are normally
// absent, and a missing key is already the wanted state.
void DeleteTouchedKeys() {
  for (const KeyRef& key : TouchedKeys()) {
    RegDeleteTreeA(key.root, key.path.c_str());
    RegDeleteKeyA(key.root, key.path.c_str());
  }
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) RegDeleteKeyValueA(root, kRegisteredApplications, "Quorvane");
  // Drops the Windows version that ReportWindows sets; left in place, it would carry over into the
  // next test's processes.
  RegDeleteKeyValueA(HKEY_CURRENT_USER, "Software\\Wine", "Version");
}

// Creates the key with its missing parents. A failed ASSERT leaves this function but not its
// caller, so the caller goes on with the failure recorded.
void PutString(HKEY root, const std::string& path, const std::string& name, const std::string& data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  // The size counts the terminating NUL, so "abc" is stored as 4 bytes and an empty string as 1.
  // Sz builds its expected data the same way.
  RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>(data.size() + 1));
  RegCloseKey(key);
}

// A value exactly as stored, terminators included. Comparing the type as well keeps a REG_SZ from
// matching other types with the same bytes.
struct RawValue {
  DWORD type;
  std::string data;
  bool operator==(const RawValue&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints readable values when a comparison
// fails.
std::ostream& operator<<(std::ostream& out, const RawValue& value) {
  return out << "type " << value.type << " \"" << value.data << "\"";
}

// Gives nullopt both for a missing key and for a missing value in an existing key. An empty name
// reads the key's default value, so a check without a name says nothing about whether the key
// itself exists.
std::optional<RawValue> Raw(HKEY root, const std::string& path, const std::string& name = "") {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, size = 0;
  std::optional<RawValue> value;
  // The first query passes no buffer and learns the size, the second reads the data; the result is
  // then cut to the size that the second one reported.
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::string data(size, '\0');
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
        ERROR_SUCCESS)
      value = RawValue{type, data.substr(0, size)};
  }
  RegCloseKey(key);
  return value;
}

// Sz("") is one NUL byte, which differs both from a value with no data and from nullopt, so a
// value stored as empty is told from one never written.
RawValue Sz(const std::string& text) { return {REG_SZ, text + '\0'}; }

// Every value below a key, by "root\\path|name".
void Dump(HKEY root, const std::string& path, std::map<std::string, RawValue>& out) {
  // A key that does not exist adds nothing, which lets Snapshot pass the whole list of touched
  // keys without checking them first.
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  const std::string label = (root == HKEY_CURRENT_USER ? "HKCU\\" : "HKLM\\") + path + "|";
  // Registry value names have at most 16,383 characters, so this holds the longest one and its
  // terminator.
  char name[16384];
  std::string data(65536, '\0');
  for (DWORD i = 0;; ++i) {
    // RegEnumValue takes the buffer sizes in and writes the actual lengths back through the same
    // variables, so they must be reset on each pass. Otherwise a short name would shrink the room
    // for the next one.
    DWORD nameLength = sizeof name, type = 0, size = static_cast<DWORD>(data.size());
    if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
      break;
    // The default value has an empty name and its label ends in the bar, as in
    // "HKCU\Software\Classes\Magnet|".
    out[label + std::string(name, nameLength)] = RawValue{type, data.substr(0, size)};
  }
  // Child names are collected first and the handle is closed before the recursion, so just one key
  // is open at a time however deep the tree is.
  std::vector<std::string> children;
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = sizeof name;
    if (RegEnumKeyExA(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.emplace_back(name, nameLength);
  }
  RegCloseKey(key);
  for (const std::string& child : children) Dump(root, path + "\\" + child, out);
}

// Holds values only: a key without values leaves no entry, so two snapshots can be equal although
// such an empty key came or went.
std::map<std::string, RawValue> Snapshot() {
  std::map<std::string, RawValue> values;
  for (const KeyRef& key : TouchedKeys()) Dump(key.root, key.path, values);
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) Dump(root, kRegisteredApplications, values);
  return values;
}

// Presses a button of a message box by its identifier (IDYES, IDNO).
void PressButton(HWND box, int id) {
  // A found button is clicked with SendMessage, which returns after the click is handled. Without
  // such a child, the box is posted the WM_COMMAND that a button with this identifier would send.
  if (HWND button = GetDlgItem(box, id); button != nullptr)
    SendMessageA(button, BM_CLICK, 0, 0);
  else
    PostMessageA(box, WM_COMMAND, id, 0);
}

// Runs a command line with its standard output going to a file; the output, CRs removed.
std::string OutputOf(const std::string& commandLine, const std::string& outputFile) {
  // The child can write through the handle only if the handle is inheritable, set here, and
  // CreateProcess is told to pass inheritable handles on.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = out;
  PROCESS_INFORMATION info{};
  // CreateProcess takes a pointer to non-const characters for the command line, hence the copy.
  std::string line = commandLine;
  if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
    // Waits up to 20 seconds. Neither a timeout nor the exit code is reported: the caller judges
    // the run by the text in the file.
    WaitForSingleObject(info.hProcess, 20000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  // Our own write handle must go before the file is opened for reading, because the reader's
  // sharing mode may not admit an open writer.
  CloseHandle(out);
  std::ifstream in(outputFile, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::erase(text, '\r');
  return text;
}

// Gives each test a machine-wide client with its own path, so that the client found by the product
// can be compared with client_. Derived fixtures call this SetUp first and must then ask IsSkipped
// themselves.
class TakeOverE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    // These tests write association records: only into the test's own Wine prefix.
    if (!RunningUnderWine()) GTEST_SKIP() << "writes association records; runs only under Wine";
    // Clears what an interrupted earlier run may have left, before the client's records are
    // written.
    DeleteTouchedKeys();
    ASSERT_TRUE(CopyFileA(RecorderPath().c_str(), client_.c_str(), FALSE));
    // The quotes around %1 keep a path with spaces together as one argument for the client.
    const std::string command = "\"" + client_ + "\" \"%1\"";
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.torrent", "", kClientProgId);
    PutString(HKEY_LOCAL_MACHINE, std::string("Software\\Classes\\") + kClientProgId + "\\Shell\\Open\\Command", "",
              command);
    // An empty value named URL Protocol marks the class as a URL scheme for the shell. The default
    // value of Magnet stays unset, and the unregister test relies on that.
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Magnet", "URL Protocol", "");
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Magnet\\Shell\\Open\\Command", "", command);
  }

  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp skipped the test. Without this second check, the
    // deletions below would hit the real associations of a machine that is not running Wine.
    if (!RunningUnderWine()) return;
    DeleteTouchedKeys();
    // The files go first because RemoveDirectory removes only an empty directory.
    for (const char* file : {"record.bin", "owner.txt", "a.torrent"}) DeleteFileA((dir_ + file).c_str());
    DeleteFileA(client_.c_str());
    RemoveDirectoryA(dir_.c_str());
  }

  std::string Product() const { return ProductPath(); }

  // File names are appended without a separator, so the path has to end in one. It must also stay
  // declared before client_, whose initializer reads it.
  std::string dir_ = MakeTempDir("takeover");
  std::string client_ = dir_ + "client.exe";
};

TEST_F(TakeOverE2E, SilentRunRegistersTheProductUnderBothRootsAndRemembersTheClient) {
  EXPECT_EQ(RunAndWait("\"" + Product() + "\" /silent"), 0u);

  // Each expected entry is a key path and a value name joined by a bar; nothing after the bar
  // means the default value.
  const std::string command = "\"" + Product() + "\" \"%1\"", icon = Product() + ",0";
  const std::pair<std::string, std::optional<RawValue>> expected[] = {
      {"Software\\Classes\\.torrent|", Sz("Torrent File")},
      {"Software\\Classes\\Torrent File|", Sz("BitTorrent File")},
      {"Software\\Classes\\Torrent File\\DefaultIcon|", Sz(icon)},
      {"Software\\Classes\\Torrent File\\Shell\\Open|", Sz("&Open")},
      {"Software\\Classes\\Torrent File\\Shell\\Open\\Command|", Sz(command)},
      {"Software\\Classes\\Magnet|", Sz("Magnet Link")},
      {"Software\\Classes\\Magnet|URL Protocol", Sz("")},
      {"Software\\Classes\\Magnet\\DefaultIcon|", Sz(icon)},
      {"Software\\Classes\\Magnet\\Shell\\Open|", Sz("&Open")},
      {"Software\\Classes\\Magnet\\Shell\\Open\\Command|", Sz(command)},
      {"Software\\Classes\\Quorvane.Torrent|", Sz("BitTorrent File")},
      {"Software\\Classes\\Quorvane.Torrent\\DefaultIcon|", Sz(icon)},
      {"Software\\Classes\\Quorvane.Torrent\\Shell\\Open\\Command|", Sz(command)},
      {"Software\\Classes\\Quorvane.Magnet|URL Protocol", Sz("")},
      {"Software\\Classes\\Quorvane.Magnet\\DefaultIcon|", Sz(icon)},
      {"Software\\Classes\\Quorvane.Magnet\\Shell\\Open\\Command|", Sz(command)},
      {"Software\\Classes\\.torrent\\OpenWithProgids|Quorvane.Torrent", Sz("")},
      {std::string(kCapabilities) + "|ApplicationName", Sz("Quorvane")},
      {std::string(kCapabilities) + "|ApplicationIcon", Sz(icon)},
      {std::string(kCapabilities) + "\\FileAssociations|.torrent", Sz("Quorvane.Torrent")},
      {std::string(kCapabilities) + "\\URLAssociations|magnet", Sz("Quorvane.Magnet")},
      {std::string(kRegisteredApplications) + "|Quorvane", Sz(kCapabilities)},
  };
  // A run without /user has to write the same set of records under both roots.
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (const auto& [where, value] : expected) {
      // Splits for example "Software\Classes\Magnet|URL Protocol" into the path before the bar and
      // the value name after it.
      const size_t bar = where.find('|');
      EXPECT_EQ(Raw(root, where.substr(0, bar), where.substr(bar + 1)), value)
          << (root == HKEY_CURRENT_USER ? "HKCU\\" : "HKLM\\") << where;
    }
  }
  // The client is remembered by its bare path, although its open command holds it in quotes and
  // followed by "%1".
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociation"), Sz(client_));
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociationMagnet"), Sz(client_));
  // These two must exist and be empty: a missing value would read as nullopt and fail the
  // comparison.
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, kSettingsKey, "DefaultExe"), Sz(""));
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, kSettingsKey, "DefaultExeMagnet"), Sz(""));
}

TEST_F(TakeOverE2E, SecondRunChangesNothing) {
  ASSERT_EQ(RunAndWait("\"" + Product() + "\" /SILENT"), 0u);
  // A per-user value that a second writing of the records would replace.
  PutString(HKEY_CURRENT_USER, "Software\\Classes\\Torrent File\\DefaultIcon", "", "marker,1");
  // Neither marker is an icon the product would write, so a repeated registration shows up as a
  // difference between the snapshots.
  PutString(HKEY_CURRENT_USER, "Software\\Classes\\Magnet\\DefaultIcon", "", "marker,2");
  const auto before = Snapshot();
  // Two empty snapshots would be equal too, so the comparison below means something only if there
  // was content to keep.
  ASSERT_FALSE(before.empty());

  EXPECT_EQ(RunAndWait("\"" + Product() + "\" /Silent"), 0u);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(TakeOverE2E, WithoutArgumentTheSuccessBoxReportsAndTheRunEndsWithZero) {
  ChildProcess product("\"" + Product() + "\"");
  const auto box = WaitForMessageBox(product.Id(), "Zantrope", 20000);
  ASSERT_TRUE(box.has_value()) << "no message box captioned Zantrope";
  EXPECT_EQ(box->text,
            "Torrent files and Magnet links successfully associated with\rZantrope.\r\r"
            "Open torrent file or clik on Magnet link to play it.");
  // A wait of 0 ms just polls: nullopt means that the process has not ended yet.
  EXPECT_EQ(product.Wait(0), std::nullopt) << "the box holds the run until it is answered";
  PressOk(box->window);
  EXPECT_EQ(product.Wait(10000), 0u);
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, "Software\\Classes\\Torrent File\\Shell\\Open\\Command"),
            Sz("\"" + Product() + "\" \"%1\""));
}

// The message of a box as the box holds it, in UTF-16: no code page of the test's between.
std::wstring WideBoxText(HWND box) {
  // Goes through the child windows of the box and takes the text of the first static control that
  // has any. The result is empty if there is none.
  std::wstring text;
  // The callback captures nothing, as a plain function pointer requires, so the address of the
  // result travels in the LPARAM.
  EnumChildWindows(
      box,
      [](HWND child, LPARAM data) -> BOOL {
        wchar_t found[2048] = {};
        char windowClass[32] = {};
        GetClassNameA(child, windowClass, sizeof windowClass);
        DWORD_PTR copied = 0;
        // The text is asked for by message because GetWindowText does not read a control of
        // another process. A static without text, such as an icon, copies 0 characters and is
        // passed over; the timeout keeps a hanging box from blocking the test. Returning TRUE
        // moves to the next child, FALSE ends the search.
        if (std::string(windowClass) != "Static" ||
            !SendMessageTimeoutW(child, WM_GETTEXT, std::size(found), reinterpret_cast<LPARAM>(found), SMTO_NORMAL,
                                 20000, &copied) ||
            copied == 0)
          return TRUE;
        *reinterpret_cast<std::wstring*>(data) = found;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&text));
  return text;
}

// The box speaks the user's language, in any script; its caption is the player's name.
TEST_F(TakeOverE2E, TheSuccessBoxSpeaksTheUsersLanguage) {
  struct Case {
    const char* language;
    const char* text;
  };
  const Case cases[] = {
      {"ru_RU",
       "Торрент-файлы и magnet-ссылки успешно связаны с\rZantrope.\r\rОткройте торрент-файл или щёлкните "
       "magnet-ссылку, чтобы начать воспроизведение."},
      {"ja_JP",
       "Torrent ファイルと Magnet リンクを\rZantrope に関連付けました。\r\rTorrent ファイルを開くか、Magnet "
       "リンクをクリックすると再生できます。"},
  };
  // The registry is not reset between the cases: the second run finds the product already
  // registered and must show its box all the same.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // Has to be set before the process starts, since a child receives its environment at creation.
    ScopedEnv language("LANGUAGE", c.language);
    ChildProcess product("\"" + Product() + "\"");
    // The caption is the same in each language, so it can identify the box while the text varies.
    const auto box = WaitForMessageBox(product.Id(), "Zantrope", 20000);
    ASSERT_TRUE(box.has_value()) << "no message box captioned Zantrope";
    EXPECT_EQ(WideBoxText(box->window), Wide(c.text));
    PressOk(box->window);
    EXPECT_EQ(product.Wait(10000), 0u);
  }
}

// A string value read through the registry's UTF-16 side, so no code page of the test's
// stands between the stored value and the comparison.
std::optional<std::wstring> WideValue(HKEY root, const std::string& path, const std::string& name = "") {
  // Unlike Raw, this gives the text without its terminator. A value of a type other than REG_SZ
  // reads as nullopt, the same as a missing one.
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, Wide(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, size = 0;
  std::optional<std::wstring> value;
  const std::wstring wideName = Wide(name);
  if (RegQueryValueExW(key, wideName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    // The registry reports the size in bytes while the string counts UTF-16 units: 10 bytes make 5
    // units. The result is later cut at the first NUL, or kept whole if there is none.
    std::wstring data(size / sizeof(wchar_t), L'\0');
    if (RegQueryValueExW(key, wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
        ERROR_SUCCESS)
      value = data.substr(0, data.find(L'\0'));
  }
  RegCloseKey(key);
  return value;
}

TEST_F(TakeOverE2E, RunFromAFolderOfAnotherScriptRegistersThatExactPath) {
  // The name mixes scripts that no single legacy code page covers, and ends in a four-byte UTF-8
  // sequence, which becomes a surrogate pair in UTF-16. A path that passed through a code page
  // would come out changed.
  const std::string folder = MakeTempDir("Квор-進撃-\xF0\x9F\x8E\xAC");
  const std::string product = folder + "quorvane.exe";
  // The product is copied because the records must name the path it was started from, not the
  // build directory.
  ASSERT_TRUE(CopyTo(ProductPath(), product));
  // The earlier owner lives in such a folder too.
  const std::string clientFolder = MakeTempDir("Клиент");
  const std::string client = clientFolder + "клиент.exe";
  ASSERT_TRUE(CopyTo(RecorderPath(), client));
  // Replaces the commands that SetUp wrote, so the client to be remembered is the one in the
  // second folder rather than client_.
  PutString(HKEY_LOCAL_MACHINE, std::string("Software\\Classes\\") + kClientProgId + "\\Shell\\Open\\Command", "",
            "\"" + client + "\" \"%1\"");
  PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Magnet\\Shell\\Open\\Command", "", "\"" + client + "\" \"%1\"");

  EXPECT_EQ(RunAndWait("\"" + product + "\" /silent"), 0u);

  const std::wstring command = Wide("\"" + product + "\" \"%1\""), icon = Wide(product + ",0");
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    SCOPED_TRACE(root == HKEY_CURRENT_USER ? "HKCU" : "HKLM");
    EXPECT_EQ(WideValue(root, "Software\\Classes\\Torrent File\\Shell\\Open\\Command"), command);
    EXPECT_EQ(WideValue(root, "Software\\Classes\\Magnet\\Shell\\Open\\Command"), command);
    EXPECT_EQ(WideValue(root, "Software\\Classes\\Torrent File\\DefaultIcon"), icon);
  }
  EXPECT_EQ(WideValue(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociation"), Wide(client));
  EXPECT_EQ(WideValue(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociationMagnet"), Wide(client));
}

// What the uninstaller runs: after it, the shell opens both kinds with the client again, and
// no key or value of the classes, the capabilities or the registered applications names
// Quorvane (the settings key is the uninstaller's to delete).
TEST_F(TakeOverE2E, UnregisterAfterTheTakeOverGivesBothKindsBackAndLeavesNothingOfQuorvane) {
  ASSERT_EQ(RunAndWait("\"" + Product() + "\" /silent"), 0u);
  // Makes sure the registration was there, since its absence after /unregister would otherwise
  // prove nothing.
  ASSERT_EQ(Raw(HKEY_LOCAL_MACHINE, kRegisteredApplications, "Quorvane"), Sz(kCapabilities));

  EXPECT_EQ(RunAndWait("\"" + Product() + "\" /unregister /silent"), 0u);

  // Exactly what was there before: the client's own ProgID, no per-user copies.
  const std::string command = "\"" + client_ + "\" \"%1\"";
  EXPECT_EQ(Raw(HKEY_LOCAL_MACHINE, "Software\\Classes\\.torrent"), Sz(kClientProgId));
  EXPECT_EQ(Raw(HKEY_LOCAL_MACHINE, "Software\\Classes\\Magnet\\Shell\\Open\\Command"), Sz(command));
  // Asks for the default value, not the key. SetUp never sets it and the take-over writes "Magnet
  // Link" there, so it must be gone again while the client's command below the key remains.
  EXPECT_FALSE(Raw(HKEY_LOCAL_MACHINE, "Software\\Classes\\Magnet").has_value());
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
    EXPECT_FALSE(Raw(root, "Software\\Classes\\Torrent File\\Shell\\Open\\Command").has_value());
  EXPECT_FALSE(Raw(HKEY_CURRENT_USER, "Software\\Classes\\Magnet\\Shell\\Open\\Command").has_value());
  for (const auto& [where, value] : Snapshot()) {
    // A search from position 0 is a prefix test. The closing bar limits the exemption to values
    // directly in the settings key; the capabilities key shares the beginning of the name but is
    // still checked.
    if (where.rfind(std::string("HKCU\\") + kSettingsKey + "|", 0) == 0) continue;
    // Path, name and data are searched together in lower case, so a leftover command with the path
    // of quorvane.exe is found as well as a leftover key.
    std::string text = where + " = " + value.data;
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(text.find("quorvane"), std::string::npos) << where;
  }

  const std::string record = dir_ + "record.bin", torrent = dir_ + "a.torrent";
  // The started client inherits this variable from the test process and writes the arguments it
  // received to the named file.
  ScopedEnv recordTo("QV_RECORD_FILE", record);
  // Creates an empty file, because the shell needs an existing one to open.
  CloseHandle(CreateFileA(torrent.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  for (const std::string& target : {torrent, std::string("magnet:?xt=urn:btih:0123&dn=Back")}) {
    // Without this, the record of the torrent file could be taken for that of the magnet link.
    DeleteFileA(record.c_str());
    // ShellExecute reports success with a value above 32; smaller ones are error codes.
    EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL)),
              32);
    const auto received = WaitForRecord(record);
    ASSERT_TRUE(received.has_value()) << "the client was not started for " << target;
    // The target must arrive as one unchanged argument, including the & inside the magnet link.
    EXPECT_EQ(*received, std::vector<std::string>{target});
  }
}

// The user's choice in Windows, which only Windows may write, outranks the records: the run
// must not claim success and offers the page where the user picks Quorvane. Wine opens with
// the records whatever the choice says, but the keys are real and so is the shell that opens
// the page: a stand-in is the ms-settings: handler of the prefix.
class DefaultAppsE2E : public TakeOverE2E {
 protected:
  void SetUp() override {
    TakeOverE2E::SetUp();
    // A skip in the base SetUp only returns from that function. Without this check the writes
    // below would go on to a real user's registry.
    if (IsSkipped()) return;
    // The handler is the recorder at its original path, so a request for the settings page ends up
    // as a record that the test can read.
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\ms-settings", "URL Protocol", "");
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\ms-settings\\Shell\\Open\\Command", "",
              "\"" + RecorderPath() + "\" \"%1\"");
    // Names the client as the user's choice for torrent files alone; magnet links get no choice,
    // so they follow the class records.
    PutString(HKEY_CURRENT_USER, std::string(kFileChoice) + "\\UserChoice", "ProgId", kClientProgId);
    PutString(HKEY_CURRENT_USER, std::string(kFileChoice) + "\\UserChoice", "Hash", "kZ4p9wq0n1E=");
  }

  // Wine reports the Windows version named here to the processes it starts from now on.
  void ReportWindows(const char* wineVersion) { PutString(HKEY_CURRENT_USER, "Software\\Wine", "Version", wineVersion); }

  // Must stay declared before recordTo_, which reads it while being constructed. The variable is
  // then set before any test starts a process.
  std::string record_ = dir_ + "record.bin";
  ScopedEnv recordTo_{"QV_RECORD_FILE", record_};
};

TEST_F(DefaultAppsE2E, OnWindows10AChoiceOfAnotherClientIsReportedAndYesOpensDefaultApps) {
  // Comes before the product is started, because the version applies to processes created after
  // the write.
  ReportWindows("win10");
  ChildProcess product("\"" + Product() + "\"");
  const auto box = WaitForMessageBox(product.Id(), "Zantrope", 20000);
  ASSERT_TRUE(box.has_value()) << "no message box captioned Zantrope";
  EXPECT_EQ(box->text,
            "Zantrope is registered for Torrent files and Magnet links, but Windows still opens\r"
            "torrent files with client\r\r"
            "Only you can change this: choose Quorvane for .torrent and MAGNET in\r"
            "Settings > Apps > Default apps.\r\rOpen it now?");
  PressButton(box->window, IDYES);
  EXPECT_EQ(product.Wait(20000), 0u);
  // The handler is a separate process that may still be starting when the product has ended, so
  // the record is waited for.
  const auto received = WaitForRecord(record_);
  ASSERT_TRUE(received.has_value()) << "the ms-settings: handler was not started";
  EXPECT_EQ(*received, std::vector<std::string>{"ms-settings:defaultapps"});
  // Never written by the program: the choice stays exactly as Windows left it.
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, std::string(kFileChoice) + "\\UserChoice", "ProgId"), Sz(kClientProgId));
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, std::string(kFileChoice) + "\\UserChoice", "Hash"), Sz("kZ4p9wq0n1E="));
  // No choice for magnet links existed before the run, and the product must not have made one.
  EXPECT_FALSE(Raw(HKEY_CURRENT_USER, std::string(kUrlChoice) + "\\UserChoice", "ProgId").has_value());
}

TEST_F(DefaultAppsE2E, OnWindows81TheDefaultProgramsControlPanelIsNamedAndNoClosesTheBox) {
  ReportWindows("win81");
  ChildProcess product("\"" + Product() + "\"");
  const auto box = WaitForMessageBox(product.Id(), "Zantrope", 20000);
  ASSERT_TRUE(box.has_value());
  EXPECT_NE(box->text.find("in\rControl Panel > Default Programs > Set your default programs.\r"), std::string::npos)
      << box->text;
  PressButton(box->window, IDNO);
  EXPECT_EQ(product.Wait(20000), 0u);
  // Waits for the processes the product started too. A handler launched by mistake could otherwise
  // write its record just after the check below.
  EXPECT_TRUE(product.WaitForTree());
  EXPECT_FALSE(ReadBytes(record_).has_value());
}

TEST_F(DefaultAppsE2E, SilentRunShowsNothingEndsWithZeroAndStoresTheChosenClient) {
  ReportWindows("win10");
  // Waits for the whole process tree, so that the missing record really means nothing was opened.
  EXPECT_EQ(RunTreeAndWait("\"" + Product() + "\" /silent"), 0u);
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociation"), Sz(client_));
  EXPECT_FALSE(ReadBytes(record_).has_value());
}

// Wine has no Windows 11 setting: that branch runs in this process with the version seam
// set to the first Windows 11 build, on the prefix's real registry and shell.
TEST_F(DefaultAppsE2E, OnWindows11YesOpensDefaultAppsAtQuorvane) {
  // Stays in force until the end of the test, so it covers the whole in-process run below.
  UseWindowsVersion windows11({10, 0, 22000});
  RecordingMessageBoxes boxes;
  UseMessageBoxes useBoxes(boxes);
  RunTakeOver(Product(), false);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_TRUE(boxes.boxes[0].question);
  const auto received = WaitForRecord(record_);
  ASSERT_TRUE(received.has_value());
  // The name after registeredAppUser matches the value that the take-over writes under the user's
  // RegisteredApplications.
  EXPECT_EQ(*received, std::vector<std::string>{"ms-settings:defaultapps?registeredAppUser=Quorvane"});
}

TEST_F(DefaultAppsE2E, QvtoolOwnerNamesTheVersionAndWhoOpensEachKind) {
  ReportWindows("win81");
  // Expected columns, separated by tabs: the kind, where the answer comes from, the ProgID and the
  // program. Magnet links have no user choice, so their ProgID column is empty and two tabs follow
  // each other.
  EXPECT_EQ(OutputOf("\"" + BuildDir() + "qvtool.exe\" owner", dir_ + "owner.txt"),
            "windows\t6.3.9600\n"
            ".torrent\tchoice\t" + std::string(kClientProgId) + "\t" + client_ + "\n"
            "magnet\tclassic\t\t" + client_ + "\n");
  ReportWindows("win10");
  ASSERT_EQ(RunAndWait("\"" + Product() + "\" /silent"), 0u);
  // After the take-over the user's choice still gives torrent files to the client, while magnet
  // links, which follow the class records, now go to the product.
  EXPECT_EQ(OutputOf("\"" + BuildDir() + "qvtool.exe\" owner", dir_ + "owner.txt"),
            "windows\t10.0.18362\n"
            ".torrent\tchoice\t" + std::string(kClientProgId) + "\t" + client_ + "\n"
            "magnet\tclassic\t\t" + Product() + "\n");
}

// --- the installer's runs: scope, exact give-back, wrong-typed settings ----------------------

// What `reg export` writes for each key, by key; "<none>" for a key that does not exist.
std::map<std::string, std::string> Export(const std::vector<std::string>& keys, const std::string& file) {
  std::map<std::string, std::string> out;
  for (const std::string& key : keys) {
    // Removes the previous key's export, so a file read below was written for the current key.
    DeleteFileA(file.c_str());
    const auto exitCode = RunAndWait("reg.exe export \"" + key + "\" \"" + file + "\" /y", 60000);
    out[key] = exitCode == 0u ? ReadBytes(file).value_or("<unreadable>") : "<none>";
  }
  DeleteFileA(file.c_str());
  return out;
}

// The chooser window as the Download action sees it, on the real registry and shell.
class DownloadView : public ChooserView {
 public:
  DownloadView(std::string exeName, std::string client, std::string argument)
      : exeName_(std::move(exeName)), client_(std::move(client)), argument_(std::move(argument)) {}
  std::string TorrentParam() const override { return argument_; }
  bool IsMagnet() const override { return IsMagnetURI(argument_); }
  std::string ExeName() const override { return exeName_; }
  std::string DownloadHandler() const override { return client_; }
  // Keeps the new path, so later DownloadHandler calls return what the code under test has set.
  void SetDownloadHandler(const std::string& path) override { client_ = path; }
  // Puts each download on the path where the choice is remembered.
  bool RememberChecked() const override { return true; }
  std::string SiteText() const override { return {}; }
  ChooserControl FocusedControl() const override { return ChooserControl::pDownload; }
  void FocusControl(ChooserControl) override {}
  void Repaint(ChooserControl) override {}
  bool PanelPressed(ChooserControl) const override { return false; }
  void SetPanelPressed(ChooserControl, bool) override {}
  // Both selection dialogs act as cancelled, so the test never waits for a user.
  std::optional<std::string> RunOpenDialog(const std::string&) override { return std::nullopt; }
  std::optional<size_t> RunClientMenu(const std::vector<ClientMenuItem>&) override { return std::nullopt; }
  // An error message has no place in these tests, so showing one fails the test at once.
  void ShowLaunchError(const std::string& message) override { ADD_FAILURE() << message; }
  void ShowRefusedClient(const std::string& message) override { ADD_FAILURE() << message; }
  void Close() override { ++closes; }
  void* Handle() const override { return nullptr; }
  int closes = 0;

 private:
  std::string exeName_, client_, argument_;
};

class InstallerRunsE2E : public TakeOverE2E {
 protected:
  // A client with its own ProgID, icons and arguments, installed for all users.
  void SetUp() override {
    TakeOverE2E::SetUp();
    if (IsSkipped()) return;
    // Replaces the ProgID set by the base fixture, so torrent files now lead to Fetcher.Torrent.
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.torrent", "", "Fetcher.Torrent");
    // A value the client needs besides the default one: a give-back that restored just the default
    // value would show in the export.
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.torrent", "Content Type", "application/x-bittorrent");
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Fetcher.Torrent", "", "Fetcher torrent");
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Fetcher.Torrent\\DefaultIcon", "", client_ + ",1");
    // The arguments --add and --magnet differ, so a command rebuilt from the program path alone
    // would not pass for the client's own.
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Fetcher.Torrent\\Shell\\Open\\Command", "",
              "\"" + client_ + "\" --add \"%1\"");
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Magnet", "", "URL:Magnet link");
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Magnet\\DefaultIcon", "", client_ + ",2");
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Magnet\\Shell\\Open\\Command", "",
              "\"" + client_ + "\" --magnet \"%1\"");
  }

  // Two roots and four classes give eight keys. The roots are spelled out because the strings go
  // to reg.exe.
  static std::vector<std::string> RecordKeys() {
    std::vector<std::string> keys;
    for (const char* root : {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER"})
      for (const char* name : {".torrent", "Fetcher.Torrent", "Torrent File", "Magnet"})
        keys.push_back(std::string(root) + "\\Software\\Classes\\" + name);
    return keys;
  }

  // "Download only" with "Remember my choice" for a torrent file, in this process.
  void DownloadAndRemember() {
    // The view is given the client directly, as if it were already selected in the window, so no
    // menu or dialog is needed.
    DownloadView view(Product(), client_, dir_ + "a.torrent");
    ChooserActions actions(view);
    actions.sDownloadMouseUp();
    EXPECT_EQ(view.closes, 1) << "the client was started";
  }

  std::string exportFile_ = dir_ + "export.reg";
  ScopedEnv recordTo_{"QV_RECORD_FILE", dir_ + "record.bin"};
};

TEST_F(InstallerRunsE2E, PerUserInstallDownloadRememberAndUninstallGiveBackEveryRecordByteForByte) {
  // The second pass starts from the state the first one restored and takes its own export, so each
  // pass is compared with its own beginning.
  for (const bool clientChangedSince : {false, true}) {
    SCOPED_TRACE(clientChangedSince ? "the client changed its magnet command since" : "nothing changed since");
    const auto before = Export(RecordKeys(), exportFile_);
    // The user must start without a .torrent class; otherwise the later checks for missing
    // per-user values would not show that the product removed them.
    ASSERT_EQ(before.at("HKEY_CURRENT_USER\\Software\\Classes\\.torrent"), "<none>");

    ASSERT_EQ(RunAndWait("\"" + Product() + "\" /silent /user"), 0u);
    ASSERT_EQ(Raw(HKEY_CURRENT_USER, "Software\\Classes\\Torrent File\\Shell\\Open\\Command"),
              Sz("\"" + Product() + "\" \"%1\""));
    DownloadAndRemember();
    // Handed back to the client it replaced: the user's records that hid the client's own go,
    // and the client's own (with its arguments) open torrents again.
    EXPECT_FALSE(Raw(HKEY_CURRENT_USER, "Software\\Classes\\Torrent File\\Shell\\Open\\Command").has_value());
    EXPECT_FALSE(Raw(HKEY_CURRENT_USER, "Software\\Classes\\.torrent", "").has_value());
    EXPECT_EQ(Raw(HKEY_LOCAL_MACHINE, "Software\\Classes\\Fetcher.Torrent\\Shell\\Open\\Command"),
              Sz("\"" + client_ + "\" --add \"%1\""));
    const std::string changed = "\"" + client_ + "\" --magnet --v2 \"%1\"";
    // Overwrites the command in the user's hive, where the /user run had put the product's. The
    // uninstaller must see that the record is no longer its own and leave it.
    if (clientChangedSince) PutString(HKEY_CURRENT_USER, "Software\\Classes\\Magnet\\Shell\\Open\\Command", "", changed);

    EXPECT_EQ(RunAndWait("\"" + Product() + "\" /unregister /silent /user"), 0u);

    auto after = Export(RecordKeys(), exportFile_);
    if (clientChangedSince) {
      EXPECT_EQ(Raw(HKEY_CURRENT_USER, "Software\\Classes\\Magnet\\Shell\\Open\\Command"), Sz(changed));
      EXPECT_FALSE(Raw(HKEY_CURRENT_USER, "Software\\Classes\\Magnet").has_value()) << "Quorvane's description goes";
      // This key did not exist before and now holds the client's new command, so it is left out of
      // the comparison; the other seven keys must still match.
      after.erase("HKEY_CURRENT_USER\\Software\\Classes\\Magnet");
    }
    for (const auto& [key, text] : after) EXPECT_EQ(text, before.at(key)) << key;
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Classes\\Magnet");
  }
}

TEST_F(InstallerRunsE2E, PerUserRunsWriteNothingUnderTheMachineEvenElevated) {
  const std::vector<std::string> machine = {"HKEY_LOCAL_MACHINE\\Software\\Classes", "HKEY_LOCAL_MACHINE\\Software\\Velmarc",
                                            "HKEY_LOCAL_MACHINE\\Software\\RegisteredApplications"};
  const auto before = Export(machine, exportFile_);
  ASSERT_EQ(RunAndWait("\"" + Product() + "\" /SILENT /User"), 0u);
  // Shows that the run did register something, so the unchanged machine keys are not just the
  // result of a run that did nothing.
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, kRegisteredApplications, "Quorvane"), Sz(kCapabilities)) << "registered for the user";
  EXPECT_EQ(Export(machine, exportFile_), before) << "after the take-over";
  ASSERT_EQ(RunAndWait("\"" + Product() + "\" /unregister /user /silent"), 0u);
  EXPECT_EQ(Export(machine, exportFile_), before) << "after the give-back";
}

// Wrong-typed settings: a silent run or /unregister must neither show a box (it would hold the
// setup: the run would not end) nor stop. The take-over writes proper strings over all four;
// /unregister does without them. All four at once: any one that stopped a run fails it.
TEST_F(InstallerRunsE2E, AWrongTypedSettingNeitherStopsNorHoldsInstallerRuns) {
  const char* settings[] = {"DefaultExe", "DefaultExeMagnet", "DefaultAssociation", "DefaultAssociationMagnet"};
  // The lengths are given explicitly because the data contains NULs, at which a plain literal
  // would end. The last one is 8 characters and 2 terminators, 10 bytes.
  const std::pair<DWORD, std::string> wrong[] = {
      {REG_DWORD, std::string("\1\0\0\0", 4)}, {REG_BINARY, std::string("\xC0\0", 2)},
      {REG_MULTI_SZ, std::string("C:\\a.exe\0\0", 10)}};
  const auto setAllWrong = [&](DWORD type, const std::string& data) {
    HKEY key = nullptr;
    // Creates the key if it is missing, which is the case on the first pass, before any run of the
    // product.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    for (const char* setting : settings)
      RegSetValueExA(key, setting, 0, type, reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()));
    RegCloseKey(key);
  };
  // A run ends in well under a second; six of them fit the test's limit even when each is slow.
  constexpr DWORD kRunLimitMs = 15000;
  // Three types with two runs each make six runs, at most 90 seconds by the limit of 15 seconds
  // per run.
  for (const auto& [type, data] : wrong) {
    SCOPED_TRACE("type " + std::to_string(type));
    setAllWrong(type, data);
    EXPECT_EQ(RunAndWait("\"" + Product() + "\" /silent /user", kRunLimitMs), 0u);
    for (const char* setting : settings) EXPECT_EQ(Raw(HKEY_CURRENT_USER, kSettingsKey, setting)->type, DWORD(REG_SZ)) << setting;
    EXPECT_EQ(Raw(HKEY_CURRENT_USER, kSettingsKey, "DefaultExe"), Sz(""));
    // Also holds on the second and third pass, because the /unregister that ended the pass before
    // has given the files back to the client.
    EXPECT_EQ(Raw(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociation"), Sz(client_)) << "the owner found";

    // The take-over has just replaced the settings with strings, so they are spoiled again for the
    // second run.
    setAllWrong(type, data);
    EXPECT_EQ(RunAndWait("\"" + Product() + "\" /unregister /silent /user", kRunLimitMs), 0u);
    // An exit code of 0 alone could come from a run that gave up early, so the removal of the
    // registration is checked as well.
    EXPECT_FALSE(Raw(HKEY_CURRENT_USER, "Software\\Classes\\Quorvane.Torrent\\Shell\\Open\\Command", "").has_value())
        << "the registration went";
  }
}

TEST_F(InstallerRunsE2E, DownloadAndRememberWhileTheUsersChoiceNamesQuorvaneKeepsTheStoredClient) {
  ASSERT_EQ(RunAndWait("\"" + Product() + "\" /silent"), 0u);
  // The starting point: the client is stored and DefaultExe is still empty after a plain
  // take-over.
  ASSERT_EQ(Raw(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociation"), Sz(client_));
  // From here on the product itself counts as the user's choice for torrent files. Remembering the
  // download must not put the product's own path in place of the stored client.
  PutString(HKEY_CURRENT_USER, std::string(kFileChoice) + "\\UserChoice", "ProgId", "Quorvane.Torrent");
  DownloadAndRemember();
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociation"), Sz(client_));
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, kSettingsKey, "DefaultExe"), Sz(client_)) << "later opens go straight to it";
}

}  // namespace
}  // namespace qv::test
