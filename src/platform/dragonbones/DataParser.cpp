/*
 * Reads DragonBones JSON into the skeleton and atlas data that the runtime plays.
 * ParseSkeletonJson checks the version, runs a SkeletonParser and turns an exception into a logged
 * warning and a null result, so a broken file gives no half-read data. Within an armature the
 * bones come first, then slots, constraints, skins, default actions and animations, because later
 * stages look up what earlier ones stored. The bone names, display counts and frame limit kept in
 * the parser belong to the armature being read and are replaced by the next one. Features that are
 * left out are collected by Ignore and logged together at the end.
 */
#include "platform/dragonbones/DataParser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>

#include "platform/services/Log.h"

namespace platform::dragonbones {

namespace {

using Json = nlohmann::json;

constexpr double kDegrees = kPi / 180.0;
constexpr int kMaxVertices = 65535;  // meshes are drawn with 16-bit indices
constexpr int kMaxCurveSamples = 1024;
constexpr int kMaxArmatureNesting = 8;

// A broken file: the message says what is wrong, the caller says which file.
struct BadData : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A static value, so Array can hand out a reference that outlives the call and callers can loop
// over a missing list without a check.
const Json& EmptyArray() {
    static const Json empty = Json::array();
    return empty;
}

// A null member counts as absent, so callers have one fallback path for both. The pointer leads
// into the parsed document and is good only as long as that document is.
const Json* Member(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

// Lenient: a missing, non-numeric or infinite value gives the fallback and does not refuse the
// file. Integer and Numbers are stricter.
double Number(const Json& object, const char* key, double fallback) {
    const Json* v = Member(object, key);
    if (!v || !v->is_number()) return fallback;
    double d = v->get<double>();
    return std::isfinite(d) ? d : fallback;
}

// Whole numbers that index or count things: fractions are cut, out-of-range values refused.
int Integer(const Json& object, const char* key, int fallback) {
    const Json* v = Member(object, key);
    if (!v || !v->is_number()) return fallback;
    double d = v->get<double>();
    // The range is tested on the double, because converting a value that int cannot hold is
    // undefined. Within the range the cast cuts toward zero: 2.9 gives 2 and -0.5 gives 0.
    if (!std::isfinite(d) || d > std::numeric_limits<int>::max() || d < std::numeric_limits<int>::min())
        throw BadData(std::string("\"") + key + "\" is out of range");
    return static_cast<int>(d);
}

std::string Text(const Json& object, const char* key, const std::string& fallback = {}) {
    const Json* v = Member(object, key);
    return v && v->is_string() ? v->get<std::string>() : fallback;
}

bool Flag(const Json& object, const char* key, bool fallback) {
    const Json* v = Member(object, key);
    if (!v) return fallback;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0;
    // Older exporters write flags as text.
    if (v->is_string()) {
        const std::string t = v->get<std::string>();
        // Text outside this list reads as true, so "1", "true" and also "no" set the flag. Arrays
        // and objects fall through to the fallback below.
        return !(t.empty() || t == "0" || t == "false" || t == "NaN" || t == "null" || t == "undefined");
    }
    return fallback;
}

const Json& Array(const Json& object, const char* key) {
    const Json* v = Member(object, key);
    return v && v->is_array() ? *v : EmptyArray();
}

// Throws on a bad entry instead of dropping it. The callers read these lists by position, as
// pairs, triples or groups of seven, and a dropped entry would shift everything after it.
std::vector<double> Numbers(const Json& object, const char* key) {
    std::vector<double> out;
    const Json& list = Array(object, key);
    out.reserve(list.size());
    for (const Json& v : list) {
        if (!v.is_number() || !std::isfinite(v.get<double>())) throw BadData(std::string("\"") + key + "\" holds a non-number");
        out.push_back(v.get<double>());
    }
    return out;
}

int IndexValue(double v, const char* what) {
    // Written as a negated test so that a NaN, which fails both comparisons, is refused as well.
    // Fractions are cut, so 2.7 becomes index 2.
    if (!(v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max()))
        throw BadData(std::string(what) + " is out of range");
    return static_cast<int>(v);
}

// Turns the file's two skew angles into a rotation plus a skew. With "skX" 30 and "skY" 10 the
// rotation is 10 degrees and the skew 20, both kept in radians. The data scale applies to the
// position alone; "scX" and "scY" are ratios and stay as they are. Without a "transform" object
// the default transform is returned.
BoneTransform ParseTransform(const Json& owner, double scale) {
    BoneTransform t;
    const Json* raw = Member(owner, "transform");
    if (!raw || !raw->is_object()) return t;
    t.x = Number(*raw, "x", 0) * scale;
    t.y = Number(*raw, "y", 0) * scale;
    const double skewX = Number(*raw, "skX", 0) * kDegrees;
    const double skewY = Number(*raw, "skY", 0) * kDegrees;
    t.rotation = NormalizeRadian(skewY);
    t.skew = NormalizeRadian(skewX - skewY);
    t.scaleX = Number(*raw, "scX", 1);
    t.scaleY = Number(*raw, "scY", 1);
    return t;
}

// The strength of a quadratic easing is kept to hundredths, as the format's binary form stores it.
double Hundredths(double v) { return std::floor(v * 100 + 0.5) / 100; }

// Progress along a cubic easing curve from (0, 0) to (1, 1) at evenly spaced points, found by halving
// the curve parameter thirteen times and kept to four decimals. A curve of several pieces lists, after
// the first piece's two handles, each joint followed by the next piece's handles; the joints only choose
// the piece, every piece runs from (0, 0) to (1, 1) with its own handles.
std::vector<double> SampleCurve(const std::vector<double>& curve, int count) {
    // One coordinate of a cubic curve whose ends are fixed at 0 and 1; h1 and h2 are that
    // coordinate of the two handles. It serves for x while searching and for y when the result is
    // read.
    auto bezier = [](double h1, double h2, double t) {
        double u = 1 - t;
        return 3 * u * u * t * h1 + 3 * u * t * t * h2 + t * t * t;
    };
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(count));
    const size_t length = curve.size();
    // A piece takes four numbers and the joint after it two, hence the step of six. In a curve of
    // ten numbers the first piece uses places 0 to 3, the joint 4 and 5, and the second piece 6 to
    // 9. The index only moves forward, which is enough because x grows from sample to sample.
    size_t piece = 0;  // index of the piece's first handle
    for (int i = 0; i < count; ++i) {
        // The ends are left out, since they are known to be 0 and 1. Three samples lie at 0.25,
        // 0.5 and 0.75.
        const double x = static_cast<double>(i + 1) / (count + 1);
        while (piece + 4 < length && curve[piece + 4] < x) piece += 6;
        const double x1 = curve[piece], y1 = curve[piece + 1], x2 = curve[piece + 2], y2 = curve[piece + 3];
        double lo = 0, hi = 1;
        // Finds the parameter at which the curve's x reaches the wanted x, relying on x rising
        // along the curve. Thirteen halvings leave an interval of 1/8192, and its middle is used
        // for y.
        for (int step = 0; step < 13; ++step) {
            double mid = (lo + hi) / 2;
            if (bezier(x1, x2, mid) < x) lo = mid;
            else hi = mid;
        }
        samples.push_back(std::floor(bezier(y1, y2, (lo + hi) / 2) * 10000 + 0.5) / 10000);
    }
    return samples;
}

// Picks how a key moves toward the next one. A non-empty "curve" wins over "tweenEasing"; with
// neither, the tween keeps its default kind.
Tween ParseTween(const Json& frame, int64_t duration) {
    Tween tween;
    std::vector<double> curve = Numbers(frame, "curve");
    if (!curve.empty()) {
        // One piece has four numbers and each further piece adds six, so 4, 10 and 16 are accepted
        // while 7 is not. SampleCurve indexes the list without checks of its own and depends on
        // this.
        if (curve.size() < 4 || (curve.size() - 4) % 6 != 0) throw BadData("a \"curve\" has the wrong length");
        // The kind is set even for a key of zero duration, which then has an empty sample list.
        tween.kind = TweenKind::Curve;
        // One sample per frame and one more, as the format's binary form keeps them; beyond a thousand the
        // lines between samples are closer to the curve than a pose can show.
        if (duration > 0) tween.samples = SampleCurve(curve, static_cast<int>(std::min<int64_t>(duration + 1, kMaxCurveSamples)));
        return tween;
    }
    const Json* raw = Member(frame, "tweenEasing");
    if (!raw || !raw->is_number()) return tween;  // absent or null: the value holds until the next key
    const double e = raw->get<double>();
    if (!std::isfinite(e) || e == -2) return tween;  // -2 is the editors' old mark of a frame without tween
    // The sign and size of the number choose the easing. -0.5 eases in with strength 0.5, 0.5
    // eases out with strength 0.5, and 1.5 does both with strength 0.5, because 1 is taken off
    // first.
    if (e == 0) tween.kind = TweenKind::Line;
    else if (e < 0) tween.kind = TweenKind::QuadIn, tween.easing = Hundredths(-e);
    else if (e <= 1) tween.kind = TweenKind::QuadOut, tween.easing = Hundredths(e);
    else tween.kind = TweenKind::QuadInOut, tween.easing = Hundredths(e - 1);
    return tween;
}

// The longest animation read, in its own frames: anything longer is a broken file, not a story's.
constexpr double kMaxAnimationSeconds = 4 * 3600;

// At 24 frames per second four hours are 345600 frames. The cap at the largest int is what lets
// ParseFrames store positions as int.
int64_t MaxFrames(double frameRate) {
    return static_cast<int64_t>(std::min(frameRate * kMaxAnimationSeconds, static_cast<double>(std::numeric_limits<int>::max())));
}

// Keyframe positions and tweens of a frame list, at most `maxFrames` long; `value` reads each frame's value.
template <class Value, class Read>
void ParseFrames(const Json& frames, Timeline& timeline, std::vector<Value>& values, int64_t maxFrames, Read read) {
    // Kept in 64 bits so that adding an int duration cannot overflow before the sum is compared
    // with the limit.
    int64_t position = 0;
    for (const Json& frame : frames) {
        if (!frame.is_object()) throw BadData("a keyframe is not an object");
        const int duration = Integer(frame, "duration", 1);
        // Zero is allowed: such a key shares its position with the key after it.
        if (duration < 0) throw BadData("a keyframe has a negative duration");
        if (position + duration > maxFrames) throw BadData("a timeline is longer than four hours");
        timeline.frames.push_back({static_cast<int>(position), duration, ParseTween(frame, duration)});
        // The reader runs once per key, in file order. ParseRotateFrames and the display keys
        // depend on this, as their readers carry state or fill a second list alongside.
        values.push_back(read(frame));
        position += duration;
    }
}

class SkeletonParser {
public:
    SkeletonParser(const std::string& name, double scale) : name_(name), scale_(scale) {}

