// The chooser's colours: one palette that every drawn control paints from, chosen from the
// system's state (high contrast before dark before light). Portable: the system colours and
// the app mode come in as plain values.
#pragma once
#include "platform/Registry.h"
#include "platform/WindowsVersion.h"
#include "ui/FormLayout.h"

namespace qv {

enum class ColourMode { Light, Dark, HighContrast };

// High contrast wins over the app mode; the app mode picks dark or light.
ColourMode ChooseColourMode(bool highContrast, bool appsUseLightTheme);

// The app mode the user chose in Settings > Personalisation > Colours:
// HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize "AppsUseLightTheme",
// a DWORD; 0 is dark. Missing or unreadable means light (systems before the setting).
bool AppsUseLightTheme(RegistryBackend& registry);

// The system colours the light and high-contrast palettes take their colours from.
struct SystemColours {
  Rgb window, windowText, grayText, hotLight, windowFrame, buttonFace, buttonText;
};
// Windows' own defaults, for tests and as a reference.
SystemColours DefaultSystemColours();

struct Palette {
  ColourMode mode = ColourMode::Light;
  // The window's background: a gradient from top to bottom, or one colour (top) when
  // `gradient` is false.
  bool gradient = true;
  Rgb backgroundTop, backgroundBottom;
  // Texts on the window's background; `warning` says that something is wrong with the argument.
  Rgb text, grayText, link, warning;
  // The panels: face, texts, and the line of the pressed border and of the focus outline.
  Rgb panel, panelText, panelGrayText, panelFrame;
  // The icons of the two panels and of the drop-down button.
  Rgb playGlyph, downloadGlyph, buttonGlyph;
  // Push buttons and the check box: drawn flat from these colours when `flatButtons` is set,
  // else in the system's visual style (or classic look) with `buttonText` on them.
  bool flatButtons = false;
  Rgb buttonFace, buttonHot, buttonPushed, buttonBorder, buttonText;
  // The check box's caption, on the window's background; its box, and the box's tick.
  Rgb checkText, checkBox, checkMark;

  bool operator==(const Palette&) const = default;
};

Palette MakePalette(ColourMode mode, const SystemColours& system);

// The background row colour: `floor(32 * row / height)` steps of 32 from the top colour to
// the bottom colour (white to (223, 223, 255) in the light palette).
Rgb GradientRowColour(const Palette& palette, int row, int clientHeight);

// WCAG 2 relative luminance and contrast ratio (1 to 21).
double RelativeLuminance(Rgb colour);
double ContrastRatio(Rgb a, Rgb b);
// `colour`, moved towards black or white (whichever lies further from `background`) just far
// enough to reach `minimum` contrast against it; unchanged when it already does.
Rgb WithContrast(Rgb colour, Rgb background, double minimum);

// Minimum contrasts: texts (WCAG AA for normal text) and icons (non-text contrast).
inline constexpr double kTextContrast = 4.5;
inline constexpr double kIconContrast = 3.0;

// The DwmSetWindowAttribute attribute that asks for a dark title bar on this Windows
// version: 20 from build 18985, 19 on Windows 10 builds 17763 to 18984, 0 where the system
// has none.
int DarkTitleBarAttribute(const WindowsVersion& version);

}  // namespace qv
