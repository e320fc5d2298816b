#include "scene/nodes/NativeVideoPlayer_Android.h"

#include "platform/services/DeviceInfo.h"

namespace player {

bool NativeVideoPlayer_Android::IsAvailable() {
    static const bool available = [] {
        auto device = platform::DeviceInfo::GraphicsDeviceType();
        if (device != platform::GraphicsDeviceType::OpenGLES2 && device != platform::GraphicsDeviceType::OpenGLES3)
            return false;
        // The Java class's own "isAvailable" would decide; a failed call counts as false, and without a Java
        // runtime every call fails.
        return false;
    }();
    return available;
}

}  // namespace player
