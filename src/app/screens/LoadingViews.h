#pragma once

#include "ui/loading/LoadingUI.h"

namespace player::app {

// The loading scene's views on a canvas of their own: the full-screen loading screen (a drawn emblem,
// the download size over a progress bar, the app's version), the busy indicator, and the dialog host
// with the message, list and announcement dialogs, whose pictures come from the disk-cached web source
// of the temporary cache unless another source was set up. Returns the facade's instance; the screen
// shows when it starts.
LoadingUI* BuildLoadingViews();

}  // namespace player::app
