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

class TPanel : public TLabelHost {
 public:
  explicit TPanel(const char* name) : name_(name) {}
  TPanel(const TPanel&) = delete;
  TPanel& operator=(const TPanel&) = delete;

  // `host` is the window's label host: the panel's labels report their changes through it.
  void Create(TLabelHost& host, int id) {
    host_ = &host;
    id_ = id;
  }
  const char* Name() const { return name_; }
  int Id() const { return id_; }
  // The inner border: the controls inside sit this many pixels in from the panel's edge.
  int InnerBorder() const { return innerBorder_; }

  // The place in the window's client area.
  const RECT& Bounds() const { return bounds_; }
  void SetBounds(const RECT& bounds);
  POINT Origin() const { return {bounds_.left, bounds_.top}; }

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

  // TLabelHost, for the labels inside.
  void LabelChanged(TLabel& label) override { host_->LabelChanged(label); }
  void InvalidateArea(const RECT& area) override;

  // Any pointer button pressed or released over the panel (outside its buttons).
  std::function<void()> onMouseDown, onMouseUp;

  // Counts the pointer buttons held since a press on the panel; the window holds the
  // pointer capture for the panel while any are.
  int buttonsDown = 0;

 private:
  void Invalidate() { host_->InvalidateArea(bounds_); }

  const char* name_;
  TLabelHost* host_ = nullptr;
  int id_ = 0;
  RECT bounds_{0, 0, 0, 0};
  std::vector<TLabel*> labels_;
  std::vector<TButton*> buttons_;
  int innerBorder_ = 1;
  bool outlineDotted_ = false;
  bool pressed_ = false;
};

}  // namespace qv
