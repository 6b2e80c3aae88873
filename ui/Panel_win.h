// A panel of the chooser: a focusable area in the window colour, drawn by the window it sits
// on, that holds labels and a frame shape along its edge, and acts as one push button for
// every pointer button. Its labels and buttons have places in the panel's coordinates.
#pragma once
#include <windows.h>

#include <functional>
#include <vector>

#include "ui/Label_win.h"

namespace qv {

class TButton;

class TPanel : public TDrawnControl, public TControlHost {
 public:
  explicit TPanel(const char* name) : TDrawnControl(name) {}

  // `host` is the window: the panel's labels report their changes through it.
  void Create(TControlHost& host, int id) { Attach(host, id); }
  // The inner border: the controls inside sit this many pixels in from the panel's edge.
  int InnerBorder() const { return innerBorder_; }

  // Bounds() are in the window's client area.
  POINT Origin() const { return {Bounds().left, Bounds().top}; }

  void AddLabel(TLabel& label) { labels_.push_back(&label); }
  void AddButton(TButton& button) { buttons_.push_back(&button); }
  const std::vector<TLabel*>& Labels() const { return labels_; }

  // The frame shape's pen: dotted while the panel is entered, clear otherwise.
  void SetOutlineDotted(bool dotted);
  bool OutlineDotted() const { return outlineDotted_; }
  // The pressed border: a single line between a press and its release.
  void SetPressed(bool pressed);
  bool Pressed() const { return pressed_; }

  // Paints the panel, its labels and its buttons in the window's coordinates; `focused` is
  // the button inside that shows the focus, if any.
  void Paint(HDC dc, const RECT& area, const TButton* focused) const;

  // TControlHost, for the controls inside.
  void LabelChanged(TLabel& label) override { Host()->LabelChanged(label); }
  void InvalidateArea(const RECT& area) override;

  // Any pointer button pressed or released over the panel (outside its buttons).
  std::function<void()> onMouseDown, onMouseUp;

  // Counts the pointer buttons held since a press on the panel; the window holds the
  // pointer capture for the panel while any are.
  int buttonsDown = 0;

 private:
  std::vector<TLabel*> labels_;
  std::vector<TButton*> buttons_;
  int innerBorder_ = 1;
  bool outlineDotted_ = false;
  bool pressed_ = false;
};

}  // namespace qv
