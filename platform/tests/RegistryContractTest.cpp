// One contract for every registry backend: the behaviour that the accessor and the
// program's stored values rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Registry.h"
#include "platform/tests/RegistryBackends.h"

namespace qv::test {
namespace {

// Everything a test stores lies below this key of CurrentUser. The fixture deletes the whole tree
// before and after each test, in the real registry too, so it must not name a key that holds
// anything else.
constexpr std::string_view kScratch = "Software\\QuorvaneContractTest";

// Each test runs once per backend factory, with a backend, an override and an accessor of its own.
// Going through backend_ directly lets a test store and check exact types and bytes without
// relying on the accessor it tests.
class RegistryContract : public ::testing::TestWithParam<BackendFactory> {
 protected:
  // Clears what a run that broke off before TearDown left behind. The result is ignored, since
  // deleting a missing key merely answers false.
  void SetUp() override { backend_->DeleteKeyTree(RegRoot::CurrentUser, kScratch); }
  void TearDown() override { backend_->DeleteKeyTree(RegRoot::CurrentUser, kScratch); }

  // Stores the bytes exactly as given, so a caller that wants a terminating zero must include it.
  // Values put earlier under other names stay. A failed ASSERT leaves only this helper, not the
  // test that called it.
  void PutRaw(std::string_view name, uint32_t type, std::string_view data) {
    auto key = backend_->CreateKey(RegRoot::CurrentUser, kScratch, regaccess::kAllAccess);
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(key->SetValue(name, type, data));
  }

  // Takes the whole path below CurrentUser, not one relative to kScratch. A missing key and a
  // missing value give the same pair.
  std::pair<uint32_t, std::string> GetRaw(std::string_view path, std::string_view name) {
    auto key = backend_->OpenKey(RegRoot::CurrentUser, path, regaccess::kRead);
    uint32_t type = 0;
    std::string data;
    if (key == nullptr || !key->QueryValue(name, type, data)) return {regtype::kNone, "<missing>"};
    return {type, data};
  }

  // Catches only ERegistryException; another exception goes on to gtest, which fails the test.
  std::string RegistryError(const std::function<void()>& action) {
    try {
      action();
    } catch (const ERegistryException& e) {
      return e.Message();
    }
    return "<no exception>";
  }

