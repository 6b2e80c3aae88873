#include "ui/Palette.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

constexpr char kPersonalizeKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Undoes the sRGB encoding, giving 0 to 1, because luminance must be summed from linear light.
// Very dark channels, up to 10, take the straight part of the curve.
double Linear(int channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Share 0 gives `from` and share 1 gives `to`; 109 moved towards 0 by 0.1 is 98.1, rounded to 98.
Rgb Mix(Rgb from, Rgb to, double share) {
  const auto channel = [share](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * share)); };
  return {channel(from.red, to.red), channel(from.green, to.green), channel(from.blue, to.blue)};
}

// The dark palette's own colours: a blue-grey night version of the light window.
Palette DarkPalette() {
  Palette p;
  p.mode = ColourMode::Dark;
  p.gradient = true;
  p.backgroundTop = {30, 30, 34};
  p.backgroundBottom = {40, 40, 66};
  p.text = {240, 240, 240};
  p.grayText = {178, 178, 188};
  p.link = {125, 185, 255};
  p.warning = {255, 140, 120};
  p.panel = {44, 44, 52};
  p.panelText = {240, 240, 240};
  p.panelGrayText = {178, 178, 188};
  p.panelFrame = {160, 160, 172};
  p.playGlyph = {64, 190, 235};
  p.downloadGlyph = {150, 205, 70};
  p.buttonGlyph = {240, 240, 240};
  p.flatButtons = true;
  p.buttonFace = {58, 58, 66};
  p.buttonHot = {72, 72, 82};
  p.buttonPushed = {48, 48, 56};
  p.buttonBorder = {128, 128, 140};
  p.buttonText = {240, 240, 240};
  p.checkText = {240, 240, 240};
  p.checkBox = {178, 178, 188};
  p.checkMark = {240, 240, 240};
  return p;
}

}  // namespace

ColourMode ChooseColourMode(bool highContrast, bool appsUseLightTheme) {
  if (highContrast) return ColourMode::HighContrast;
  return appsUseLightTheme ? ColourMode::Light : ColourMode::Dark;
}

bool AppsUseLightTheme(RegistryBackend& registry) {
  const auto key = registry.OpenKey(RegRoot::CurrentUser, kPersonalizeKey, regaccess::kQueryValue);
  uint32_t type = 0;
  std::string data;
  // A missing key or value counts as light, and so does a value of another type or under four
  // bytes.
  if (key == nullptr || !key->QueryValue("AppsUseLightTheme", type, data)) return true;
  if (type != regtype::kDword || data.size() < 4) return true;
  // Testing each byte finds a non-zero number without regard to byte order or alignment.
  return data[0] != 0 || data[1] != 0 || data[2] != 0 || data[3] != 0;
}

SystemColours DefaultSystemColours() {
  SystemColours c;
  c.window = {255, 255, 255};
  c.windowText = {0, 0, 0};
  c.grayText = {109, 109, 109};
  c.hotLight = {0, 102, 204};
  c.windowFrame = {100, 100, 100};
  c.buttonFace = {240, 240, 240};
  c.buttonText = {0, 0, 0};
  return c;
}

Palette MakePalette(ColourMode mode, const SystemColours& system) {
  if (mode == ColourMode::Dark) return DarkPalette();
  Palette p;
  p.mode = mode;
  p.buttonFace = p.buttonHot = p.buttonPushed = system.buttonFace;
  p.buttonBorder = system.windowFrame;
  p.buttonText = p.buttonGlyph = system.buttonText;
  p.checkBox = system.windowFrame;
  p.checkMark = system.windowText;
  p.panel = system.window;
  p.panelText = system.windowText;
  p.panelFrame = system.windowFrame;
  if (mode == ColourMode::HighContrast) {
    // The user's own colours, untouched: every text on the window colour.
    p.gradient = false;
    p.backgroundTop = p.backgroundBottom = system.window;
    p.text = p.grayText = p.checkText = system.windowText;
    p.link = system.hotLight;
    p.warning = system.windowText;  // the words say it: no colour of the program's own here
    p.panelGrayText = system.windowText;
    p.playGlyph = p.downloadGlyph = system.windowText;
    return p;
  }
  p.gradient = true;
  p.backgroundTop = {255, 255, 255};
  p.backgroundBottom = {223, 223, 255};
  p.text = system.windowText;
  p.checkText = system.buttonText;
  // Grey text and links may lie on the gradient's bluest rows (the link once scrolled into
  // view): darkened where the system's colour is too faint there.
  p.grayText = WithContrast(system.grayText, p.backgroundBottom, kTextContrast);
  p.link = WithContrast(system.hotLight, p.backgroundBottom, kTextContrast);
  p.warning = {176, 32, 24};
  p.panelGrayText = WithContrast(system.grayText, system.window, kTextContrast);
  p.playGlyph = {0, 153, 204};
  p.downloadGlyph = {102, 153, 0};
  return p;
}

Rgb GradientRowColour(const Palette& palette, int row, int clientHeight) {
  if (!palette.gradient) return palette.backgroundTop;
  // The gradient has 32 bands. In a client 320 high, row 160 is in step 16 and the last row, 319,
  // in step 31, so the bottom colour itself is not reached. A zero height gives the top colour
  // instead of a division by zero.
  const int step = clientHeight > 0 ? 32 * row / clientHeight : 0;
  // For a channel from 255 to 223, step 16 gives 239. Multiplying before dividing keeps small
  // differences from vanishing.
  const auto channel = [step](int top, int bottom) { return top + (bottom - top) * step / 32; };
  const Rgb& top = palette.backgroundTop;
  const Rgb& bottom = palette.backgroundBottom;
  return {channel(top.red, bottom.red), channel(top.green, bottom.green), channel(top.blue, bottom.blue)};
}

// The weights add up to 1, so black gives 0 and white gives 1.
double RelativeLuminance(Rgb colour) {
  return 0.2126 * Linear(colour.red) + 0.7152 * Linear(colour.green) + 0.0722 * Linear(colour.blue);
}

double ContrastRatio(Rgb a, Rgb b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb WithContrast(Rgb colour, Rgb background, double minimum) {
  if (ContrastRatio(colour, background) >= minimum) return colour;
  const Rgb black{0, 0, 0}, white{255, 255, 255};
  // The end that stands out more is the target: on {223, 223, 255} black reaches about 16 and
  // white only 1.3, so colours are darkened there.
  const Rgb target = ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
  // The smallest step towards the target that is enough, in hundredths.
  for (int share = 1; share <= 100; ++share) {
    // Each step mixes from the original colour, not from the step before, so rounding does not
    // build up.
    const Rgb moved = Mix(colour, target, share / 100.0);
    if (ContrastRatio(moved, background) >= minimum) return moved;
  }
  // Reached only when even pure black or white falls short of the minimum; callers then get the
  // best there is, not a guarantee.
  return target;
}

// The tests run from oldest to newest. For version 10.0, build 17134 gives 0, build 17763 gives 19
// and build 18985 gives 20; a higher major or minor number gives 20 whatever its build.
int DarkTitleBarAttribute(const WindowsVersion& version) {
  if (version.major < 10 || (version.major == 10 && version.minor == 0 && version.build < 17763)) return 0;
  if (version.major == 10 && version.minor == 0 && version.build < 18985) return 19;
  return 20;
}

}  // namespace qv
