/*
 * Turns keyed animation data into a pose: a timeline holds key times with their values, and its
 * Apply writes the state at a given time into the skeleton's bones, slots, draw order or
 * constraints. Frames are filled in first, and curves after the frames they join, because a curve
 * reads the key times. Applying then goes through Search for the key and, for blendable values,
 * Interpolate for the curve. MixBlend, alpha and direction decide how the result meets the setup
 * pose or the current one. Inactive bones and constraints are left alone. The entries of ids_ name
 * what a timeline changes; where an Apply heeds `properties`, bit i belongs to entry i.
 */
#include "platform/spine/Timeline.h"

#include <algorithm>
#include <cmath>

#include "platform/spine/Skeleton.h"

namespace platform::spine {

namespace {

float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }
float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// A constraint's value (mixes, softness, position…) keyed absolutely: toward `value` by alpha, from the
// setup value or the current one.
void BlendValue(float& current, float setup, float value, float alpha, MixBlend blend) {
    // With setup 1, value 0 and alpha 0.25 the result is 0.75, whatever the current value was. The
    // other modes, Add included, start from the current value: 0.5 goes to 0.375.
    if (blend == MixBlend::Setup) current = setup + (value - setup) * alpha;
    else current += (value - current) * alpha;
}

// Before the first key: back to the setup value when blending from it.
void BlendBeforeFirst(float& current, float setup, float alpha, MixBlend blend) {
    // Setup resets in full and ignores alpha, while First moves only part of the way. Replace and
    // Add leave the current value, so what was applied earlier stays visible until the first key.
    if (blend == MixBlend::Setup) current = setup;
    else if (blend == MixBlend::First) current += (setup - current) * alpha;
}

// How many floats a key stores. The Apply methods address values by the same count and order, so a
// change here has to be matched there. Constructors that pass a literal count, such as those for
// ik and transform constraints, do not ask this function.
int ValueCountOf(TimelineType type) {
    switch (type) {
        case TimelineType::Translate:
        case TimelineType::Scale:
        case TimelineType::Shear: return 2;
        case TimelineType::Rgba: return 4;
        case TimelineType::Rgb: return 3;
        case TimelineType::Rgba2: return 7;
        case TimelineType::Rgb2: return 6;
        case TimelineType::IkConstraint: return 2;
        case TimelineType::TransformConstraint: return 6;
        case TimelineType::PathConstraintMix: return 3;
        case TimelineType::Deform: return 1;  // the percent its curve goes through
        default: return 1;
    }
}

}  // namespace

// --- Timeline ----------------------------------------------------------------------------------------------

Timeline::Timeline(TimelineType type, int frameCount) : type_(type), times_(static_cast<size_t>(std::max(frameCount, 0))) {}

// Needs at least one key, since the search begins at the second. That start also keeps the result
// from going below 0: with keys at 0, 0.5 and 1, time -1 gives 0, 0.5 gives 1 and 9 gives 2. Of
// several keys at the same time the last one wins. A caller that must tell "before the first key"
// from "on it" compares with times_[0] itself.
int Timeline::Search(float time) const {
    // Keys are in time order (the reader checks): the last one at or before `time`.
    auto after = std::upper_bound(times_.begin() + 1, times_.end(), time);
    return static_cast<int>(after - times_.begin()) - 1;
}

// --- CurveTimeline -----------------------------------------------------------------------------------------

CurveTimeline::CurveTimeline(TimelineType type, int frameCount, int valueCount)
    : Timeline(type, frameCount),
      valueCount_(valueCount),
      values_(static_cast<size_t>(std::max(frameCount, 0) * valueCount), 0.0f),
      kinds_(static_cast<size_t>(std::max(frameCount, 0)), Linear),
      bezierAt_(static_cast<size_t>(std::max(frameCount, 0)), -1) {}

// `values` must hold valueCount_ floats. They are stored key by key, so with two values per key,
// value 1 of frame 3 sits at index 7. The curve to the next key stays linear unless SetStepped or
// SetBezier follows.
void CurveTimeline::SetFrame(int frame, float time, const float* values) {
    times_[static_cast<size_t>(frame)] = time;
    for (int v = 0; v < valueCount_; ++v) values_[static_cast<size_t>(frame * valueCount_ + v)] = values[v];
}

// The kind is kept per frame, not per value: all values of the key hold still until the next key.
void CurveTimeline::SetStepped(int frame) { kinds_[static_cast<size_t>(frame)] = Stepped; }

