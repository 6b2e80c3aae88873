// The name the chooser shows for a program: its description or its base name.
#include <gtest/gtest.h>

#include <filesystem>

#include "assoc/AssocExt.h"
#include "assoc/tests/VersionInfoFixtures.h"

namespace qv {
namespace {

TEST(GetBaseName, DropsTheExtensionOfTheLastPathPartOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"my.client.exe", "my.client"},
      {"C:\\Tools\\my.client.exe", "C:\\Tools\\my.client"},
      {"NoDot", "NoDot"},
      {"C:\\my.dir\\client", "C:\\my.dir\\client"},
      {"C:name.exe", "C:name"},
      {"D:.x\\y", "D:.x\\y"},
      {"file.", "file"},
      {".hidden", ""},
      {"", ""},
  };
  for (const auto& [name, base] : cases) {
    std::string out = "unchanged";
    GetBaseName(name, out);
    EXPECT_EQ(out, base) << name;
  }
}

TEST(GetExeDescription, PathsThatNameNoProgramGiveTheBaseNameOfTheFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Tools\\my.client.exe", "my.client"},
      {"C:\\Tools\\NoDot", "NoDot"},
      {"C:client.exe", "client"},
      {"C:\\Tools\\", ""},
      {"", ""},
  };
  for (const auto& [path, description] : cases) {
    std::string out = "unchanged";
    GetExeDescription(path, out);
    EXPECT_EQ(out, description) << path;
  }
}

// The fallback takes the part after the last "\" or ":"; native paths have neither, so
// there it is the whole path without the extension.
std::string Fallback(const std::string& name) {
#ifdef _WIN32
  return name;
#else
  return test::VersionFixtureDir() + name;
#endif
}

TEST(GetExeDescription, NamesFixtureProgramsByDescriptionOrBaseName) {
  const std::pair<const char*, std::string> cases[] = {
      {"description.exe", "Fixture Client \xC3\xA9\xE2\x82\xAC"},
      {"other_case.exe", "Other Case"},
      {"no_fixed_info.exe", "Raw Fixture"},
      {"empty_description.exe", ""},
      {"two_tables.exe", Fallback("two_tables")},
      {"other_root_child.exe", Fallback("other_root_child")},
      {"past_parent.exe", Fallback("past_parent")},
      {"bad_signature.exe", Fallback("bad_signature")},
      {"bad_table_key.exe", Fallback("bad_table_key")},
      {"truncated_text.exe", Fallback("truncated_text")},
      {"no_version.exe", Fallback("no_version")},
      {"my.client.exe", Fallback("my.client")},
      {"NoDot", Fallback("NoDot")},
      {"not_a_program.exe", Fallback("not_a_program")},
      {"missing.program.exe", Fallback("missing.program")},
  };
  for (const auto& [file, description] : cases) {
    std::string out = "unchanged";
    GetExeDescription(test::VersionFixture(file), out);
    EXPECT_EQ(out, description) << file;
  }
}

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Programs in folders, and with names, in other scripts: the path reaches the file whole.
TEST(GetExeDescription, ProgramsInFoldersOfAnyScript) {
  const std::string base = test::VersionFixtureDir() + "scripts";
#ifdef _WIN32
  const std::string separator = "\\";
#else
  const std::string separator = "/";
#endif
  for (const std::string folder : {"Программы", "進撃の巨人", "\xF0\x9F\x8E\xAC Tools"}) {
    SCOPED_TRACE(folder);
    const std::string dir = base + separator + folder + separator;
    std::filesystem::create_directories(PathOf(dir));
    std::filesystem::copy_file(PathOf(test::VersionFixture("description.exe")), PathOf(dir + "клиент.exe"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(PathOf(test::VersionFixture("no_version.exe")), PathOf(dir + "巨人.exe"),
                               std::filesystem::copy_options::overwrite_existing);
    std::string out;
    GetExeDescription(dir + "клиент.exe", out);
    EXPECT_EQ(out, "Fixture Client \xC3\xA9\xE2\x82\xAC");
    GetExeDescription(dir + "巨人.exe", out);
    EXPECT_TRUE(out.ends_with("巨人")) << out;  // the base name, whole
  }
  std::filesystem::remove_all(PathOf(base));
}

TEST(GetExeDescription, AFolderGivesItsName) {
  std::string dir = test::VersionFixtureDir();
  dir.pop_back();
  std::string out;
  GetExeDescription(dir, out);
#ifdef _WIN32
  EXPECT_EQ(out, "verinfo_fixtures");
#else
  EXPECT_EQ(out, dir);
#endif
}

}  // namespace
}  // namespace qv