    std::shared_ptr<DragonBonesData> Parse(const Json& raw) {
        if (!raw.is_object()) throw BadData("it is not a JSON object");
        auto data = std::make_shared<DragonBonesData>();
        data->name = name_;
        data->version = Text(raw, "version");
        data->frameRate = Number(raw, "frameRate", 24);
        // Refused because animation lengths are divided by the frame rate. An armature without a
        // rate of its own takes over this one, or 24 if the file gives none.
        if (!(data->frameRate > 0)) throw BadData("\"frameRate\" is not positive");
        for (const Json& armature : Array(raw, "armature")) {
            auto parsed = ParseArmature(armature, data->frameRate);
            // Child armatures are found by name, so a second armature with the same name would
            // replace the first in the map. armatureNames keeps the file's order, which the map
            // loses.
            if (data->armatures.count(parsed->name)) throw BadData("two armatures are named \"" + parsed->name + "\"");
            data->armatureNames.push_back(parsed->name);
            data->armatures[parsed->name] = std::move(parsed);
        }
        for (const Json& atlas : Array(raw, "textureAtlas"))
            if (atlas.is_object()) data->textureAtlases.push_back(ParseAtlasJson(atlas, name_, scale_));
        for (const auto& [name, armature] : data->armatures)
            if (!armature->defaultActions.empty()) startsByAction_ = true;
        // Both flags are gathered over the whole file and compared here, since the animation with
        // a fade-in and the action that starts one can stand in different armatures. The note is
        // about the file as a whole and does not pair a given action with a given animation.
        if (startsByAction_ && fadeIns_) Ignore("fade-ins of animations that actions start");
        // Has to wait until all armatures are read, because a display may name an armature that
        // comes later in the file.
        BreakArmatureLoops(*data);
        return data;
    }

    // An armature display that leads back to an armature showing it would be built without end, and one
    // nested deeper than kMaxArmatureNesting is more than a character holds: such displays show nothing,
    // as do displays naming an armature the file lacks. The walk keeps its own stack.
    void BreakArmatureLoops(DragonBonesData& data) {
        // kNew must stay the first value: state[name] creates a missing entry as zero, and that
        // has to mean not visited yet.
        enum : char { kNew, kOnWalk, kDone };
        std::map<std::string, char> state;
        // One armature on the walk: the armature displays found in its skins and the place of the
        // next one to look at.
        struct Step {
            std::vector<DisplayData*> displays;
            size_t next = 0;
        };
        // Collects the armature displays of all skins, not just the default one, since any skin
        // may be shown later. The pointers are writable because the walk changes a display's type.
        // A name the file lacks gives an empty list.
        auto displaysOf = [&](const std::string& name) {
            Step step;
            auto armature = data.armatures.find(name);
            if (armature != data.armatures.end())
                for (const auto& skin : armature->second->skins)
                    for (const auto& [slot, displays] : skin->slots)
                        for (const auto& d : displays)
                            if (d->type == DisplayType::Armature) step.displays.push_back(const_cast<DisplayData*>(d.get()));
            return step;
        };
        for (const std::string& root : data.armatureNames) {
            // An armature already reached from an earlier root has been walked with everything
            // below it, so its displays are not examined twice.
            if (state[root] != kNew) continue;
            std::vector<std::pair<std::string, Step>> stack;
            state[root] = kOnWalk;
            stack.emplace_back(root, displaysOf(root));
            while (!stack.empty()) {
                // This reference points into the stack's storage, and the emplace_back at the end
                // of the loop may move that storage. Do not use it after the push.
                Step& top = stack.back().second;
                if (top.next == top.displays.size()) {
                    state[stack.back().first] = kDone;
                    stack.pop_back();
                    continue;
                }
                // The place moves on before anything is pushed, so that the walk continues with
                // the following display when it comes back to this armature.
                DisplayData* display = top.displays[top.next++];
                if (!data.armatures.count(display->armature)) {
                    Ignore("armature displays of armatures the file lacks");
                    display->type = DisplayType::Ignored;
                } else if (state[display->armature] == kOnWalk) {
                    // If A shows B and B shows A, a walk from A meets A again while looking at B.
                    // The display inside B is turned off, and A still shows B.
                    Ignore("armature displays that hold an armature showing them");
                    display->type = DisplayType::Ignored;
                } else if (stack.size() >= static_cast<size_t>(kMaxArmatureNesting)) {
                    Ignore("armature displays nested deeper than " + std::to_string(kMaxArmatureNesting));
                    display->type = DisplayType::Ignored;
                } else if (state[display->armature] == kNew) {
                    state[display->armature] = kOnWalk;
                    stack.emplace_back(display->armature, displaysOf(display->armature));
                }
            }
        }
    }

    const std::vector<std::string>& ignored() const { return ignored_; }

private:
    // Each feature is noted once, in the order first met, however many times the file uses it. The
    // text itself is the key, so texts that contain a value, such as a blend mode, give one note
    // per value.
    void Ignore(const std::string& feature) {
        if (std::find(ignored_.begin(), ignored_.end(), feature) == ignored_.end()) ignored_.push_back(feature);
    }

    std::shared_ptr<ArmatureData> ParseArmature(const Json& raw, double frameRate) {
        if (!raw.is_object()) throw BadData("an armature is not an object");
        auto armature = std::make_shared<ArmatureData>();
        armature->name = Text(raw, "name");
        armature->dataName = name_;
        armature->frameRate = Number(raw, "frameRate", frameRate);
        if (!(armature->frameRate > 0)) throw BadData("armature \"" + armature->name + "\" has no positive frame rate");
        // Set before any timeline of this armature is read, as it depends on the armature's own
        // frame rate.
        maxFrames_ = MaxFrames(armature->frameRate);
        if (!Array(raw, "path").empty()) Ignore("path constraints");
        if (!Array(raw, "transform").empty()) Ignore("transform constraints");

        // The order matters. Slots and constraints look up bones; skins look up slots and need the
        // bone names for mesh weights; animations check display keys against the counts that
        // ParseSkins leaves and find deformed meshes in its skins.
        ParseBones(raw, *armature);
        ParseSlots(raw, *armature);
        ParseConstraints(raw, *armature);
        ParseSkins(raw, *armature);
        for (const Json& action : Array(raw, "defaultActions"))
            armature->defaultActions.push_back(ParseAction(action, *armature, -1, -1));
        for (const Json& animation : Array(raw, "animation"))
            armature->animations.push_back(ParseAnimation(animation, *armature));
        return armature;
    }