// Samples the curve from this key to the next for one value; the control points are absolute times
// and values. Both keys' times must be set already, and `frame` cannot be the last one. As the
// kind belongs to the whole frame, each of its values needs its own call: one left out would be
// read from samples that are still 0.
void CurveTimeline::SetBezier(int frame, int value, float v1, float cx1, float cy1, float cx2, float cy2, float v2) {
    const double t1 = times_[static_cast<size_t>(frame)], t2 = times_[static_cast<size_t>(frame) + 1];
    if (bezierAt_[static_cast<size_t>(frame)] < 0) {
        // The first call for a frame reserves room for the samples of all its values, one value
        // after another; later calls find the block by its start. A start of -1 means that there
        // is none yet.
        bezierAt_[static_cast<size_t>(frame)] = static_cast<int32_t>(samples_.size());
        samples_.resize(samples_.size() + static_cast<size_t>(valueCount_) * kSamples * 2, 0.0f);
    }
    kinds_[static_cast<size_t>(frame)] = Bezier;
    // Taken after the resize above, which may move the samples in memory.
    float* out = &samples_[static_cast<size_t>(bezierAt_[static_cast<size_t>(frame)] + value * kSamples * 2)];
    // The two ends are not stored, because Interpolate already has them as the keys themselves.
    for (int k = 1; k <= kSamples; ++k) {
        const double s = k / 10.0, u = 1 - s;
        // Cubic Bernstein weights, which add up to 1: at s = 0.5 they are 0.125, 0.375, 0.375 and
        // 0.125. Time and value use the same weights, so each sample is a point on the curve.
        const double w0 = u * u * u, w1 = 3 * u * u * s, w2 = 3 * u * s * s, w3 = s * s * s;
        *out++ = static_cast<float>(w0 * t1 + w1 * cx1 + w2 * cx2 + w3 * t2);
        *out++ = static_cast<float>(w0 * v1 + w1 * cy1 + w2 * cy2 + w3 * v2);
    }
}

// The end values come from the caller rather than from values_, which lets DeformTimeline run a
// curve from 0 to 1. `frame` must have a key after it.
float CurveTimeline::Interpolate(int frame, int value, float time, float v1, float v2) const {
    const float t1 = times_[static_cast<size_t>(frame)], t2 = times_[static_cast<size_t>(frame) + 1];
    switch (kinds_[static_cast<size_t>(frame)]) {
        case Stepped: return v1;
        // For a frame found by Search, t2 lies after `time` and t1 does not, so the divisor is
        // above 0 even when other keys share a time. From 10 at time 0 to 30 at time 1, time 0.25
        // gives 15.
        case Linear: return v1 + (v2 - v1) * (time - t1) / (t2 - t1);
        default: break;
    }
    const float* s = &samples_[static_cast<size_t>(bezierAt_[static_cast<size_t>(frame)] + value * kSamples * 2)];
    float px = t1, py = v1;
    // Walks the line from the key through the samples to the next key and stops at the first point
    // not before `time`. The last round takes the next key itself and returns in any case, so a
    // time slightly past it through rounding still gets a value.
    for (int k = 0; k <= kSamples; ++k) {
        float x = k < kSamples ? s[2 * k] : t2, y = k < kSamples ? s[2 * k + 1] : v2;
        // Linear between the two neighbouring points: between (0.2, 1) and (0.4, 3), time 0.3
        // gives 2. Points at the same time would divide by 0, so the later one's value is taken.
        if (time <= x || k == kSamples) return x == px ? y : py + (y - py) * (time - px) / (x - px);
        px = x, py = y;
    }
    return v2;
}

// From the last key on, its value holds and its curve kind is not consulted. Before the first key
// this would run the first curve backwards past its start, which is why the Apply methods deal
// with that time before calling it.
float CurveTimeline::CurveValue(float time, int value) const {
    int frame = Search(time);
    if (frame >= frameCount() - 1) return Value(frameCount() - 1, value);
    return Interpolate(frame, value, time, Value(frame, value), Value(frame + 1, value));
}

// --- BoneTimeline ------------------------------------------------------------------------------------------

BoneTimeline::BoneTimeline(TimelineType type, int frameCount, int boneIndex)
    : CurveTimeline(type, frameCount, ValueCountOf(type)), bone_(boneIndex) {
    using P = Property;
    // The two-axis forms list the same ids as the one-axis forms: Translate and TranslateX on one
    // bone share the id for x, so the overlap can be seen from the ids. Their order matches the
    // values of a key, x first.
    switch (type) {
        case TimelineType::Rotate: ids_ = {PropertyId(P::Rotate, boneIndex)}; break;
        case TimelineType::Translate: ids_ = {PropertyId(P::X, boneIndex), PropertyId(P::Y, boneIndex)}; break;
        case TimelineType::TranslateX: ids_ = {PropertyId(P::X, boneIndex)}; break;
        case TimelineType::TranslateY: ids_ = {PropertyId(P::Y, boneIndex)}; break;
        case TimelineType::Scale: ids_ = {PropertyId(P::ScaleX, boneIndex), PropertyId(P::ScaleY, boneIndex)}; break;
        case TimelineType::ScaleX: ids_ = {PropertyId(P::ScaleX, boneIndex)}; break;
        case TimelineType::ScaleY: ids_ = {PropertyId(P::ScaleY, boneIndex)}; break;
        case TimelineType::Shear: ids_ = {PropertyId(P::ShearX, boneIndex), PropertyId(P::ShearY, boneIndex)}; break;
        case TimelineType::ShearX: ids_ = {PropertyId(P::ShearX, boneIndex)}; break;
        case TimelineType::ShearY: ids_ = {PropertyId(P::ShearY, boneIndex)}; break;
        default: break;
    }
}

