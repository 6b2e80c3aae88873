// A panel of the chooser: a focusable child window in the window colour that holds labels
// and a frame shape along its edge, and acts as one push button for every pointer button.
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

#include "platform/Gdi_win.h"
#include "platform/WindowBase_win.h"
#include "ui/Label_win.h"

namespace qv {

class TPanel : public TWindowBase, public TLabelHost {
 public:
  explicit TPanel(const char* name) : name_(name) {}

  void Create(HWND parent, const RECT& bounds, int id);
  const char* Name() const { return name_; }
  // The inner border: the controls inside sit this many pixels in from the panel's edge.
  int InnerBorder() const { return innerBorder_; }
  void SetInnerBorder(int pixels) { innerBorder_ = pixels; }

  void AddLabel(TLabel& label) { labels_.push_back(&label); }

  // The frame shape's pen: dotted while the panel is entered, clear otherwise.
  void SetOutlineDotted(bool dotted);
  bool OutlineDotted() const { return outlineDotted_; }
  // The pressed border: a single line between a press and its release.
  void SetPressed(bool pressed);
  bool Pressed() const { return pressed_; }
  void Repaint();

  void PaintContent(HDC dc, const RECT& area) override;
  void LabelChanged(TLabel& label) override;

  // Any pointer button pressed or released over the panel (outside its child windows), and
  // the panel's own focus. A press captures the pointer until the release.
  std::function<void()> onMouseDown, onMouseUp, onSetFocus, onKillFocus;
  std::function<void(TLabel&)> onLabelChanged;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void Paint();
  void ButtonDown();
  void ButtonUp();

  const char* name_;
  std::vector<TLabel*> labels_;
  BrushHandle windowBrush_;
  int innerBorder_ = 1;
  bool outlineDotted_ = false;
  bool pressed_ = false;
  int buttonsDown_ = 0;
};

}  // namespace qv
