// The chooser's client menu, dropped from the client button (ui/ClientMenu_win.h).
#include "ui/ClientMenu_win.h"
#include "ui/Contrast_win.h"
#include "ui/uMain_win.h"

namespace qv {

std::optional<size_t> TfMain::RunClientMenu(const std::vector<ClientMenuItem>& items) {
  HideRememberTip();
  RECT button = BoundsInClient(bSelectApp);
  MapWindowPoints(Window(), nullptr, reinterpret_cast<POINT*>(&button), 2);
  return ShowClientMenu({Window(), button, dpi_, CurrentPalette().mode == ColourMode::Dark}, items);
}

}  // namespace qv