// Resolves the type to pointers into the bone and the matching setup values, then handles them all
// in one loop. Rotation, translation and shear are keyed as offsets added to the setup pose, scale
// as factors multiplied with it.
void BoneTimeline::Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction, uint32_t properties) const {
    Bone& bone = skeleton.bones()[static_cast<size_t>(bone_)];
    if (!bone.active) return;
    const BoneData& setup = bone.data();
    // Entry i of both arrays goes with value i of a key and bit i of `properties`. One-axis types
    // leave the second pointer null, and valueCount() keeps the loops from reaching it.
    float* pose[2] = {};
    float base[2] = {};
    bool scale = false;
    switch (type_) {
        case TimelineType::Rotate: pose[0] = &bone.rotation, base[0] = setup.rotation; break;
        case TimelineType::Translate: pose[0] = &bone.x, pose[1] = &bone.y, base[0] = setup.x, base[1] = setup.y; break;
        case TimelineType::TranslateX: pose[0] = &bone.x, base[0] = setup.x; break;
        case TimelineType::TranslateY: pose[0] = &bone.y, base[0] = setup.y; break;
        case TimelineType::Scale:
            pose[0] = &bone.scaleX, pose[1] = &bone.scaleY, base[0] = setup.scaleX, base[1] = setup.scaleY, scale = true;
            break;
        case TimelineType::ScaleX: pose[0] = &bone.scaleX, base[0] = setup.scaleX, scale = true; break;
        case TimelineType::ScaleY: pose[0] = &bone.scaleY, base[0] = setup.scaleY, scale = true; break;
        case TimelineType::Shear: pose[0] = &bone.shearX, pose[1] = &bone.shearY, base[0] = setup.shearX, base[1] = setup.shearY; break;
        case TimelineType::ShearX: pose[0] = &bone.shearX, base[0] = setup.shearX; break;
        case TimelineType::ShearY: pose[0] = &bone.shearY, base[0] = setup.shearY; break;
        default: return;
    }
    const int n = valueCount();
    if (time < times_[0]) {
        for (int i = 0; i < n; ++i) {
            // On a Translate timeline, `properties` of 2 changes y and leaves x as it is.
            if (!(properties >> i & 1)) continue;
            if (blend == MixBlend::Setup) *pose[i] = base[i];
            else if (blend == MixBlend::First) *pose[i] += (base[i] - *pose[i]) * alpha;
        }
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (!(properties >> i & 1)) continue;
        float v = CurveValue(time, i);
        float& now = *pose[i];
        if (!scale) {
            // Offsets from the setup pose.
            switch (blend) {
                // With a setup of 30, a key of 10, a current value of 50 and alpha 0.5, Setup
                // gives 35, First and Replace give 45 (halfway from 50 to 40), and Add gives 55.
                case MixBlend::Setup: now = base[i] + v * alpha; break;
                case MixBlend::First:
                case MixBlend::Replace: now += (base[i] + v - now) * alpha; break;
                case MixBlend::Add: now += v * alpha; break;
            }
            continue;
        }
        // Factors of the setup scale; mixing keeps the sign of one side so a flip does not pass through 0
        // twice.
        float target = v * base[i];
        // At full alpha the target is taken as it is, sign included. Add contributes only the
        // difference from the setup scale: setup 2 and key 1.5 make a target of 3, so a current
        // 2.5 becomes 3.5.
        if (alpha == 1) {
            now = blend == MixBlend::Add ? now + target - base[i] : target;
        } else if (blend == MixBlend::Add) {
            now += (target - base[i]) * alpha;
        } else if (direction == MixDirection::Out) {
            // Mixing out keeps the sign of the scale it starts from and blends sizes only: from -1
            // with target 2 and alpha 0.25 the result is -1.25.
            float from = blend == MixBlend::Setup ? base[i] : now;
            now = from + (std::fabs(target) * Sign(from) - from) * alpha;
        } else {
            // Mixing in takes the target's sign at once: from 1 with target -2 and alpha 0.25 the
            // start becomes -1 and the result -1.25.
            float from = std::fabs(blend == MixBlend::Setup ? base[i] : now) * Sign(target);
            now = from + (target - from) * alpha;
        }
    }
}

// --- SlotColorTimeline -------------------------------------------------------------------------------------

SlotColorTimeline::SlotColorTimeline(TimelineType type, int frameCount, int slotIndex)
    : CurveTimeline(type, frameCount, ValueCountOf(type)), slot_(slotIndex), firstChannel_(type == TimelineType::Alpha ? 3 : 0) {
    using P = Property;
    // Rgba gets both ids, so it overlaps with an Rgb as well as an Alpha timeline of the same
    // slot.
    if (type != TimelineType::Alpha) ids_.push_back(PropertyId(P::Rgb, slotIndex));
    if (type != TimelineType::Rgb) ids_.push_back(PropertyId(P::Alpha, slotIndex));
}

// Value i of a key belongs to channel firstChannel_ + i, so the single value of an Alpha timeline
// lands in channel 3.
void SlotColorTimeline::Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection, uint32_t properties) const {
    Slot& slot = skeleton.slots()[static_cast<size_t>(slot_)];
    if (!slot.bone().active) return;
    float* now[4] = {&slot.color.r, &slot.color.g, &slot.color.b, &slot.color.a};
    const Color& s = slot.data().color;
    const float setup[4] = {s.r, s.g, s.b, s.a};
    const int n = valueCount();
    for (int i = 0; i < n; ++i) {
        const int ch = firstChannel_ + i;
        // rgba keeps rgb as its first property and alpha as its second; rgb and alpha have one.
        if (!(properties >> (type_ == TimelineType::Rgba && ch == 3 ? 1 : 0) & 1)) continue;
        float& c = *now[ch];
        if (time < times_[0]) {
            if (blend == MixBlend::Setup) c = setup[ch];
            else if (blend == MixBlend::First) c += (setup[ch] - c) * alpha;
        } else {
            float v = CurveValue(time, i);
            if (alpha == 1) {
                c = v;
            } else {
                // Starting again from the setup colour makes the result independent of what was
                // there: setup 1, key 0 and alpha 0.25 give 0.75.
                if (blend == MixBlend::Setup) c = setup[ch];
                c += (v - c) * alpha;
            }
        }
        // Bezier curves can overshoot their keys, so a channel may have left 0 to 1 by now.
        c = Clamp01(c);
    }
}

