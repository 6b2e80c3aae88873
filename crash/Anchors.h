// Controls that keep their distance to chosen edges of their window when it is resized.
#pragma once

namespace qv {

enum Anchor : unsigned { AnchorLeft = 1, AnchorTop = 2, AnchorRight = 4, AnchorBottom = 8 };

struct Bounds {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Bounds&) const = default;
};

// A control's bounds as placed at a given client size, and the edges it follows.
class AnchoredBounds {
 public:
  AnchoredBounds() = default;
  AnchoredBounds(Bounds placed, int clientWidth, int clientHeight, unsigned anchors)
      : placed_(placed), clientWidth_(clientWidth), clientHeight_(clientHeight), anchors_(anchors) {}

  // Where the control goes at this client size. A side anchored at both edges stretches;
  // one anchored at the far edge only moves; otherwise it stays.
  Bounds At(int clientWidth, int clientHeight) const;
  // Places the control explicitly at the current client size; later sizes follow from here.
  void Place(Bounds placed, int clientWidth, int clientHeight);

 private:
  Bounds placed_;
  int clientWidth_ = 0, clientHeight_ = 0;
  unsigned anchors_ = AnchorLeft | AnchorTop;
};

}  // namespace qv