    // An action as the format writes it: {"gotoAndPlay": name}, {"type": "play" or 0, "name": name} or an
    // event ({"type": 10}) or sound ({"type": 11}) with its user data. Other kinds are kept and do nothing.
    ActionData ParseAction(const Json& raw, const ArmatureData& armature, int bone, int slot) {
        ActionData action;
        action.bone = bone;
        action.slot = slot;
        // A bare string is just a name. Its kind stays at the default, and the "add" helper in
        // ParseActionFrames overwrites it with the kind of the list it came from.
        if (raw.is_string()) {
            action.name = raw.get<std::string>();
            return action;
        }
        if (!raw.is_object()) throw BadData("an action is not an object");
        if (const Json* goTo = Member(raw, "gotoAndPlay"); goTo && goTo->is_string()) {
            action.name = goTo->get<std::string>();
            return action;
        }
        // The type may be text or a number, so "frame" and 10 both give an event. A missing type
        // leaves the default kind. An unknown one becomes Stop and is noted, which keeps the
        // action in its list.
        const Json* type = Member(raw, "type");
        if (type && type->is_string()) {
            const std::string t = type->get<std::string>();
            if (t == "frame") action.kind = ActionKind::Event;
            else if (t == "sound") action.kind = ActionKind::Sound;
            else if (t != "play") action.kind = ActionKind::Stop, Ignore("actions of type \"" + t + "\"");
        } else if (type && type->is_number()) {
            const int t = Integer(raw, "type", 0);
            if (t == 10) action.kind = ActionKind::Event;
            else if (t == 11) action.kind = ActionKind::Sound;
            else if (t != 0) action.kind = ActionKind::Stop, Ignore("actions of type " + std::to_string(t));
        }
        action.name = Text(raw, "name");
        // Names in the action replace the bone and slot passed in by the caller, even when the
        // name is unknown: the index then becomes -1 and not the caller's value.
        if (const std::string b = Text(raw, "bone"); !b.empty()) action.bone = BoneIndex(armature, b);
        if (const std::string sl = Text(raw, "slot"); !sl.empty()) {
            const SlotData* found = armature.GetSlot(sl);
            action.slot = found ? found->index : -1;
        }
        for (double v : Numbers(raw, "ints")) action.ints.push_back(IndexValue(v, "an event's number"));
        action.floats = Numbers(raw, "floats");
        // A non-string entry becomes an empty string instead of being dropped, so that the
        // following strings keep their places.
        for (const Json& v : Array(raw, "strings")) action.strings.push_back(v.is_string() ? v.get<std::string>() : std::string());
        return action;
    }

    void ParseConstraints(const Json& raw, ArmatureData& armature) {
        for (const Json& k : Array(raw, "ik")) {
            if (!k.is_object()) throw BadData("an IK constraint is not an object");
            IKConstraintData ik;
            ik.name = Text(k, "name");
            const std::string boneName = Text(k, "bone"), targetName = Text(k, "target");
            ik.bone = BoneIndex(armature, boneName);
            ik.target = BoneIndex(armature, targetName);
            // Unlike a timeline for an unknown bone, which is skipped, a constraint with a missing
            // end refuses the file. OrderUpdates uses both indices without a check.
            if (ik.bone < 0 || ik.target < 0) throw BadData("IK constraint \"" + ik.name + "\" names an unknown bone");
            const int chain = Integer(k, "chain", 0);
            // With a chain of 0 the constraint moves its bone alone, so root and bone are the
            // same. With 1 or more the parent becomes the root and two bones move; a chain of 3 is
            // therefore solved as one of two, with a note.
            ik.root = ik.bone;
            if (chain > 0) {
                ik.root = armature.bones[static_cast<size_t>(ik.bone)].parent;
                if (ik.root < 0) throw BadData("IK constraint \"" + ik.name + "\" has a chain of two on a root bone");
                if (chain > 1) Ignore("IK chains longer than two bones");
            }
            ik.bendPositive = Flag(k, "bendPositive", true);
            ik.scale = Flag(k, "scale", false);
            ik.weight = Number(k, "weight", 1);
            armature.iks.push_back(std::move(ik));
        }
        // Called even when the armature has no constraints, because it also fills updateOrder for
        // the plain bones.
        OrderUpdates(armature);
    }

    // Parents before children; an IK chain after its target; the chain solved once its end bone is posed;
    // then what hangs below the chain. A constraint whose target hangs on its own chain can never be solved
    // before it is posed: it is left out.
    void OrderUpdates(ArmatureData& armature) {
        const int n = static_cast<int>(armature.bones.size());
        const int k = static_cast<int>(armature.iks.size());
        // Nodes: bones 0..n-1, constraints n..n+k-1. An edge a -> b: a comes first.
        std::vector<std::vector<int>> after(static_cast<size_t>(n + k));
        // Counts how many nodes must still come before each node. An edge may be added twice, for
        // example when a target is also the chain's parent; it is then counted twice here and
        // released twice in the walk, so the sums agree.
        std::vector<int> waiting(static_cast<size_t>(n + k), 0);
        auto edge = [&](int a, int b) {
            after[static_cast<size_t>(a)].push_back(b);
            ++waiting[static_cast<size_t>(b)];
        };
        for (const BoneData& b : armature.bones)
            if (b.parent >= 0) edge(b.parent, b.index);
        std::vector<char> onChain(static_cast<size_t>(n), 0);
        std::vector<IKConstraintData> kept;
        for (const IKConstraintData& ik : armature.iks) {
            // The target must not hang on the chain it moves.
            bool hangs = false;
            // Climbs from the target to its root bone. The climb ends because ParseBones has
            // already refused parents that form a loop.
            for (int t = ik.target; t >= 0 && !hangs; t = armature.bones[static_cast<size_t>(t)].parent)
                hangs = t == ik.root || t == ik.bone;
            if (hangs) {
                Ignore("IK constraints whose target hangs on their own chain");
                continue;
            }
            kept.push_back(ik);
        }
        // From here there may be fewer constraints than k. Node numbers follow the kept list, and
        // the loops below use its size. Animations find constraints by their place in this list
        // too.
        armature.iks = std::move(kept);
        for (int c = 0; c < static_cast<int>(armature.iks.size()); ++c) {
            const IKConstraintData& ik = armature.iks[static_cast<size_t>(c)];
            const int node = n + c;
            // Example: bones 0 body, 1 upper arm, 2 lower arm, 3 hand and 4 goal, where 4 hangs on
            // 0, and one constraint moves 1 and 2 toward 4. Its node is 5. The edges added are 4
            // to 1, 2 to 5 and 5 to 3, and the resulting order is 0, 4, 1, 2, the constraint, 3.
            edge(ik.target, ik.root);
            edge(ik.bone, node);
            for (const BoneData& b : armature.bones)
                if ((b.parent == ik.root && b.index != ik.bone) || b.parent == ik.bone) edge(node, b.index);
        }
        // Kahn's walk, taking the lowest ready node first, so a file without constraints keeps its order.
        std::set<int> ready;
        for (int i = 0; i < n + static_cast<int>(armature.iks.size()); ++i)
            if (!waiting[static_cast<size_t>(i)]) ready.insert(i);
        armature.updateOrder.clear();
        while (!ready.empty()) {
            const int next = *ready.begin();
            ready.erase(ready.begin());
            // Bones are stored as their index and constraints as negative numbers, so one list
            // holds both: constraint 0 is -1, constraint 1 is -2. Readers get the constraint back
            // as -1 minus the value.
            armature.updateOrder.push_back(next < n ? next : -1 - (next - n));
            for (int b : after[static_cast<size_t>(next)])
                if (--waiting[static_cast<size_t>(b)] == 0) ready.insert(b);
        }
        // Nodes that are never released wait on each other, as when each of two constraints has
        // its target below the other's chain. The list is then too short, and the file is refused.
        if (static_cast<int>(armature.updateOrder.size()) != n + static_cast<int>(armature.iks.size()))
            throw BadData("the IK constraints wait on each other in a loop");
    }