// --- AttachmentTimeline ------------------------------------------------------------------------------------

AttachmentTimeline::AttachmentTimeline(int frameCount, int slotIndex)
    : Timeline(TimelineType::Attachment, frameCount), slot_(slotIndex), names_(static_cast<size_t>(std::max(frameCount, 0))) {
    ids_ = {PropertyId(Property::Attachment, slotIndex)};
}

void AttachmentTimeline::SetFrame(int frame, float time, std::optional<std::string> name) {
    times_[static_cast<size_t>(frame)] = time;
    names_[static_cast<size_t>(frame)] = std::move(name);
}

// For a time before the first key this returns the first key's name, so Apply handles that case
// before asking. The reference points into names_ and holds only as long as the keys are not
// changed.
const std::optional<std::string>& AttachmentTimeline::NameAt(float time) const {
    return names_[static_cast<size_t>(Search(time))];
}

// Attachments switch and cannot be mixed, so alpha and direction have no influence here. For a
// mesh that is only now coming into view, this has to run before its DeformTimeline, which skips a
// slot still showing something else.
void AttachmentTimeline::Apply(Skeleton& skeleton, float time, float, MixBlend blend, MixDirection, uint32_t) const {
    Slot& slot = skeleton.slots()[static_cast<size_t>(slot_)];
    if (!slot.bone().active) return;
    const std::optional<std::string>* name = nullptr;
    if (time < times_[0]) {
        // In the other modes, an attachment chosen by something applied earlier stays until the
        // first key.
        if (blend != MixBlend::Setup && blend != MixBlend::First) return;
        name = &slot.data().attachmentName;
    } else {
        name = &NameAt(time);
    }
    // A key without a name empties the slot. SetAttachment also drops a deform that the new
    // attachment does not share.
    slot.SetAttachment(*name ? skeleton.GetAttachment(slot_, **name) : nullptr);
}

// --- DeformTimeline ----------------------------------------------------------------------------------------

DeformTimeline::DeformTimeline(int frameCount, int slotIndex, const VertexAttachment* attachment)
    : CurveTimeline(TimelineType::Deform, frameCount, 1),
      slot_(slotIndex),
      attachment_(attachment),
      vertices_(static_cast<size_t>(std::max(frameCount, 0))) {
    // `attachment` must not be null. With its id in the property, deforms of different meshes in
    // one slot count as different properties.
    ids_ = {PropertyId(Property::Deform, slotIndex, attachment->id)};
}

// The curve value stored for a key is a mere placeholder: Apply runs the curve from 0 to 1 to get
// the share of the way to the next key. A Bezier set on this timeline must therefore go from 0 to
// 1 as well.
void DeformTimeline::SetVertices(int frame, float time, std::vector<float> vertices) {
    const float zero = 0;
    SetFrame(frame, time, &zero);
    vertices_[static_cast<size_t>(frame)] = std::move(vertices);
}

// Blends whole vertex arrays between two keys, and only while the slot shows the keyed attachment
// or one that takes its keys.
void DeformTimeline::Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection, uint32_t) const {
    Slot& slot = skeleton.slots()[static_cast<size_t>(slot_)];
    if (!slot.bone().active) return;
    auto* mesh = dynamic_cast<const VertexAttachment*>(slot.attachment());
    if (!mesh || mesh->timelineAttachment != attachment_) return;
    // The first key stands for all: each key must have this many floats, because the loops index
    // them without a further check.
    const size_t n = vertices_[0].size();
    if (static_cast<int>(n) != mesh->deformLength()) return;
    std::vector<float>& deform = slot.deform;
    // Also true for an empty deform, which means the setup shape. Switching to Setup keeps the
    // modes below from reading current values that do not exist.
    if (deform.size() != n) {
        // Nothing to blend over: start from the setup shape.
        deform.clear();
        blend = MixBlend::Setup;
    }
    const bool weighted = mesh->weighted();
    // What a vertex value is without any deform: weighted meshes key offsets, so 0, and the others
    // key positions, so the mesh's own vertices.
    auto setup = [&](size_t i) { return weighted ? 0.0f : mesh->vertices[i]; };

    if (time < times_[0]) {
        // An empty deform already stands for the setup shape, so clearing is enough and no copy is
        // made. First with a smaller alpha moves there step by step; Replace and Add leave the
        // deform alone.
        if (blend == MixBlend::Setup || (blend == MixBlend::First && alpha == 1)) {
            deform.clear();
        } else if (blend == MixBlend::First) {
            for (size_t i = 0; i < n; ++i) deform[i] += (setup(i) - deform[i]) * alpha;
        }
        return;
    }
    const int last = frameCount() - 1;
    const int frame = Search(time);
    const std::vector<float>& from = vertices_[static_cast<size_t>(frame)];
    // At the last key there is no next one, so both references name the same key and the share is
    // 0.
    const std::vector<float>& to = vertices_[static_cast<size_t>(std::min(frame + 1, last))];
    const float percent = frame >= last ? 0.0f : Interpolate(frame, 0, time, 0.0f, 1.0f);
    deform.resize(n);
    for (size_t i = 0; i < n; ++i) {
        float target = from[i] + (to[i] - from[i]) * percent;
        // For an unweighted coordinate set up at 10, keyed at 14 and currently 11, alpha 0.5 gives
        // 12 with Setup, 13 with Add and 12.5 with First or Replace.
        if (alpha == 1) deform[i] = blend == MixBlend::Add ? deform[i] + target - setup(i) : target;
        else if (blend == MixBlend::Setup) deform[i] = setup(i) + (target - setup(i)) * alpha;
        else if (blend == MixBlend::Add) deform[i] += (target - setup(i)) * alpha;
        else deform[i] += (target - deform[i]) * alpha;
    }
}

