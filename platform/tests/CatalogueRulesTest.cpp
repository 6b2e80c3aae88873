// The translations as their files hold them: the program's catalogues (po/*.po against
// po/quorvane.pot) and Setup's texts (installer/lang/*.nsh beside NSIS's own language files).
// msgfmt and msgcmp in the build already refuse untranslated, fuzzy and ill-formatted
// entries; these rules are the ones they do not know: access keys, and which texts share a
// window.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

std::string Unescape(const std::string& quoted) {
  std::string out;
  for (size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] != '\\' || i + 1 == quoted.size()) {
      out += quoted[i];
      continue;
    }
    const char c = quoted[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
  }
  return out;
}

struct Entry {
  std::string translation;
  bool fuzzy = false;
};

// msgid -> msgstr of a .po or .pot file; the header left out.
std::map<std::string, Entry> ReadPo(const fs::path& path) {
  std::map<std::string, Entry> entries;
  std::string id, str, *current = nullptr;
  bool fuzzy = false, nextFuzzy = false;
  const auto flush = [&] {
    if (!id.empty()) entries[id] = {str, fuzzy};
    id.clear();
    str.clear();
    current = nullptr;
  };
  std::istringstream lines(ReadFile(path));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("#,", 0) == 0 && line.find("fuzzy") != std::string::npos) nextFuzzy = true;
    if (line.rfind("msgid ", 0) == 0) {
      flush();
      fuzzy = nextFuzzy;
      nextFuzzy = false;
      current = &id;
      line.erase(0, 6);
    } else if (line.rfind("msgstr ", 0) == 0) {
      current = &str;
      line.erase(0, 7);
    }
    if (current != nullptr && line.size() >= 2 && line.front() == '"' && line.back() == '"')
      *current += Unescape(line.substr(1, line.size() - 2));
  }
  flush();
  return entries;
}

// The printf conversions in order ("%s", "%d", ...).
std::vector<std::string> Conversions(const std::string& text) {
  std::vector<std::string> found;
  static const std::regex conversion("%[-+ #0-9.]*[a-zA-Z%]");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion); it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  return found;
}

