/*
 * Checks how a language is chosen from locale settings and how texts are then looked up in that
 * language's catalogue. The lookups depend on three settings shared by the whole process:
 * catalogue root, language and domain. A test sets the ones it needs and then compares what Tr,
 * TrN and GetTranslationProperty return. Because the settings outlast a test, those that touch
 * them first declare a TranslationUnitReset, which clears them at the end. Catalogues come from
 * the build folder or from scratch folders filled with copies of the German one.
 */
#include <gtest/gtest.h>

#include "platform/Translate.h"
#include "platform/tests/TranslateTestSupport.h"

namespace qv {
namespace {

// gettext's order: LANGUAGE, LC_ALL, LC_MESSAGES, LANG, then the system; a C or POSIX locale
// names no language, so the next one counts (Debian's LANG=C.UTF-8 beside LC_ALL=de_DE).
TEST(ChooseLanguage, GettextsOrderThenTheSystemWithCodesetDroppedAndCNamingNone) {
  struct Case {
    LocaleVariables variables;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG
    // The system's own language, empty when it names none.
    const char* system;
    const char* expected;
  };
  // Of a list such as "pt_BR:pt" the first name that is not empty counts, so ":sv" gives "sv".
  // Codeset and modifier are cut off: "de_DE.ISO-8859-15@euro" becomes "de_DE", and ".UTF-8"
  // leaves nothing, so the system's "it_IT" serves. With no language named anywhere the answer is
  // "en".
  const Case cases[] = {
      {{"", "", "", ""}, "de_DE", "de_DE"},
      {{"", "", "", "de_AT.UTF-8"}, "fr_FR", "de_AT"},
      {{"pt_BR:pt", "it_IT", "es_ES", "de_DE.UTF-8"}, "fr_FR", "pt_BR"},
      {{":sv", "", "", "de_DE"}, "", "sv"},
      {{"", "de_DE.UTF-8", "", "C.UTF-8"}, "en_US", "de_DE"},
      {{"", "", "ru_RU.UTF-8", "C.UTF-8"}, "en_US", "ru_RU"},
      {{"", "ja_JP.UTF-8", "ru_RU.UTF-8", "de_DE"}, "", "ja_JP"},
      {{"", "C", "", "de_DE"}, "fr_FR", "de_DE"},
      {{"", "", "", "sr_RS@latin"}, "", "sr_RS"},
      {{"", "", "", "de_DE.ISO-8859-15@euro"}, "", "de_DE"},
      {{"", "", "", "C.UTF-8"}, "de_DE", "de_DE"},
      {{"POSIX", "", "", "C"}, "de_DE", "de_DE"},
      {{"", "C", "POSIX", "C.UTF-8"}, "", "en"},
      {{"", "", "", ""}, "", "en"},
      {{"", "", "", ".UTF-8"}, "it_IT", "it_IT"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseLanguage(c.variables, c.system), c.expected)
        << c.variables.language << " | " << c.variables.lcAll << " | " << c.variables.lcMessages << " | "
        << c.variables.lang << " | " << c.system;
}

// A text with plural forms may be the first one a run translates: it reads the catalogue too.
TEST(Translate, PluralFormsOfTheCatalogueEvenAsTheFirstTranslation) {
  test::TranslationUnitReset reset;
  UseLanguage("de_DE");
  TextDomain("quorvane");
  EXPECT_EQ(TrN("%s, %s file", "%s, %s files", 1), "%s, %s Datei");
  EXPECT_EQ(TrN("%s, %s file", "%s, %s files", 3), "%s, %s Dateien");
  // Without a translation the number picks between the two given texts: the first for 1, the
  // second for 2.
  EXPECT_EQ(TrN("No such text", "No such texts", 1), "No such text");
  EXPECT_EQ(TrN("No such text", "No such texts", 2), "No such texts");
}

TEST(Translate, GermanCatalogueOfTheBuild) {
  test::TranslationUnitReset reset;
  UseLanguage("de_DE");  // no de_DE folder: the catalogue of "de" serves
  TextDomain("quorvane");
  // The language stays as it was set, even though the catalogue of "de" supplies the texts.
  EXPECT_EQ(GetCurrentLanguage(), "de_DE");
  EXPECT_NE(GetTranslationProperty("POT-Creation-Date"), "");
  EXPECT_EQ(Tr("Cancel"), "Abbrechen");
  EXPECT_EQ(Tr("Play && Download"), "Abspielen && Laden");
  // UTF-8 of the catalogue comes out as the program's 8-bit text, UTF-8 too.
  EXPECT_EQ(Tr("Translate to "), "\xC3\x9C" "bersetzen in ");
  EXPECT_EQ(Tr("%s - application error"), "%s - Anwendungsfehler");
  EXPECT_EQ(Tr("No such text in the catalogue"), "No such text in the catalogue");
  EXPECT_EQ(Tr(""), "");  // not the catalogue's header
}

// Each language code reaches the catalogue its speakers read; the catalogue's own header
// names it.
TEST(Translate, RegionalFormsFindTheirLanguagesCatalogue) {
  test::TranslationUnitReset reset;
  struct Case {
    const char* language;
    const char* catalogue;
    const char* cancel;
  };
  const Case cases[] = {
      {"fr_CA", "fr", "Annuler"},
      {"es_MX", "es", "Cancelar"},
      {"pt", "pt_BR", "Cancelar"},
      {"pt_PT", "pt_BR", "Cancelar"},
      {"pt_BR", "pt_BR", "Cancelar"},
      {"zh", "zh_CN", "取消"},
      {"zh_CN", "zh_CN", "取消"},
      {"zh_SG", "zh_CN", "取消"},
      {"zh_Hans", "zh_CN", "取消"},
      {"zh_Hans_CN", "zh_CN", "取消"},
      {"ru_UA", "ru", "Отмена"},
      {"uk_UA", "uk", "Скасувати"},
      {"ja_JP", "ja", "キャンセル"},
      {"ko_KR", "ko", "취소"},
      {"tr_TR", "tr", "İptal"},
      {"nl_BE", "nl", "Annuleren"},
      {"pl_PL", "pl", "Anuluj"},
      {"it_CH", "it", "Annulla"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    UseLanguage(c.language);
    TextDomain("quorvane");
    EXPECT_EQ(GetCurrentLanguage(), c.language);
    // The text alone would not do: "Cancelar" is both the Spanish and the Portuguese answer, and
    // only the header tells the catalogues apart.
    EXPECT_EQ(GetTranslationProperty("Language"), c.catalogue);
    EXPECT_EQ(Tr("Cancel"), c.cancel);
  }
}

TEST(Translate, NoCatalogueKeepsEveryText) {
  test::TranslationUnitReset reset;
  const test::ScratchCatalogueRoot empty("empty");
  struct Case {
    const char* language;
    const char* domain;
    std::string root;
  };
  // The catalogue is missing for one of three reasons: the language has none, the domain is
  // another or empty, or the root holds no files. An empty root stands for the build's own folder.
  const Case cases[] = {
      {"en", "quorvane", ""},
      {"sv_SE", "quorvane", ""},
      {"zh_TW", "quorvane", ""},  // traditional Chinese: the simplified catalogue would be the wrong script
      {"zh_Hant_HK", "quorvane", ""},
      {"de_DE", "another-domain", ""},
      {"de_DE", "", ""},
      {"de_DE", "quorvane", empty.Path()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.language) + " " + c.domain + " " + c.root);
    SetCatalogueRoot(c.root);
    UseLanguage(c.language);
    TextDomain(c.domain);
    EXPECT_EQ(GetCurrentLanguage(), c.language);
    EXPECT_EQ(GetTranslationProperty("POT-Creation-Date"), "");
    EXPECT_EQ(Tr("Cancel"), "Cancel");
    EXPECT_EQ(Tr("Play && Download"), "Play && Download");
  }
}

TEST(Translate, MalformedCatalogueCountsAsNone) {
  test::TranslationUnitReset reset;
  const std::string german = test::GermanCatalogueBytes();
  // An unreadable file gives empty bytes, and size() - 1 below would then wrap around.
  ASSERT_GT(german.size(), 100u);
  const test::ScratchCatalogueRoot root("broken");
  root.Write("xx_YY", german.substr(0, german.size() - 1));
  root.Write("xx", german);
  SetCatalogueRoot(root.Path());
  UseLanguage("xx_YY");
  TextDomain("quorvane");
  EXPECT_EQ(Tr("Cancel"), "Abbrechen");  // the country's file is broken, the language's serves

  root.Remove("xx");
  // Setting the same domain again must read the files anew; otherwise the German text loaded
  // before would still answer.
  TextDomain("quorvane");
  EXPECT_EQ(Tr("Cancel"), "Cancel");
  EXPECT_EQ(GetTranslationProperty("POT-Creation-Date"), "");
}

TEST(Translate, MalformedUtf8InATranslationBecomesTheReplacementCharacter) {
  test::TranslationUnitReset reset;
  std::string german = test::GermanCatalogueBytes();
  // The zero in the search makes sure that the text ends there and is not the start of a longer
  // one.
  const size_t at = german.find(std::string("Abbrechen") + '\0');
  ASSERT_NE(at, std::string::npos);
  // Replaces one byte by one, so the file keeps its length and the positions of its texts. Only
  // this text is damaged; the last check shows that another one still reads correctly.
  german[at] = '\xC3';  // a lead byte followed by no continuation byte
  const test::ScratchCatalogueRoot root("utf8");
  root.Write("de", german);
  SetCatalogueRoot(root.Path());
  UseLanguage("de");
  TextDomain("quorvane");
  EXPECT_EQ(Tr("Cancel"), "\xEF\xBF\xBD" "bbrechen");
  EXPECT_EQ(Tr("Translate to "), "\xC3\x9C" "bersetzen in ");
}

TEST(Translate, SwitchingLanguageReloads) {
  test::TranslationUnitReset reset;
  // Here the domain is set before the language, so UseLanguage itself has to bring in the new
  // catalogue and drop the old one.
  TextDomain("quorvane");
  UseLanguage("de");
  EXPECT_EQ(Tr("Remember my choice"), "Meine Auswahl merken");
  UseLanguage("en_GB");
  EXPECT_EQ(Tr("Remember my choice"), "Remember my choice");
  EXPECT_EQ(GetTranslationProperty("POT-Creation-Date"), "");
}

}  // namespace
}  // namespace qv
