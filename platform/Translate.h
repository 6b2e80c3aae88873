// The translation unit: GNU gettext catalogues of one text domain. Catalogues live in
// locale\<language>\LC_MESSAGES\<domain>.mo beside the executable; for a language code such
// as "de_DE" the folder "de_DE" is tried first, then "de". Translations come back in the
// system's ANSI code page. Set up, and first used, on the user-interface thread before other
// threads translate.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace qv {

// Selects the text domain that later look-ups use. Its catalogue for the current language,
// if there is one, is read at the first look-up (Tr, GetTranslationProperty).
void TextDomain(std::string_view domain);
// The translation of one message in the current domain; the message itself without one.
// The empty message stays empty.
std::string Tr(std::string_view message);
// The translation of a message whose form depends on a count, by the catalogue's plural
// rule; without one, `singular` for 1 and `plural` otherwise (English's rule).
std::string TrN(std::string_view singular, std::string_view plural, unsigned long n);
// Marks a text for the catalogue without translating it here (it is translated later, for
// instance by TranslateWindow); gives the text back unchanged.
constexpr const char* TrMark(const char* message) { return message; }
// `format` with each "%s" replaced by the next of `values`, in order: translations move the
// parts that vary to where their language puts them.
std::string FillIn(std::string_view format, std::initializer_list<std::string_view> values);
// A header field of the current catalogue (such as "POT-Creation-Date"); empty text when no
// catalogue is in use or the field is missing.
std::string GetTranslationProperty(std::string_view field);
// The current language code, such as "de_DE" or "en".
std::string GetCurrentLanguage();

// Makes `language` the current language code; the next look-up reads its catalogue. Empty
// text goes back to the user's language (UserLanguage).
void UseLanguage(std::string_view language);
// Makes `folder` the folder that holds the <language>\LC_MESSAGES folders; the next look-up
// reads the catalogue from there. Empty text goes back to DefaultCatalogueRoot.
void SetCatalogueRoot(std::string_view folder);

// The user's language code, in gettext's order: the first entry of the environment variable
// LANGUAGE, else LC_ALL, else LC_MESSAGES, else LANG, else the user's interface language of
// the system; "en" when none is known.
std::string UserLanguage();
// The locale variables that name a language, in the order they count.
struct LocaleVariables {
  std::string_view language;  // LANGUAGE: a priority list such as "de_AT:de"
  std::string_view lcAll;
  std::string_view lcMessages;
  std::string_view lang;
};
// The language code that the environment values and the system's language give, as
// UserLanguage describes: the codeset (".UTF-8") and modifier ("@euro") are dropped, and a
// variable that is empty, "C" or "POSIX" names no language: the next one counts.
std::string ChooseLanguage(const LocaleVariables& variables, std::string_view systemLanguage);

// The folder "locale" beside the executable.
std::string DefaultCatalogueRoot();
// The catalogue file of `domain` for `language` under `root`.
std::string CatalogueFile(std::string_view root, std::string_view language, std::string_view domain);

}  // namespace qv
