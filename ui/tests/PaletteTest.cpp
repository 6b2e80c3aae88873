/*
 * Checks how the window's colours are chosen: from the high contrast state and the app mode in the
 * registry to a colour mode, and from that mode and the system colours to a palette. The registry
 * is an in-memory one and the system colours are fixed values, so the results don't depend on the
 * machine's own theme. The palettes are then measured with the same contrast functions that have
 * tests of their own here, with known ratios as reference points. The gradient's rows and the
 * choice of the dark title bar attribute by Windows build are covered as well.
 */
#include "ui/Palette.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/RegistryMemory.h"

namespace qv {
namespace {

// Writes a colour as numbers, so that a failed expectation shows which colour missed its limit.
std::string Name(Rgb c) {
  return "(" + std::to_string(c.red) + ", " + std::to_string(c.green) + ", " + std::to_string(c.blue) + ")";
}

TEST(Palette, HighContrastWinsThenTheAppModeDecides) {
  struct Case {
    bool highContrast, light;
    ColourMode expected;
  };
  // With high contrast on, both app modes give the same result; the app mode counts only when it
  // is off.
  const Case cases[] = {
      {false, true, ColourMode::Light},
      {false, false, ColourMode::Dark},
      {true, true, ColourMode::HighContrast},
      {true, false, ColourMode::HighContrast},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ChooseColourMode(c.highContrast, c.light), c.expected) << c.highContrast << c.light;
}

TEST(Palette, AppModeIsReadFromThePersonalizeKeyAndIsLightUnlessItSaysZero) {
  const std::string key = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  struct Case {
    const char* label;
    uint32_t type;
    std::string data;  // empty type 0: no value at all
    bool light;
  };
  // The lengths are passed because the data holds zero bytes, at which a plain C string would end.
  // A DWORD is stored low byte first, so "\0\0\0\1" is 0x01000000: not zero, hence light, which a
  // look at the first byte alone would miss. A zero of the wrong type or size doesn't count as
  // zero either.
  const Case cases[] = {
      {"no value", regtype::kNone, "", true},
      {"dark", regtype::kDword, std::string("\0\0\0\0", 4), false},
      {"light", regtype::kDword, std::string("\1\0\0\0", 4), true},
      {"high bytes set", regtype::kDword, std::string("\0\0\0\1", 4), true},
      {"text zero", regtype::kSz, std::string("0\0", 2), true},
      {"too short", regtype::kDword, std::string("\0", 1), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    MemoryRegistry registry;
    // For the case without a value the key isn't made either, so the read meets an empty registry.
    if (c.type != regtype::kNone) {
      auto personalize = registry.CreateKey(RegRoot::CurrentUser, key, regaccess::kAllAccess);
      ASSERT_NE(personalize, nullptr);
      ASSERT_TRUE(personalize->SetValue("AppsUseLightTheme", c.type, c.data));
    }
    EXPECT_EQ(AppsUseLightTheme(registry), c.light);
  }
  // A key the user may not read: light, as on systems without the setting.
  MemoryRegistry denied;
  // The stored value says dark, so a light answer can come only from the refused read.
  denied.CreateKey(RegRoot::CurrentUser, key, regaccess::kAllAccess)
      ->SetValue("AppsUseLightTheme", regtype::kDword, std::string("\0\0\0\0", 4));
  denied.Deny(RegRoot::CurrentUser, key, regaccess::kQueryValue);
  EXPECT_TRUE(AppsUseLightTheme(denied));
}

// Every text against everything it is drawn on, in both modes, by WCAG's formula; icons and
// the focus outline against theirs at the non-text minimum.
TEST(Palette, EveryTextKeepsItsContrastInBothModes) {
  for (const ColourMode mode : {ColourMode::Light, ColourMode::Dark}) {
    const Palette p = MakePalette(mode, DefaultSystemColours());
    const Rgb top = p.backgroundTop, bottom = p.backgroundBottom;
    struct Pair {
      const char* what;
      Rgb colour, behind;
      double minimum;
    };
    std::vector<Pair> pairs;
    // These texts lie on the window's gradient, so each is measured against both of its ends; the
    // panel and button texts below have one plain background.
    for (const auto& [name, colour] : std::vector<std::pair<const char*, Rgb>>{
             {"name", p.text}, {"tags and year", p.grayText}, {"site and translate links", p.link},
             {"not a torrent", p.warning}, {"Remember my choice", p.checkText}}) {
      pairs.push_back({name, colour, top, kTextContrast});
      pairs.push_back({name, colour, bottom, kTextContrast});
    }
    pairs.push_back({"panel caption", p.panelText, p.panel, kTextContrast});
    pairs.push_back({"panel by-line", p.panelGrayText, p.panel, kTextContrast});
    pairs.push_back({"button caption", p.buttonText, p.buttonFace, kTextContrast});
    pairs.push_back({"play icon", p.playGlyph, p.panel, kIconContrast});
    pairs.push_back({"download icon", p.downloadGlyph, p.panel, kIconContrast});
    pairs.push_back({"drop-down triangle", p.buttonGlyph, p.buttonFace, kIconContrast});
    pairs.push_back({"focus outline and pressed border", p.panelFrame, p.panel, kIconContrast});
    // Hot, pushed and border colours are measured only when the palette asks for flat buttons. The
    // edge, the check box and its tick are compared with the gradient's bottom colour.
    if (p.flatButtons) {
      pairs.push_back({"hot button caption", p.buttonText, p.buttonHot, kTextContrast});
      pairs.push_back({"pushed button caption", p.buttonText, p.buttonPushed, kTextContrast});
      pairs.push_back({"button edge", p.buttonBorder, bottom, kIconContrast});
      pairs.push_back({"check box", p.checkBox, bottom, kIconContrast});
      pairs.push_back({"tick", p.checkMark, bottom, kIconContrast});
    }
    for (const Pair& pair : pairs) {
      EXPECT_GE(ContrastRatio(pair.colour, pair.behind), pair.minimum)
          << (mode == ColourMode::Dark ? "dark: " : "light: ") << pair.what << " " << Name(pair.colour) << " on "
          << Name(pair.behind) << " is " << ContrastRatio(pair.colour, pair.behind);
    }
  }
}

// The line that says a file is no torrent reads as a warning: red, unlike every other text.
TEST(Palette, TheWarningIsRedInBothModes) {
  for (const ColourMode mode : {ColourMode::Light, ColourMode::Dark}) {
    const Palette p = MakePalette(mode, DefaultSystemColours());
    // Red has to lead both other channels by more than 90, so an orange or pink with a high green
    // or blue value fails.
    EXPECT_GT(p.warning.red, p.warning.green + 90) << Name(p.warning);
    EXPECT_GT(p.warning.red, p.warning.blue + 90) << Name(p.warning);
    for (const Rgb other : {p.text, p.grayText, p.link}) EXPECT_NE(p.warning, other);
  }
}

TEST(Palette, DarkIsDarkBehindLightTexts) {
  const Palette dark = MakePalette(ColourMode::Dark, DefaultSystemColours());
  // The two limits together imply readable text: by WCAG's formula a luminance of 0.4 over one of
  // 0.05 gives (0.4 + 0.05) / (0.05 + 0.05) = 4.5.
  for (const Rgb behind : {dark.backgroundTop, dark.backgroundBottom, dark.panel, dark.buttonFace})
    EXPECT_LT(RelativeLuminance(behind), 0.05) << Name(behind);
  for (const Rgb text : {dark.text, dark.grayText, dark.link, dark.panelText, dark.buttonText})
    EXPECT_GT(RelativeLuminance(text), 0.4) << Name(text);
  EXPECT_TRUE(dark.flatButtons);  // the system's light buttons would glare in a dark window
}

TEST(Palette, LightKeepsTheSystemColoursAndDarkensOnlyWhatIsTooFaint) {
  const SystemColours system = DefaultSystemColours();
  const Palette light = MakePalette(ColourMode::Light, system);
  EXPECT_EQ(light.text, system.windowText);
  EXPECT_EQ(light.panel, system.window);
  EXPECT_EQ(light.panelText, system.windowText);
  EXPECT_EQ(light.panelGrayText, system.grayText);  // 5.1:1 on white already
  EXPECT_EQ(light.panelFrame, system.windowFrame);
  EXPECT_FALSE(light.flatButtons);
  // Windows' link blue has 4.2:1 on the gradient's last rows: a little darker, still blue.
  EXPECT_LT(ContrastRatio(system.hotLight, light.backgroundBottom), kTextContrast);
  // The link must differ from the system's colour, stay clearly blue, and end at most 0.2 above
  // the required ratio, so that it is darkened no further than the gradient's bottom demands.
  EXPECT_NE(light.link, system.hotLight);
  EXPECT_GT(light.link.blue, light.link.red + 100);
  EXPECT_LT(ContrastRatio(light.link, light.backgroundBottom), kTextContrast + 0.2) << "darker than needed";
}

TEST(Palette, HighContrastTakesTheUsersColoursAsTheyAre) {
  // A white-on-black scheme; fields not set here keep the defaults of SystemColours. The grey of
  // 48 has only about 1.6:1 on black, which is why the palette is expected to replace it with the
  // window text colour.
  SystemColours black;
  black.window = {0, 0, 0};
  black.windowText = {255, 255, 255};
  black.grayText = {48, 48, 48};
  black.hotLight = {255, 255, 0};
  black.windowFrame = {255, 255, 255};
  black.buttonFace = {0, 0, 0};
  black.buttonText = {255, 255, 255};
  const Palette p = MakePalette(ColourMode::HighContrast, black);
  EXPECT_FALSE(p.gradient);
  // Without a gradient any row gives the plain window colour.
  EXPECT_EQ(GradientRowColour(p, 200, 242), black.window);
  EXPECT_EQ(p.grayText, black.windowText);  // dim grey would be lost on black
  EXPECT_EQ(p.link, black.hotLight);
  EXPECT_EQ(p.playGlyph, black.windowText);
  EXPECT_FALSE(p.flatButtons);
  // The warning too, with the contrast the user chose for every text, black or white.
  for (const SystemColours& scheme : {black, DefaultSystemColours()}) {
    const Palette chosen = MakePalette(ColourMode::HighContrast, scheme);
    EXPECT_EQ(chosen.warning, scheme.windowText);
    EXPECT_GE(ContrastRatio(chosen.warning, chosen.backgroundTop), kTextContrast);
  }
}

TEST(Palette, GradientRunsInThirtyTwoStepsFromTopToBottom) {
  const Palette light = MakePalette(ColourMode::Light, DefaultSystemColours());
  // The step is row * 32 / height, rounded down. For 242 rows, row 7 gives 224 / 242 = 0 and row 8
  // gives 256 / 242 = 1, the first change from 255 to 254. Row 241 is in step 31, and only row
  // 242, one past the last, reaches the full 32 and the bottom colour.
  EXPECT_EQ(GradientRowColour(light, 0, 242), (Rgb{255, 255, 255}));
  EXPECT_EQ(GradientRowColour(light, 7, 242), (Rgb{255, 255, 255}));
  EXPECT_EQ(GradientRowColour(light, 8, 242), (Rgb{254, 254, 255}));
  EXPECT_EQ(GradientRowColour(light, 241, 242), (Rgb{224, 224, 255}));
  EXPECT_EQ(GradientRowColour(light, 242, 242), (Rgb{223, 223, 255}));
  // A height of zero must give the top colour rather than divide by it.
  EXPECT_EQ(GradientRowColour(light, 5, 0), (Rgb{255, 255, 255}));
  const Palette dark = MakePalette(ColourMode::Dark, DefaultSystemColours());
  EXPECT_EQ(GradientRowColour(dark, 0, 242), dark.backgroundTop);
  EXPECT_EQ(GradientRowColour(dark, 242, 242), dark.backgroundBottom);
}

TEST(Palette, ContrastFollowsWcag) {
  // Black on white is the largest ratio there is, (1 + 0.05) / (0 + 0.05) = 21, and a colour on
  // itself the smallest, 1.
  EXPECT_DOUBLE_EQ(ContrastRatio({0, 0, 0}, {255, 255, 255}), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio({90, 90, 90}, {90, 90, 90}), 1.0);
  EXPECT_NEAR(ContrastRatio({118, 118, 118}, {255, 255, 255}), 4.54, 0.01);  // the known AA grey
  EXPECT_NEAR(ContrastRatio({255, 255, 255}, {0, 102, 204}), 5.57, 0.01);
}

TEST(Palette, WithContrastMovesAwayFromTheBackgroundJustEnough) {
  struct Case {
    Rgb colour, background;
  };
  const Case cases[] = {
      {{128, 128, 128}, {255, 255, 255}},  // darkened on white
      {{90, 90, 110}, {30, 30, 34}},       // lightened on near-black
      {{255, 255, 0}, {255, 255, 255}},    // yellow on white
  };
  // The lower bound proves that the colour moved far enough, the upper one that it stopped soon
  // after; a jump straight to black or white would fail the second.
  for (const Case& c : cases) {
    const Rgb moved = WithContrast(c.colour, c.background, kTextContrast);
    EXPECT_GE(ContrastRatio(moved, c.background), kTextContrast) << Name(c.colour);
    EXPECT_LT(ContrastRatio(moved, c.background), kTextContrast + 0.3) << Name(c.colour) << " went too far";
  }
  // A colour that already meets the minimum comes back unchanged.
  EXPECT_EQ(WithContrast({0, 0, 0}, {255, 255, 255}, kTextContrast), (Rgb{0, 0, 0}));
}

TEST(Palette, DarkTitleBarAttributeFollowsTheBuild) {
  struct Case {
    WindowsVersion version;
    int attribute;
  };
  // The neighbouring builds pin the switch: 18984 still gets 19 and 18985 gets 20. Windows 11
  // builds such as 22631 also report version 10.0, so the build number has to decide. The older
  // versions up to build 17134 get 0.
  const Case cases[] = {
      {{6, 1, 7601}, 0},    {{6, 3, 9600}, 0},     {{10, 0, 17134}, 0},  {{10, 0, 17763}, 19},
      {{10, 0, 18362}, 19}, {{10, 0, 18984}, 19},  {{10, 0, 18985}, 20}, {{10, 0, 19045}, 20},
      {{10, 0, 22631}, 20}, {{10, 0, 26100}, 20},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DarkTitleBarAttribute(c.version), c.attribute) << c.version.build;
}

}  // namespace
}  // namespace qv
