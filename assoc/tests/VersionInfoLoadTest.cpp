// Both ways of getting a program's version resource, over the same fixture programs: the
// reader's own loader (the Windows loader in the Windows build, the PE file reader natively)
// and the portable PE reader over the file's bytes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "assoc/PeResource.h"
#include "assoc/tests/VersionInfoFixtures.h"
#include "assoc/uVersionInfo.h"
#include "platform/Exception.h"

namespace qv {
namespace {

using test::VersionFixture;

// A reader together with whatever holds its bytes.
struct Opened {
  // Declared before the reader so that it is destroyed after it. Moving the struct hands over the
  // vector's buffer without relocating the bytes, so a view into them stays valid when an Opened
  // is returned. It stays empty for ByFileName.
  std::vector<uint8_t> file;
  std::unique_ptr<TVersionInfo> info;
};

using Loader = std::function<Opened(const std::string& path)>;

Opened ByFileName(const std::string& path) {
  Opened opened;
  // The explicit string_view selects the constructor that takes a path, as opposed to those for
  // raw bytes or a caller's module.
  opened.info = std::make_unique<TVersionInfo>(std::string_view(path));
  return opened;
}

Opened ByPeReader(const std::string& path) {
  Opened opened;
  opened.file = test::ReadFixtureBytes(path);
  // The lookup runs over opened.file, not a local vector, because a local one would be gone once
  // the reader is returned. The arguments are the resource type, 16, and then the name, 1;
  // FindResourceA takes them the other way round.
  opened.info = std::make_unique<TVersionInfo>(FindPeResource(opened.file, 16, 1));
  return opened;
}

// What one fixture must give. The members are independent of each other: past_parent.exe fails its
// walk yet keeps one string, and bad_signature.exe fails yet still reports fixed information.
struct FixtureCase {
  const char* file;
  bool walks;
  const char* description;  // nullptr: "Key not found"
  bool fixedInfo;
  size_t strings;
};

// An empty description and nullptr are different outcomes: empty_description.exe has the key with
// no text, so the lookup succeeds, while two_tables.exe walks to the end and the lookup still
// throws.
const FixtureCase kFixtures[] = {
    {"description.exe", true, "Fixture Client \xC3\xA9\xE2\x82\xAC", true, 3},
    {"two_tables.exe", true, nullptr, true, 2},
    {"other_case.exe", true, "Other Case", true, 1},
    {"no_fixed_info.exe", true, "Raw Fixture", false, 1},
    {"other_root_child.exe", true, nullptr, false, 0},
    {"empty_description.exe", true, "", false, 2},
    {"past_parent.exe", false, nullptr, false, 1},
    {"bad_signature.exe", false, nullptr, true, 0},
    {"bad_table_key.exe", false, nullptr, false, 0},
    {"truncated_text.exe", false, nullptr, false, 0},
};

// Runs every fixture through one loader. GetInfo comes first because the fixed information and the
// strings checked after it are results of the walk.
void CheckFixtures(const Loader& load) {
  for (const FixtureCase& c : kFixtures) {
    SCOPED_TRACE(c.file);
    Opened opened = load(VersionFixture(c.file));
    TVersionInfo& info = *opened.info;
    EXPECT_EQ(info.GetInfo(), c.walks);
    EXPECT_EQ(info.GetFixedInfo().has_value(), c.fixedInfo);
    EXPECT_EQ(info.GetStrings().size(), c.strings);
    // The marker shows whether the lookup wrote to its output: a found key must replace it, even
    // with empty text, and a throwing lookup must leave it alone.
    std::string value = "unchanged";
    if (c.description != nullptr) {
      info.GetKeyValue("FileDescription", value);
      EXPECT_EQ(value, c.description);
    } else {
      // Takes any Exception without comparing its message, since this branch serves both failed
      // walks and complete walks that lack the key.
      EXPECT_THROW(info.GetKeyValue("FileDescription", value), Exception);
      EXPECT_EQ(value, "unchanged");
    }
  }
}

TEST(VersionInfoLoad, ReaderOwnLoaderReadsTheFixtures) { CheckFixtures(ByFileName); }

TEST(VersionInfoLoad, PortablePeReaderReadsTheFixtures) { CheckFixtures(ByPeReader); }

TEST(VersionInfoLoad, BothLoadersAgreeOnTablesAndTranslations) {
  for (const char* file : {"description.exe", "two_tables.exe", "other_case.exe"}) {
    SCOPED_TRACE(file);
    Opened a = ByFileName(VersionFixture(file));
    Opened b = ByPeReader(VersionFixture(file));
    ASSERT_TRUE(a.info->GetInfo());
    ASSERT_TRUE(b.info->GetInfo());
    EXPECT_EQ(a.info->GetTranslations(), b.info->GetTranslations());
    // Fatal on a mismatch, because the loop below indexes both lists with one counter.
    ASSERT_EQ(a.info->GetStrings().size(), b.info->GetStrings().size());
    for (size_t i = 0; i < a.info->GetStrings().size(); ++i) {
      const auto& [nameA, valueA] = a.info->GetStrings()[i];
      const auto& [nameB, valueB] = b.info->GetStrings()[i];
      EXPECT_EQ(nameA, nameB);
      EXPECT_EQ(valueA.Value, valueB.Value);
      EXPECT_EQ(valueA.Language, valueB.Language);
      EXPECT_EQ(valueA.CodePage, valueB.CodePage);
    }
  }
  // Agreement alone would also hold if both loaders were wrong in the same way, so a few results
  // are pinned to known numbers.
  Opened two = ByFileName(VersionFixture("two_tables.exe"));
  ASSERT_TRUE(two.info->GetInfo());
  EXPECT_EQ(two.info->GetStrings()[0].second.Language, 0x0407);
  EXPECT_EQ(two.info->GetStrings()[0].second.CodePage, 0x04E4);
  Opened other = ByFileName(VersionFixture("other_case.exe"));
  ASSERT_TRUE(other.info->GetInfo());
  // Each translation has the language in its low word and the code page in its high word:
  // 0x04E40407 is language 0x0407 with code page 0x04E4. The order of the pairs counts too.
  EXPECT_EQ(other.info->GetTranslations(), (std::vector<uint32_t>{0x04E40407, 0x04B00409}));
}

TEST(VersionInfoLoad, ProgramWithoutVersionResourceIsNoResource) {
  // The failure has to come from making the reader, before any walk, and both loaders must word it
  // alike.
  for (const Loader& load : {Loader(ByFileName), Loader(ByPeReader)}) {
    try {
      load(VersionFixture("no_version.exe"));
      ADD_FAILURE() << "a reader was made";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Unable to load version info resource");
    }
  }
}

// What the system reports when a path cannot be loaded as a data image.
TEST(VersionInfoLoad, UnloadableFilesRaiseTheSystemError) {
  // Only the file that exists but is no program has its code pinned; for the missing file and the
  // folder, an EOSError of whatever code will do.
  struct Case {
    std::string path;
    unsigned long code;  // 0: any
  };
  const Case cases[] = {
      {VersionFixture("missing.exe"), 0},
      {test::VersionFixtureDir(), 0},
      {VersionFixture("not_a_program.exe"), 193},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    try {
      TVersionInfo info(std::string_view(c.path));
      ADD_FAILURE() << "loaded";
    } catch (const EOSError& e) {
      if (c.code != 0) {
        EXPECT_EQ(e.ErrorCode(), c.code);
      }
      // Built from the code the exception itself carries, so the check also works where the code
      // is not pinned. For 193 it is "System Error.  Code: 193." followed by CR LF.
      const std::string head = "System Error.  Code: " + std::to_string(e.ErrorCode()) + ".\r\n";
      EXPECT_EQ(e.Message().substr(0, head.size()), head);
      // Some text describing the error must follow the heading, and it must not end in a line
      // feed.
      EXPECT_GT(e.Message().size(), head.size());
      EXPECT_NE(e.Message().back(), '\n');
    }
  }
}

#ifdef _WIN32
// A reader made over a module that the caller loaded leaves the module loaded.
TEST(VersionInfoLoad, ReaderOverACallersModuleLeavesItLoaded) {
  // Loading as a data file maps the program without running its code or resolving its imports,
  // which is enough for reading resources.
  HMODULE module = LoadLibraryExA(VersionFixture("description.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  {
    // The inner scope destroys the reader before the module is probed below. GetKeyValue is called
    // without GetInfo here, so the lookup has to run the walk itself.
    TVersionInfo info(static_cast<void*>(module));
    EXPECT_FALSE(info.OwnsModule());
    std::string value;
    info.GetKeyValue("FileDescription", value);
    EXPECT_EQ(value, "Fixture Client \xC3\xA9\xE2\x82\xAC");
  }
  // Finding the resource through the same handle shows that the module is still mapped; the test
  // then releases it, as the caller that loaded it.
  EXPECT_NE(FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(16)), nullptr);
  FreeLibrary(module);
}
#else
TEST(VersionInfoLoad, ReaderOverACallersImageLeavesItToTheCaller) {
  // Natively the untyped pointer leads to a PeImage, where Windows has a module handle. The image
  // is declared first so that it outlives the reader.
  PeImage image(test::ReadFixtureBytes(VersionFixture("description.exe")));
  TVersionInfo info(static_cast<void*>(&image));
  EXPECT_FALSE(info.OwnsModule());
  std::string value;
  info.GetKeyValue("FileDescription", value);
  EXPECT_EQ(value, "Fixture Client \xC3\xA9\xE2\x82\xAC");
}
#endif

}  // namespace
}  // namespace qv
