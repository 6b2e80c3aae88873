// The translation unit on Windows: language detection, the catalogue folder beside the
// executable, and the translation of a whole window.
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/RtlText.h"
#include "platform/Translate.h"
#include "platform/TranslateWindow_win.h"
#include "platform/tests/TranslateTestSupport.h"

namespace qv {
namespace {

// Sets or removes an environment variable for a scope and puts the former value back. Only the
// pointer to the name is kept, so the name must outlive the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    char old[512];
    const DWORD length = GetEnvironmentVariableA(name, old, sizeof old);
    // The call returns 0 for a missing variable and the size needed when the buffer is too small;
    // only a length between the two is a copied value.
    if (length > 0 && length < sizeof old) old_ = std::string(old, length);
    // A null value removes the variable.
    SetEnvironmentVariableA(name, value);
  }
  ~ScopedVariable() { SetEnvironmentVariableA(name_, old_ ? old_->c_str() : nullptr); }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The result keeps its trailing backslash, so a file or folder name can be appended directly.
std::string ExeFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  return ExtractFilePath(std::string(path, length));
}

TEST(TranslateWindows, CataloguesLieBesideTheExecutable) {
  EXPECT_EQ(DefaultCatalogueRoot(), ExeFolder() + "locale");
  EXPECT_EQ(CatalogueFile("C:\\App\\locale", "de", "quorvane"), "C:\\App\\locale\\de\\LC_MESSAGES\\quorvane.mo");
}

// Debian's LANG=C.UTF-8 names no language: the user's LC_ALL counts before it.
TEST(TranslateWindows, LanguageFromTheEnvironmentLoadsTheGermanCatalogue) {
  test::TranslationUnitReset reset;
  const ScopedVariable language("LANGUAGE", nullptr);
  const ScopedVariable messages("LC_MESSAGES", nullptr);
  const ScopedVariable lang("LANG", "C.UTF-8");
  const ScopedVariable all("LC_ALL", "de_DE.UTF-8");
  UseLanguage("");
  TextDomain("quorvane");
  EXPECT_EQ(GetCurrentLanguage(), "de_DE");
  EXPECT_NE(GetTranslationProperty("POT-Creation-Date"), "");
  EXPECT_EQ(Tr("Cancel"), "Abbrechen");
  EXPECT_EQ(Tr("Download only"), "Nur herunterladen");
}

TEST(TranslateWindows, WithoutEnvironmentTheUserInterfaceLanguageCounts) {
  const ScopedVariable language("LANGUAGE", nullptr);
  const ScopedVariable all("LC_ALL", nullptr);
  const ScopedVariable messages("LC_MESSAGES", nullptr);
  const ScopedVariable lang("LANG", "C.UTF-8");
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  ASSERT_GT(LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0), 0);
  std::string expected;
  for (const wchar_t* c = name; *c != 0; ++c) expected.push_back(*c == L'-' ? '_' : static_cast<char>(*c));
  EXPECT_EQ(UserLanguage(), expected);
}

// A window like the chooser: captions on the window, on children and on a grandchild.
class WindowTree {
 public:
  WindowTree() {
    top_ = CreateWindowExA(0, "STATIC", "Please select an action for the torrent file", WS_OVERLAPPEDWINDOW, 0, 0,
                           300, 200, nullptr, nullptr, nullptr, nullptr);
    play_ = Child(top_, "STATIC", "Play && Download");
    cancel_ = Child(top_, "BUTTON", "Cancel");
    panel_ = Child(top_, "STATIC", "");
    // Placed under the panel, so a walk over direct children alone would miss it.
    remember_ = Child(panel_, "BUTTON", "Remember my choice");
    // This text has a translation, so only the filter can keep it unchanged.
    data_ = Child(top_, "EDIT", "Cancel");
    unknown_ = Child(top_, "STATIC", "Some.Movie.2010");
  }
  // Destroying the top window destroys its descendants too, so the other handles need no cleanup.
  ~WindowTree() { DestroyWindow(top_); }
  WindowTree(const WindowTree&) = delete;
  WindowTree& operator=(const WindowTree&) = delete;

  // A text longer than 255 bytes comes back cut.
  static std::string Text(HWND window) {
    char text[256] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
  }

  HWND top_, play_, cancel_, panel_, remember_, data_, unknown_;

 private:
  static HWND Child(HWND parent, const char* windowClass, const char* text) {
    return CreateWindowExA(0, windowClass, text, WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent, nullptr, nullptr,
                           nullptr);
  }
};

TEST(TranslateWindows, TranslatesTheWindowAndEveryWindowBelowIt) {
  test::TranslationUnitReset reset;
  UseLanguage("de_DE");
  TextDomain("quorvane");
  const WindowTree tree;
  ASSERT_NE(tree.top_, nullptr);
  // The filter returns true for a window that is to be translated, here for all but the edit box.
  TranslateWindow(tree.top_, [&](HWND window) { return window != tree.data_; });
  // GetWindowTextA answers in the process's ANSI code page, so this matches only if that page
  // encodes the umlaut as the literal does.
  EXPECT_EQ(WindowTree::Text(tree.top_), "Bitte wählen Sie eine Aktion für die Torrent-Datei");
  EXPECT_EQ(WindowTree::Text(tree.play_), "Abspielen && Laden");
  EXPECT_EQ(WindowTree::Text(tree.cancel_), "Abbrechen");
  EXPECT_EQ(WindowTree::Text(tree.remember_), "Meine Auswahl merken");
  EXPECT_EQ(WindowTree::Text(tree.data_), "Cancel");  // kept: it does not want translation
  EXPECT_EQ(WindowTree::Text(tree.unknown_), "Some.Movie.2010");
  // A catalogue stores its header under the empty text; an empty caption must not fetch it.
  EXPECT_EQ(WindowTree::Text(tree.panel_), "");
}

TEST(TranslateWindows, WithoutCatalogueTextsStay) {
  test::TranslationUnitReset reset;
  UseLanguage("en_US");
  TextDomain("quorvane");
  const WindowTree tree;
  ASSERT_NE(tree.top_, nullptr);
  // No filter is passed here; the texts must stay because en_US finds no catalogue.
  TranslateWindow(tree.top_);
  EXPECT_EQ(WindowTree::Text(tree.top_), "Please select an action for the torrent file");
  EXPECT_EQ(WindowTree::Text(tree.cancel_), "Cancel");
  EXPECT_EQ(WindowTree::Text(tree.data_), "Cancel");
}

}  // namespace
}  // namespace qv
