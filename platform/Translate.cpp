#include "platform/Translate.h"

#include <optional>
#include <vector>

#include "platform/AnsiText.h"
#include "platform/MoCatalog.h"
#include "platform/RtlText.h"

namespace qv {
namespace {

struct TranslationState {
  std::string domain;
  std::optional<std::string> language;  // none: not yet chosen
  std::string root;                     // empty: DefaultCatalogueRoot
  MoCatalog catalogue;
  bool utf8 = false;  // the catalogue's texts are UTF-8 and go through 16 bits to the program's text
  // The catalogue is looked for at the first translation after the domain, the language or
  // the folder changed: a run that shows nothing never reads one.
  bool loaded = false;
};

TranslationState& State() {
  static TranslationState state;
  return state;
}

const std::string& CurrentLanguage() {
  TranslationState& state = State();
  if (!state.language) state.language = UserLanguage();
  return *state.language;
}

// Chinese in simplified characters: China, Singapore, the script "Hans", or no region named.
// Taiwan, Hong Kong, Macao and "Hant" write traditional characters.
bool IsSimplifiedChinese(std::string_view language) {
  if (language == "zh") return true;
  for (std::string_view simplified : {"zh_CN", "zh_SG", "zh_Hans"})
    if (language.starts_with(simplified)) return true;
  return false;
}

// "de_DE" is looked for as "de_DE", then as "de". One catalogue serves the other forms of a
// language where that is what its speakers read: Brazilian Portuguese for Portuguese, and
// the Chinese of China for simplified Chinese (never for traditional).
std::vector<std::string> CatalogueLanguages(const std::string& language) {
  std::vector<std::string> languages{language};
  const std::string base = language.substr(0, language.find('_'));
  if (!base.empty() && base != language) languages.push_back(base);
  if (base == "pt") languages.push_back("pt_BR");
  if (IsSimplifiedChinese(language)) languages.push_back("zh_CN");
  return languages;
}

bool IsUtf8(const MoCatalog& catalogue) {
  const std::string contentType = AsciiLower(catalogue.HeaderField("Content-Type"));
  const size_t charset = contentType.find("charset=");
  if (charset == std::string::npos) return false;
  const std::string name = Trim(contentType.substr(charset + 8));
  return name == "utf-8" || name == "utf8";
}

// A file that is missing or malformed counts as no catalogue: the texts stay untranslated.
void LoadCatalogue() {
  TranslationState& state = State();
  state.catalogue = MoCatalog();
  state.utf8 = false;
  state.loaded = true;
  if (state.domain.empty()) return;
  const std::string root = state.root.empty() ? DefaultCatalogueRoot() : state.root;
  for (const std::string& language : CatalogueLanguages(CurrentLanguage())) {
    try {
      std::optional<MoCatalog> catalogue = MoCatalog::FromFileIfPresent(CatalogueFile(root, language, state.domain));
      if (!catalogue) continue;
      state.catalogue = std::move(*catalogue);
      state.utf8 = IsUtf8(state.catalogue);
      return;
    } catch (const ECatalogueError&) {
    }
  }
}

// The state with the catalogue of the current domain and language loaded.
const TranslationState& Loaded() {
  if (!State().loaded) LoadCatalogue();
  return State();
}

// Number of continuation bytes after a lead byte; -1 for a byte that can't lead.
int ContinuationCount(unsigned char lead) {
  if (lead < 0x80) return 0;
  if ((lead & 0xE0) == 0xC0) return 1;
  if ((lead & 0xF0) == 0xE0) return 2;
  if ((lead & 0xF8) == 0xF0) return 3;
  return -1;
}

// The code point of the sequence at text[i], or none when it is malformed, overlong or
// a surrogate.
std::optional<char32_t> DecodeSequence(std::string_view text, size_t i, int extra) {
  if (extra < 0 || i + extra >= text.size()) return std::nullopt;
  static constexpr unsigned char kLeadBits[] = {0x7F, 0x1F, 0x0F, 0x07};
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  char32_t code = static_cast<unsigned char>(text[i]) & kLeadBits[extra];
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (next & 0x3F);
  }
  if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return code;
}

// Malformed sequences become U+FFFD.
std::u16string DecodeUtf8(std::string_view text) {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    const int extra = ContinuationCount(static_cast<unsigned char>(text[i]));
    const std::optional<char32_t> code = DecodeSequence(text, i, extra);
    if (!code) {
      out.push_back(u'\uFFFD');
      ++i;
    } else if (*code >= 0x10000) {
      out.push_back(static_cast<char16_t>(0xD800 + ((*code - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((*code - 0x10000) & 0x3FF)));
      i += extra + 1;
    } else {
      out.push_back(static_cast<char16_t>(*code));
      i += extra + 1;
    }
  }
  return out;
}

// A translation as the program's text.
std::string ProgramText(const TranslationState& state, std::string_view translation) {
  return state.utf8 ? WideToAnsi(DecodeUtf8(translation)) : std::string(translation);
}

// The language of a locale name, ".codeset" and "@modifier" dropped; empty for none ("C" and
// "POSIX" name none).
std::string NormalizeLanguage(std::string_view value) {
  std::string_view code = value.substr(0, value.find_first_of(".@"));
  if (code == "C" || code == "POSIX") return {};
  return std::string(code);
}

}  // namespace

void TextDomain(std::string_view domain) {
  State().domain = std::string(domain);
  State().loaded = false;
}

std::string Tr(std::string_view message) {
  if (message.empty()) return {};
  const TranslationState& state = Loaded();
  const std::optional<std::string_view> translation = state.catalogue.Find(message);
  return translation ? ProgramText(state, *translation) : std::string(message);
}

std::string TrN(std::string_view singular, std::string_view plural, unsigned long n) {
  const TranslationState& state = Loaded();
  const std::optional<std::string_view> translation =
      singular.empty() ? std::nullopt : state.catalogue.FindPlural(singular, n);
  return translation ? ProgramText(state, *translation) : std::string(n == 1 ? singular : plural);
}

std::string FillIn(std::string_view format, std::initializer_list<std::string_view> values) {
  std::string text;
  auto value = values.begin();
  for (size_t at = 0; at < format.size();) {
    const size_t mark = format.find("%s", at);
    if (mark == std::string_view::npos || value == values.end()) {
      text += format.substr(at);
      break;
    }
    text += format.substr(at, mark - at);
    text += *value++;
    at = mark + 2;
  }
  return text;
}

std::string GetTranslationProperty(std::string_view field) { return Loaded().catalogue.HeaderField(field); }

std::string GetCurrentLanguage() { return CurrentLanguage(); }

void UseLanguage(std::string_view language) {
  State().language = language.empty() ? UserLanguage() : std::string(language);
  State().loaded = false;
}

void SetCatalogueRoot(std::string_view folder) {
  State().root = std::string(folder);
  State().loaded = false;
}

std::string ChooseLanguage(const LocaleVariables& variables, std::string_view systemLanguage) {
  // LANGUAGE is a priority list such as "de_AT:de"; its first entry counts.
  std::string_view list = variables.language;
  while (!list.empty() && list.front() == ':') list.remove_prefix(1);
  for (const std::string_view value :
       {list.substr(0, list.find(':')), variables.lcAll, variables.lcMessages, variables.lang, systemLanguage})
    if (std::string language = NormalizeLanguage(value); !language.empty()) return language;
  return "en";
}

}  // namespace qv
