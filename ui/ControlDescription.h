// How the chooser describes its drawn controls to other programs (automation tools, the
// window tests): the window answers a registered message with a WM_COPYDATA message to the
// asking window that carries this encoding.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "ui/FormLayout.h"

namespace qv {

// Registered message names. wParam of the first is the window that receives the answer;
// the second takes a client-area point in lParam, as mouse messages do, and returns the
// identifier of the topmost control there (0 for none).
inline constexpr char kDescribeControlsMessage[] = "Quorvane.DescribeControls";
inline constexpr char kControlAtMessage[] = "Quorvane.ControlAt";
// COPYDATASTRUCT::dwData of the answer.
inline constexpr unsigned long kControlsCopyDataTag = 0x51564443;  // "QVDC"

struct ControlDescription {
  int id = 0;
  bool visible = false;
  bool focused = false;  // has the keyboard focus
  bool checked = false;
  Bounds bounds;  // in the window's client area
  std::string text;
  // How the text shows: what the drawn text covers in the client area, and the drawn text
  // itself, its lines joined by "\n" (a cut one ends with an ellipsis).
  Bounds textBounds;
  std::string shownText;
};

// One line per control: the numbers, the lengths in bytes of the text and the shown text,
// then those texts.
std::string EncodeControls(const std::vector<ControlDescription>& controls);
// Raises std::invalid_argument on text that EncodeControls did not make.
std::vector<ControlDescription> DecodeControls(std::string_view encoded);

}  // namespace qv
