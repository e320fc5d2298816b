/*
 * Chooses the size and colour format of temporary render targets, then borrows them from the pool
 * and returns them; the size limit and the format choice share one low-memory test.
 */
#include "scene/RenderTextureUtil.h"

#include <algorithm>
#include <cstdint>

#include "platform/services/DeviceInfo.h"

namespace player {

namespace {

constexpr int32_t kLowMemoryMB = 1900;

bool LowMemory() { return platform::DeviceInfo::SystemMemoryMB() < kLowMemoryMB; }

}  // namespace

int RenderTextureUtil::SizeLimit() {
    if (LowMemory()) return 1024;
    return std::max(1, std::min(platform::DeviceInfo::MaxTextureSize(), 2048));
}

RenderTextureUtil::Size RenderTextureUtil::LimitedSize(int width, int height) {
    // 64-bit, so that a side multiplied by the limit cannot overflow before the division.
    int64_t w = std::max(width, 1), h = std::max(height, 1);
    const int64_t limit = SizeLimit();
    // With a limit of 2048, 3000 × 4000 becomes 3000 · 2048 / 4000 = 1536 by 2048. The short side
    // is scaled first, while the long one still has its old value. Equal sides take the second
    // branch.
    if (w < h && h > limit) {
        w = w * limit / h;
        h = limit;
    } else if (w > limit) {
        h = h * limit / w;
        w = limit;
    }
    return {static_cast<int>(std::max<int64_t>(w, 1)), static_cast<int>(std::max<int64_t>(h, 1))};
}

platform::RenderTextureFormat RenderTextureUtil::TargetFormat(bool prefer16Bits, bool keepFullPrecision, bool withAlpha) {
    using platform::RenderTextureFormat;
    // keepFullPrecision only holds back the low-memory choice; an explicit prefer16Bits wins over
    // it.
    if (prefer16Bits || (LowMemory() && !keepFullPrecision)) {
        RenderTextureFormat small = withAlpha ? RenderTextureFormat::ARGB4444 : RenderTextureFormat::RGB565;
        if (platform::RenderTexture::SupportsFormat(small)) return small;
    }
    return RenderTextureFormat::Default;
}

std::shared_ptr<platform::RenderTexture> RenderTextureUtil::AcquireTarget(int width, int height, bool prefer16Bits,
                                                                          bool keepFullPrecision, bool withAlpha) {
    Size size = LimitedSize(width, height);
    return platform::RenderTexture::GetTemporary(size.width, size.height, 0,
                                                 TargetFormat(prefer16Bits, keepFullPrecision, withAlpha));
}

void RenderTextureUtil::ReleaseTarget(const std::shared_ptr<platform::RenderTexture>& texture) {
    if (texture) platform::RenderTexture::ReleaseTemporary(texture);
}

}  // namespace player
