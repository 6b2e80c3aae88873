// The settings window TfSettings: for torrent files and for magnet links, what happens when
// one is opened, the download client, and who opens them now. A dialog of standard controls,
// so that it is themed, keyboard-navigable and read by screen readers as dialogs are; it takes
// the chooser's palette where the controls take colours, and follows the app mode live.
// Settings apply with OK or Apply; Cancel, Escape and the close button write nothing.
#pragma once
#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "platform/AppIcon_win.h"
#include "platform/Gdi_win.h"
#include "ui/SettingsIds.h"
#include "ui/SettingsModel.h"

namespace qv {

class TfSettings {
 public:
  TfSettings();
  ~TfSettings();
  TfSettings(const TfSettings&) = delete;
  TfSettings& operator=(const TfSettings&) = delete;

  // Reads the settings of both kinds (a setting that cannot be read is said here, once) and
  // creates the window, hidden, laid out and placed where the user is.
  void Create();
  void Show();
  HWND Window() const { return window_; }

 private:
  // One kind's part of the window, and what the user set there.
  struct Kind {
    bool isMagnet = false;
    KindSettings read;
    KindChoices choices;
    std::vector<DownloadClient> listed;  // the entries of cmbClient, in order
    std::array<HWND, static_cast<size_t>(SettingsId::bTakeOver) + 1> controls{};
    HWND Item(SettingsId id) const { return controls[static_cast<size_t>(id)]; }
  };

  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void FormCreate();
  void OnCommand(int id, int code);
  Kind* KindOf(int controlId);

  // --- showing a kind ---------------------------------------------------------------------
  void ShowKind(Kind& kind);
  OpenChoice ShownChoice(const Kind& kind) const;
  std::string ShownClient(const Kind& kind) const;
  void FillClients(Kind& kind);
  void UpdateDownloadChoice(Kind& kind);
  void UpdateRadioTabStops(Kind& kind);
  void UpdateApply();
  void ReadAgain(Kind& kind);

  // --- event handlers ---------------------------------------------------------------------
  void rbOpenClick(Kind& kind, OpenChoice choice);
  void cmbClientChange(Kind& kind);
  void bAnotherAppClick(Kind& kind);
  void bTakeOverClick(Kind& kind);
  void bOkClick();
  void bCancelClick();
  void bApplyClick();
  // Writes what the user changed; false when a write failed (said in the error box).
  bool ApplyChanges();

  // --- layout, fonts and colours (SettingsLayout_win.cpp) ---------------------------------
  void CreateFonts();
  void LayOut();
  void PlaceWhereTheUserIs();
  void OnDpiChanged(int dpi, const RECT& suggested);
  int Scaled(int length) const;
  SIZE MeasureText(const std::string& text) const;
  SIZE TextSize(HWND control) const;
  void ApplyPalette();
  void ApplyTitleBarMode();
  void ApplyControlThemes(bool dark);
  INT_PTR ControlColours(UINT message, HDC dc, HWND control);

  HWND window_ = nullptr;
  std::array<Kind, 2> kinds_;
  HWND bOk_ = nullptr, bCancel_ = nullptr, bApply_ = nullptr;
  std::string self_;
  int dpi_ = 96;
  FontHandle font_;
  BrushHandle background_, field_;
  bool darkTitleBar_ = false;
  bool darkControls_ = false;
  WindowIcons icons_;
};

}  // namespace qv
