/*
 * Answers false each time, so StaticInit moves on to its default factory.
 */
#include "scene/nodes/NativeVideoPlayer_VLC.h"

namespace player {

bool NativeVideoPlayer_VLC::IsAvailable() {
    available_ = false;
    return available_;
}

}  // namespace player
