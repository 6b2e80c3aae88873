// The translation unit: GNU gettext catalogues of one text domain. Catalogues live in
// locale\<language>\LC_MESSAGES\<domain>.mo beside the executable.
#pragma once
#include <string>
#include <string_view>

namespace qv {

// Selects the text domain that later look-ups use and loads its catalogue for the current
// language, if there is one.
void TextDomain(std::string_view domain);
// The translation of one message in the current domain; the message itself without one.
std::string Tr(std::string_view message);
// A header field of the current catalogue (such as "POT-Creation-Date"); empty text when no
// catalogue is in use or the field is missing.
std::string GetTranslationProperty(std::string_view field);
// The current language code, such as "de_DE" or "en".
std::string GetCurrentLanguage();

}  // namespace qv