// --- DrawOrderTimeline -------------------------------------------------------------------------------------

DrawOrderTimeline::DrawOrderTimeline(int frameCount)
    : Timeline(TimelineType::DrawOrder, frameCount), orders_(static_cast<size_t>(std::max(frameCount, 0))) {
    ids_ = {PropertyId(Property::DrawOrder, 0)};
}

// Entry i is the index of the slot drawn in place i: {2, 0, 1} puts the third slot first. An empty
// list stands for the setup order.
void DrawOrderTimeline::SetFrame(int frame, float time, std::vector<int> drawOrder) {
    times_[static_cast<size_t>(frame)] = time;
    orders_[static_cast<size_t>(frame)] = std::move(drawOrder);
}

// An order cannot be mixed, so alpha is ignored and the order switches as a whole.
void DrawOrderTimeline::Apply(Skeleton& skeleton, float time, float, MixBlend blend, MixDirection direction, uint32_t) const {
    std::vector<Slot*>& order = skeleton.drawOrder();
    std::vector<Slot>& slots = skeleton.slots();
    auto setupOrder = [&] {
        // The slots are stored in setup order. The draw order points into that vector, so the
        // pointers hold only while it is not reallocated.
        order.clear();
        for (Slot& s : slots) order.push_back(&s);
    };
    // While mixing out no keyed order is imposed; only Setup puts the slots back.
    if (direction == MixDirection::Out) {
        if (blend == MixBlend::Setup) setupOrder();
        return;
    }
    if (time < times_[0]) {
        if (blend == MixBlend::Setup || blend == MixBlend::First) setupOrder();
        return;
    }
    const std::vector<int>& keyed = orders_[static_cast<size_t>(Search(time))];
    if (keyed.empty()) {
        setupOrder();
        return;
    }
    // The draw order takes the length of the key, so a key has to list all slots for none to drop
    // out.
    order.resize(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i) order[i] = &slots[static_cast<size_t>(keyed[i])];
}

// --- SlotColor2Timeline ------------------------------------------------------------------------------------

SlotColor2Timeline::SlotColor2Timeline(TimelineType type, int frameCount, int slotIndex)
    : CurveTimeline(type, frameCount, ValueCountOf(type)), slot_(slotIndex) {
    using P = Property;
    // The order gives the bits used in Apply: light rgb is bit 0; with alpha, alpha is bit 1 and
    // dark rgb bit 2; without it, dark rgb is bit 1.
    ids_.push_back(PropertyId(P::Rgb, slotIndex));
    if (type == TimelineType::Rgba2) ids_.push_back(PropertyId(P::Alpha, slotIndex));
    ids_.push_back(PropertyId(P::Rgb2, slotIndex));
}

void SlotColor2Timeline::Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection, uint32_t properties) const {
    Slot& slot = skeleton.slots()[static_cast<size_t>(slot_)];
    if (!slot.bone().active) return;
    const bool withAlpha = type_ == TimelineType::Rgba2;
    // Values: light r, g, b, (a), dark r, g, b; each with the property bit it belongs to.
    float* now[7] = {&slot.color.r, &slot.color.g, &slot.color.b, nullptr, &slot.darkColor.r, &slot.darkColor.g, &slot.darkColor.b};
    const Color& light = slot.data().color;
    // A slot set up without a dark colour blends from black, the same value that
    // Slot::SetToSetupPose gives it.
    const Color dark = slot.data().darkColor.value_or(Color::Black());
    float setup[7] = {light.r, light.g, light.b, light.a, dark.r, dark.g, dark.b};
    int bits[7] = {0, 0, 0, 1, withAlpha ? 2 : 1, withAlpha ? 2 : 1, withAlpha ? 2 : 1};
    if (withAlpha) now[3] = &slot.color.a;
    // `ch` counts places in the arrays, `value` the floats of a key. They part where rgb2 skips
    // alpha: dark red is place 4 in both types, but value 4 in rgba2 and value 3 in rgb2.
    for (int ch = 0, value = 0; ch < 7; ++ch) {
        if (!now[ch]) continue;  // rgb2 has no alpha
        const int v = value++;
        if (!(properties >> bits[ch] & 1)) continue;
        float& c = *now[ch];
        if (time < times_[0]) {
            BlendBeforeFirst(c, setup[ch], alpha, blend);
        } else {
            const float target = CurveValue(time, v);
            // Set directly so that full alpha reaches the key exactly; adding the difference to
            // the current value could miss it by rounding.
            if (alpha == 1) c = target;
            else BlendValue(c, setup[ch], target, alpha, blend);
        }
        c = Clamp01(c);
    }
}

