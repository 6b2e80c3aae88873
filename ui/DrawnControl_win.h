// Controls drawn by the window or panel they sit on (their host), with no window of their
// own: what every such control has, a name, an identifier and a place in the host's
// coordinates that the host repaints when it changes.
#pragma once
#include <windows.h>

namespace qv {

class TLabel;

// The window or panel that drawn controls sit on.
class TControlHost {
 public:
  virtual ~TControlHost() = default;
  // A label's caption or visibility has changed: auto-sized labels need placing again.
  virtual void LabelChanged(TLabel& label) = 0;
  // The area, in the host's coordinates, must be painted again.
  virtual void InvalidateArea(const RECT& area) = 0;
};

class TDrawnControl {
 public:
  explicit TDrawnControl(const char* name) : name_(name) {}
  virtual ~TDrawnControl() = default;
  TDrawnControl(const TDrawnControl&) = delete;
  TDrawnControl& operator=(const TDrawnControl&) = delete;

  const char* Name() const { return name_; }
  int Id() const { return id_; }
  const RECT& Bounds() const { return bounds_; }
  void SetBounds(const RECT& bounds) {
    if (EqualRect(&bounds, &bounds_)) return;
    Invalidate();
    bounds_ = bounds;
    Invalidate();
  }

 protected:
  void Attach(TControlHost& host, int id) {
    host_ = &host;
    id_ = id;
  }
  TControlHost* Host() const { return host_; }
  // Has the host paint the control's area again, where it shows.
  void Invalidate() const {
    if (host_ != nullptr && Shows()) host_->InvalidateArea(bounds_);
  }
  virtual bool Shows() const { return true; }

 private:
  const char* name_;
  TControlHost* host_ = nullptr;
  int id_ = 0;
  RECT bounds_{0, 0, 0, 0};
};

}  // namespace qv