    void ParseBones(const Json& raw, ArmatureData& armature) {
        // A bone as read, with its parent still a name, since the parent may come later in the
        // file.
        struct Entry {
            BoneData bone;
            std::string parent;
        };
        std::vector<Entry> entries;
        std::map<std::string, int> byName;
        for (const Json& b : Array(raw, "bone")) {
            if (!b.is_object()) throw BadData("a bone is not an object");
            Entry e;
            e.bone.name = Text(b, "name");
            e.parent = Text(b, "parent");
            e.bone.length = Number(b, "length", 0) * scale_;
            if (Text(b, "type") == "surface") e.bone.surface = ParseSurface(b, e.bone.name);
            e.bone.transform = ParseTransform(b, scale_);
            e.bone.inheritTranslation = Flag(b, "inheritTranslation", true);
            e.bone.inheritRotation = Flag(b, "inheritRotation", true);
            e.bone.inheritScale = Flag(b, "inheritScale", true);
            e.bone.inheritReflection = Flag(b, "inheritReflection", true);
            // Names must be unique because parents, slots and timelines find their bone by name.
            // The stored number is the place in the file, not the final index.
            if (!byName.emplace(e.bone.name, static_cast<int>(entries.size())).second)
                throw BadData("two bones are named \"" + e.bone.name + "\"");
            entries.push_back(std::move(e));
        }
        // Parents before children, otherwise in file order: each bone comes after its missing ancestors.
        const int n = static_cast<int>(entries.size());
        std::vector<int> sortedOf(static_cast<size_t>(n), -1);
        // Parents by place in the file; -1 marks a bone with an empty parent name, which is a
        // root.
        std::vector<int> parentOf(static_cast<size_t>(n), -1);
        for (int i = 0; i < n; ++i) {
            const Entry& e = entries[static_cast<size_t>(i)];
            if (e.parent.empty()) continue;
            auto parent = byName.find(e.parent);
            if (parent == byName.end()) throw BadData("bone \"" + e.bone.name + "\" names an unknown parent \"" + e.parent + "\"");
            parentOf[static_cast<size_t>(i)] = parent->second;
        }
        std::vector<char> visiting(static_cast<size_t>(n), 0);
        std::vector<int> chain;
        for (int i = 0; i < n; ++i) {
            chain.clear();
            // Climbs from bone i to the nearest ancestor that already has its final place, then
            // places the climbed bones from the top down. If the file lists a hand before its arm,
            // the first pass climbs hand, arm and places the arm at 0 and the hand at 1; the
            // second pass finds the arm placed and does nothing.
            for (int j = i; j >= 0 && sortedOf[static_cast<size_t>(j)] < 0; j = parentOf[static_cast<size_t>(j)]) {
                // The marks need no clearing. A finished climb places all the bones it marked, and
                // the loop stops at placed bones, so a marked bone without a place can only belong
                // to the current climb.
                if (visiting[static_cast<size_t>(j)]) throw BadData("the bones' parents form a loop");
                visiting[static_cast<size_t>(j)] = 1;
                chain.push_back(j);
            }
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                // Copied, not moved, because the entries' names are read again below to fill
                // boneNames_.
                BoneData bone = entries[static_cast<size_t>(*it)].bone;
                bone.index = static_cast<int>(armature.bones.size());
                int parent = parentOf[static_cast<size_t>(*it)];
                // The parent already has its final index, as the chain is placed from its topmost
                // bone down.
                bone.parent = parent >= 0 ? sortedOf[static_cast<size_t>(parent)] : -1;
                sortedOf[static_cast<size_t>(*it)] = bone.index;
                armature.boneIndex[bone.name] = bone.index;
                armature.bones.push_back(std::move(bone));
            }
        }
        // Weights name bones by their place in this armature's list.
        boneNames_.clear();
        for (const Entry& e : entries) boneNames_.push_back(e.bone.name);
    }

    std::shared_ptr<SurfaceData> ParseSurface(const Json& b, const std::string& boneName) {
        auto surface = std::make_shared<SurfaceData>();
        surface->segmentX = Integer(b, "segmentX", 0);
        surface->segmentY = Integer(b, "segmentY", 0);
        const std::string where = "surface \"" + boneName + "\"";
        if (surface->segmentX < 1 || surface->segmentY < 1) throw BadData(where + " has no segments");
        if (static_cast<int64_t>(surface->segmentX + 1) * (surface->segmentY + 1) > kMaxVertices)
            throw BadData(where + " has more than 65535 points");
        surface->vertices = Numbers(b, "vertices");
        // ParseSurfaceDeform bounds its keys by the size of this list, so the size has to match
        // the grid from the start.
        if (surface->vertices.size() != static_cast<size_t>(surface->pointCount()) * 2)
            throw BadData(where + " does not give one point per grid corner");
        for (double& v : surface->vertices) v *= scale_;
        return surface;
    }

    // Gives the final, sorted index, or -1 for an unknown name. What -1 means is up to the caller:
    // slots and constraints refuse the file, bone timelines are skipped, and actions keep it as no
    // bone.
    int BoneIndex(const ArmatureData& armature, const std::string& boneName) const {
        const BoneData* bone = armature.GetBone(boneName);
        return bone ? bone->index : -1;
    }

    ColorMultipliers ParseColor(const Json* raw) {
        ColorMultipliers c;
        if (!raw || !raw->is_object()) return c;
        // The file writes percentages, so 100 becomes 1 and 50 becomes 0.5. A missing channel
        // counts as 100. Offsets have no field to go to and are just noted when they are not zero.
        c.a = Number(*raw, "aM", 100) / 100;
        c.r = Number(*raw, "rM", 100) / 100;
        c.g = Number(*raw, "gM", 100) / 100;
        c.b = Number(*raw, "bM", 100) / 100;
        for (const char* offset : {"aO", "rO", "gO", "bO"})
            if (Number(*raw, offset, 0) != 0) Ignore("colour offsets");
        return c;
    }

    void ParseSlots(const Json& raw, ArmatureData& armature) {
        for (const Json& s : Array(raw, "slot")) {
            if (!s.is_object()) throw BadData("a slot is not an object");
            SlotData slot;
            slot.name = Text(s, "name");
            // The index is the slot's place in the file. Draw order keys and maxDisplays_ both
            // count on that.
            slot.index = static_cast<int>(armature.slots.size());
            std::string parent = Text(s, "parent");
            slot.bone = BoneIndex(armature, parent);
            if (slot.bone < 0) throw BadData("slot \"" + slot.name + "\" names an unknown bone \"" + parent + "\"");
            if (!armature.slotIndex.emplace(slot.name, slot.index).second) throw BadData("two slots are named \"" + slot.name + "\"");
            // Stored unchecked for now. How many displays the slot has is known once the skins are
            // read, and ParseSkins checks it at its end.
            slot.displayIndex = Integer(s, "displayIndex", 0);
            std::string blend = Text(s, "blendMode", "normal");
            // An unknown mode leaves the slot's default blending and adds a note; the file is
            // still read.
            if (blend == "add") slot.blendMode = BlendMode::Add;
            else if (blend != "normal" && !blend.empty()) Ignore("blend mode \"" + blend + "\"");
            slot.color = ParseColor(Member(s, "color"));
            armature.slots.push_back(std::move(slot));
        }
    }

