/*
 * Controls one Spine skeleton for the scene: depth, visibility, tint, skin, animation and hit
 * tests. The skeleton object can disappear before the node does, so methods that use it fetch it
 * from its handle and give up when it is gone. Animation comes in two ways: Animate loops or
 * scrubs on track 0 and remembers its entry, while PlayTrack works on a given track without
 * recording what it starts. Skin and track changes end in ForceApply, so the pose and mesh show
 * them at once.
 */
#include "scene/nodes/SpineNodeInstance.h"

#include <cmath>

#include "platform/graphics/MeshRenderer.h"
#include "platform/services/Log.h"
#include "platform/spine/SpineError.h"

namespace player {

namespace sp = platform::spine;

// The base reads d->id before d is moved, as bases are initialised first. The parent is not used.
SpineNodeInstance::SpineNodeInstance(const std::shared_ptr<TransformNodeInstance>&, sp::SkeletonAnimation* animation,
                                     std::shared_ptr<SpineNode::Description> d,
                                     std::vector<std::shared_ptr<platform::Material>> own)
    : SceneNode(d->id), skeletonAnimation(animation), description(std::move(d)), materials(std::move(own)) {}

// After Destroy the handle is empty and this does nothing.
SpineNodeInstance::~SpineNodeInstance() {
    // A node dropped without Destroy leaves no skeleton behind.
    if (sp::SkeletonAnimation* a = skeletonAnimation.get()) platform::Destroy(a->object());
}

void SpineNodeInstance::SetDepth(float z) {
    if (sp::SkeletonAnimation* a = skeletonAnimation.get()) {
        platform::Transform& t = a->transform();
        platform::Vector3 p = t.localPosition();
        t.SetLocalPosition({p.x, p.y, z});
    }
}

void SpineNodeInstance::SetVisible(bool visible) {
    if (sp::SkeletonAnimation* a = skeletonAnimation.get()) a->object()->SetActive(visible);
}

void SpineNodeInstance::SetLayerTint(const std::string& layer, platform::Color color, float saturation) {
    if (!description->layer || *description->layer != layer) return;
    // The keyword is never switched off again; a return to 1 is carried by the "_Saturation"
    // value, which is written on every matching call.
    if (std::fabs(saturation - 1.0f) > 0.001f && !saturationEnabled) {
        for (auto& m : materials) m->EnableKeyword("SATURATION");
        saturationEnabled = true;
    }
    for (auto& m : materials) {
        // Only red, green and blue come from the tint; each material keeps its own alpha, so a
        // layer's alpha does not reach the skeleton.
        m->SetColor({color.r, color.g, color.b, m->color().a});
        m->SetFloat("_Saturation", saturation);
    }
}

// False as well when the skeleton is gone, so callers can use it as their only test of a name.
bool SpineNodeInstance::HasAnimation(const std::string& name) const {
    const sp::SkeletonAnimation* a = skeletonAnimation.get();
    return a && a->skeletonData()->FindAnimation(name);
}

std::shared_ptr<sp::TrackEntry> SpineNodeInstance::LiveCurrentEntry() const {
    // An entry another call has since replaced on track 0 no longer moves the skeleton.
    sp::SkeletonAnimation* a = skeletonAnimation.get();
    if (!a || !currentEntry || a->state().GetCurrent(0) != currentEntry) return nullptr;
    return currentEntry;
}

// An empty name clears every track, a negative t loops the animation from its start, and any other
// t holds it at that fraction of its length.
void SpineNodeInstance::Animate(const std::string& animation, float t) {
    sp::SkeletonAnimation* a = skeletonAnimation.get();
    if (!a) return;
    if (animation.empty()) {
        a->state().ClearTracks();
        currentEntry.reset();
        return;
    }
    // An unknown name leaves whatever is playing as it was.
    if (!HasAnimation(animation)) return;
    if (t < 0) {
        try {
            currentEntry = a->state().SetAnimation(0, animation, true);
        } catch (const sp::SpineError& e) {
            platform::Log::Info(std::string("Unable to set spine animation: ") + e.what());
        }
        return;
    }
    std::shared_ptr<sp::TrackEntry> entry = LiveCurrentEntry();
    // Repeated scrubs of one animation reuse the held entry and only move its time. A looping
    // entry is replaced, since it runs by itself and would not stay where the scrub puts it.
    if (!entry || entry->animation().name() != animation || entry->loop()) {
        try {
            entry = a->state().SetAnimation(0, animation, false);
            entry->SetTimeScale(0);  // held where the scrub puts it
            currentEntry = entry;
        } catch (const sp::SpineError& e) {
            platform::Log::Info(std::string("Unable to set spine animation: ") + e.what());
            entry = LiveCurrentEntry();
            if (!entry) return;
        }
    }
    // For an animation of 2 seconds, a t of 0.25 gives a track time of 0.5.
    entry->SetTrackTime(entry->animation().duration() * t);
    // A step of zero shows the new pose without moving time on.
    a->Update(0);
}

bool SpineNodeInstance::GetBounds(platform::Bounds& bounds) {
    // Cleared first, so a caller that gets false holds empty bounds and not old ones.
    bounds = {};
    sp::SkeletonAnimation* a = skeletonAnimation.get();
    if (!a || !a->object()->activeInHierarchy()) return false;
    auto* renderer = a->GetComponent<platform::MeshRenderer>();
    if (!renderer) return false;
    bounds = renderer->bounds();
    return true;
}

bool SpineNodeInstance::HitTest(platform::Vector2 point) {
    platform::Bounds bounds;
    if (!GetBounds(bounds)) return false;
    // The point takes the depth of the box's own centre, so only x and y decide the hit.
    return bounds.Contains({point.x, point.y, bounds.center.z});
}

std::optional<std::vector<std::string>> SpineNodeInstance::GetLayers() {
    if (!description || !description->layer) return std::nullopt;
    return std::vector<std::string>{*description->layer};
}

void SpineNodeInstance::Destroy() {
    if (sp::SkeletonAnimation* a = skeletonAnimation.get()) {
        // Hidden before it is destroyed, so it stops showing even if the object lives on for a
        // moment.
        a->object()->SetActive(false);
        platform::Destroy(a->object());
    }
    // With the handle empty, a second Destroy finds no object and later calls on the skeleton do
    // nothing.
    skeletonAnimation.Reset();
    currentEntry.reset();
    materials.clear();  // the node's own copies go with it; the page textures stay the loader's
}

// The weight is ignored. currentEntry is left alone, so after a new entry on track 0
// LiveCurrentEntry no longer reports the old one.
void SpineNodeInstance::PlayTrack(const std::string& animation, int track, float /*weight*/, float speed, float mix,
                                  bool loop) {
    sp::SkeletonAnimation* a = skeletonAnimation.get();
    if (!a || animation.empty() || !HasAnimation(animation)) return;
    if (loop) {
        // A looping request for an animation already on that track adjusts its entry and lets it
        // go on from where it is; starting it anew would make it jump. A request without loop
        // always starts over.
        for (const auto& entry : a->state().tracks()) {
            // Entries can be null, so that test must come first.
            if (!entry || entry->trackIndex() != track || entry->animation().name() != animation) continue;
            entry->SetMixDuration(mix);
            entry->SetTimeScale(speed);
            entry->SetLoop(true);
            ForceApply();
            return;
        }
    }
    try {
        auto entry = a->state().SetAnimation(track, animation, loop);
        entry->SetMixDuration(mix);
        entry->SetTimeScale(speed);
        ForceApply();
    } catch (const sp::SpineError& e) {
        platform::Log::Info(std::string("Unable to set spine animation: ") + e.what());
    }
}

void SpineNodeInstance::SetSkin(const std::string& skin) {
    sp::SkeletonAnimation* a = skeletonAnimation.get();
    if (!a) return;
    try {
        a->skeleton().SetSkin(skin);
    } catch (const sp::SpineError& e) {
        platform::Log::Info("Unable to set spine skin " + skin + " " + e.what());
    }
    // Runs even when the skin was refused; the skeleton then keeps its skin and is posed again.
    ForceApply();
}

void SpineNodeInstance::ForceApply() {
    sp::SkeletonAnimation* a = skeletonAnimation.get();
    if (!a) return;
    try {
        // The order matters: slots return to their setup attachments, which lets a new skin show,
        // and then the animation state is laid over them. Applied the other way round, the reset
        // would wipe out what the animation had set on the slots.
        a->skeleton().SetSlotsToSetupPose();
        a->state().Apply(a->skeleton());
        // A tiny step, so the clocks move on by 0.001 with each call; the mesh is rebuilt
        // afterwards from the updated pose.
        a->Update(0.001f);
        a->RebuildMesh();
    } catch (const sp::SpineArgumentError& e) {
        platform::Log::Info(std::string("Unable to force apply spine state ") + e.what());
    }
}

}  // namespace player
