#include "ui/Chooser_win.h"

namespace qv {

void RunChooser() {}

}  // namespace qv