    void ParseSkins(const Json& raw, ArmatureData& armature) {
        // ParseDisplay reads actions, whose bones and slots are looked up in this armature.
        armature_ = &armature;
        // A mesh display waiting for another mesh's geometry. Its pointer stays good when the
        // display lists are moved, because the displays are held by shared pointers. The skin is
        // the place the current skin is about to take in the list, which is why it is read before
        // the skin is added.
        struct Share {
            DisplayData* display;
            std::string mesh;
            bool inheritDeform;
            size_t skin;
        };
        // Shares are resolved after all skins are read, as a mesh may share one that is listed
        // later or in another skin.
        std::vector<Share> shares;
        std::vector<std::shared_ptr<SkinData>> skins;
        for (const Json& k : Array(raw, "skin")) {
            if (!k.is_object()) throw BadData("a skin is not an object");
            auto skin = std::make_shared<SkinData>();
            skin->name = Text(k, "name", "default");
            if (skin->name.empty()) skin->name = "default";
            skin->dataName = name_;
            for (const Json& s : Array(k, "slot")) {
                std::string slotName = Text(s, "name");
                if (!armature.GetSlot(slotName)) continue;  // a skin entry for a slot the armature lacks
                DisplayList displays;
                for (const Json& d : Array(s, "display")) {
                    auto display = ParseDisplay(d);
                    std::string share = Text(d, "share");
                    // A sharing mesh has no geometry yet. It follows the source's deformations
                    // unless "inheritDeform" says otherwise; without that key "inheritFFD"
                    // decides, and without both the answer is yes.
                    if (display->type == DisplayType::Mesh && !share.empty())
                        shares.push_back({display.get(), share,
                                          Flag(d, "inheritDeform", Flag(d, "inheritFFD", true)), skins.size()});
                    displays.push_back(std::move(display));
                }
                skin->slots.emplace_back(std::move(slotName), std::move(displays));
            }
            skins.push_back(std::move(skin));
        }
        // A shared mesh takes another mesh's geometry, looked up by name in its own skin first.
        std::vector<std::map<std::string, const DisplayData*>> meshesOf(skins.size());
        std::map<std::string, const DisplayData*> anyMesh;
        for (size_t i = 0; i < skins.size(); ++i)
            for (const auto& [slot, displays] : skins[i]->slots)
                for (const auto& d : displays)
                    if (d->type == DisplayType::Mesh && d->mesh) {
                        // emplace keeps the first mesh of a name. Only meshes with their own
                        // geometry are entered here, since sharing ones are still empty, so a
                        // share cannot be chained through another share.
                        meshesOf[i].emplace(d->name, d.get());
                        anyMesh.emplace(d->name, d.get());
                    }
        for (const Share& share : shares) {
            auto own = meshesOf[share.skin].find(share.mesh);
            auto other = anyMesh.find(share.mesh);
            const DisplayData* source = own != meshesOf[share.skin].end() ? own->second : (other != anyMesh.end() ? other->second : nullptr);
            if (!source) throw BadData("mesh \"" + share.display->name + "\" shares an unknown mesh \"" + share.mesh + "\"");
            // Both displays now point at the same geometry, so a change to one mesh's data would
            // show in the other.
            share.display->mesh = source->mesh;
            if (share.inheritDeform) share.display->deformSource = source->deformKey();
        }
        for (auto& skin : skins) {
            // The first skin called "default" wins. A skin without a name has been given that name
            // above, and if no skin has it, the first in the file is used.
            if (!armature.defaultSkin && skin->name == "default") armature.defaultSkin = skin;
            armature.skins.push_back(skin);
        }
        if (!armature.defaultSkin && !armature.skins.empty()) armature.defaultSkin = armature.skins.front();

        // Display indices refer to the longest display list any skin gives the slot.
        maxDisplays_.assign(armature.slots.size(), 0);
        for (const auto& skin : armature.skins)
            for (const auto& [slot, displays] : skin->slots) {
                // A slot with one display in one skin and three in another gets 3, so index 2 is
                // accepted even though the first skin has nothing there.
                int& most = maxDisplays_[static_cast<size_t>(armature.GetSlot(slot)->index)];
                most = std::max(most, static_cast<int>(displays.size()));
            }
        // Done last, as the counts must cover all skins before the setup indices stored by
        // ParseSlots can be judged.
        for (const SlotData& slot : armature.slots) CheckDisplayIndex(slot.index, slot.displayIndex, slot.name);
    }

    void CheckDisplayIndex(int slot, int index, const std::string& slotName) const {
        // -1 is allowed and selects no display. A slot without displays still accepts index 0,
        // because that is what a missing "displayIndex" reads as. With three displays the range is
        // -1 to 2.
        if (index < -1 || index >= std::max(1, maxDisplays_[static_cast<size_t>(slot)]))
            throw BadData("slot \"" + slotName + "\" has no display " + std::to_string(index));
    }

    std::shared_ptr<DisplayData> ParseDisplay(const Json& d) {
        if (!d.is_object()) throw BadData("a display is not an object");
        auto display = std::make_shared<DisplayData>();
        display->name = Text(d, "name");
        display->path = Text(d, "path", display->name);
        // Covers a path that is present but empty; a missing one has already taken the name.
        if (display->path.empty()) display->path = display->name;
        display->transform = ParseTransform(d, scale_);
        const std::string type = Text(d, "type", "image");
        if (type == "image") {
            display->type = DisplayType::Image;
            // Without a "pivot" the display keeps its default pivot; with one, a missing
            // coordinate is 0.5.
            if (const Json* pivot = Member(d, "pivot")) {
                display->pivotX = Number(*pivot, "x", 0.5);
                display->pivotY = Number(*pivot, "y", 0.5);
            }
        } else if (type == "mesh") {
            display->type = DisplayType::Mesh;
            // A sharing mesh is left without geometry here, and ParseSkins fills it in once the
            // source is known.
            if (Text(d, "share").empty()) display->mesh = ParseMesh(d, display->name);
        } else if (type == "armature") {
            display->type = DisplayType::Armature;
            display->armature = display->path;
            display->inheritAnimation = Flag(d, "inheritAnimation", true);
            for (const Json& action : Array(d, "actions")) display->actions.push_back(ParseAction(action, *armature_, -1, -1));
        } else {
            // The display is kept in the list with a type that shows nothing. Dropping it would
            // shift the display indices of those after it.
            display->type = DisplayType::Ignored;
            if (type == "boundingBox") Ignore("bounding box displays");
            else Ignore("\"" + type + "\" displays");
        }
        return display;
    }

    std::shared_ptr<MeshData> ParseMesh(const Json& d, const std::string& meshName) {
        auto mesh = std::make_shared<MeshData>();
        const std::string where = "mesh \"" + meshName + "\"";
        mesh->vertices = Numbers(d, "vertices");
        // Scaled before anything is derived from them, so the weighted positions below are
        // computed in scaled units along with the bind poses.
        for (double& v : mesh->vertices) v *= scale_;
        if (mesh->vertices.size() % 2 != 0) throw BadData(where + " has an odd number of vertex coordinates");
        const int count = mesh->vertexCount();
        if (count > kMaxVertices) throw BadData(where + " has more than 65535 vertices");
        mesh->uvs = Numbers(d, "uvs");
        if (mesh->uvs.size() != mesh->vertices.size()) throw BadData(where + " has not one uv per vertex");
        std::vector<double> triangles = Numbers(d, "triangles");
        if (triangles.size() % 3 != 0) throw BadData(where + " has a partial triangle");
        for (double t : triangles) {
            int index = IndexValue(t, "a triangle index");
            // This check also makes the 16-bit cast below exact, because count is at most 65535.
            if (index < 0 || index >= count) throw BadData(where + " has a triangle past its vertices");
            mesh->triangles.push_back(static_cast<uint16_t>(index));
        }

        std::vector<double> weights = Numbers(d, "weights");
        // Without weights the mesh is not tied to bones and is complete here; bind poses in the
        // file are then not read.
        if (weights.empty()) return mesh;

        // Bind poses by the bones' places in the file, then each vertex's position in each bone's space.
        std::map<int, Matrix2D> inverseBind;
        std::vector<double> bonePose = Numbers(d, "bonePose");
        // Each bone takes seven numbers: its place in the file's bone list and the six values of
        // its matrix. Of those, the two translations alone are scaled.
        if (bonePose.size() % 7 != 0) throw BadData(where + " has a partial bone pose");
        for (size_t i = 0; i < bonePose.size(); i += 7) {
            int bone = IndexValue(bonePose[i], "a bone pose index");
            if (bone < 0 || bone >= static_cast<int>(boneNames_.size())) throw BadData(where + " poses an unknown bone");
            Matrix2D pose{bonePose[i + 1], bonePose[i + 2], bonePose[i + 3],
                          bonePose[i + 4], bonePose[i + 5] * scale_, bonePose[i + 6] * scale_};
            // Inverted once here, because the loop below needs the way from the common space into
            // the bone's space for each weight of the bone. A second pose for the same bone
            // replaces the first.
            inverseBind[bone] = pose.Inverted();
        }
        Matrix2D slotPose;
        std::vector<double> slotPoseValues = Numbers(d, "slotPose");
        if (slotPoseValues.size() == 6)
            slotPose = {slotPoseValues[0], slotPoseValues[1], slotPoseValues[2],
                        slotPoseValues[3], slotPoseValues[4] * scale_, slotPoseValues[5] * scale_};
        else if (!slotPoseValues.empty())
            throw BadData(where + " has a slot pose of the wrong length");

        std::map<int, int> meshBoneOf;  // file place to the mesh's own bone index
        // Read position in the weight list, which holds for each vertex a count and then that many
        // pairs of bone and weight. The numbers 2, 0, 0.7, 1, 0.3 describe one vertex with two
        // influences. Because the counts vary, the list can be read from front to back only.
        size_t at = 0;
        mesh->influenceStart.reserve(static_cast<size_t>(count) + 1);
        for (int v = 0; v < count; ++v) {
            if (at >= weights.size()) throw BadData(where + " has fewer weights than vertices");
            int bones = IndexValue(weights[at++], "a weight count");
            // Compares with what is left of the list, so the loop below can read its pairs without
            // further checks.
            if (bones < 0 || static_cast<size_t>(bones) * 2 > weights.size() - at)
                throw BadData(where + " has a weight count past its weights");
            // Marks where the vertex's influences begin. Two vertices with two influences and one
            // give 0, 2 and, with the closing entry added after the loop, 3, so vertex v owns the
            // range from entry v up to entry v + 1.
            mesh->influenceStart.push_back(static_cast<int>(mesh->influences.size()));
            double px, py;
            // The slot pose takes the vertex out of the slot's space into the one the bind poses
            // are given in; each inverse bind pose then takes it into its bone's space.
            slotPose.Apply(mesh->vertices[static_cast<size_t>(v) * 2], mesh->vertices[static_cast<size_t>(v) * 2 + 1], px, py);
            for (int k = 0; k < bones; ++k, at += 2) {
                int fileBone = IndexValue(weights[at], "a weight's bone");
                auto bind = inverseBind.find(fileBone);
                if (bind == inverseBind.end()) throw BadData(where + " weighs a bone without a bind pose");
                // Bones get a number of their own in the mesh, in order of first use. If the
                // weights name file places 7 and then 3, these become 0 and 1, and the mesh's bone
                // list holds the two names in that order.
                auto [known, added] = meshBoneOf.emplace(fileBone, static_cast<int>(mesh->bones.size()));
                if (added) mesh->bones.push_back(boneNames_[static_cast<size_t>(fileBone)]);
                MeshData::Influence influence;
                influence.bone = known->second;
                influence.weight = weights[at + 1];
                bind->second.Apply(px, py, influence.x, influence.y);
                mesh->influences.push_back(influence);
                // Deformations are written per vertex in the slot's pose; each influence moves in its
                // bone's space.
                Matrix2D deform = Matrix2D{slotPose.a, slotPose.b, slotPose.c, slotPose.d, 0, 0}.Then(
                    Matrix2D{bind->second.a, bind->second.b, bind->second.c, bind->second.d, 0, 0});
                // One matrix per influence, in step with the influences list. Its translations
                // were set to zero because a deformation is an offset, which turns and stretches
                // with a space but does not shift with its origin.
                mesh->influenceDeform.push_back(deform);
            }
        }
        // Numbers left over mean the counts and the vertices do not belong together, so the file
        // is refused instead of using a misread mesh.
        if (at != weights.size()) throw BadData(where + " has more weights than vertices");
        mesh->influenceStart.push_back(static_cast<int>(mesh->influences.size()));
        return mesh;
    }

