#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/GraphicsMath.h"

namespace platform::spine {

class Skeleton;
class Attachment;
class VertexAttachment;
struct EventData;
enum class Inherit;

// How a timeline's value meets the pose already there: from the setup pose, over the current pose on the
// first track (and back to the setup pose before the first key), over the current pose, or added to it.
enum class MixBlend { Setup, First, Replace, Add };
// Whether the animation is mixing in or out (scale keeps its sign differently).
enum class MixDirection { In, Out };

enum class TimelineType {
    Rotate, Translate, TranslateX, TranslateY, Scale, ScaleX, ScaleY, Shear, ShearX, ShearY, Inherit,
    Rgba, Rgb, Alpha, Rgba2, Rgb2, Attachment, Deform, Sequence, DrawOrder, Event,
    IkConstraint, TransformConstraint, PathConstraintPosition, PathConstraintSpacing, PathConstraintMix,
    PhysicsInertia, PhysicsStrength, PhysicsDamping, PhysicsMass, PhysicsWind, PhysicsGravity, PhysicsMix, PhysicsReset
};

// One animated property of a bone or slot as keys over time. Applying it at a time poses the skeleton
// with weight `alpha` (0 leaves the pose, 1 replaces it).
class Timeline {
public:
    Timeline(TimelineType type, int frameCount);
    virtual ~Timeline() = default;
    Timeline(const Timeline&) = delete;
    Timeline& operator=(const Timeline&) = delete;

    TimelineType type() const { return type_; }
    int frameCount() const { return static_cast<int>(times_.size()); }
    float frameTime(int frame) const { return times_[static_cast<size_t>(frame)]; }
    float duration() const { return times_.empty() ? 0.0f : times_.back(); }
    // What it animates: one id per property, equal for timelines of the same property; at most three (x and
    // y; rgb, alpha and the dark rgb).
    const std::vector<uint64_t>& propertyIds() const { return ids_; }

    // Bit i of a property set stands for propertyIds()[i].
    static constexpr uint32_t kAllProperties = 7;
    // Poses the properties of the set; those a timeline sets together may be mixed differently.
    virtual void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction,
                       uint32_t properties = kAllProperties) const = 0;

    // Property ids.
    enum class Property : uint64_t {
        Rotate, X, Y, ScaleX, ScaleY, ShearX, ShearY, Rgb, Alpha, Attachment, Deform, DrawOrder,
        Inherit, Rgb2, Sequence, Event, IkConstraint, TransformConstraint, PathConstraintPosition, PathConstraintSpacing,
        PathConstraintMix, PhysicsInertia, PhysicsStrength, PhysicsDamping, PhysicsMass, PhysicsWind, PhysicsGravity,
        PhysicsMix, PhysicsReset
    };
    static uint64_t PropertyId(Property property, int index, int extra = 0) {
        return static_cast<uint64_t>(property) << 48 | (static_cast<uint64_t>(index) & 0xFFFFFF) << 24 |
               (static_cast<uint64_t>(extra) & 0xFFFFFF);
    }

protected:
    // The last key at or before `time`; only for times at or after the first key.
    int Search(float time) const;

    TimelineType type_;
    std::vector<float> times_;
    std::vector<uint64_t> ids_;
};

// Keys of `valueCount` floats, each with its curve to the next key: linear, stepped, or a Bezier of its
// own per value. A Bezier is kept as the nine points inside it at equal steps of the curve parameter and
// followed as ten straight pieces between the keys.
class CurveTimeline : public Timeline {
public:
    CurveTimeline(TimelineType type, int frameCount, int valueCount);

    void SetFrame(int frame, float time, const float* values);
    void SetStepped(int frame);
    // The curve of `value` from `frame` to the next key, from (time of frame, v1) to (time of next, v2),
    // with handles (cx1, cy1) and (cx2, cy2) given in time and value.
    void SetBezier(int frame, int value, float v1, float cx1, float cy1, float cx2, float cy2, float v2);

