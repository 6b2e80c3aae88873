// The system's visual styles (Common Controls 6) for the program's windows and boxes. The
// program's own manifest, which the system reads at every start, leaves them out: a run that
// shows nothing (the direct hand-off) never looks the controls' assembly up. Every place that
// makes a window, dialog or message box calls UseVisualStyles before it.
#pragma once

namespace qv {

// The resource id, in the executable, of the manifest that asks for Common Controls 6.
inline constexpr int kVisualStylesManifestId = 101;

// From now on the windows, dialogs and boxes that this thread makes, and the common controls
// it loads, are those of Common Controls 6. The first call reads the manifest; each thread
// then activates it once, for the rest of its life. A program without that manifest (a test
// program) keeps the controls its own manifest gives.
void UseVisualStyles();

}  // namespace qv