    std::shared_ptr<AnimationData> ParseAnimation(const Json& raw, const ArmatureData& armature) {
        if (!raw.is_object()) throw BadData("an animation is not an object");
        auto animation = std::make_shared<AnimationData>();
        animation->name = Text(raw, "name");
        animation->frameRate = armature.frameRate;
        animation->frameCount = Integer(raw, "duration", 1);
        if (animation->frameCount < 0) throw BadData("animation \"" + animation->name + "\" has a negative duration");
        if (animation->frameCount > maxFrames_) throw BadData("animation \"" + animation->name + "\" is longer than four hours");
        // An animation lasts at least one frame, as the editor and the reference runtime count it.
        animation->duration = std::max(animation->frameCount, 1) / animation->frameRate;
        // A missing count is 1, and a negative one is raised to 0.
        animation->playTimes = std::max(0, Integer(raw, "playTimes", 1));
        double scale = Number(raw, "scale", 1);
        animation->timeScale = scale > 0 ? 1 / scale : 1;  // a duration scale: 2 plays at half speed
        animation->fadeInTime = Number(raw, "fadeInTime", 0);
        if (!Array(raw, "timeline").empty()) Ignore("animation timelines of the \"timeline\" list");
        // Must come before the display keys are read, because their actions are merged into the
        // list this fills.
        ParseActionFrames(Array(raw, "frame"), armature, *animation);

        for (const Json& b : Array(raw, "bone")) {
            int bone = BoneIndex(armature, Text(b, "name"));
            if (bone < 0) continue;  // a timeline for a bone the armature lacks moves nothing
            BoneTimelines t;
            t.bone = bone;
            if (!Array(b, "frame").empty()) {
                // The older layout: one key list with whole transforms.
                ParseTransformFrames(Array(b, "frame"), t);
            } else {
                // An absent coordinate means no movement from the setup position. The values are
                // offsets, so the data scale applies to them as well.
                ParseFrames(Array(b, "translateFrame"), t.translate, t.translateValues, maxFrames_, [&](const Json& f) {
                    return std::pair{Number(f, "x", 0) * scale_, Number(f, "y", 0) * scale_};
                });
                ParseRotateFrames(Array(b, "rotateFrame"), t, "rotate", "clockwise");
                ParseFrames(Array(b, "scaleFrame"), t.scale, t.scaleValues, maxFrames_,
                            [&](const Json& f) { return std::pair{Number(f, "x", 1), Number(f, "y", 1)}; });
            }
            double timelineScale = Number(b, "scale", 1), timelineOffset = Number(b, "offset", 0);
            // The file gives one scale and offset for the whole bone, and the three timelines each
            // get a copy. A scale of zero or less is replaced by 1.
            for (Timeline* tl : {&t.translate, &t.rotate, &t.scale}) {
                tl->scale = timelineScale > 0 ? timelineScale : 1;
                tl->offset = timelineOffset;
            }
            // If the file lists a bone twice, the later entry replaces the earlier one, which
            // leaves one set of timelines per bone.
            std::erase_if(animation->bones, [&](const BoneTimelines& o) { return o.bone == bone; });
            animation->bones.push_back(std::move(t));
        }
        for (const Json& s : Array(raw, "slot")) {
            const SlotData* slot = armature.GetSlot(Text(s, "name"));
            // Like a bone timeline, one for an unknown slot is skipped without refusing the file.
            if (!slot) continue;
            SlotTimelines t;
            t.slot = slot->index;
            // The older layout keeps the display and the colour in one key list ("displayIndex", "color").
            const bool older = !Array(s, "frame").empty();
            // The reader adds one action list per key, empty or not, so that displayActions and
            // display.frames can be read with the same index when the actions are merged below.
            ParseFrames(Array(s, older ? "frame" : "displayFrame"), t.display, t.displayValues, maxFrames_, [&](const Json& f) {
                std::vector<ActionData> actions;
                for (const Json& a : Array(f, "actions")) actions.push_back(ParseAction(a, armature, slot->bone, slot->index));
                t.displayActions.push_back(std::move(actions));
                int value = Integer(f, older ? "displayIndex" : "value", 0);
                // Checked against the longest list of any skin, since the animation can play with
                // each of them.
                CheckDisplayIndex(slot->index, value, slot->name);
                return value;
            });
            // The exporter writes a key's colour under "value"; some older files under "color".
            ParseFrames(Array(s, older ? "frame" : "colorFrame"), t.color, t.colorValues, maxFrames_, [&](const Json& f) {
                const Json* value = Member(f, "value");
                return ParseColor(value && value->is_object() ? value : Member(f, "color"));
            });
            // The last entry for a slot wins, as with the bones above.
            std::erase_if(animation->slots, [&](const SlotTimelines& o) { return o.slot == slot->index; });
            animation->slots.push_back(std::move(t));
        }
        // A display key's actions go to the child armature it shows, when the play head reaches the key.
        for (const SlotTimelines& t : animation->slots)
            for (size_t i = 0; i < t.displayActions.size(); ++i) {
                if (t.displayActions[i].empty()) continue;
                const int at = t.display.frames[i].position;
                // Keeps the action frames sorted by position. With frames at 0 and 10, an action
                // at 5 gets a new frame between them, while one at 10 joins the existing frame
                // behind the actions already there.
                auto place = std::find_if(animation->actionFrames.begin(), animation->actionFrames.end(),
                                          [&](const ActionFrame& f) { return f.position >= at; });
                if (place == animation->actionFrames.end() || place->position != at) place = animation->actionFrames.insert(place, {at, {}});
                place->actions.insert(place->actions.end(), t.displayActions[i].begin(), t.displayActions[i].end());
            }
        // Just remembered here; Parse decides after the last armature whether the note is due.
        if (animation->fadeInTime > 0) fadeIns_ = true;
        for (const ActionFrame& f : animation->actionFrames)
            for (const ActionData& a : f.actions)
                if (a.kind == ActionKind::Play) startsByAction_ = true;
        for (const Json& f : Array(raw, "ffd")) ParseDeform(f, armature, *animation);
        for (const Json& f : Array(raw, "surface")) ParseSurfaceDeform(f, armature, *animation);
        for (const Json& k : Array(raw, "ik")) ParseIKTimeline(k, armature, *animation);
        // "zOrder" is a single object with a frame list, unlike the lists above it.
        if (const Json* z = Member(raw, "zOrder")) ParseZOrder(*z, armature, *animation);
        return animation;
    }