    int valueCount() const { return valueCount_; }
    float Value(int frame, int value) const { return values_[static_cast<size_t>(frame * valueCount_ + value)]; }
    // The value at `time` (at or after the first key).
    float CurveValue(float time, int value) const;

protected:
    // Between `frame` and the next key: v1 + (v2 − v1) × the curve's progress at `time`.
    float Interpolate(int frame, int value, float time, float v1, float v2) const;

private:
    enum Kind : uint8_t { Linear, Stepped, Bezier };
    static constexpr int kSamples = 9;

    int valueCount_;
    std::vector<float> values_;
    std::vector<uint8_t> kinds_;     // per frame
    std::vector<int32_t> bezierAt_;  // per frame: first sample of value 0 in samples_, or -1
    std::vector<float> samples_;     // per Bezier frame and value: kSamples points (time, value)
};

class BoneTimeline : public CurveTimeline {
public:
    BoneTimeline(TimelineType type, int frameCount, int boneIndex);
    int boneIndex() const { return bone_; }
    void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction,
               uint32_t properties = kAllProperties) const override;

private:
    int bone_;
};

// rgba (four values), rgb (three) or alpha (one) of a slot's colour.
class SlotColorTimeline : public CurveTimeline {
public:
    SlotColorTimeline(TimelineType type, int frameCount, int slotIndex);
    int slotIndex() const { return slot_; }
    void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction,
               uint32_t properties = kAllProperties) const override;

private:
    int slot_;
    int firstChannel_;  // 0 for rgba and rgb, 3 for alpha
};

// Which attachment a slot shows. Applied by the animation state, which decides whether the key counts.
class AttachmentTimeline : public Timeline {
public:
    AttachmentTimeline(int frameCount, int slotIndex);
    int slotIndex() const { return slot_; }
    void SetFrame(int frame, float time, std::optional<std::string> name);
    const std::optional<std::string>& NameAt(float time) const;  // at or after the first key
    // Shows the key's attachment (before the first key, the setup one when blending from the setup pose).
    void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction,
               uint32_t properties = kAllProperties) const override;

private:
    int slot_;
    std::vector<std::optional<std::string>> names_;
};

// Moves the vertices of one mesh, path, clipping polygon or bounding box (and the linked meshes that take
// its keys). Keys hold the slot's deform values: positions for attachments that are not weighted, offsets
// per bone influence for weighted ones.
class DeformTimeline : public CurveTimeline {
public:
    DeformTimeline(int frameCount, int slotIndex, const VertexAttachment* attachment);
    int slotIndex() const { return slot_; }
    const VertexAttachment* attachment() const { return attachment_; }
    void SetVertices(int frame, float time, std::vector<float> vertices);
    // The curve from a key to the next goes from 0 to 1.
    void SetPercentBezier(int frame, float cx1, float cy1, float cx2, float cy2) {
        SetBezier(frame, 0, 0.0f, cx1, cy1, cx2, cy2, 1.0f);
    }
    void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction,
               uint32_t properties = kAllProperties) const override;

private:
    int slot_;
    const VertexAttachment* attachment_;
    std::vector<std::vector<float>> vertices_;
};

// The order slots are drawn in: per key, the setup index of the slot drawn at each place (empty: the
// setup order).
class DrawOrderTimeline : public Timeline {
public:
    explicit DrawOrderTimeline(int frameCount);
    void SetFrame(int frame, float time, std::vector<int> drawOrder);
    void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction,
               uint32_t properties = kAllProperties) const override;

private:
    std::vector<std::vector<int>> orders_;
};

// rgba2 (light rgba, dark rgb: seven values) or rgb2 (light rgb, dark rgb: six) of a two-colour slot. Its
// properties: the light rgb, then (rgba2) the alpha, then the dark rgb.
class SlotColor2Timeline : public CurveTimeline {
public:
    SlotColor2Timeline(TimelineType type, int frameCount, int slotIndex);
    int slotIndex() const { return slot_; }
    void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction,
               uint32_t properties = kAllProperties) const override;

private:
    int slot_;
};

// Which inherit mode a bone has, key by key.
class InheritTimeline : public Timeline {
public:
    InheritTimeline(int frameCount, int boneIndex);
    void SetFrame(int frame, float time, Inherit inherit);
    void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction,
               uint32_t properties = kAllProperties) const override;

