// The user's language from the environment, natively.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Translate.h"
#include "platform/tests/TranslateTestSupport.h"

namespace qv {
namespace {

// Sets an environment variable for a scope, or removes it when the value is null. The name is kept
// as a pointer, so it must outlive the object, as a string literal does.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // Copied before the change, because setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    value != nullptr ? setenv(name, value, 1) : unsetenv(name);
  }
  // No saved value means the variable was unset, which is not the same as empty.
  ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserLanguage, ComesFromLanguageThenLang) {
  test::TranslationUnitReset reset;
  {
    const ScopedVariable language("LANGUAGE", nullptr);
    const ScopedVariable lang("LANG", "de_DE.UTF-8");
    EXPECT_EQ(UserLanguage(), "de_DE");
    // An empty name asks for the user's language, so this must run while both variables are in
    // force.
    UseLanguage("");
    TextDomain("quorvane");
    EXPECT_EQ(GetCurrentLanguage(), "de_DE");
    EXPECT_EQ(Tr("Cancel"), "Abbrechen");
  }
  {
    const ScopedVariable language("LANGUAGE", "fr:de");
    const ScopedVariable lang("LANG", "de_DE.UTF-8");
    EXPECT_EQ(UserLanguage(), "fr");
  }
  {
    const ScopedVariable language("LANGUAGE", nullptr);
    const ScopedVariable lang("LANG", nullptr);
    EXPECT_EQ(UserLanguage(), "en");
  }
}

}  // namespace
}  // namespace qv