    // Events, sounds and actions by key, in that order within a key, as the format lists them: "sound",
    // "events" (or one "event" by name), then "actions" (or one "action" by name).
    void ParseActionFrames(const Json& frames, const ArmatureData& armature, AnimationData& animation) {
        // The keys are walked here and not by ParseFrames, since they carry no tween and those
        // without actions are not kept.
        int64_t position = 0;
        for (const Json& f : frames) {
            if (!f.is_object()) throw BadData("a keyframe is not an object");
            const int duration = Integer(f, "duration", 1);
            if (duration < 0) throw BadData("a keyframe has a negative duration");
            if (position + duration > maxFrames_) throw BadData("a timeline is longer than four hours");
            ActionFrame frame;
            frame.position = static_cast<int>(position);
            // A string takes the kind of its list. An object under "events" that states no kind
            // would count as Play and is made an event, but one that says it is a sound stays a
            // sound. Under "actions" an object keeps its own kind.
            auto add = [&](const Json& raw, ActionKind kind) {
                ActionData a = ParseAction(raw, armature, -1, -1);
                if (raw.is_string()) a.kind = kind;
                else if (kind != ActionKind::Play && a.kind == ActionKind::Play) a.kind = kind;
                frame.actions.push_back(std::move(a));
            };
            if (const Json* sound = Member(f, "sound"); sound && sound->is_string()) {
                ActionData a;
                a.kind = ActionKind::Sound;
                a.name = sound->get<std::string>();
                frame.actions.push_back(std::move(a));
            }
            if (const Json* event = Member(f, "event"); event && event->is_string()) add(*event, ActionKind::Event);
            for (const Json& e : Array(f, "events")) add(e, ActionKind::Event);
            if (const Json* action = Member(f, "action"); action && action->is_string()) add(*action, ActionKind::Play);
            for (const Json& a : Array(f, "actions")) add(a, ActionKind::Play);
            // A lone key's "bone" and "slot" name what its event or sound belongs to.
            const int bone = BoneIndex(armature, Text(f, "bone"));
            const SlotData* slot = armature.GetSlot(Text(f, "slot"));
            for (ActionData& a : frame.actions) {
                // Play actions keep the bone and slot they were read with. For the others the
                // key's names fill in what the action itself left open and do not replace what it
                // gave.
                if (a.kind == ActionKind::Play) continue;
                if (a.bone < 0) a.bone = bone;
                if (a.slot < 0 && slot) a.slot = slot->index;
            }
            if (!frame.actions.empty()) animation.actionFrames.push_back(std::move(frame));
            // Advances for keys without actions too, as they still take up time before the next
            // one.
            position += duration;
        }
    }

    // Whole transforms per key: the translation, the rotation (with "tweenRotate" turns) and the scale
    // each become a timeline over the same keys.
    void ParseTransformFrames(const Json& frames, BoneTimelines& t) {
        // The same key list is read three times, so translation, scale and rotation each have
        // their own copy of the positions and tweens.
        ParseFrames(frames, t.translate, t.translateValues, maxFrames_, [&](const Json& f) {
            const Json* tr = Member(f, "transform");
            // A key without a transform stands for the setup pose: no offset here, a factor of 1
            // for the scale below.
            if (!tr) return std::pair{0.0, 0.0};
            return std::pair{Number(*tr, "x", 0) * scale_, Number(*tr, "y", 0) * scale_};
        });
        ParseFrames(frames, t.scale, t.scaleValues, maxFrames_, [&](const Json& f) {
            const Json* tr = Member(f, "transform");
            if (!tr) return std::pair{1.0, 1.0};
            return std::pair{Number(*tr, "scX", 1), Number(*tr, "scY", 1)};
        });
        ParseRotateFrames(frames, t, nullptr, "tweenRotate");
    }

    // `rotateKey` names the key's rotation in degrees; none: the "transform"'s "skY", with its skew
    // "skX" - "skY".
    void ParseRotateFrames(const Json& frames, BoneTimelines& t, const char* rotateKey, const char* turnsKey) {
        // Turns accumulate: each key's rotation is the previous one's plus the turn the previous key's
        // "clockwise" asks for (0 the shortest way, N > 0 clockwise with N - 1 extra full turns, N < 0 the
        // other way), so tweening the stored values turns the way the editor showed.
        double previousRaw = 0, accumulated = 0;
        int previousClockwise = 0;
        bool first = true;
        ParseFrames(frames, t.rotate, t.rotateValues, maxFrames_, [&](const Json& f) {
            double raw = 0, skew = 0;
            if (rotateKey) {
                raw = Number(f, rotateKey, 0) * kDegrees;
                skew = Number(f, "skew", 0) * kDegrees;
            } else if (const Json* tr = Member(f, "transform")) {
                raw = Number(*tr, "skY", 0) * kDegrees;
                skew = NormalizeRadian(Number(*tr, "skX", 0) * kDegrees - raw);
            }
            if (first) {
                // The first key has no turn before it, so it starts from the plain angle. Later
                // keys may leave the range of one turn.
                accumulated = NormalizeRadian(raw);
                first = false;
            } else {
                double turn = raw - previousRaw;
                if (previousClockwise == 0) {
                    // From 170 to -170 degrees the raw difference is -340. Brought into half a
                    // turn it is 20, so the stored value runs on from 170 to 190 and the tween
                    // does not swing back through zero.
                    turn = NormalizeRadian(turn);
                } else if (previousClockwise > 0) {
                    // A clockwise turn must not be negative: -340 degrees becomes 20. With a count
                    // of 2 one more full turn is added, giving 380.
                    if (turn < 0) turn = std::fmod(turn, 2 * kPi) + (std::fmod(turn, 2 * kPi) < 0 ? 2 * kPi : 0);
                    turn += (previousClockwise - 1) * 2 * kPi;
                } else {
                    // The mirror case: 20 degrees becomes -340, and with a count of -2 it becomes
                    // -700.
                    if (turn > 0) turn = std::fmod(turn, 2 * kPi) - (std::fmod(turn, 2 * kPi) > 0 ? 2 * kPi : 0);
                    turn -= (-previousClockwise - 1) * 2 * kPi;
                }
                accumulated += turn;
            }
            // The file's own angle is kept for the next difference, while the accumulated one
            // holds the full turns. Using the accumulated one here would count those turns again.
            previousRaw = raw;
            // The count belongs to the stretch after this key, so it is used when the next key is
            // read. The clamp keeps the negation above within int and the angles at a reasonable
            // size.
            previousClockwise = std::clamp(Integer(f, turnsKey, 0), -1000, 1000);
            return std::pair{accumulated, skew};
        });
    }

    // Offsets of a surface's grid points, keyed like a mesh deformation.
    void ParseSurfaceDeform(const Json& raw, const ArmatureData& armature, AnimationData& animation) {
        const BoneData* bone = armature.GetBone(Text(raw, "name"));
        // A name that is unknown or belongs to an ordinary bone is skipped, as there is no grid to
        // move.
        if (!bone || !bone->surface) return;
        const int values = static_cast<int>(bone->surface->vertices.size());
        DeformTimeline t;
        // For surfaces this field holds the index of the bone, not of a slot.
        t.slot = bone->index;
        t.length = values;
        ParseFrames(Array(raw, "frame"), t.timeline, t.values, maxFrames_, [&](const Json& f) {
            DeformKey key;
            key.offset = Integer(f, "offset", 0);
            key.values = Numbers(f, "vertices");
            // A key may cover part of the grid, starting at the offset. With 12 values in the grid
            // and an offset of 4, up to 8 values fit. The offset is checked first so that the
            // subtraction cannot go below zero.
            if (key.offset < 0 || key.offset > values || key.values.size() > static_cast<size_t>(values - key.offset))
                throw BadData("a deformation of surface \"" + bone->name + "\" runs past its grid");
            for (double& v : key.values) v *= scale_;
            return key;
        });
        if (!t.timeline.empty()) animation.surfaces.push_back(std::move(t));
    }

    void ParseIKTimeline(const Json& raw, const ArmatureData& armature, AnimationData& animation) {
        const std::string name = Text(raw, "name");
        IKTimeline t;
        t.constraint = -1;
        for (size_t i = 0; i < armature.iks.size(); ++i)
            if (armature.iks[i].name == name) t.constraint = static_cast<int>(i);
        // Not found also covers constraints that OrderUpdates left out; their timelines are
        // dropped with them. If several constraints share the name, the last one is meant.
        if (t.constraint < 0) return;
        ParseFrames(Array(raw, "frame"), t.timeline, t.values, maxFrames_, [&](const Json& f) {
            return std::pair{Number(f, "weight", 1), Flag(f, "bendPositive", true)};
        });
        if (!t.timeline.empty()) animation.iks.push_back(std::move(t));
    }

