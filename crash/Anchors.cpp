/*
 * Works out a control's rectangle for a client size by applying one rule to each axis.
 */
#include "crash/Anchors.h"

namespace qv {
namespace {

// One axis: position and extent after the client grew by delta.
void Follow(int& position, int& extent, int delta, bool nearEdge, bool farEdge) {
  if (nearEdge && farEdge)
    extent += delta;
  else if (farEdge)
    position += delta;
}

}  // namespace

Bounds AnchoredBounds::At(int clientWidth, int clientHeight) const {
  // Starts from the stored placement, not the last result, so a clamped size recovers when the
  // window grows again.
  Bounds bounds = placed_;
  Follow(bounds.left, bounds.width, clientWidth - clientWidth_, anchors_ & AnchorLeft, anchors_ & AnchorRight);
  Follow(bounds.top, bounds.height, clientHeight - clientHeight_, anchors_ & AnchorTop, anchors_ & AnchorBottom);
  // A height of 147 placed at client height 283 would be -17 at 119.
  if (bounds.width < 0) bounds.width = 0;
  if (bounds.height < 0) bounds.height = 0;
  return bounds;
}

void AnchoredBounds::Place(Bounds placed, int clientWidth, int clientHeight) {
  placed_ = placed;
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
}

}  // namespace qv