private:
    int bone_;
    std::vector<Inherit> inherits_;
};

// How a sequence attachment's frames play from each key.
enum class SequenceMode { Hold, Once, Loop, Pingpong, OnceReverse, LoopReverse, PingpongReverse };

// The frame a slot's sequence attachment shows. From each key, `delay` seconds per frame (0: the key's
// frame held): hold shows the key's index; once counts on to the last frame and stays; loop wraps round;
// pingpong runs to the last and back; the reverse modes show the same counts from the last frame down.
class SequenceTimeline : public Timeline {
public:
    SequenceTimeline(int frameCount, int slotIndex, const Attachment* attachment);
    int slotIndex() const { return slot_; }
    void SetFrame(int frame, float time, SequenceMode mode, int index, float delay);
    // The frame shown at `time` (at or after the first key) of a sequence of `count` frames.
    int FrameAt(float time, int count) const;
    void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction,
               uint32_t properties = kAllProperties) const override;

private:
    struct Key {
        SequenceMode mode;
        int index;
        float delay;
    };
    int slot_;
    const Attachment* attachment_;
    std::vector<Key> keys_;
};

// An event as an animation fires it: the event's data with the key's values.
struct Event {
    const EventData* data = nullptr;
    float time = 0;
    int intValue = 0;
    float floatValue = 0;
    std::string stringValue;
    float volume = 1, balance = 0;
};

// Events at their times. Applying poses nothing: the animation state fires the keys passed.
class EventTimeline : public Timeline {
public:
    explicit EventTimeline(int frameCount);
    void SetFrame(int frame, Event event);
    const Event& EventAt(int frame) const { return events_[static_cast<size_t>(frame)]; }
    void Apply(Skeleton&, float, float, MixBlend, MixDirection, uint32_t = kAllProperties) const override {}

private:
    std::vector<Event> events_;
};

// The mix and softness (curves) and the bend direction, compress and stretch (from each key on) of an IK
// constraint.
class IkConstraintTimeline : public CurveTimeline {
public:
    IkConstraintTimeline(int frameCount, int constraintIndex);
    void SetFlags(int frame, int bendDirection, bool compress, bool stretch);
    void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction,
               uint32_t properties = kAllProperties) const override;

private:
    int constraint_;
    struct Flags {
        int bendDirection = 1;
        bool compress = false, stretch = false;
    };
    std::vector<Flags> flags_;
};

// The six mixes of a transform constraint: rotate, x, y, scale x, scale y, shear y.
class TransformConstraintTimeline : public CurveTimeline {
public:
    TransformConstraintTimeline(int frameCount, int constraintIndex);
    void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction,
               uint32_t properties = kAllProperties) const override;

private:
    int constraint_;
};

// A path constraint's position (one value), spacing (one) or mixes (rotate, x, y).
class PathConstraintTimeline : public CurveTimeline {
public:
    PathConstraintTimeline(TimelineType type, int frameCount, int constraintIndex);
    void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction,
               uint32_t properties = kAllProperties) const override;

private:
    int constraint_;
};

// One value of a physics constraint (inertia, strength, damping, mass — kept as its inverse —, wind,
// gravity or mix); for no constraint (-1), of every physics constraint that takes that value globally.
class PhysicsConstraintTimeline : public CurveTimeline {
public:
    PhysicsConstraintTimeline(TimelineType type, int frameCount, int constraintIndex);
    void Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction,
               uint32_t properties = kAllProperties) const override;

private:
    int constraint_;
};

// Times at which a physics constraint (-1: every one) starts afresh. The animation state fires the keys
// passed.
class PhysicsResetTimeline : public Timeline {
public:
    PhysicsResetTimeline(int frameCount, int constraintIndex);
    void SetFrame(int frame, float time) { times_[static_cast<size_t>(frame)] = time; }
    void Reset(Skeleton& skeleton) const;
    void Apply(Skeleton&, float, float, MixBlend, MixDirection, uint32_t = kAllProperties) const override {}

private:
    int constraint_;
};

}  // namespace platform::spine
