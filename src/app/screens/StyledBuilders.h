#pragma once

// The common start of the sources that build the styled screens (the story screen, the menu and its
// dialogs, the loading views): the pieces they are built of, the menu's style and art, and the names they
// write without their namespaces. For those sources only: never included by a header.

#include "app/screens/MenuStyle.h"
#include "app/screens/UiArt.h"
#include "app/screens/UiKit.h"
#include "platform/math/GraphicsMath.h"
#include "platform/text/TextLayout.h"

namespace player::app {

using namespace platform::ui;
using namespace style;
using platform::Color;
using platform::TextAnchor;
using platform::Vector2;

}  // namespace player::app
