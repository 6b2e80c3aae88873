// The name the chooser shows for a program: its description or its base name.
#include <gtest/gtest.h>

#include <filesystem>

#include "assoc/AssocExt.h"
#include "assoc/tests/VersionInfoFixtures.h"

namespace qv {
namespace {

// The last dot counts only when it comes after the last backslash or drive colon. In
// "C:\my.dir\client" the dot belongs to the folder, so nothing is cut; ".hidden" starts with its
// dot and becomes empty.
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
    // Starts with text so that a call that leaves the output alone cannot pass, above all where
    // the expected result is empty.
    std::string out = "unchanged";
    GetBaseName(name, out);
    EXPECT_EQ(out, base) << name;
  }
}

// Unlike GetBaseName, the result here loses its folder too. Backslash, slash and drive colon all
// end the folder part, so "C:client.exe" gives "client" and "C:\Tools\" gives nothing.
TEST(GetExeDescription, PathsThatNameNoProgramGiveTheBaseNameOfTheFileName) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Tools\\my.client.exe", "my.client"},
      {"C:\\Tools\\NoDot", "NoDot"},
      {"C:client.exe", "client"},
      {"C:\\Tools\\", ""},
      {"C:/Tools/my.client.exe", "my.client"},
      {"/opt/tools.d/client", "client"},
      {"C:\\a.b/c\\d.e/tool.x.exe", "tool.x"},
      {"", ""},
  };
  for (const auto& [path, description] : cases) {
    std::string out = "unchanged";
    GetExeDescription(path, out);
    EXPECT_EQ(out, description) << path;
  }
}

TEST(GetExeDescription, NamesFixtureProgramsByDescriptionOrBaseName) {
  // The first four have a description that can be read. An empty description is still an answer
  // and is returned as it is; the base name is used only where no description could be obtained.
  const std::pair<const char*, std::string> cases[] = {
      {"description.exe", "Fixture Client \xC3\xA9\xE2\x82\xAC"},
      {"other_case.exe", "Other Case"},
      {"no_fixed_info.exe", "Raw Fixture"},
      {"empty_description.exe", ""},
      {"two_tables.exe", "two_tables"},
      {"other_root_child.exe", "other_root_child"},
      {"past_parent.exe", "past_parent"},
      {"bad_signature.exe", "bad_signature"},
      {"bad_table_key.exe", "bad_table_key"},
      {"truncated_text.exe", "truncated_text"},
      {"no_version.exe", "no_version"},
      {"my.client.exe", "my.client"},
      {"NoDot", "NoDot"},
      {"not_a_program.exe", "not_a_program"},
      {"missing.program.exe", "missing.program"},
  };
  for (const auto& [file, description] : cases) {
    std::string out = "unchanged";
    GetExeDescription(test::VersionFixture(file), out);
    EXPECT_EQ(out, description) << file;
  }
}

// Going through u8string makes the path read the bytes as UTF-8; on Windows a plain std::string
// would be taken in the active code page.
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
    // An existing folder is no error, and the copies below overwrite, so leftovers of a stopped
    // run do not get in the way.
    std::filesystem::create_directories(PathOf(dir));
    std::filesystem::copy_file(PathOf(test::VersionFixture("description.exe")), PathOf(dir + "клиент.exe"),
                               std::filesystem::copy_options::overwrite_existing);
    // Without version information the name itself is the result, which also tests cutting a path
    // made of multi-byte characters.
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
  // Drops the closing separator. With it the last path part would be empty, and so would the
  // result.
  dir.pop_back();
  std::string out;
  GetExeDescription(dir, out);
  EXPECT_EQ(out, "verinfo_fixtures");
}

}  // namespace
}  // namespace qv
