// The stored preferences, on every registry backend.
#include <gtest/gtest.h>

#include "assoc/TorrentAssoc.h"
#include "platform/Exception.h"
#include "platform/Registry.h"
#include "platform/tests/RegistryBackends.h"

namespace qv::test {
namespace {

constexpr std::string_view kKeyPath = "Software\\Velmarc\\Quorvane";

// Each test starts and ends without the settings. SetUp deletes the parent key with everything
// below it, which also clears what a stopped run left behind.
class Preferences : public ::testing::TestWithParam<BackendFactory> {
 protected:
  void SetUp() override { backend_->DeleteKeyTree(RegRoot::CurrentUser, "Software\\Velmarc"); }
  void TearDown() override { backend_->DeleteKeyTree(RegRoot::CurrentUser, "Software\\Velmarc"); }

  // Gives the stored type and bytes, closing NUL included; a missing key and a missing value both
  // give nullopt.
  std::optional<std::pair<uint32_t, std::string>> Raw(std::string_view name) {
    auto key = backend_->OpenKey(RegRoot::CurrentUser, kKeyPath, regaccess::kRead);
    uint32_t type = 0;
    std::string data;
    if (key == nullptr || !key->QueryValue(name, type, data)) return std::nullopt;
    return std::make_pair(type, data);
  }

  void PutRaw(std::string_view name, uint32_t type, std::string_view data) {
    backend_->CreateKey(RegRoot::CurrentUser, kKeyPath, regaccess::kAllAccess)->SetValue(name, type, data);
  }

  // Declared before use_, which refers to it, so the backend outlives its use as the current
  // registry.
  std::unique_ptr<RegistryBackend> backend_ = GetParam().make();
  UseRegistry use_{*backend_};
};

// Reading is not free of side effects: it creates the key, but no value in it.
TEST_P(Preferences, FirstReadCreatesTheEmptySettingsKey) {
  EXPECT_EQ(ReadDefaultExe(false), "");
  EXPECT_NE(backend_->OpenKey(RegRoot::CurrentUser, kKeyPath, regaccess::kRead), nullptr);
  EXPECT_FALSE(Raw("DefaultExe").has_value()) << "reading writes no value";
}

TEST_P(Preferences, ClearingWritesAnEmptyStringValue) {
  SaveDefaultExe("", true);
  // Clearing keeps the value and stores a lone NUL, so it differs in the registry from a
  // preference never set, though both read as empty text.
  EXPECT_EQ(Raw("DefaultExeMagnet"), std::make_pair(regtype::kSz, std::string("\0", 1)));
  EXPECT_EQ(ReadDefaultExe(true), "");
}

TEST_P(Preferences, EachKindAndEachPreferenceHasItsOwnValue) {
  SaveDefaultExe("C:\\t.exe", false);
  SaveDefaultExe("C:\\m.exe", true);
  SaveDefaultAssociation("C:\\client.exe", false);
  SaveDefaultAssociation("C:\\mclient.exe", true);
  EXPECT_EQ(ReadDefaultExe(false), "C:\\t.exe");
  EXPECT_EQ(ReadDefaultExe(true), "C:\\m.exe");
  EXPECT_EQ(GetDefaultAssociation(false), "C:\\client.exe");
  EXPECT_EQ(GetDefaultAssociation(true), "C:\\mclient.exe");
  SaveDefaultExe("", false);
  EXPECT_EQ(ReadDefaultExe(true), "C:\\m.exe") << "storing one kind never touches the other";
  // The text has 14 characters and is stored with its NUL, hence 15.
  EXPECT_EQ(Raw("DefaultAssociationMagnet")->second, std::string("C:\\mclient.exe\0", 15));
}

TEST_P(Preferences, ExpandStringComesBackUnexpanded) {
  PutRaw("DefaultExe", regtype::kExpandSz, std::string("%ProgramFiles%\\p.exe\0", 21));
  EXPECT_EQ(ReadDefaultExe(false), "%ProgramFiles%\\p.exe");
}

// A value of the wrong type raises, where a missing one would read as empty. Saving afterwards
// needs no clean-up first.
TEST_P(Preferences, WrongTypeRaisesWithTheValueNameAndStoringReplacesIt) {
  PutRaw("DefaultExe", regtype::kDword, std::string("\x07\0\0\0", 4));
  try {
    ReadDefaultExe(false);
    FAIL() << "no exception";
  } catch (const ERegistryException& e) {
    EXPECT_EQ(e.Message(), "Invalid data type for 'DefaultExe'");
  }
  EXPECT_EQ(ReadDefaultExe(true), "") << "the other kind reads normally";
  SaveDefaultExe("C:\\p.exe", false);
  // The type is replaced along with the data, so the preference can be read again.
  EXPECT_EQ(Raw("DefaultExe")->first, regtype::kSz);
}

TEST_P(Preferences, NamesMatchWithoutRegardToCase) {
  // The value is stored in a different letter case from the "DefaultAssociationMagnet" that saving
  // uses, and must still be found.
  PutRaw("defaultassociationMAGNET", regtype::kSz, std::string("C:\\x.exe\0", 9));
  EXPECT_EQ(GetDefaultAssociation(true), "C:\\x.exe");
}

INSTANTIATE_TEST_SUITE_P(Backends, Preferences, ::testing::ValuesIn(RegistryBackendFactories()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qv::test
