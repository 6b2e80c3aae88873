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

#include "platform/PluralForms.h"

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
  std::string translation;  // of a plural entry: its first form
  bool fuzzy = false;
  std::string plural;              // msgid_plural; empty for an entry without forms
  std::vector<std::string> forms;  // msgstr[0], msgstr[1], ...
};

// msgid -> msgstr of a .po or .pot file; the header (the empty msgid) under "".
std::map<std::string, Entry> ReadPo(const fs::path& path) {
  std::map<std::string, Entry> entries;
  std::string id, str, plural, *current = nullptr;
  std::vector<std::string> forms;
  bool fuzzy = false, nextFuzzy = false, started = false;
  const auto flush = [&] {
    if (started) entries[id] = {forms.empty() ? str : forms.front(), fuzzy, plural, forms};
    id.clear();
    str.clear();
    plural.clear();
    forms.clear();
    current = nullptr;
    started = false;
  };
  static const std::regex form(R"(^msgstr\[(\d+)\] )");
  std::istringstream lines(ReadFile(path));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("#,", 0) == 0 && line.find("fuzzy") != std::string::npos) nextFuzzy = true;
    std::smatch match;
    if (line.rfind("msgid ", 0) == 0) {
      flush();
      started = true;
      fuzzy = nextFuzzy;
      nextFuzzy = false;
      current = &id;
      line.erase(0, 6);
    } else if (line.rfind("msgid_plural ", 0) == 0) {
      current = &plural;
      line.erase(0, 13);
    } else if (line.rfind("msgstr ", 0) == 0) {
      current = &str;
      line.erase(0, 7);
    } else if (std::regex_search(line, match, form)) {
      forms.emplace_back();
      current = &forms.back();
      line.erase(0, match.length(0));
    }
    if (current != nullptr && line.size() >= 2 && line.front() == '"' && line.back() == '"')
      *current += Unescape(line.substr(1, line.size() - 2));
  }
  flush();
  return entries;
}

// A field of a catalogue's header ("Plural-Forms"); empty when it has none.
std::string HeaderField(const std::map<std::string, Entry>& entries, const std::string& field) {
  const auto header = entries.find("");
  if (header == entries.end()) return {};
  std::istringstream lines(header->second.translation);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(field + ":", 0) == 0) return line.substr(field.size() + 1);
  return {};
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
  auto templateTexts = ReadPo(kSource / "po" / "quorvane.pot");
  templateTexts.erase("");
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
      // Every form of a text whose form depends on a count (the number of forms is the
      // catalogue's own: PluralFormsFollowEachLanguagesRule).
      EXPECT_EQ(entry->second.plural, unused.plural);
      for (const std::string& form : entry->second.forms) {
        EXPECT_FALSE(form.empty()) << "a form untranslated";
        EXPECT_EQ(Conversions(form), Conversions(id)) << form;
      }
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

// Each catalogue's plural rule picks the form its language's grammar takes for a count, and
// every text with forms has exactly that many.
TEST(CatalogueRules, PluralFormsFollowEachLanguagesRule) {
  struct Rule {
    unsigned long forms;
    std::vector<std::pair<unsigned long, unsigned long>> countToForm;
  };
  const Rule oneAndOthers{2, {{0, 1}, {1, 0}, {2, 1}, {5, 1}, {11, 1}, {21, 1}, {101, 1}}};
  const Rule zeroAndOneAlike{2, {{0, 0}, {1, 0}, {2, 1}, {5, 1}, {11, 1}, {21, 1}, {101, 1}}};
  const Rule eastSlavic{3, {{0, 2}, {1, 0}, {2, 1}, {4, 1}, {5, 2}, {11, 2}, {12, 2}, {14, 2}, {21, 0},
                            {22, 1}, {25, 2}, {101, 0}, {111, 2}, {112, 2}, {122, 1}}};
  const Rule polish{3, {{0, 2}, {1, 0}, {2, 1}, {4, 1}, {5, 2}, {11, 2}, {12, 2}, {14, 2}, {21, 2},
                        {22, 1}, {25, 2}, {101, 2}, {112, 2}, {122, 1}}};
  const Rule oneForm{1, {{0, 0}, {1, 0}, {2, 0}, {21, 0}}};
  const std::map<std::string, Rule> rules = {
      {"de", oneAndOthers}, {"es", oneAndOthers}, {"it", oneAndOthers},  {"nl", oneAndOthers},
      {"tr", oneAndOthers}, {"fr", zeroAndOneAlike}, {"pt_BR", zeroAndOneAlike}, {"ru", eastSlavic},
      {"uk", eastSlavic},   {"pl", polish},          {"ja", oneForm},      {"zh_CN", oneForm},
      {"ko", oneForm},
  };
  const auto catalogues = FilesIn(kSource / "po", ".po");
  ASSERT_EQ(catalogues.size(), rules.size());
  for (const fs::path& po : catalogues) {
    const std::string language = po.stem().string();
    SCOPED_TRACE(language);
    ASSERT_TRUE(rules.contains(language)) << "a catalogue without its rule here";
    const Rule& expected = rules.at(language);
    const auto entries = ReadPo(po);
    const PluralRule rule = PluralRule::Parse(HeaderField(entries, "Plural-Forms"));
    EXPECT_EQ(rule.FormCount(), expected.forms) << HeaderField(entries, "Plural-Forms");
    for (const auto& [count, form] : expected.countToForm) EXPECT_EQ(rule.FormFor(count), form) << "for " << count;
    size_t withForms = 0;
    for (const auto& [id, entry] : entries) {
      if (entry.plural.empty()) continue;
      ++withForms;
      EXPECT_EQ(entry.forms.size(), expected.forms) << id;
    }
    EXPECT_GT(withForms, 0u);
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