// The access keys of a caption: the letters after single ampersands ("&&" is an ampersand),
// in lower case (ASCII; others as they are).
std::vector<std::string> AccessKeys(const std::string& caption) {
  std::vector<std::string> keys;
  for (size_t i = 0; i + 1 < caption.size(); ++i) {
    if (caption[i] != '&') continue;
    if (caption[i + 1] == '&') {
      ++i;
      continue;
    }
    const auto lead = static_cast<unsigned char>(caption[i + 1]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    std::string key = caption.substr(i + 1, length);
    if (length == 1) key[0] = static_cast<char>(std::tolower(lead));
    keys.push_back(key);
  }
  return keys;
}

const fs::path kSource = QV_SOURCE_DIR;

std::vector<fs::path> FilesIn(const fs::path& folder, const std::string& extension) {
  std::vector<fs::path> files;
  for (const auto& item : fs::directory_iterator(folder))
    if (item.path().extension() == extension) files.push_back(item.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Texts that one window shows together: their access keys must differ.
struct WindowTexts {
  const char* window;
  std::vector<std::string> texts;
};
const WindowTexts kWindows[] = {
    {"the chooser",
     {"Play && Download", "by Zantrope", "Download only", "by ", "another app. Click to select", "Remember my choice",
      "Cancel", "Translate to "}},
    // English keeps its design there, where Send and Save share S; translations do not.
    {"the report dialog", {"&OK", "&Send", "&Save", "&Details"}},
    {"the settings window",
     {"&Torrent files", "&Magnet links", "When I open one:", "Ask me every time", "Play && Download with Zantrope",
      "Download with the client", "Download client:", "Another app...", "Opens them now:", "Open them with Quorvane",
      "OK", "Cancel", "&Apply"}},
};

TEST(CatalogueRules, EveryCatalogueTranslatesEveryTextWithItsPlaceholdersAndAccessKeys) {
  const auto templateTexts = ReadPo(kSource / "po" / "quorvane.pot");
  ASSERT_GT(templateTexts.size(), 30u);
  const auto catalogues = FilesIn(kSource / "po", ".po");
  ASSERT_GE(catalogues.size(), 13u);
  for (const fs::path& po : catalogues) {
    SCOPED_TRACE(po.filename().string());
    const auto entries = ReadPo(po);
    for (const auto& [id, unused] : templateTexts) {
      SCOPED_TRACE(id);
      const auto entry = entries.find(id);
      ASSERT_NE(entry, entries.end()) << "missing";
      const std::string& text = entry->second.translation;
      EXPECT_FALSE(text.empty()) << "untranslated";
      EXPECT_FALSE(entry->second.fuzzy) << "fuzzy";
      EXPECT_EQ(Conversions(text), Conversions(id));
      // A single ampersand where the English has none would underline the next letter: a
      // literal one is doubled.
      EXPECT_EQ(AccessKeys(text).size(), AccessKeys(id).size()) << text;
    }
    for (const WindowTexts& window : kWindows) {
      std::set<std::string> keys;
      for (const std::string& id : window.texts) {
        ASSERT_TRUE(templateTexts.contains(id)) << id << " is no longer a text of " << window.window;
        for (const std::string& key : AccessKeys(entries.at(id).translation))
          EXPECT_TRUE(keys.insert(key).second) << "access key " << key << " twice in " << window.window;
      }
    }
  }
}

// Setup's texts: each language file has every text of the English one, and on the page that
// chooses the installation type the access keys differ from each other and from those of
// NSIS's buttons there (Back, Next, Cancel) in that language.
const std::set<std::string> kSetupBoxTexts = {"NoPlayer", "NotWritable", "NeedsAdmin", "UnNeedsAdmin"};

// Setup's texts of one language file, by name.
std::map<std::string, std::string> ReadSetupTexts(const fs::path& file) {
  static const std::regex langString(R"re(^LangString (\w+) \$\{LANG_\w+\} "(.*)"\s*$)re");
  std::map<std::string, std::string> texts;
  std::istringstream lines(ReadFile(file));
  std::smatch match;
  for (std::string line; std::getline(lines, line);)
    if (std::regex_match(line, match, langString)) texts[match[1]] = match[2];
  return texts;
}

TEST(CatalogueRules, SetupTextsAreCompleteAndTheirAccessKeysUniquePerPage) {
  const auto read = ReadSetupTexts;
  const auto english = read(kSource / "installer" / "lang" / "English.nsh");
  ASSERT_GE(english.size(), 9u);
  const auto files = FilesIn(kSource / "installer" / "lang", ".nsh");
  ASSERT_GE(files.size(), 14u);
  const fs::path nsisLanguages = QV_NSIS_LANGUAGES;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const auto texts = read(file);
    for (const auto& [name, text] : english) {
      ASSERT_TRUE(texts.contains(name)) << name;
      EXPECT_FALSE(texts.at(name).empty()) << name;
      // Message boxes show an ampersand as it is; controls make it an access key.
      if (!kSetupBoxTexts.contains(name)) {
        EXPECT_EQ(AccessKeys(texts.at(name)).size(), AccessKeys(text).size()) << name << ": " << texts.at(name);
      }
    }
    std::vector<std::string> page{texts.at("ModeJustMeText"), texts.at("ModeAllUsersText")};
    const fs::path nlf = nsisLanguages / (file.stem().string() + ".nlf");
    if (fs::exists(nlf)) {
      std::istringstream lines(ReadFile(nlf));
      bool wanted = false;
      for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (wanted) page.push_back(line);
        wanted = line == "# ^BackBtn" || line == "# ^NextBtn" || line == "# ^CancelBtn";
      }
    } else {
      ADD_FAILURE() << "NSIS has no language file " << nlf;
    }
    std::set<std::string> keys;
    for (const std::string& caption : page)
      for (const std::string& key : AccessKeys(caption))
        EXPECT_TRUE(keys.insert(key).second) << "access key " << key << " twice on the installation-type page";
  }
}

// The chooser's tip sends the user to the Start menu entry by the name the settings window
// has in the catalogue: Setup names the entry so in each language.
TEST(CatalogueRules, TheStartMenuEntryHasTheSettingsWindowsNameInEveryLanguage) {
  const std::map<std::string, std::string> catalogueOf = {
      {"English", ""}, {"German", "de"},  {"French", "fr"}, {"Spanish", "es"},   {"Italian", "it"},
      {"PortugueseBR", "pt_BR"}, {"Russian", "ru"}, {"Ukrainian", "uk"}, {"Polish", "pl"}, {"Dutch", "nl"},
      {"Turkish", "tr"}, {"Japanese", "ja"}, {"SimpChinese", "zh_CN"}, {"Korean", "ko"}};
  const std::string name = "Quorvane settings";
  const auto files = FilesIn(kSource / "installer" / "lang", ".nsh");
  ASSERT_EQ(files.size(), catalogueOf.size());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    ASSERT_TRUE(catalogueOf.contains(file.stem().string())) << "a language of Setup without its catalogue";
    const std::string language = catalogueOf.at(file.stem().string());
    const std::string expected =
        language.empty() ? name : ReadPo(kSource / "po" / (language + ".po")).at(name).translation;
    EXPECT_EQ(ReadSetupTexts(file)["SettingsShortcut"], expected);
  }
}

}  // namespace
}  // namespace qv
