#include "platform/Translate.h"

namespace qv {
namespace {
std::string& CurrentDomain() {
  static std::string domain;
  return domain;
}
}  // namespace

void TextDomain(std::string_view domain) { CurrentDomain() = std::string(domain); }
std::string Tr(std::string_view message) { return std::string(message); }
std::string GetTranslationProperty(std::string_view) { return {}; }
std::string GetCurrentLanguage() { return "en"; }

}  // namespace qv