// --- InheritTimeline ---------------------------------------------------------------------------------------

InheritTimeline::InheritTimeline(int frameCount, int boneIndex)
    : Timeline(TimelineType::Inherit, frameCount), bone_(boneIndex), inherits_(static_cast<size_t>(std::max(frameCount, 0))) {
    ids_ = {PropertyId(Property::Inherit, boneIndex)};
}

void InheritTimeline::SetFrame(int frame, float time, Inherit inherit) {
    times_[static_cast<size_t>(frame)] = time;
    inherits_[static_cast<size_t>(frame)] = inherit;
}

// Inherit modes switch at their keys, without regard to alpha. Mixing out never sets a keyed mode.
void InheritTimeline::Apply(Skeleton& skeleton, float time, float, MixBlend blend, MixDirection direction, uint32_t) const {
    Bone& bone = skeleton.bones()[static_cast<size_t>(bone_)];
    if (!bone.active) return;
    if (direction == MixDirection::Out || time < times_[0]) {
        // Mixing out returns to the setup mode only with Setup. Mixing in before the first key
        // does so with First too.
        if (blend == MixBlend::Setup || (direction == MixDirection::In && blend == MixBlend::First)) bone.inherit = bone.data().inherit;
        return;
    }
    bone.inherit = inherits_[static_cast<size_t>(Search(time))];
}

// --- SequenceTimeline --------------------------------------------------------------------------------------

SequenceTimeline::SequenceTimeline(int frameCount, int slotIndex, const Attachment* attachment)
    : Timeline(TimelineType::Sequence, frameCount), slot_(slotIndex), attachment_(attachment),
      keys_(static_cast<size_t>(std::max(frameCount, 0))) {
    // Anything other than a VertexAttachment counts as 0, so sequences of such attachments in one
    // slot share a property.
    const auto* vertices = dynamic_cast<const VertexAttachment*>(attachment);
    ids_ = {PropertyId(Property::Sequence, slotIndex, vertices ? vertices->id : 0)};
}

// `index` is the frame the key starts at and `delay` the time each frame is shown. A delay of 0 or
// less stays on the starting frame.
void SequenceTimeline::SetFrame(int frame, float time, SequenceMode mode, int index, float delay) {
    times_[static_cast<size_t>(frame)] = time;
    keys_[static_cast<size_t>(frame)] = {mode, index, delay};
}

// Counts the steps since the key, moves on from the starting frame as the mode says, and mirrors
// the result for the reverse modes.
int SequenceTimeline::FrameAt(float time, int count) const {
    // Without frames there is no range to clamp to, and the loop mode would divide by 0.
    if (count <= 0) return 0;
    const int frame = Search(time);
    const Key& k = keys_[static_cast<size_t>(frame)];
    // Frames counted from the key, a hair under a whole one counting (times add up in floats).
    const double passed = k.delay > 0 ? std::floor((time - times_[static_cast<size_t>(frame)]) / k.delay + 1e-4) : 0.0;
    // Capped before the conversion, because a tiny delay could give a number too large for an
    // integer.
    const long long steps = static_cast<long long>(std::min(passed, 1e9));
    // A starting frame past the end becomes the last one, as can happen when the attachment shown
    // has fewer frames than the key was made for.
    const long long n = count, start = std::clamp<long long>(k.index, 0, n - 1);
    long long index = start;
    auto pingpong = [&](long long at) {
        // A single frame would make the period 0, and the remainder below would divide by it.
        if (n == 1) return 0LL;
        // Both end frames are shown once per round: with 4 frames the period is 6 and the frames
        // run 0, 1, 2, 3, 2, 1. Step 4 gives 6 - 4 = 2.
        const long long period = 2 * n - 2, p = at % period;
        return p < n ? p : period - p;
    };
    switch (k.mode) {
        case SequenceMode::Hold: index = start; break;
        case SequenceMode::Once:
        case SequenceMode::OnceReverse: index = std::min(start + steps, n - 1); break;
        case SequenceMode::Loop:
        case SequenceMode::LoopReverse: index = (start + steps) % n; break;
        case SequenceMode::Pingpong:
        case SequenceMode::PingpongReverse: index = pingpong(start + steps); break;
    }
    const bool reverse = k.mode == SequenceMode::OnceReverse || k.mode == SequenceMode::LoopReverse ||
                         k.mode == SequenceMode::PingpongReverse;
    // In reverse modes the keyed index also counts from the end: with 4 frames, index 0 starts at
    // frame 3 and one step later shows frame 2.
    return static_cast<int>(reverse ? n - 1 - index : index);
}

void SequenceTimeline::Apply(Skeleton& skeleton, float time, float, MixBlend blend, MixDirection direction, uint32_t) const {
    Slot& slot = skeleton.slots()[static_cast<size_t>(slot_)];
    if (!slot.bone().active) return;
    const Attachment* shown = slot.attachment();
    if (!shown) return;
    // A linked mesh that takes its parent's keys plays the parent's sequence keys too.
    const auto* vertices = dynamic_cast<const VertexAttachment*>(shown);
    if (shown != attachment_ && !(vertices && vertices->timelineAttachment == attachment_)) return;
    if (!shown->sequence) return;
    if (direction == MixDirection::Out || time < times_[0]) {
        // -1 shows the sequence's setup frame.
        if (blend == MixBlend::Setup || (direction == MixDirection::In && blend == MixBlend::First)) slot.sequenceIndex = -1;
        return;
    }
    // Uses the frame count of the attachment shown, which for a linked mesh may differ from that
    // of the keyed one.
    slot.sequenceIndex = FrameAt(time, shown->sequence->count());
}