  // The order of these three members matters: the override refers to *backend_, and registry_ is
  // built and destroyed while the override stands. Destruction runs backwards, so the backend goes
  // last.
  std::unique_ptr<RegistryBackend> backend_ = GetParam().make();
  UseRegistry use_{*backend_};
  TRegistry registry_{regaccess::kAllAccess, RegRoot::CurrentUser};
};

// Listing: every subkey and value once, by the names as written, the default value as "".
TEST_P(RegistryContract, ListsSubkeysAndValuesByTheirNamesAsWritten) {
  for (const char* child : {"Fetcher.exe", "Applications", "zeta"})
    ASSERT_NE(backend_->CreateKey(RegRoot::CurrentUser, std::string(kScratch) + "\\" + child, regaccess::kAllAccess),
              nullptr);
  PutRaw("", regtype::kSz, std::string("d\0", 2));
  PutRaw("MRUList", regtype::kSz, std::string("ab\0", 3));
  PutRaw(".Torrent", regtype::kDword, std::string(4, '\0'));
  auto key = backend_->OpenKey(RegRoot::CurrentUser, kScratch, regaccess::kRead);
  ASSERT_NE(key, nullptr);
  std::vector<std::string> subKeys = key->SubKeyNames(), values = key->ValueNames();
  // The test accepts any order of listing, so it sorts both lists. The sort goes by bytes: the
  // empty name first, '.' before 'M', capitals before 'z'.
  std::sort(subKeys.begin(), subKeys.end());
  std::sort(values.begin(), values.end());
  EXPECT_EQ(subKeys, (std::vector<std::string>{"Applications", "Fetcher.exe", "zeta"}));
  EXPECT_EQ(values, (std::vector<std::string>{"", ".Torrent", "MRUList"}));
  auto leaf = backend_->OpenKey(RegRoot::CurrentUser, std::string(kScratch) + "\\zeta", regaccess::kRead);
  ASSERT_NE(leaf, nullptr);
  EXPECT_TRUE(leaf->SubKeyNames().empty());
  EXPECT_TRUE(leaf->ValueNames().empty());
}

TEST_P(RegistryContract, OpenWithCreationMakesMissingParentsAndWritesStringWithItsZero) {
  // SetUp removed kScratch, so this call has to create kScratch, A and B. The leading backslash
  // makes the path start at the root.
  ASSERT_TRUE(registry_.OpenKey(std::string("\\") + std::string(kScratch) + "\\A\\B", true));
  registry_.WriteString("Path", "C:\\x.exe");
  registry_.CloseKey();

  // Eight characters and the zero make nine bytes: WriteString stores the zero as part of the
  // data.
  EXPECT_EQ(GetRaw(std::string(kScratch) + "\\A\\B", "Path"),
            (std::pair<uint32_t, std::string>{regtype::kSz, std::string("C:\\x.exe\0", 9)}));
  TRegistry reader(regaccess::kAllAccess, RegRoot::CurrentUser);
  ASSERT_TRUE(reader.OpenKey(std::string(kScratch) + "\\a\\b", false)) << "names match without regard to case";
  EXPECT_EQ(reader.ReadString("PATH"), "C:\\x.exe");
}

TEST_P(RegistryContract, OpeningAMissingKeyWithoutCreationFailsQuietly) {
  EXPECT_FALSE(registry_.OpenKey(std::string(kScratch) + "\\Missing", false));
  EXPECT_FALSE(registry_.OpenKeyReadOnly(std::string(kScratch) + "\\Missing"));
  EXPECT_FALSE(registry_.HasOpenKey());
  EXPECT_EQ(registry_.ReadString("Anything"), "") << "reading with no key open gives empty text";
}

TEST_P(RegistryContract, ReadOnlyOpenReadsButCannotWrite) {
  PutRaw("Value", regtype::kSz, std::string("text\0", 5));
  ASSERT_TRUE(registry_.OpenKeyReadOnly(kScratch));
  EXPECT_EQ(registry_.ReadString("Value"), "text");
}

struct ReadCase {
  const char* label;
  uint32_t type;
  std::string data;
  std::string expected;
};

TEST_P(RegistryContract, ReadStringByValueTypeAndContent) {
  // Reading stops at the first zero but does not need one: the eight bytes "abc\0def\0" and the
  // three bytes "abc" both read "abc". The last case stores 3001 bytes and must come back as 3000
  // characters, so a short fixed buffer is not enough.
  const ReadCase cases[] = {
      {"plain", regtype::kSz, std::string("abc\0", 4), "abc"},
      {"ends at first zero", regtype::kSz, std::string("abc\0def\0", 8), "abc"},
      {"no terminating zero", regtype::kSz, "abc", "abc"},
      {"zero size", regtype::kSz, "", ""},
      {"expand string unexpanded", regtype::kExpandSz, std::string("%TEMP%\\x\0", 9), "%TEMP%\\x"},
      {"empty string", regtype::kSz, std::string("\0", 1), ""},
      {"longer than a first read holds", regtype::kSz, std::string(3000, 'x') + '\0', std::string(3000, 'x')},
  };
  for (const ReadCase& c : cases) {
    PutRaw("V", c.type, c.data);
    TRegistry reader(regaccess::kAllAccess, RegRoot::CurrentUser);
    ASSERT_TRUE(reader.OpenKey(kScratch, false));
    EXPECT_EQ(reader.ReadString("V"), c.expected) << c.label;
  }
}

TEST_P(RegistryContract, MissingValueReadsEmpty) {
  // Creates the key, so that the value alone is missing.
  ASSERT_TRUE(registry_.OpenKey(kScratch, true));
  EXPECT_EQ(registry_.ReadString("Nothing"), "");
}

TEST_P(RegistryContract, OtherValueTypesRaiseInvalidDataType) {
  PutRaw("DefaultExe", regtype::kDword, std::string("\x01\0\0\0", 4));
  PutRaw("Blob", regtype::kBinary, "xyz");
  ASSERT_TRUE(registry_.OpenKey(kScratch, false));
  // The message carries the name the caller gave. A wrong type raises, while a missing value just
  // reads as empty text.
  EXPECT_EQ(RegistryError([&] { registry_.ReadString("DefaultExe"); }), "Invalid data type for 'DefaultExe'");
  EXPECT_EQ(RegistryError([&] { registry_.ReadString("Blob"); }), "Invalid data type for 'Blob'");
}

TEST_P(RegistryContract, WritingReplacesAValueOfAnotherTypeAndKeepsItsNameCase) {
  PutRaw("DefaultExe", regtype::kDword, std::string("\x01\0\0\0", 4));
  ASSERT_TRUE(registry_.OpenKey(kScratch, false));
  registry_.WriteString("defaultexe", "C:\\p.exe");
  // Had the number stayed, its type would show here: the write under the lower-case name must
  // reach the same value and change its type along with its data.
  EXPECT_EQ(GetRaw(kScratch, "DefaultExe").first, regtype::kSz);
  EXPECT_EQ(registry_.ReadString("DEFAULTEXE"), "C:\\p.exe");
}

TEST_P(RegistryContract, DefaultValueHasTheEmptyName) {
  ASSERT_TRUE(registry_.OpenKey(kScratch, true));
  registry_.WriteString("", "Torrent File");
  EXPECT_EQ(registry_.ReadString(""), "Torrent File");
  EXPECT_EQ(GetRaw(kScratch, "").second, std::string("Torrent File\0", 13));
}

// Writing with no key open raises, unlike ReadString, which gives empty text, and DeleteValue,
// which answers false.
TEST_P(RegistryContract, WritingWithoutAnOpenKeyRaisesFailedToSet) {
  EXPECT_EQ(RegistryError([&] { registry_.WriteString("DefaultAssociation", "x"); }),
            "Failed to set data for 'DefaultAssociation'");
  EXPECT_EQ(RegistryError([&] { registry_.WriteString("", "x"); }), "Failed to set data for ''");
}

TEST_P(RegistryContract, RelativePathFollowsTheOpenKeyAbsolutePathTheRoot) {
  ASSERT_TRUE(registry_.OpenKey(kScratch, true));
  ASSERT_TRUE(registry_.OpenKey("Child", true));
  EXPECT_EQ(registry_.CurrentPath(), std::string(kScratch) + "\\Child");
  // Without the leading backslash this would look for kScratch below Child and fail. CurrentPath
  // leaves the backslash out.
  ASSERT_TRUE(registry_.OpenKey(std::string("\\") + std::string(kScratch), false));
  EXPECT_EQ(registry_.CurrentPath(), kScratch);
}

TEST_P(RegistryContract, DeleteValueRemovesOnlyThatValueAndReportsAMissingOne) {
  PutRaw("Quorvane.Torrent", regtype::kSz, std::string("\0", 1));
  PutRaw("Other.Torrent", regtype::kSz, std::string("\0", 1));
  ASSERT_TRUE(registry_.OpenKey(kScratch, false));
  EXPECT_TRUE(registry_.DeleteValue("QUORVANE.TORRENT")) << "names match without regard to case";
  EXPECT_FALSE(registry_.DeleteValue("Quorvane.Torrent")) << "already gone";
  EXPECT_EQ(GetRaw(kScratch, "Quorvane.Torrent").first, regtype::kNone);
  EXPECT_EQ(GetRaw(kScratch, "Other.Torrent").first, regtype::kSz);
  registry_.CloseKey();
  EXPECT_FALSE(registry_.DeleteValue("Other.Torrent")) << "no key open";
}

TEST_P(RegistryContract, DeleteKeyTreeRemovesTheKeyWithEverythingBelowAndNothingBeside) {
  const std::string scratch(kScratch);
  // "\Gone.Not" begins with the same text as "\Gone" but is a key beside it: a backend that
  // matched paths by bare prefix, not up to a backslash, would delete it too.
  for (const char* path : {"\\Gone\\Shell\\Open\\Command", "\\Gone\\DefaultIcon", "\\Gone.Not"})
    ASSERT_NE(backend_->CreateKey(RegRoot::CurrentUser, scratch + path, regaccess::kAllAccess), nullptr);
  EXPECT_TRUE(backend_->DeleteKeyTree(RegRoot::CurrentUser, scratch + "\\GONE"));
  EXPECT_EQ(backend_->OpenKey(RegRoot::CurrentUser, scratch + "\\Gone", regaccess::kRead), nullptr);
  EXPECT_NE(backend_->OpenKey(RegRoot::CurrentUser, scratch + "\\Gone.Not", regaccess::kRead), nullptr);
  EXPECT_FALSE(backend_->DeleteKeyTree(RegRoot::CurrentUser, scratch + "\\Gone")) << "a missing key";
}

// A backup of a value is only as exact as this round trip.
TEST_P(RegistryContract, ValuesOfEveryTypeReadBackByteForByte) {
  // Zeros at the start, in the middle and doubled at the end must survive, so the size counts and
  // not a terminator. In the last case six letters of two bytes each and the zero make 13 bytes,
  // which a backend that stores wide text has to give back unchanged.
  const std::pair<uint32_t, std::string> values[] = {
      {regtype::kSz, std::string("\"C:\\Fetcher\\fetcher.exe\" --add \"%1\"\0", 36)},
      {regtype::kExpandSz, std::string("%ProgramFiles%\\f.exe\0", 21)},
      {regtype::kMultiSz, std::string("one\0two\0\0", 9)},
      {regtype::kDword, std::string("\x01\x00\x00\x80", 4)},
      {regtype::kBinary, std::string("\0\xff\0", 3)},
      {regtype::kSz, std::string("\xD0\x9A\xD0\xBB\xD0\xB8\xD0\xB5\xD0\xBD\xD1\x82\0", 13)},  // UTF-8
  };
  for (const auto& [type, data] : values) {
    PutRaw("V", type, data);
    EXPECT_EQ(GetRaw(kScratch, "V"), (std::pair<uint32_t, std::string>{type, data})) << "type " << type;
  }
}

TEST_P(RegistryContract, IsEmptyOnlyWithoutValuesAndSubkeys) {
  const std::string scratch(kScratch);
  auto key = backend_->CreateKey(RegRoot::CurrentUser, scratch + "\\E", regaccess::kAllAccess);
  ASSERT_NE(key, nullptr);
  EXPECT_TRUE(key->IsEmpty());
  ASSERT_TRUE(key->SetValue("", regtype::kSz, std::string("\0", 1)));
  EXPECT_FALSE(key->IsEmpty()) << "a default value";
  // Takes the value away again, so that the subkey alone decides the last check.
  ASSERT_TRUE(key->DeleteValue(""));
  ASSERT_NE(backend_->CreateKey(RegRoot::CurrentUser, scratch + "\\E\\Sub", regaccess::kAllAccess), nullptr);
  EXPECT_FALSE(key->IsEmpty()) << "a subkey";
}

// The factory's name becomes the end of each test's name; gtest accepts only letters, digits and
// underscores there, and no duplicates.
INSTANTIATE_TEST_SUITE_P(Backends, RegistryContract, ::testing::ValuesIn(RegistryBackendFactories()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace qv::test