    void ParseDeform(const Json& raw, const ArmatureData& armature, AnimationData& animation) {
        const SlotData* slot = armature.GetSlot(Text(raw, "slot"));
        if (!slot) return;
        std::string skinName = Text(raw, "skin");
        // A deformation belongs to a mesh in a given skin; without a skin name the default one
        // chosen by ParseSkins is searched.
        auto skin = skinName.empty() ? armature.defaultSkin : armature.GetSkin(skinName);
        if (!skin) return;
        const DisplayList* displays = skin->GetDisplays(slot->name);
        if (!displays) return;
        const std::string meshName = Text(raw, "name");
        const DisplayData* display = nullptr;
        for (const auto& d : *displays)
            if (d->name == meshName && d->type == DisplayType::Mesh && d->mesh) display = d.get();
        // Passed over without a note when no mesh of that name with geometry is in the slot.
        // Sharing meshes have theirs by now, as the skins are read before the animations.
        if (!display) return;
        const int vertexValues = static_cast<int>(display->mesh->vertices.size());
        DeformTimeline t;
        t.slot = slot->index;
        // Ties the timeline to the mesh it was written for, so it is told apart from other
        // displays of the same slot.
        t.display = display->deformKey();
        t.length = vertexValues;
        ParseFrames(Array(raw, "frame"), t.timeline, t.values, maxFrames_, [&](const Json& f) {
            DeformKey key;
            key.offset = Integer(f, "offset", 0);
            key.values = Numbers(f, "vertices");
            // The same bound as for surfaces, here against the mesh's coordinates: two values per
            // vertex, so offset 6 starts at the fourth vertex.
            if (key.offset < 0 || key.offset > vertexValues || key.values.size() > static_cast<size_t>(vertexValues - key.offset))
                throw BadData("a deformation of mesh \"" + meshName + "\" runs past its vertices");
            for (double& v : key.values) v *= scale_;
            return key;
        });
        if (t.timeline.empty()) {
            Ignore("mesh deformations without keys");
            return;
        }
        animation.deforms.push_back(std::move(t));
    }

    void ParseZOrder(const Json& raw, const ArmatureData& armature, AnimationData& animation) {
        ZOrderTimeline t;
        const int slots = static_cast<int>(armature.slots.size());
        // One buffer for every key: only the places a key fills are cleared again.
        std::vector<char> taken(static_cast<size_t>(slots), 0);
        ParseFrames(Array(raw, "frame"), t.timeline, t.moves, maxFrames_, [&](const Json& f) {
            // Pairs of a slot and the number of places it moves. A key without the list yields no
            // moves.
            std::vector<double> numbers = Numbers(f, "zOrder");
            std::vector<std::pair<int, int>> moves;
            if (numbers.size() % 2 != 0) throw BadData("a draw order key has a partial entry");
            // Starting at -1 makes the test below refuse negative slots as well, and the strict
            // rise means that no slot is moved twice in one key.
            int previous = -1;
            for (size_t i = 0; i < numbers.size(); i += 2) {
                int slot = IndexValue(numbers[i], "a draw order slot");
                int offset = IndexValue(numbers[i + 1], "a draw order offset");
                // The format lists the moved slots in their setup order.
                if (slot <= previous || slot >= slots) throw BadData("a draw order key names slots out of order");
                previous = slot;
                // Added in 64 bits because slot and offset together may exceed int. With four
                // slots, moving slot 0 by 2 and slot 3 by -2 fills places 2 and 1; another move
                // ending on either place is refused.
                long long place = static_cast<long long>(slot) + offset;
                if (place < 0 || place >= slots || taken[static_cast<size_t>(place)]) {
                    for (const auto& [s2, o2] : moves) taken[static_cast<size_t>(s2 + o2)] = 0;
                    throw BadData("a draw order key moves a slot out of place");
                }
                taken[static_cast<size_t>(place)] = 1;
                moves.emplace_back(slot, offset);
            }
            for (const auto& [slot, offset] : moves) taken[static_cast<size_t>(slot + offset)] = 0;
            return moves;
        });
        if (!t.timeline.empty()) animation.zOrder = std::move(t);
    }

    std::string name_;
    // Applied to positions, lengths and deformations, not to angles, scale factors or texture
    // coordinates.
    double scale_;
    std::vector<std::string> ignored_;
    std::vector<std::string> boneNames_;  // of the armature being read, by place in the file
    int64_t maxFrames_ = 0;               // of the armature being read
    // By slot index, the longest display list in any skin. ParseSkins refills it for each
    // armature, and the display keys of the animations are checked against it.
    std::vector<int> maxDisplays_;
    const ArmatureData* armature_ = nullptr;  // being read
    // Both gather over the whole file and are not reset between armatures.
    bool fadeIns_ = false, startsByAction_ = false;
};

// The layouts read: 4.0, 4.5 and 5.0 (whole transforms per key) and 5.5 (a timeline per property), and
// later files that say which of these they keep to ("compatibleVersion", as 5.6 files give "5.5").
bool SupportedVersion(const Json& raw) {
    for (const char* key : {"version", "compatibleVersion"}) {
        // The comparison is with the exact text, so a version such as "5.6" passes only through a
        // "compatibleVersion" that is on the list. A version written as a number reads as empty
        // and does not count.
        const std::string v = Text(raw, key);
        if (v == "4.0" || v == "4.5" || v == "5.0" || v == "5.5") return true;
    }
    return false;
}

}  // namespace

// Gives the parsed data, or null with a warning in the log when the version is not read or parsing
// fails. Callers have to handle null.
std::shared_ptr<DragonBonesData> ParseSkeletonJson(const nlohmann::json& raw, const std::string& name, double scale) {
    if (!SupportedVersion(raw)) {
        std::string version = Text(raw, "version", "none");
        Log::Warning("DragonBones data \"" + name + "\" has version " + version + "; versions 4.0 to 5.5 are read, and later ones compatible with them");
        return nullptr;
    }
    SkeletonParser parser(name, scale);
    try {
        auto data = parser.Parse(raw);
        // Left-out features do not make the file fail. They are joined into one warning, so a file
        // with many of them does not fill the log.
        if (!parser.ignored().empty()) {
            std::string list;
            for (const auto& feature : parser.ignored()) list += (list.empty() ? "" : ", ") + feature;
            Log::Warning("DragonBones data \"" + name + "\": left out " + list);
        }
        return data;
    } catch (const BadData& e) {
        // BadData is itself a std::exception, so its handler has to stand before the general one,
        // or its wording would not be reached.
        Log::Warning("DragonBones data \"" + name + "\" is not usable: " + e.what());
        return nullptr;
    } catch (const std::exception& e) {
        // Whatever else goes wrong (memory, above all) refuses the file like a broken one.
        Log::Warning("DragonBones data \"" + name + "\" could not be read: " + e.what());
        return nullptr;
    }
}

// More forgiving than the skeleton: entries that are not objects or have no name are skipped,
// wrong numbers fall back to 0, and negative sizes become 0. It also reads atlases embedded in a
// skeleton file, with the skeleton's name standing in for a missing one.
std::shared_ptr<TextureAtlasData> ParseAtlasJson(const nlohmann::json& raw, const std::string& name, double scale) {
    auto atlas = std::make_shared<TextureAtlasData>();
    atlas->name = Text(raw, "name", name);
    atlas->imagePath = Text(raw, "imagePath");
    atlas->width = std::max(0.0, Number(raw, "width", 0));
    atlas->height = std::max(0.0, Number(raw, "height", 0));
    // Just recorded: the regions and frames below keep the numbers of the file.
    atlas->scale = scale;
    for (const Json& t : Array(raw, "SubTexture")) {
        if (!t.is_object()) continue;
        auto texture = std::make_shared<TextureData>();
        texture->name = Text(t, "name");
        if (texture->name.empty()) continue;
        texture->region = {Number(t, "x", 0), Number(t, "y", 0), std::max(0.0, Number(t, "width", 0)),
                           std::max(0.0, Number(t, "height", 0))};
        texture->rotated = Flag(t, "rotated", false);
        // One of the two sizes is enough to give the texture a frame, and the other then reads as
        // 0. Without both, the texture has no frame.
        if (Member(t, "frameWidth") || Member(t, "frameHeight")) {
            texture->frame = TextureData::Rectangle{Number(t, "frameX", 0), Number(t, "frameY", 0),
                                                    Number(t, "frameWidth", 0), Number(t, "frameHeight", 0)};
        }
        // A later entry with the same name replaces the earlier one.
        atlas->textures[texture->name] = std::move(texture);
    }
    return atlas;
}

}  // namespace platform::dragonbones