// --- EventTimeline -----------------------------------------------------------------------------------------

EventTimeline::EventTimeline(int frameCount)
    : Timeline(TimelineType::Event, frameCount), events_(static_cast<size_t>(std::max(frameCount, 0))) {
    ids_ = {PropertyId(Property::Event, 0)};
}

void EventTimeline::SetFrame(int frame, Event event) {
    // Read before the event is moved away on the next step. The key's time comes from the event,
    // so the two agree.
    times_[static_cast<size_t>(frame)] = event.time;
    events_[static_cast<size_t>(frame)] = std::move(event);
}

// --- IkConstraintTimeline ----------------------------------------------------------------------------------

IkConstraintTimeline::IkConstraintTimeline(int frameCount, int constraintIndex)
    : CurveTimeline(TimelineType::IkConstraint, frameCount, 2), constraint_(constraintIndex),
      flags_(static_cast<size_t>(std::max(frameCount, 0))) {
    ids_ = {PropertyId(Property::IkConstraint, constraintIndex)};
}

// Completes a key whose time, mix and softness come from SetFrame; the flags are kept apart
// because they are not interpolated.
void IkConstraintTimeline::SetFlags(int frame, int bendDirection, bool compress, bool stretch) {
    flags_[static_cast<size_t>(frame)] = {bendDirection, compress, stretch};
}

void IkConstraintTimeline::Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection direction, uint32_t) const {
    IkConstraint& c = skeleton.ikConstraints()[static_cast<size_t>(constraint_)];
    if (!c.active) return;
    const IkConstraintData& setup = c.data();
    auto flagsToSetup = [&] {
        c.bendDirection = setup.bendDirection, c.compress = setup.compress, c.stretch = setup.stretch;
    };
    if (time < times_[0]) {
        BlendBeforeFirst(c.mix, setup.mix, alpha, blend);
        BlendBeforeFirst(c.softness, setup.softness, alpha, blend);
        // Flags cannot go part of the way, so they return to the setup at any alpha, while mix and
        // softness above move by alpha with First.
        if (blend == MixBlend::Setup || blend == MixBlend::First) flagsToSetup();
        return;
    }
    // Value 0 of a key is the mix and value 1 the softness.
    BlendValue(c.mix, setup.mix, CurveValue(time, 0), alpha, blend);
    BlendValue(c.softness, setup.softness, CurveValue(time, 1), alpha, blend);
    // The flags switch: to the key's while mixing in, back to the setup while mixing out.
    if (direction == MixDirection::Out) {
        if (blend == MixBlend::Setup) flagsToSetup();
        return;
    }
    // Read from the key at or before `time`, so the flags change at keys whatever the curve
    // between them.
    const Flags& f = flags_[static_cast<size_t>(Search(time))];
    c.bendDirection = f.bendDirection, c.compress = f.compress, c.stretch = f.stretch;
}

// --- TransformConstraintTimeline ---------------------------------------------------------------------------

TransformConstraintTimeline::TransformConstraintTimeline(int frameCount, int constraintIndex)
    : CurveTimeline(TimelineType::TransformConstraint, frameCount, 6), constraint_(constraintIndex) {
    ids_ = {PropertyId(Property::TransformConstraint, constraintIndex)};
}

void TransformConstraintTimeline::Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection, uint32_t) const {
    TransformConstraint& c = skeleton.transformConstraints()[static_cast<size_t>(constraint_)];
    if (!c.active) return;
    const TransformConstraintData& d = c.data();
    // The order in which a key's six values must be stored; `setup` below follows the same order.
    float* now[6] = {&c.mixRotate, &c.mixX, &c.mixY, &c.mixScaleX, &c.mixScaleY, &c.mixShearY};
    const float setup[6] = {d.mixRotate, d.mixX, d.mixY, d.mixScaleX, d.mixScaleY, d.mixShearY};
    for (int i = 0; i < 6; ++i) {
        if (time < times_[0]) BlendBeforeFirst(*now[i], setup[i], alpha, blend);
        else BlendValue(*now[i], setup[i], CurveValue(time, i), alpha, blend);
    }
}

// --- PathConstraintTimeline --------------------------------------------------------------------------------

PathConstraintTimeline::PathConstraintTimeline(TimelineType type, int frameCount, int constraintIndex)
    : CurveTimeline(type, frameCount, ValueCountOf(type)), constraint_(constraintIndex) {
    // Types other than position and spacing are treated as mix, here and in Apply.
    const Property p = type == TimelineType::PathConstraintPosition ? Property::PathConstraintPosition
                       : type == TimelineType::PathConstraintSpacing ? Property::PathConstraintSpacing
                                                                     : Property::PathConstraintMix;
    ids_ = {PropertyId(p, constraintIndex)};
}

