/*
 * Finds parsed data by name and works out where between two keyframes a position falls.
 * Timeline::Locate picks the pair of keys and hands the linear fraction to Tween::Progress, which
 * eases it. Lookups give null for an unknown name; bones and slots go through index maps, while
 * skins, animations and a skin's display lists are scanned in order, so the first match wins.
 */
#include "platform/dragonbones/DragonBonesData.h"

#include <algorithm>
#include <cmath>

namespace platform::dragonbones {

std::shared_ptr<const TextureData> TextureAtlasData::GetTexture(const std::string& textureName) const {
    auto it = textures.find(textureName);
    return it == textures.end() ? nullptr : it->second;
}

const DisplayList* SkinData::GetDisplays(const std::string& slotName) const {
    for (const auto& [slot, displays] : slots)
        if (slot == slotName) return &displays;
    return nullptr;
}

double Tween::Progress(double p) const {
    switch (kind) {
        case TweenKind::None: return 0;
        case TweenKind::Line: return p;
        // An easing of 0 leaves p linear and 1 gives the full quadratic: p 0.5 becomes 0.25 here
        // and 0.75 in QuadOut.
        case TweenKind::QuadIn: return p + (p * p - p) * easing;
        case TweenKind::QuadOut: return p + (1 - (1 - p) * (1 - p) - p) * easing;
        case TweenKind::QuadInOut: return p + (0.5 * (1 - std::cos(kPi * p)) - p) * easing;
        case TweenKind::Curve: {
            // Straight lines between the samples, from 0 at the start to 1 at the end.
            const int n = static_cast<int>(samples.size());
            if (n == 0) return p;
            // With three samples, p 0.5 gives x 2 and lands exactly on the second sample; p 1
            // gives x 4, where both neighbours read 1.
            const double x = std::clamp(p, 0.0, 1.0) * (n + 1);
            const int i = std::min(static_cast<int>(x), n + 1);
            auto at = [&](int k) { return k <= 0 ? 0.0 : (k > n ? 1.0 : samples[static_cast<size_t>(k - 1)]); };
            return at(i) + (at(i + 1) - at(i)) * (x - i);
        }
    }
    return p;
}

// Needs at least one keyframe, sorted by position: the search is binary, and the first key is read
// even for a position before it.
void Timeline::Locate(bool wrap, double position, int& frame, int& next, double& progress) const {
    const int n = static_cast<int>(frames.size());
    auto after = std::upper_bound(frames.begin(), frames.end(), position,
                                  [](double p, const Keyframe& k) { return p < k.position; });
    frame = std::max(0, static_cast<int>(after - frames.begin()) - 1);
    next = frame;
    progress = 0;
    const Keyframe& key = frames[static_cast<size_t>(frame)];
    // Once a key's duration is over it holds: next stays on the same key with progress 0.
    if (key.tween.kind == TweenKind::None || key.duration <= 0 || position >= key.position + key.duration) return;
    if (frame + 1 >= n && !wrap) return;
    next = frame + 1 < n ? frame + 1 : 0;
    // A key at 10 lasting 20 gives 0.25 at position 15, before easing.
    progress = key.tween.Progress((position - key.position) / key.duration);
}

const BoneData* ArmatureData::GetBone(const std::string& boneName) const {
    auto it = boneIndex.find(boneName);
    return it == boneIndex.end() ? nullptr : &bones[static_cast<size_t>(it->second)];
}

const SlotData* ArmatureData::GetSlot(const std::string& slotName) const {
    auto it = slotIndex.find(slotName);
    return it == slotIndex.end() ? nullptr : &slots[static_cast<size_t>(it->second)];
}

std::shared_ptr<const SkinData> ArmatureData::GetSkin(const std::string& skinName) const {
    for (const auto& skin : skins)
        if (skin->name == skinName) return skin;
    return nullptr;
}

std::shared_ptr<const AnimationData> ArmatureData::GetAnimation(const std::string& animationName) const {
    for (const auto& animation : animations)
        if (animation->name == animationName) return animation;
    return nullptr;
}

std::shared_ptr<const ArmatureData> DragonBonesData::GetArmature(const std::string& armatureName) const {
    auto it = armatures.find(armatureName);
    return it == armatures.end() ? nullptr : it->second;
}

}  // namespace platform::dragonbones
