// quorvane.exe taking over the associations for real, on the test prefix's registry, from a
// stand-in torrent client registered for all users. Wine's HKEY_CLASSES_ROOT shows only the
// machine-wide classes, so the client is registered there.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/WindowProbe_win.h"
#include "tests/support/Process_win.h"

namespace qv::test {
namespace {

constexpr const char* kClientProgId = "QvStandIn.Torrent";
constexpr const char* kSettingsKey = "Software\\Velmarc\\Quorvane";

struct KeyRef {
  HKEY root;
  std::string path;
};

// Every key these tests create or make the product create.
std::vector<KeyRef> TouchedKeys() {
  std::vector<KeyRef> keys;
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
    for (const char* name : {".torrent", "Torrent File", "Magnet", kClientProgId})
      keys.push_back({root, std::string("Software\\Classes\\") + name});
  keys.push_back({HKEY_CURRENT_USER, "Software\\Velmarc"});
  return keys;
}

void DeleteTouchedKeys() {
  for (const KeyRef& key : TouchedKeys()) {
    RegDeleteTreeA(key.root, key.path.c_str());
    RegDeleteKeyA(key.root, key.path.c_str());
  }
}

void PutString(HKEY root, const std::string& path, const std::string& name, const std::string& data) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
  RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>(data.size() + 1));
  RegCloseKey(key);
}

struct RawValue {
  DWORD type;
  std::string data;
  bool operator==(const RawValue&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RawValue& value) {
  return out << "type " << value.type << " \"" << value.data << "\"";
}

std::optional<RawValue> Raw(HKEY root, const std::string& path, const std::string& name = "") {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, size = 0;
  std::optional<RawValue> value;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    std::string data(size, '\0');
    if (RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
        ERROR_SUCCESS)
      value = RawValue{type, data.substr(0, size)};
  }
  RegCloseKey(key);
  return value;
}

RawValue Sz(const std::string& text) { return {REG_SZ, text + '\0'}; }

// Every value below a key, by "root\\path|name".
void Dump(HKEY root, const std::string& path, std::map<std::string, RawValue>& out) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  const std::string label = (root == HKEY_CURRENT_USER ? "HKCU\\" : "HKLM\\") + path + "|";
  char name[16384];
  std::string data(65536, '\0');
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = sizeof name, type = 0, size = static_cast<DWORD>(data.size());
    if (RegEnumValueA(key, i, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
      break;
    out[label + std::string(name, nameLength)] = RawValue{type, data.substr(0, size)};
  }
  std::vector<std::string> children;
  for (DWORD i = 0;; ++i) {
    DWORD nameLength = sizeof name;
    if (RegEnumKeyExA(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    children.emplace_back(name, nameLength);
  }
  RegCloseKey(key);
  for (const std::string& child : children) Dump(root, path + "\\" + child, out);
}

std::map<std::string, RawValue> Snapshot() {
  std::map<std::string, RawValue> values;
  for (const KeyRef& key : TouchedKeys()) Dump(key.root, key.path, values);
  return values;
}

class TakeOverE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    DeleteTouchedKeys();
    ASSERT_TRUE(CopyFileA(RecorderPath().c_str(), client_.c_str(), FALSE));
    const std::string command = "\"" + client_ + "\" \"%1\"";
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\.torrent", "", kClientProgId);
    PutString(HKEY_LOCAL_MACHINE, std::string("Software\\Classes\\") + kClientProgId + "\\Shell\\Open\\Command", "",
              command);
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Magnet", "URL Protocol", "");
    PutString(HKEY_LOCAL_MACHINE, "Software\\Classes\\Magnet\\Shell\\Open\\Command", "", command);
  }

  void TearDown() override {
    DeleteTouchedKeys();
    DeleteFileA(client_.c_str());
    RemoveDirectoryA(dir_.c_str());
  }

  std::string Product() const { return ProductPath(); }

  std::string dir_ = MakeTempDir("takeover");
  std::string client_ = dir_ + "client.exe";
};

TEST_F(TakeOverE2E, SilentRunRegistersTheProductUnderBothRootsAndRemembersTheClient) {
  EXPECT_EQ(RunAndWait("\"" + Product() + "\" /silent"), 0u);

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
  };
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    for (const auto& [where, value] : expected) {
      const size_t bar = where.find('|');
      EXPECT_EQ(Raw(root, where.substr(0, bar), where.substr(bar + 1)), value)
          << (root == HKEY_CURRENT_USER ? "HKCU\\" : "HKLM\\") << where;
    }
  }
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociation"), Sz(client_));
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, kSettingsKey, "DefaultAssociationMagnet"), Sz(client_));
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, kSettingsKey, "DefaultExe"), Sz(""));
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, kSettingsKey, "DefaultExeMagnet"), Sz(""));
}

TEST_F(TakeOverE2E, SecondRunChangesNothing) {
  ASSERT_EQ(RunAndWait("\"" + Product() + "\" /SILENT"), 0u);
  // A per-user value that a second writing of the records would replace.
  PutString(HKEY_CURRENT_USER, "Software\\Classes\\Torrent File\\DefaultIcon", "", "marker,1");
  PutString(HKEY_CURRENT_USER, "Software\\Classes\\Magnet\\DefaultIcon", "", "marker,2");
  const auto before = Snapshot();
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
  EXPECT_EQ(product.Wait(0), std::nullopt) << "the box holds the run until it is answered";
  PressOk(box->window);
  EXPECT_EQ(product.Wait(10000), 0u);
  EXPECT_EQ(Raw(HKEY_CURRENT_USER, "Software\\Classes\\Torrent File\\Shell\\Open\\Command"),
            Sz("\"" + Product() + "\" \"%1\""));
}

// A string value read through the registry's UTF-16 side, so no code page of the test's
// stands between the stored value and the comparison.
std::optional<std::wstring> WideValue(HKEY root, const std::string& path, const std::string& name = "") {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, Wide(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return std::nullopt;
  DWORD type = 0, size = 0;
  std::optional<std::wstring> value;
  const std::wstring wideName = Wide(name);
  if (RegQueryValueExW(key, wideName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    std::wstring data(size / sizeof(wchar_t), L'\0');
    if (RegQueryValueExW(key, wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) ==
        ERROR_SUCCESS)
      value = data.substr(0, data.find(L'\0'));
  }
  RegCloseKey(key);
  return value;
}

TEST_F(TakeOverE2E, RunFromAFolderOfAnotherScriptRegistersThatExactPath) {
  const std::string folder = MakeTempDir("Квор-進撃-\xF0\x9F\x8E\xAC");
  const std::string product = folder + "quorvane.exe";
  ASSERT_TRUE(CopyTo(ProductPath(), product));
  // The earlier owner lives in such a folder too.
  const std::string clientFolder = MakeTempDir("Клиент");
  const std::string client = clientFolder + "клиент.exe";
  ASSERT_TRUE(CopyTo(RecorderPath(), client));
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

}  // namespace
}  // namespace qv::test