void PathConstraintTimeline::Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection, uint32_t) const {
    PathConstraint& c = skeleton.pathConstraints()[static_cast<size_t>(constraint_)];
    if (!c.active) return;
    const PathConstraintData& d = c.data();
    std::vector<std::pair<float*, float>> values;
    // Pairs each value to change with its setup value. A pair's place in the list is also the
    // index of its value in a key: for mix that is rotate, x, y.
    if (type_ == TimelineType::PathConstraintPosition) values = {{&c.position, d.position}};
    else if (type_ == TimelineType::PathConstraintSpacing) values = {{&c.spacing, d.spacing}};
    else values = {{&c.mixRotate, d.mixRotate}, {&c.mixX, d.mixX}, {&c.mixY, d.mixY}};
    for (size_t i = 0; i < values.size(); ++i) {
        if (time < times_[0]) BlendBeforeFirst(*values[i].first, values[i].second, alpha, blend);
        else BlendValue(*values[i].first, values[i].second, CurveValue(time, static_cast<int>(i)), alpha, blend);
    }
}

// --- PhysicsConstraintTimeline -----------------------------------------------------------------------------

namespace {

// Types not listed count as mix, matching the default of PhysicsValueOf.
Timeline::Property PhysicsProperty(TimelineType type) {
    using P = Timeline::Property;
    switch (type) {
        case TimelineType::PhysicsInertia: return P::PhysicsInertia;
        case TimelineType::PhysicsStrength: return P::PhysicsStrength;
        case TimelineType::PhysicsDamping: return P::PhysicsDamping;
        case TimelineType::PhysicsMass: return P::PhysicsMass;
        case TimelineType::PhysicsWind: return P::PhysicsWind;
        case TimelineType::PhysicsGravity: return P::PhysicsGravity;
        case TimelineType::PhysicsReset: return P::PhysicsReset;
        default: return P::PhysicsMix;
    }
}

// The constraint's value the timeline sets, its setup value and whether a timeline for no constraint sets
// it.
struct PhysicsValue {
    float* now;
    float setup;
    bool global;
};
PhysicsValue PhysicsValueOf(TimelineType type, PhysicsConstraint& c) {
    const PhysicsConstraintData& d = c.data();
    switch (type) {
        case TimelineType::PhysicsInertia: return {&c.inertia, d.inertia, d.inertiaGlobal};
        case TimelineType::PhysicsStrength: return {&c.strength, d.strength, d.strengthGlobal};
        case TimelineType::PhysicsDamping: return {&c.damping, d.damping, d.dampingGlobal};
        // Both the current and the setup value are inverse masses, so Apply has to invert a keyed
        // mass before blending.
        case TimelineType::PhysicsMass: return {&c.massInverse, d.massInverse, d.massGlobal};
        case TimelineType::PhysicsWind: return {&c.wind, d.wind, d.windGlobal};
        case TimelineType::PhysicsGravity: return {&c.gravity, d.gravity, d.gravityGlobal};
        default: return {&c.mix, d.mix, d.mixGlobal};
    }
}

}  // namespace

PhysicsConstraintTimeline::PhysicsConstraintTimeline(TimelineType type, int frameCount, int constraintIndex)
    : CurveTimeline(type, frameCount, 1), constraint_(constraintIndex) {
    // A timeline for no single constraint has index -1, and adding 1 turns that into 0. The first
    // constraint becomes 1, so the two never share an id.
    ids_ = {PropertyId(PhysicsProperty(type), constraintIndex + 1)};
}

void PhysicsConstraintTimeline::Apply(Skeleton& skeleton, float time, float alpha, MixBlend blend, MixDirection, uint32_t) const {
    auto& all = skeleton.physicsConstraints();
    for (size_t i = 0; i < all.size(); ++i) {
        PhysicsConstraint& c = all[i];
        if (!c.active) continue;
        const PhysicsValue v = PhysicsValueOf(type_, c);
        // With an index of 0 or more only that constraint passes. With a negative one, those pass
        // whose data marks this value as global.
        if (constraint_ >= 0 ? static_cast<int>(i) != constraint_ : !v.global) continue;
        if (time < times_[0]) {
            BlendBeforeFirst(*v.now, v.setup, alpha, blend);
            continue;
        }
        float value = CurveValue(time, 0);
        // Masses are keyed, their inverses simulated; a mass of nothing keeps the setup's.
        if (type_ == TimelineType::PhysicsMass) value = value > 0 ? 1 / value : v.setup;
        BlendValue(*v.now, v.setup, value, alpha, blend);
    }
}

PhysicsResetTimeline::PhysicsResetTimeline(int frameCount, int constraintIndex)
    : Timeline(TimelineType::PhysicsReset, frameCount), constraint_(constraintIndex) {
    ids_ = {PropertyId(Property::PhysicsReset, constraintIndex + 1)};
}

// Does not look at the key times; it is for the caller to decide when a key has been reached. A
// negative index resets all active constraints, and an index beyond the list does nothing.
void PhysicsResetTimeline::Reset(Skeleton& skeleton) const {
    auto& all = skeleton.physicsConstraints();
    if (constraint_ < 0) {
        for (PhysicsConstraint& c : all)
            if (c.active) c.Reset();
    } else if (static_cast<size_t>(constraint_) < all.size() && all[static_cast<size_t>(constraint_)].active) {
        all[static_cast<size_t>(constraint_)].Reset();
    }
}

}  // namespace platform::spine
