// The user's language from the environment, natively.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/Translate.h"
#include "platform/tests/TranslateTestSupport.h"

namespace qv {
namespace {

// Sets an environment variable, or removes it when the value is null, until the end of the
// enclosing block.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // Copied before the change, since setenv may invalidate the pointer that getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    value != nullptr ? setenv(name, value, 1) : unsetenv(name);
  }
  // A variable that was not set before is removed again, not left behind as an empty one.
  ~ScopedVariable() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object, as a literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(UserLanguage, ComesFromLanguageThenLcAllLcMessagesAndLang) {
  test::TranslationUnitReset reset;
  // These two are removed for the whole test, so that the environment it is run in cannot decide
  // the result.
  const ScopedVariable all("LC_ALL", nullptr);
  const ScopedVariable messages("LC_MESSAGES", nullptr);
  {
    const ScopedVariable language("LANGUAGE", nullptr);
    const ScopedVariable lang("LANG", "de_DE.UTF-8");
    EXPECT_EQ(UserLanguage(), "de_DE");
    // Empty text stands for the user's language, here taken from LANG.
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
    const ScopedVariable lang("LANG", "C.UTF-8");
    // Hides the outer object of the same name; at the end of the block LC_ALL is unset again.
    const ScopedVariable all("LC_ALL", "ru_RU.UTF-8");
    EXPECT_EQ(UserLanguage(), "ru_RU") << "Debian's C.UTF-8 beside the user's LC_ALL";
  }
  {
    const ScopedVariable language("LANGUAGE", nullptr);
    const ScopedVariable lang("LANG", "de_DE.UTF-8");
    const ScopedVariable messages("LC_MESSAGES", "fr_FR.UTF-8");
    EXPECT_EQ(UserLanguage(), "fr_FR");
  }
  {
    const ScopedVariable language("LANGUAGE", nullptr);
    const ScopedVariable lang("LANG", nullptr);
    EXPECT_EQ(UserLanguage(), "en");
  }
}

}  // namespace
}  // namespace qv
