// The translation unit: GNU gettext catalogues of one text domain.
#pragma once
#include <string>
#include <string_view>

namespace qv {

// Selects the text domain that later look-ups use.
void TextDomain(std::string_view domain);
// The translation of one message in the current domain; the message itself without one.
std::string Tr(std::string_view message);

}  // namespace qv
