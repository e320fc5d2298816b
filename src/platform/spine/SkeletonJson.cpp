/*
 * Turns the JSON text of a skeleton into a SkeletonData, checking the values it reads.
 * ReadSkeletonData refuses text that nests too deeply, parses it and hands the document to a
 * Reader made for one read, which fills the data section by section: bones, slots, constraints,
 * skins, events, then animations, later sections looking up by name what earlier ones added.
 * Malformed input throws a SpineError and yields no data, while a few well-formed things that
 * cannot be shown are left out and named in one warning at the end. Lengths are scaled as they are
 * read.
 */
#include "platform/spine/SkeletonJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/services/JsonNesting.h"
#include "platform/services/Log.h"
#include "platform/spine/SpineError.h"

namespace platform::spine {

namespace {

using Json = nlohmann::ordered_json;  // keeps the file's order, which decides which timeline keys first

[[noreturn]] void Fail(const std::string& what) { throw SpineError(what); }

float Number(const Json& value, const std::string& what) {
    if (!value.is_number()) Fail(what + " must be a number");
    double d = value.get<double>();
    // The largest float is about 3.4e38, so a double within 3.0e38 converts to a finite float. NaN
    // and infinities fail as well, so what is returned is finite.
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) Fail(what + " is out of range");
    return static_cast<float>(d);
}

// The fallback stands in only for a missing key. A key that is there with null is not a number and
// fails, unlike in Text, where null counts as missing.
float Number(const Json& obj, const char* key, float fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    return Number(*it, std::string("\"") + key + "\"");
}

int Integer(const Json& value, const std::string& what) {
    if (!value.is_number()) Fail(what + " must be a number");
    double d = value.get<double>();
    // The range is tested before the cast, since converting a double outside int's range is
    // undefined. It is written as a negated conjunction so that NaN, for which both comparisons
    // are false, fails too. 3.0 passes as 3, while 3.5 differs from its floor and fails.
    if (!(d >= -2147483648.0 && d <= 2147483647.0) || d != std::floor(d)) Fail(what + " must be a whole number");
    return static_cast<int>(d);
}

std::string Text(const Json& obj, const char* key, const std::string& fallback) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return fallback;
    if (!it->is_string()) Fail(std::string("\"") + key + "\" must be text");
    return it->get<std::string>();
}

// Keeps a missing or null key apart from an empty text, which Text with an empty fallback cannot
// do. Bones without a parent and attachment keys without a name depend on this.
std::optional<std::string> OptionalText(const Json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) Fail(std::string("\"") + key + "\" must be text");
    return it->get<std::string>();
}

bool Flag(const Json& obj, const char* key, bool fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    if (!it->is_boolean()) Fail(std::string("\"") + key + "\" must be true or false");
    return it->get<bool>();
}

// The type must match exactly. That suits text and lists, but the library stores signed, unsigned
// and floating numbers as three types, so a required number is looked up with find and passed to
// Integer instead, as for "vertexCount". The reference points into the document.
const Json& Member(const Json& obj, const char* key, Json::value_t type, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) Fail(where + " has no \"" + key + "\"");
    if (it->type() != type) Fail(where + ": \"" + key + "\" has the wrong type");
    return *it;
}

// Hands back the same reference it checked, so a check can wrap the value right where a loop or
// call uses it, without copying the JSON.
const Json& Object(const Json& value, const std::string& what) {
    if (!value.is_object()) Fail(what + " must be an object");
    return value;
}

const Json& Array(const Json& value, const std::string& what) {
    if (!value.is_array()) Fail(what + " must be a list");
    return value;
}

// Reads two hex digits per channel, in either case, as a value from 0 to 255 divided by 255.
// "ff8000ff" gives red 1, green 8 * 16 + 0 = 128, so 128 / 255 or about 0.502, blue 0 and alpha 1.
// Without alpha the fourth channel stays at its initial 1.
Color ParseColor(const std::string& hex, bool hasAlpha) {
    const size_t digits = hasAlpha ? 8 : 6;
    if (hex.size() != digits) Fail("colour \"" + hex + "\" must have " + std::to_string(digits) + " hex digits");
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < digits; i += 2) {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k) {
            char ch = hex[k];
            int d = ch >= '0' && ch <= '9' ? ch - '0'
                    : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
                    : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                             : -1;
            if (d < 0) Fail("colour \"" + hex + "\" is not hexadecimal");
            v = v * 16 + d;
        }
        c[i / 2] = static_cast<float>(v) / 255.0f;
    }
    return {c[0], c[1], c[2], c[3]};
}

// A linked mesh whose geometry is still to be copied from its parent. The mesh is shared with the
// skin's entry, so what ResolveLinkedMeshes fills in later shows up there too.
struct LinkedMesh {
    std::shared_ptr<MeshAttachment> mesh;
    Skin* skin;
    int slotIndex;
    std::string parentSkin, parent;
    // True when the mesh follows the deform keys of its parent, false when it has its own.
    bool timelines;
};

// The position in this list is the value cast to Inherit, so it must keep the order of that enum:
// "noScale" is at 3, which is Inherit::NoScale.
const char* const kInheritNames[] = {"normal", "onlyTranslation", "noRotationOrReflection", "noScale", "noScaleOrReflection"};

std::optional<Inherit> InheritOf(const std::string& name) {
    for (int i = 0; i < 5; ++i)
        if (name == kInheritNames[i]) return static_cast<Inherit>(i);
    return std::nullopt;
}

// One read of one skeleton file.
class Reader {
public:
    Reader(const std::vector<std::shared_ptr<Atlas>>& atlases, float scale, std::string name)
        : atlases_(atlases), scale_(scale), name_(std::move(name)) {}

    std::shared_ptr<SkeletonData> Read(const Json& doc) {
        data_ = std::make_shared<SkeletonData>();
        data_->name = name_;
        // Attachments point to regions inside the atlases, so the data holds on to the atlases as
        // long as it lives.
        data_->atlases = atlases_;
        Object(doc, "The skeleton file");
        ReadHeader(doc);
        // The order matters because names are resolved at once: slots need bones, path constraints
        // need slots, skins need bones, slots and constraints, and animations need all of these
        // and the events. A section that is missing is skipped and leaves its list empty.
        if (auto it = doc.find("bones"); it != doc.end()) ReadBones(Array(*it, "\"bones\""));
        if (auto it = doc.find("slots"); it != doc.end()) ReadSlots(Array(*it, "\"slots\""));
        if (auto it = doc.find("ik"); it != doc.end()) ReadIk(Array(*it, "\"ik\""));
        if (auto it = doc.find("transform"); it != doc.end()) ReadTransform(Array(*it, "\"transform\""));
        if (auto it = doc.find("path"); it != doc.end()) ReadPath(Array(*it, "\"path\""));
        if (auto it = doc.find("physics"); it != doc.end()) ReadPhysics(Array(*it, "\"physics\""));
        if (auto it = doc.find("skins"); it != doc.end()) ReadSkins(Array(*it, "\"skins\""));
        // Waits until the last skin is read, because a parent may be in a skin further down the
        // list, and runs before the animations, because deform keys are built from the finished
        // geometry.
        ResolveLinkedMeshes();
        if (auto it = doc.find("events"); it != doc.end()) ReadEvents(Object(*it, "\"events\""));
        if (auto it = doc.find("animations"); it != doc.end()) {
            for (const auto& [animationName, a] : Object(*it, "\"animations\"").items())
                ReadAnimation(animationName, Object(a, "Animation " + animationName));
        }
        // What was left out is reported in one line, joined by semicolons, instead of one warning
        // per item.
        if (!ignored_.empty()) {
            std::string list;
            for (const auto& i : ignored_) list += (list.empty() ? "" : "; ") + i;
            Log::Warning("Spine skeleton " + name_ + " uses what this player does not show, left out: " + list);
        }
        return data_;
    }

private:
    void Ignore(const std::string& what) {
        // The same note can come up again, for instance when several animations key the same
        // attachment without a sequence, and is listed once.
        if (std::find(ignored_.begin(), ignored_.end(), what) == ignored_.end()) ignored_.push_back(what);
    }

    // Without a "skeleton" object the version stays empty and the read ends in the error below, so
    // the header is in effect required. It comes first so that data of another version fails here
    // and not on some detail of a later section.
    void ReadHeader(const Json& doc) {
        std::string version;
        if (auto it = doc.find("skeleton"); it != doc.end() && it->is_object()) {
            const Json& s = *it;
            version = Text(s, "spine", "");
            data_->hash = Text(s, "hash", "");
            data_->x = Number(s, "x", 0), data_->y = Number(s, "y", 0);
            data_->width = Number(s, "width", 0), data_->height = Number(s, "height", 0);
            // A number of skeleton units, so it changes with them: 100 at a scale of 0.01 becomes
            // 1. The bounds above stay as exported.
            data_->referenceScale = Number(s, "referenceScale", 100) * scale_;
        }
        data_->version = version;
        // Either exactly "4.2" or "4.2." and more; the dot in the prefix keeps out longer minor
        // numbers that merely begin with 4.2.
        if (version != "4.2" && version.rfind("4.2.", 0) != 0) {
            std::string message = "Spine skeleton " + name_ + " is data of version " +
                                  (version.empty() ? std::string("(none given)") : version) +
                                  "; this player reads version 4.2";
            Log::Warning(message);
            throw SpineError(message);
        }
    }

    void ReadBones(const Json& list) {
        for (const Json& b : list) {
            Object(b, "A bone");
            auto bone = std::make_unique<BoneData>();
            // Equals the position the bone gets in AddBone below, which BoneIndex and the weights
            // of vertices rely on.
            bone->index = static_cast<int>(data_->bones.size());
            bone->name = Member(b, "name", Json::value_t::string, "A bone").get<std::string>();
            const std::string where = "Bone " + bone->name;
            if (auto parent = OptionalText(b, "parent")) {
                // Only bones added so far can be found. A bone naming itself or a later one
                // therefore fails here, which rules out cycles, and so does a first bone that
                // names a parent.
                bone->parent = data_->FindBone(*parent);
                if (!bone->parent) Fail(where + ": parent " + *parent + " is not a bone listed before it");
            } else if (!data_->bones.empty()) {
                Fail(where + ": only the first bone may be without a parent");
            }
            // Length and position are distances and take the scale; rotation, shear and the scale
            // factors do not depend on the unit.
            bone->length = Number(b, "length", 0) * scale_;
            bone->x = Number(b, "x", 0) * scale_;
            bone->y = Number(b, "y", 0) * scale_;
            bone->rotation = Number(b, "rotation", 0);
            bone->scaleX = Number(b, "scaleX", 1);
            bone->scaleY = Number(b, "scaleY", 1);
            bone->shearX = Number(b, "shearX", 0);
            bone->shearY = Number(b, "shearY", 0);
            const std::string inherit = Text(b, "inherit", "normal");
            const auto mode = InheritOf(inherit);
            if (!mode) Fail(where + ": unknown inherit mode " + inherit);
            bone->inherit = *mode;
            bone->skinRequired = Flag(b, "skin", false);
            data_->AddBone(std::move(bone));
        }
    }

    // The list order becomes both the slot index and the setup draw order, which ReadDrawOrder
    // counts its offsets from.
    void ReadSlots(const Json& list) {
        for (const Json& s : list) {
            Object(s, "A slot");
            auto slot = std::make_unique<SlotData>();
            slot->index = static_cast<int>(data_->slots.size());
            slot->name = Member(s, "name", Json::value_t::string, "A slot").get<std::string>();
            const std::string where = "Slot " + slot->name;
            const std::string boneName = Member(s, "bone", Json::value_t::string, where).get<std::string>();
            // BoneIndex fails for an unknown name, so the index needs no check of its own. Bones
            // are heap objects held by pointer, so the address stays the same however the list
            // grows.
            slot->bone = data_->bones[static_cast<size_t>(BoneIndex(boneName, where))].get();
            slot->color = ParseColor(Text(s, "color", "ffffffff"), true);
            if (auto dark = OptionalText(s, "dark")) slot->darkColor = DarkColor(*dark);
            slot->attachmentName = OptionalText(s, "attachment");
            const std::string blend = Text(s, "blend", "normal");
            if (blend == "additive") slot->blend = BlendMode::Additive;
            else if (blend == "multiply") slot->blend = BlendMode::Multiply;
            else if (blend == "screen") slot->blend = BlendMode::Screen;
            else if (blend != "normal") Fail(where + ": unknown blend " + blend);
            data_->AddSlot(std::move(slot));
        }
    }

    // A dark colour is rgb; an alpha written with it means nothing.
    static Color DarkColor(const std::string& hex) {
        // Eight digits are read with alpha and any other length as six, so a text of neither
        // length fails in ParseColor. The alpha is then set to 1: "ff000080" and "ff0000" give the
        // same colour.
        Color c = ParseColor(hex, hex.size() == 8);
        c.a = 1;
        return c;
    }

    // Turns a name into an index or fails, so callers can use the result as a subscript at once.
    // The message starts with where, the place in the file that used the name.
    int SlotIndex(const std::string& name, const std::string& where) const {
        const SlotData* s = data_->FindSlot(name);
        if (!s) Fail(where + ": no slot " + name);
        return s->index;
    }

    int BoneIndex(const std::string& name, const std::string& where) const {
        const BoneData* b = data_->FindBone(name);
        if (!b) Fail(where + ": no bone " + name);
        return b->index;
    }

    const BoneData* BoneNamed(const Json& value, const std::string& where) const {
        if (!value.is_string()) Fail(where + ": bone names must be text");
        return data_->bones[static_cast<size_t>(BoneIndex(value.get<std::string>(), where))].get();
    }

    std::vector<const BoneData*> BoneList(const Json& c, const std::string& where) const {
        std::vector<const BoneData*> bones;
        if (auto it = c.find("bones"); it != c.end())
            for (const Json& b : Array(*it, where + " bones")) bones.push_back(BoneNamed(b, where));
        return bones;
    }

    void ReadConstraintBase(const Json& c, ConstraintData& d, const std::string& kind) {
        d.name = Member(c, "name", Json::value_t::string, "A " + kind + " constraint").get<std::string>();
        // The check with contains comes first because a const JSON object must not be indexed by a
        // key it does not have. A constraint without an order gets 0.
        d.order = c.contains("order") ? Integer(c["order"], kind + " constraint " + d.name + " order") : 0;
        d.skinRequired = Flag(c, "skin", false);
    }

    // A constraint on no bones, on more than two, or on two that are not parent and child is kept
    // but emptied of its bones, and noted as left out.
    void ReadIk(const Json& list) {
        for (const Json& c : list) {
            Object(c, "An IK constraint");
            auto d = std::make_unique<IkConstraintData>();
            ReadConstraintBase(c, *d, "IK");
            const std::string where = "IK constraint " + d->name;
            d->bones = BoneList(c, where);
            d->target = BoneNamed(Member(c, "target", Json::value_t::string, where), where);
            d->mix = Number(c, "mix", 1);
            d->softness = Number(c, "softness", 0) * scale_;
            d->bendDirection = Flag(c, "bendPositive", true) ? 1 : -1;
            d->compress = Flag(c, "compress", false);
            d->stretch = Flag(c, "stretch", false);
            d->uniform = Flag(c, "uniform", false);
            // One bone, or a parent and its child: anything else the constraint cannot turn.
            if (d->bones.empty() || d->bones.size() > 2) {
                Ignore(where + " (" + std::to_string(d->bones.size()) + " bones; it turns one or two)");
                // The constraint itself stays in the list, because skins and animations refer to
                // it by name and would otherwise fail the whole read.
                d->bones.clear();
            } else if (d->bones.size() == 2 && d->bones[1]->parent != d->bones[0]) {
                Ignore(where + " (its second bone is not a child of its first)");
                d->bones.clear();
            }
            AddConstraint(data_->ikConstraints, std::move(d));
        }
    }

    void ReadTransform(const Json& list) {
        for (const Json& c : list) {
            Object(c, "A transform constraint");
            auto d = std::make_unique<TransformConstraintData>();
            ReadConstraintBase(c, *d, "transform");
            const std::string where = "Transform constraint " + d->name;
            d->bones = BoneList(c, where);
            d->target = BoneNamed(Member(c, "target", Json::value_t::string, where), where);
            d->local = Flag(c, "local", false);
            d->relative = Flag(c, "relative", false);
            d->offsetRotation = Number(c, "rotation", 0);
            d->offsetX = Number(c, "x", 0) * scale_;
            d->offsetY = Number(c, "y", 0) * scale_;
            d->offsetScaleX = Number(c, "scaleX", 0);
            d->offsetScaleY = Number(c, "scaleY", 0);
            d->offsetShearY = Number(c, "shearY", 0);
            d->mixRotate = Number(c, "mixRotate", 1);
            d->mixX = Number(c, "mixX", 1);
            // Must follow mixX: a missing mixY takes the value just read. With mixX 0.5 and no
            // mixY both are 0.5; mixScaleY follows mixScaleX in the same way.
            d->mixY = Number(c, "mixY", d->mixX);
            d->mixScaleX = Number(c, "mixScaleX", 1);
            d->mixScaleY = Number(c, "mixScaleY", d->mixScaleX);
            d->mixShearY = Number(c, "mixShearY", 1);
            AddConstraint(data_->transformConstraints, std::move(d));
        }
    }

    void ReadPath(const Json& list) {
        for (const Json& c : list) {
            Object(c, "A path constraint");
            auto d = std::make_unique<PathConstraintData>();
            ReadConstraintBase(c, *d, "path");
            const std::string where = "Path constraint " + d->name;
            d->bones = BoneList(c, where);
            // The target of a path constraint is a slot, not a bone as for the IK and transform
            // kinds, which is why slots are read before constraints.
            d->target = data_->slots[static_cast<size_t>(SlotIndex(Member(c, "target", Json::value_t::string, where).get<std::string>(), where))].get();
            const std::string position = Text(c, "positionMode", "percent");
            if (position == "fixed") d->positionMode = PositionMode::Fixed;
            else if (position != "percent") Fail(where + ": unknown position mode " + position);
            const std::string spacing = Text(c, "spacingMode", "length");
            if (spacing == "fixed") d->spacingMode = SpacingMode::Fixed;
            else if (spacing == "percent") d->spacingMode = SpacingMode::Percent;
            else if (spacing == "proportional") d->spacingMode = SpacingMode::Proportional;
            else if (spacing != "length") Fail(where + ": unknown spacing mode " + spacing);
            const std::string rotate = Text(c, "rotateMode", "tangent");
            if (rotate == "chain") d->rotateMode = RotateMode::Chain;
            else if (rotate == "chainScale") d->rotateMode = RotateMode::ChainScale;
            else if (rotate != "tangent") Fail(where + ": unknown rotate mode " + rotate);
            d->offsetRotation = Number(c, "rotation", 0);
            // The modes have to be set by now, since they decide whether the number is a distance.
            // At a scale of 0.01 a fixed position of 200 becomes 2, while a percent position of
            // 0.5 stays 0.5.
            d->position = Number(c, "position", 0) * PositionScale(*d);
            d->spacing = Number(c, "spacing", 0) * SpacingScale(*d);
            d->mixRotate = Number(c, "mixRotate", 1);
            d->mixX = Number(c, "mixX", 1);
            d->mixY = Number(c, "mixY", d->mixX);
            AddConstraint(data_->pathConstraints, std::move(d));
        }
    }

    // Distances scale with the skeleton; parts of the path's length do not.
    float PositionScale(const PathConstraintData& d) const { return d.positionMode == PositionMode::Fixed ? scale_ : 1.0f; }
    // Length and Fixed spacing are distances; Percent and Proportional are not and are left alone.
    // ReadAnimation uses the same two functions for the keys, so that keyed and setup values are
    // in the same unit.
    float SpacingScale(const PathConstraintData& d) const {
        return d.spacingMode == SpacingMode::Length || d.spacingMode == SpacingMode::Fixed ? scale_ : 1.0f;
    }

    void ReadPhysics(const Json& list) {
        for (const Json& c : list) {
            Object(c, "A physics constraint");
            auto d = std::make_unique<PhysicsConstraintData>();
            ReadConstraintBase(c, *d, "physics");
            const std::string where = "Physics constraint " + d->name;
            d->bone = BoneNamed(Member(c, "bone", Json::value_t::string, where), where);
            d->x = Number(c, "x", 0), d->y = Number(c, "y", 0), d->rotate = Number(c, "rotate", 0);
            d->scaleX = Number(c, "scaleX", 0), d->shearX = Number(c, "shearX", 0);
            // The limit is the one value here that takes the scale; wind and gravity are left as
            // written and relate to skeleton units through referenceScale, which ReadHeader
            // scales.
            d->limit = Number(c, "limit", 5000) * scale_;
            const float fps = Number(c, "fps", 60);
            // Both fps and mass are divided by, so 0 and negative values are refused first. The
            // default of 60 steps per second gives a step of about 0.0167 seconds, and a mass of 2
            // gives an inverse of 0.5.
            if (!(fps > 0)) Fail(where + ": fps must be more than 0");
            d->step = 1 / fps;
            d->inertia = Number(c, "inertia", 1);
            d->strength = Number(c, "strength", 100);
            d->damping = Number(c, "damping", 1);
            const float mass = Number(c, "mass", 1);
            if (!(mass > 0)) Fail(where + ": mass must be more than 0");
            d->massInverse = 1 / mass;
            d->wind = Number(c, "wind", 0), d->gravity = Number(c, "gravity", 0), d->mix = Number(c, "mix", 1);
            d->inertiaGlobal = Flag(c, "inertiaGlobal", false), d->strengthGlobal = Flag(c, "strengthGlobal", false);
            d->dampingGlobal = Flag(c, "dampingGlobal", false), d->massGlobal = Flag(c, "massGlobal", false);
            d->windGlobal = Flag(c, "windGlobal", false), d->gravityGlobal = Flag(c, "gravityGlobal", false);
            d->mixGlobal = Flag(c, "mixGlobal", false);
            AddConstraint(data_->physicsConstraints, std::move(d));
        }
    }

    // Indices count within one kind, not across all constraints: the first IK and the first path
    // constraint both have index 0. Timelines are given this index, so a list must not be
    // reordered afterwards.
    template <class T>
    static void AddConstraint(std::vector<std::unique_ptr<T>>& list, std::unique_ptr<T> d) {
        d->index = static_cast<int>(list.size());
        list.push_back(std::move(d));
    }

    // The index of the constraint of that kind and name.
    int ConstraintIndex(ConstraintKind kind, const std::string& name, const std::string& where) const {
        // The kind has to be given because the index only has a meaning in the list of that kind,
        // and two kinds may use the same name.
        const ConstraintData* c = data_->FindConstraint(kind, name);
        if (!c) Fail(where + ": no constraint " + name);
        return c->index;
    }

    // Here the name is the key of the object and not a member. The values read are defaults, which
    // ReadEventKeys uses for what a key does not give.
    void ReadEvents(const Json& events) {
        for (const auto& [name, e] : events.items()) {
            Object(e, "Event " + name);
            auto d = std::make_unique<EventData>();
            d->name = name;
            d->intValue = e.contains("int") ? Integer(e["int"], "Event " + name + " int") : 0;
            d->floatValue = Number(e, "float", 0);
            d->stringValue = Text(e, "string", "");
            d->audioPath = Text(e, "audio", "");
            d->volume = Number(e, "volume", 1);
            d->balance = Number(e, "balance", 0);
            data_->events.push_back(std::move(d));
        }
    }

    // A skin is filled completely before it joins the list. Its attachments are stored by slot
    // index and by their key in the file, which is also how linked meshes and animations look them
    // up.
    void ReadSkins(const Json& list) {
        for (const Json& s : list) {
            Object(s, "A skin");
            auto skin = std::make_unique<Skin>(Member(s, "name", Json::value_t::string, "A skin").get<std::string>());
            const std::string where = "Skin " + skin->name();
            if (auto it = s.find("bones"); it != s.end())
                for (const Json& b : Array(*it, where + " bones")) skin->bones.push_back(BoneNamed(b, where));
            const std::pair<const char*, ConstraintKind> kinds[] = {
                {"ik", ConstraintKind::Ik}, {"transform", ConstraintKind::Transform},
                {"path", ConstraintKind::Path}, {"physics", ConstraintKind::Physics}};
            for (const auto& [key, kind] : kinds) {
                auto it = s.find(key);
                if (it == s.end()) continue;
                for (const Json& c : Array(*it, where + " " + key)) {
                    if (!c.is_string()) Fail(where + ": constraint names must be text");
                    const ConstraintData* found = data_->FindConstraint(kind, c.get<std::string>());
                    if (!found) Fail(where + ": no " + key + " constraint " + c.get<std::string>());
                    skin->constraints.push_back(found);
                }
            }
            if (auto it = s.find("attachments"); it != s.end()) {
                for (const auto& [slotName, entries] : Object(*it, where + " attachments").items()) {
                    int slot = SlotIndex(slotName, where);
                    for (const auto& [attachmentName, a] : Object(entries, where + " slot " + slotName).items()) {
                        auto attachment = ReadAttachment(Object(a, "Attachment " + attachmentName), attachmentName,
                                                         *skin, slot);
                        // Null comes back for a clipping polygon that is left out; the skin then
                        // gets no entry for it.
                        if (attachment) skin->SetAttachment(slot, attachmentName, std::move(attachment));
                    }
                }
            }
            // The pointer is taken before the move and stays right after it, because moving a
            // unique_ptr does not move the skin it owns.
            if (skin->name() == "default") data_->defaultSkin = skin.get();
            data_->skins.push_back(std::move(skin));
        }
    }

    // Atlases are searched in the order given, so the first one to have the region wins. Null
    // atlases are skipped, here and in the other loops over them.
    const AtlasRegion* FindRegion(const std::string& path) const {
        for (const auto& atlas : atlases_)
            if (atlas)
                if (const AtlasRegion* r = atlas->FindRegion(path)) return r;
        return nullptr;
    }

    const AtlasRegion* RequireRegion(const std::string& path, const std::string& kind, const std::string& name) const {
        if (const AtlasRegion* r = FindRegion(path)) return r;
        Fail("Region not found in atlas: " + path + " (" + kind + " attachment: " + name + ")");
    }

    size_t RegionCount() const {
        size_t n = 0;
        for (const auto& atlas : atlases_)
            if (atlas) n += atlas->regions().size();
        return n;
    }

    // The frames of a sequence, or none (then the attachment shows its path's one region). Frames are the
    // regions named after the path and the frame's number, or packed under the path's name with the
    // number as their index.
    std::shared_ptr<Sequence> ReadSequence(const Json& a, const std::string& path, const std::string& kind,
                                           const std::string& name, int slot) {
        auto it = a.find("sequence");
        if (it == a.end() || it->is_null()) return nullptr;
        const std::string where = "Sequence of " + name;
        const Json& s = Object(*it, where);
        auto countIt = s.find("count");
        if (countIt == s.end()) Fail(where + " has no \"count\"");
        const int count = Integer(*countIt, where + " count");
        auto sequence = std::make_shared<Sequence>();
        // In the lookup by index below, frame i carries the number start + i. With start 1 and 3
        // frames the numbers are 1, 2 and 3.
        sequence->start = s.contains("start") ? Integer(s["start"], where + " start") : 1;
        sequence->digits = s.contains("digits") ? Integer(s["digits"], where + " digits") : 0;
        sequence->setupIndex = s.contains("setup") ? Integer(s["setup"], where + " setup") : 0;
        // A count below 1 has no frame to show. It is noted as left out, and the attachment then
        // needs a region for its plain path, or RequireRegion fails.
        if (count < 1) {
            Ignore("a sequence of " + std::to_string(count) + " frames (" + kind + " attachment " + name + " in slot " +
                   data_->slots[static_cast<size_t>(slot)]->name + ")");
            return nullptr;
        }
        // Every frame needs a region of its own: more frames than the atlases hold cannot be right.
        if (static_cast<size_t>(count) > RegionCount())
            Fail(where + ": " + std::to_string(count) + " frames, more than the atlas has regions");
        if (sequence->digits < 0 || sequence->digits > 16) Fail(where + ": " + std::to_string(sequence->digits) + " digits");
        for (int i = 0; i < count; ++i) {
            const std::string frame = sequence->FrameName(path, i);
            // The frame's own name is tried in all atlases first. Only if none has it are the
            // regions called like the path searched for the frame's index: with path "run", start
            // 1 and i = 2 that is a region "run" with index 3.
            const AtlasRegion* r = FindRegion(frame);
            for (const auto& atlas : atlases_) {
                if (r || !atlas) continue;
                for (const auto& region : atlas->regions())
                    if (!r && region->name == path && region->index == sequence->start + i) r = region.get();
            }
            if (!r) Fail("Region not found in atlas: " + frame + " (frame " + std::to_string(i) + " of the sequence of " + kind +
                         " attachment: " + name + ")");
            // The list ends up with count entries, one per frame in order, because a frame without
            // a region fails the read.
            sequence->regions.push_back(r);
        }
        return sequence;
    }

    // Names fall back in steps: name to the key, then path to the name. An attachment with the key
    // "head" and neither of the two is drawn from the region "head"; with only a name "face" it is
    // drawn from "face". The object itself is created under the key.
    std::shared_ptr<Attachment> ReadAttachment(const Json& a, const std::string& key, Skin& skin, int slot) {
        const std::string name = Text(a, "name", key);
        const std::string type = Text(a, "type", "region");
        const std::string path = Text(a, "path", name);
        if (type == "region") {
            auto r = std::make_shared<RegionAttachment>(key);
            r->sequence = ReadSequence(a, path, type, name, slot);
            r->region = r->sequence ? r->sequence->regions[static_cast<size_t>(r->sequence->FrameOf(-1))]
                                    : RequireRegion(path, type, name);
            r->x = Number(a, "x", 0) * scale_;
            r->y = Number(a, "y", 0) * scale_;
            r->scaleX = Number(a, "scaleX", 1);
            r->scaleY = Number(a, "scaleY", 1);
            r->rotation = Number(a, "rotation", 0);
            r->width = Number(a, "width", 32) * scale_;
            r->height = Number(a, "height", 32) * scale_;
            r->color = ParseColor(Text(a, "color", "ffffffff"), true);
            // Called once the region and the geometry are in place, as for meshes below; a change
            // to those fields has to stay above it.
            r->UpdateRegion();
            return r;
        }
        if (type == "mesh" || type == "linkedmesh") {
            auto m = std::make_shared<MeshAttachment>(key);
            // Counts up over all vertex attachments of this read, starting at 1, so no two of them
            // share an id.
            m->id = ++vertexAttachments_;
            m->sequence = ReadSequence(a, path, type, name, slot);
            m->region = m->sequence ? m->sequence->regions[static_cast<size_t>(m->sequence->FrameOf(-1))]
                                    : RequireRegion(path, type, name);
            m->color = ParseColor(Text(a, "color", "ffffffff"), true);
            if (type == "linkedmesh") {
                const std::string parent = Member(a, "parent", Json::value_t::string, "Linked mesh " + name).get<std::string>();
                // The parent may not have been read yet, so the mesh is queued and returned
                // unfinished, and vertices of its own are not looked for. ResolveLinkedMeshes
                // copies the geometry later and then calls UpdateRegion.
                linked_.push_back({m, &skin, slot, Text(a, "skin", "default"), parent, Flag(a, "timelines", true)});
                return m;
            }
            ReadMesh(a, *m, name);
            m->UpdateRegion();
            return m;
        }
        if (type == "boundingbox" || type == "path" || type == "clipping") {
            std::shared_ptr<VertexAttachment> v;
            const std::string where = (type == "boundingbox" ? "Bounding box " : type == "path" ? "Path " : "Clipping ") + name;
            if (type == "boundingbox") v = std::make_shared<BoundingBoxAttachment>(key);
            else if (type == "path") v = std::make_shared<PathAttachment>(key);
            else v = std::make_shared<ClippingAttachment>(key);
            v->id = ++vertexAttachments_;
            auto countIt = a.find("vertexCount");
            if (countIt == a.end()) Fail(where + " has no \"vertexCount\"");
            const int vertexCount = Integer(*countIt, where + " vertexCount");
            // Checked before the count is turned into a size, since a negative one would become a
            // huge unsigned number.
            if (vertexCount < 0 || vertexCount > SkeletonJson::kMaxVertices)
                Fail(where + ": a vertex count of " + std::to_string(vertexCount));
            // A missing list counts as empty, which fits a count of 0. For a larger count
            // ReadVertices then finds the list too short and fails.
            ReadVertices(a.contains("vertices") ? Member(a, "vertices", Json::value_t::array, where) : Json::array(), *v,
                         static_cast<size_t>(vertexCount), where);
            if (auto* path = dynamic_cast<PathAttachment*>(v.get())) {
                path->closed = Flag(a, "closed", false);
                path->constantSpeed = Flag(a, "constantSpeed", true);
                if (vertexCount % 3 != 0) Fail(where + ": path vertices come in threes (a handle, a point, a handle)");
                if (auto it = a.find("lengths"); it != a.end())
                    for (const Json& l : Array(*it, where + " lengths")) path->lengths.push_back(Number(l, where + " length") * scale_);
            }
            if (auto* clip = dynamic_cast<ClippingAttachment*>(v.get())) {
                // The end slot is looked up before the vertex count is judged, so a wrong name
                // fails even for a polygon that is then left out. It is stored as an index, which
                // SkeletonClipping compares with the slot given to EndAfter.
                if (auto end = OptionalText(a, "end")) clip->endSlot = SlotIndex(*end, where);
                // 3 points are 6 floats, the least that SkeletonClipping::Start accepts.
                if (vertexCount < 3 || vertexCount > SkeletonJson::kMaxClipVertices) {
                    // A polygon of no area would keep nothing, or everything: neither is what was meant.
                    Ignore("clipping polygon " + name + " of " + std::to_string(vertexCount) + " vertices (slot " +
                           data_->slots[static_cast<size_t>(slot)]->name + ")");
                    return nullptr;
                }
            }
            return v;
        }
        if (type == "point") {
            auto p = std::make_shared<PointAttachment>(key);
            p->x = Number(a, "x", 0) * scale_;
            p->y = Number(a, "y", 0) * scale_;
            p->rotation = Number(a, "rotation", 0);
            return p;
        }
        Fail("Attachment " + name + ": unknown type " + type);
    }

    // Vertices of `vertexCount` points: an x, y pair each, or weighted (per point a bone count, then per
    // bone its index, x, y and weight).
    void ReadVertices(const Json& vertices, VertexAttachment& v, size_t vertexCount, const std::string& where) {
        // Counts the floats of the posed points, two per point, whatever the number of weights. 4
        // points give 8.
        v.worldVerticesLength = static_cast<int>(vertexCount * 2);
        // The two forms are told apart by length alone: plain points take 2 numbers each, weighted
        // ones 1 + 4 * n. With at least one bone that is 5 or more per point, so such a list is
        // longer than a plain one.
        if (vertices.size() == vertexCount * 2) {
            v.vertices.reserve(vertices.size());
            for (const Json& x : vertices) v.vertices.push_back(Number(x, where + " vertex") * scale_);
            return;
        }
        const int boneCount = static_cast<int>(data_->bones.size());
        size_t i = 0;
        for (size_t k = 0; k < vertexCount; ++k) {
            if (i >= vertices.size()) Fail(where + ": fewer weighted vertices than texture coordinates");
            int n = Integer(vertices[i++], where + " bone count");
            // Tested before the inner loop reads: n bones take 4 numbers each, so with 7 left n
            // may be at most 1. Dividing what is left avoids the overflow that multiplying a large
            // n could cause.
            if (n < 0 || static_cast<size_t>(n) > (vertices.size() - i) / 4) Fail(where + ": weights run past the list");
            // bones holds a count followed by that many bone indices, point after point, while
            // vertices holds x, y and weight per bone. A point on bones 2 and 5 adds 2, 2, 5 to
            // bones and six floats to vertices.
            v.bones.push_back(n);
            for (int j = 0; j < n; ++j) {
                int bone = Integer(vertices[i++], where + " bone index");
                if (bone < 0 || bone >= boneCount) Fail(where + ": weight on missing bone " + std::to_string(bone));
                v.bones.push_back(bone);
                v.vertices.push_back(Number(vertices[i++], where + " vertex") * scale_);
                v.vertices.push_back(Number(vertices[i++], where + " vertex") * scale_);
                v.vertices.push_back(Number(vertices[i++], where + " weight"));
            }
        }
        // Values left over mean that the list and the count do not belong together; they fail
        // instead of being dropped.
        if (i != vertices.size()) Fail(where + ": more weighted vertex values than vertices");
    }

    void ReadMesh(const Json& a, MeshAttachment& m, const std::string& name) {
        const std::string where = "Mesh " + name;
        const Json& uvs = Member(a, "uvs", Json::value_t::array, where);
        if (uvs.size() % 2 != 0) Fail(where + ": an odd number of texture coordinates");
        // A mesh gives no vertex count; it follows from the texture coordinates, two per vertex.
        // Triangles and vertices are then checked against it: 8 coordinates mean 4 vertices and
        // triangle indices from 0 to 3.
        const size_t vertexCount = uvs.size() / 2;
        if (vertexCount > static_cast<size_t>(SkeletonJson::kMaxVertices))
            Fail(where + ": more than " + std::to_string(SkeletonJson::kMaxVertices) + " vertices");
        m.regionUVs.reserve(uvs.size());
        for (const Json& v : uvs) m.regionUVs.push_back(Number(v, where + " texture coordinate"));

        const Json& triangles = Member(a, "triangles", Json::value_t::array, where);
        if (triangles.size() % 3 != 0) Fail(where + ": triangle indices do not come in threes");
        m.triangleList.reserve(triangles.size());
        for (const Json& t : triangles) {
            int i = Integer(t, where + " triangle index");
            // The index is checked as an int, before it is narrowed to 16 bits, so a negative or
            // too large one is refused and does not wrap round to another vertex.
            if (i < 0 || static_cast<size_t>(i) >= vertexCount) Fail(where + ": triangle index " + std::to_string(i) + " has no vertex");
            m.triangleList.push_back(static_cast<uint16_t>(i));
        }
        ReadVertices(Member(a, "vertices", Json::value_t::array, where), m, vertexCount, where);
        // Edges are only drawn by the editor; the hull is a count of vertices like the others.
        if (auto it = a.find("hull"); it != a.end()) {
            const int hull = Integer(*it, where + " hull");
            if (hull < 0 || static_cast<size_t>(hull) > vertexCount) Fail(where + ": a hull of " + std::to_string(hull) + " vertices");
            // Doubled because hullLength counts floats, as worldVerticesLength does: a hull of 4
            // vertices is stored as 8.
            m.hullLength = hull * 2;
        }
    }

    // A mesh is copied from its parent only when that parent is no longer waiting. If A links to B
    // and B to the plain mesh C, with A first in the list, A is passed over, B copies C, and the
    // next round lets A copy B.
    void ResolveLinkedMeshes() {
        // A linked mesh may name another linked mesh as parent: resolve in rounds until none is left.
        while (!linked_.empty()) {
            bool progress = false;
            for (auto it = linked_.begin(); it != linked_.end();) {
                const Skin* owner = data_->FindSkin(it->parentSkin);
                if (!owner) Fail("Linked mesh " + it->mesh->name() + ": no skin " + it->parentSkin);
                // The parent is looked up in the named skin, but in the same slot as the linked
                // mesh.
                Attachment* parent = owner->GetAttachment(it->slotIndex, it->parent);
                if (!parent) Fail("Linked mesh " + it->mesh->name() + ": no parent mesh " + it->parent);
                auto* parentMesh = dynamic_cast<MeshAttachment*>(parent);
                if (!parentMesh) Fail("Linked mesh " + it->mesh->name() + ": parent " + it->parent + " is not a mesh");
                // The search includes the entry itself, so a mesh that names itself as parent
                // stays waiting and ends in the failure after the loop.
                if (std::any_of(linked_.begin(), linked_.end(), [&](const LinkedMesh& l) { return l.mesh.get() == parentMesh; })) {
                    ++it;  // its parent is a linked mesh still waiting
                    continue;
                }
                MeshAttachment& m = *it->mesh;
                m.bones = parentMesh->bones;
                m.vertices = parentMesh->vertices;
                m.worldVerticesLength = parentMesh->worldVerticesLength;
                m.regionUVs = parentMesh->regionUVs;
                m.triangleList = parentMesh->triangleList;
                m.hullLength = parentMesh->hullLength;
                // Following the parent means taking over the parent's own timelineAttachment, so a
                // chain of linked meshes leads to one owner and not to the mesh in between.
                // Otherwise the mesh is its own owner.
                m.timelineAttachment = it->timelines ? parentMesh->timelineAttachment : &m;
                m.UpdateRegion();
                it = linked_.erase(it);
                progress = true;
            }
            // A round without a copy cannot be followed by a better one, as nothing has changed.
            // What is left then links in a circle, and without this check the loop would not end.
            if (!progress) Fail("Linked meshes whose parents link back to them");
        }
    }

    // Keys in time order, each an object.
    static const Json& Keys(const Json& value, const std::string& where) {
        Array(value, where);
        // At least one key is required, so timelines are not created with zero frames and the
        // readers may count on a first key.
        if (value.empty()) Fail(where + " has no keys");
        float last = -INFINITY;
        for (const Json& k : value) {
            Object(k, where + " key");
            // A key without a time counts as 0, so after a key at 0.5 it is out of order and
            // fails. Equal times pass, since only a smaller one is refused.
            float t = Number(k, "time", 0);
            if (t < last) Fail(where + ": keys out of time order");
            last = t;
        }
        return value;
    }

    // The curve from key `frame` to the next, for every value; each value's Bezier handles are scaled like
    // the value (`valueScales`, one per value, or none for 1).
    static void ReadCurve(const Json& key, CurveTimeline& t, int frame, const std::vector<float>& from,
                          const std::vector<float>& to, const std::vector<float>& valueScales, const std::string& where) {
        auto it = key.find("curve");
        if (it == key.end()) return;
        if (it->is_string()) {
            if (it->get<std::string>() != "stepped") Fail(where + ": unknown curve " + it->get<std::string>());
            t.SetStepped(frame);
            return;
        }
        const Json& c = Array(*it, where + " curve");
        const size_t n = from.size();
        // Handles come in groups of four (cx1, cy1, cx2, cy2), one group per value: a translate
        // key with x and y needs 8 numbers, the first 4 for x. Further numbers are not read.
        if (c.size() < 4 * n) Fail(where + ": a curve needs 4 numbers per value");
        for (size_t v = 0; v < n; ++v) {
            // Only cy1 and cy2 are scaled, because cx1 and cx2 are times. from and to already come
            // scaled, so all the values given to SetBezier are in one unit.
            const float scale = v < valueScales.size() ? valueScales[v] : 1.0f;
            float cx1 = Number(c[4 * v], where + " curve"), cy1 = Number(c[4 * v + 1], where + " curve");
            float cx2 = Number(c[4 * v + 2], where + " curve"), cy2 = Number(c[4 * v + 3], where + " curve");
            t.SetBezier(frame, static_cast<int>(v), from[v], cx1, cy1 * scale, cx2, cy2 * scale, to[v]);
        }
    }

    // Keys of named values with defaults (bone and constraint timelines, alpha), each value scaled. A
    // default naming an earlier value ("mixY" defaults to "mixX") is given as its index, less than −1.
    template <class T>
    std::unique_ptr<T> ReadValues(const Json& keys, std::unique_ptr<T> t, std::vector<const char*> names, std::vector<float> fallbacks,
                                  std::vector<float> scales, const std::string& where) {
        auto valuesOf = [&](const Json& k) {
            std::vector<float> v;
            for (size_t i = 0; i < names.size(); ++i) {
                // The index is read back as -fallback - 2: -3 gives 1 and -5 gives 3, so a real
                // default of -2 or less cannot be written. The earlier value is already scaled, so
                // it is divided by this value's scale before the multiplication below applies it
                // again.
                const float fallback = fallbacks[i] <= -2 && !v.empty() ? v[static_cast<size_t>(-fallbacks[i] - 2)] / scales[i]
                                                                        : fallbacks[i];
                v.push_back(Number(k, names[i], fallback) * scales[i]);
            }
            return v;
        };
        for (size_t f = 0; f < keys.size(); ++f) t->SetFrame(static_cast<int>(f), Number(keys[f], "time", 0), valuesOf(keys[f]).data());
        // A curve needs the key after it, so a curve on the last key is not read. With a single
        // key the loop does not run.
        for (size_t f = 0; f + 1 < keys.size(); ++f)
            ReadCurve(keys[f], *t, static_cast<int>(f), valuesOf(keys[f]), valuesOf(keys[f + 1]), scales, where);
        return t;
    }

    template <class T>
    std::unique_ptr<T> ReadValues(const Json& keys, std::unique_ptr<T> t, std::vector<const char*> names, float fallback,
                                  float valueScale, const std::string& where) {
        // Taken beforehand because names is moved from in the call below, and the order in which
        // arguments are evaluated is not fixed.
        const size_t n = names.size();
        return ReadValues(keys, std::move(t), std::move(names), std::vector<float>(n, fallback), std::vector<float>(n, valueScale), where);
    }

    template <class T>
    std::unique_ptr<T> ReadColors(const Json& keys, std::unique_ptr<T> t, const std::string& where) {
        // The timeline's type decides the shape of a key: Rgba has 4 values, Rgb 3, Rgba2 7 (light
        // with alpha, then dark) and Rgb2 6. SetFrame and ReadCurve are given the values in this
        // order, so an Rgba curve needs 16 numbers.
        const TimelineType type = t->type();
        const bool two = type == TimelineType::Rgba2 || type == TimelineType::Rgb2;
        const bool alpha = type == TimelineType::Rgba || type == TimelineType::Rgba2;
        auto valuesOf = [&](const Json& k) {
            const char* lightKey = two ? "light" : "color";
            // alpha also sets the digits required: 8 for Rgba and Rgba2, 6 for the others. A key
            // without its colour fails; there is no default.
            Color c = ParseColor(Member(k, lightKey, Json::value_t::string, where + " key").get<std::string>(), alpha);
            std::vector<float> v{c.r, c.g, c.b};
            if (alpha) v.push_back(c.a);
            if (two) {
                Color d = DarkColor(Member(k, "dark", Json::value_t::string, where + " key").get<std::string>());
                v.insert(v.end(), {d.r, d.g, d.b});
            }
            return v;
        };
        for (size_t f = 0; f < keys.size(); ++f) t->SetFrame(static_cast<int>(f), Number(keys[f], "time", 0), valuesOf(keys[f]).data());
        for (size_t f = 0; f + 1 < keys.size(); ++f)
            ReadCurve(keys[f], *t, static_cast<int>(f), valuesOf(keys[f]), valuesOf(keys[f + 1]), {}, where);
        return t;
    }

    // Builds one timeline per keyed property and gathers them in a fixed order: bones, slots,
    // constraints, attachments, draw order, events. Names are resolved to indices or pointers
    // here. An unknown name or kind fails the read instead of dropping its keys.
    void ReadAnimation(const std::string& name, const Json& a) {
        std::vector<std::unique_ptr<Timeline>> timelines;
        const std::string where = "Animation " + name;

        if (auto it = a.find("bones"); it != a.end()) {
            for (const auto& [boneName, kinds] : Object(*it, where + " bones").items()) {
                const int bone = BoneIndex(boneName, where);
                for (const auto& [kind, value] : Object(kinds, where + " bone " + boneName).items()) {
                    const std::string tw = where + " " + boneName + " " + kind;
                    // Checked before the kind is looked at, so the readers below get a non-empty
                    // list of objects in time order.
                    const Json& keys = Keys(value, tw);
                    const int n = static_cast<int>(keys.size());
                    // Handled apart from the others because its keys hold a mode and not numbers,
                    // and so have no curve.
                    if (kind == "inherit") {
                        auto t = std::make_unique<InheritTimeline>(n, bone);
                        for (int f = 0; f < n; ++f) {
                            const Json& k = keys[static_cast<size_t>(f)];
                            const std::string mode = Text(k, "inherit", "normal");
                            const auto inherit = InheritOf(mode);
                            if (!inherit) Fail(tw + ": unknown inherit mode " + mode);
                            t->SetFrame(f, Number(k, "time", 0), *inherit);
                        }
                        timelines.push_back(std::move(t));
                        continue;
                    }
                    auto make = [&](TimelineType type) { return std::make_unique<BoneTimeline>(type, n, bone); };
                    // Only the translations take the scale, being distances. A missing component
                    // counts as 0, except for the scale kinds, where it counts as 1. A rotate key
                    // that has only a time thus gives 0.
                    if (kind == "rotate") timelines.push_back(ReadValues(keys, make(TimelineType::Rotate), {"value"}, 0, 1, tw));
                    else if (kind == "translate") timelines.push_back(ReadValues(keys, make(TimelineType::Translate), {"x", "y"}, 0, scale_, tw));
                    else if (kind == "translatex") timelines.push_back(ReadValues(keys, make(TimelineType::TranslateX), {"value"}, 0, scale_, tw));
                    else if (kind == "translatey") timelines.push_back(ReadValues(keys, make(TimelineType::TranslateY), {"value"}, 0, scale_, tw));
                    else if (kind == "scale") timelines.push_back(ReadValues(keys, make(TimelineType::Scale), {"x", "y"}, 1, 1, tw));
                    else if (kind == "scalex") timelines.push_back(ReadValues(keys, make(TimelineType::ScaleX), {"value"}, 1, 1, tw));
                    else if (kind == "scaley") timelines.push_back(ReadValues(keys, make(TimelineType::ScaleY), {"value"}, 1, 1, tw));
                    else if (kind == "shear") timelines.push_back(ReadValues(keys, make(TimelineType::Shear), {"x", "y"}, 0, 1, tw));
                    else if (kind == "shearx") timelines.push_back(ReadValues(keys, make(TimelineType::ShearX), {"value"}, 0, 1, tw));
                    else if (kind == "sheary") timelines.push_back(ReadValues(keys, make(TimelineType::ShearY), {"value"}, 0, 1, tw));
                    else Fail(tw + ": unknown bone timeline");
                }
            }
        }

        if (auto it = a.find("slots"); it != a.end()) {
            for (const auto& [slotName, kinds] : Object(*it, where + " slots").items()) {
                const int slot = SlotIndex(slotName, where);
                for (const auto& [kind, value] : Object(kinds, where + " slot " + slotName).items()) {
                    const std::string tw = where + " " + slotName + " " + kind;
                    const Json& keys = Keys(value, tw);
                    const int n = static_cast<int>(keys.size());
                    if (kind == "attachment") {
                        auto t = std::make_unique<AttachmentTimeline>(n, slot);
                        // A key with a null or missing name is passed on as no name, which differs
                        // from an attachment with an empty name.
                        for (int f = 0; f < n; ++f) t->SetFrame(f, Number(keys[static_cast<size_t>(f)], "time", 0),
                                                               OptionalText(keys[static_cast<size_t>(f)], "name"));
                        timelines.push_back(std::move(t));
                    } else if (kind == "rgba") {
                        timelines.push_back(ReadColors(keys, std::make_unique<SlotColorTimeline>(TimelineType::Rgba, n, slot), tw));
                    } else if (kind == "rgb") {
                        timelines.push_back(ReadColors(keys, std::make_unique<SlotColorTimeline>(TimelineType::Rgb, n, slot), tw));
                    } else if (kind == "rgba2") {
                        timelines.push_back(ReadColors(keys, std::make_unique<SlotColor2Timeline>(TimelineType::Rgba2, n, slot), tw));
                    } else if (kind == "rgb2") {
                        timelines.push_back(ReadColors(keys, std::make_unique<SlotColor2Timeline>(TimelineType::Rgb2, n, slot), tw));
                    } else if (kind == "alpha") {
                        timelines.push_back(ReadValues(keys, std::make_unique<SlotColorTimeline>(TimelineType::Alpha, n, slot),
                                                       {"value"}, 0, 1, tw));
                    } else {
                        Fail(tw + ": unknown slot timeline");
                    }
                }
            }
        }

        if (auto it = a.find("ik"); it != a.end()) {
            for (const auto& [constraintName, value] : Object(*it, where + " ik").items()) {
                const std::string tw = where + " ik " + constraintName;
                const int index = ConstraintIndex(ConstraintKind::Ik, constraintName, tw);
                const Json& keys = Keys(value, tw);
                // mix defaults to 1 and softness to 0, as in ReadIk, and only softness is a
                // distance. The bend direction and the two flags are not numbers to run a curve
                // through, so they are set per key afterwards.
                auto t = ReadValues(keys, std::make_unique<IkConstraintTimeline>(static_cast<int>(keys.size()), index),
                                    {"mix", "softness"}, {1, 0}, {1, scale_}, tw);
                for (size_t f = 0; f < keys.size(); ++f)
                    t->SetFlags(static_cast<int>(f), Flag(keys[f], "bendPositive", true) ? 1 : -1, Flag(keys[f], "compress", false),
                                Flag(keys[f], "stretch", false));
                timelines.push_back(std::move(t));
            }
        }

        if (auto it = a.find("transform"); it != a.end()) {
            for (const auto& [constraintName, value] : Object(*it, where + " transform").items()) {
                const std::string tw = where + " transform " + constraintName;
                const int index = ConstraintIndex(ConstraintKind::Transform, constraintName, tw);
                const Json& keys = Keys(value, tw);
                // mixY defaults to mixX, mixScaleY to mixScaleX (given as index 1 and 3, written −3 and −5).
                timelines.push_back(ReadValues(keys, std::make_unique<TransformConstraintTimeline>(static_cast<int>(keys.size()), index),
                                               {"mixRotate", "mixX", "mixY", "mixScaleX", "mixScaleY", "mixShearY"},
                                               {1, 1, -3, 1, -5, 1}, {1, 1, 1, 1, 1, 1}, tw));
            }
        }

        if (auto it = a.find("path"); it != a.end()) {
            for (const auto& [constraintName, kinds] : Object(*it, where + " path").items()) {
                const std::string tc = where + " path " + constraintName;
                const int index = ConstraintIndex(ConstraintKind::Path, constraintName, tc);
                // The setup constraint is needed for its modes, which decide whether position and
                // spacing keys are distances.
                const PathConstraintData& d = *data_->pathConstraints[static_cast<size_t>(index)];
                for (const auto& [kind, value] : Object(kinds, tc).items()) {
                    const std::string tw = tc + " " + kind;
                    const Json& keys = Keys(value, tw);
                    const int n = static_cast<int>(keys.size());
                    if (kind == "position")
                        timelines.push_back(ReadValues(keys, std::make_unique<PathConstraintTimeline>(TimelineType::PathConstraintPosition, n, index),
                                                       {"value"}, 0, PositionScale(d), tw));
                    else if (kind == "spacing")
                        timelines.push_back(ReadValues(keys, std::make_unique<PathConstraintTimeline>(TimelineType::PathConstraintSpacing, n, index),
                                                       {"value"}, 0, SpacingScale(d), tw));
                    else if (kind == "mix")
                        timelines.push_back(ReadValues(keys, std::make_unique<PathConstraintTimeline>(TimelineType::PathConstraintMix, n, index),
                                                       {"mixRotate", "mixX", "mixY"}, {1, 1, -3}, {1, 1, 1}, tw));
                    else Fail(tw + ": unknown path constraint timeline");
                }
            }
        }

        if (auto it = a.find("physics"); it != a.end()) {
            // Reset is not in the table because its keys carry only a time; it is handled before
            // the lookup.
            const std::pair<const char*, TimelineType> kindsOf[] = {
                {"inertia", TimelineType::PhysicsInertia}, {"strength", TimelineType::PhysicsStrength},
                {"damping", TimelineType::PhysicsDamping}, {"mass", TimelineType::PhysicsMass},
                {"wind", TimelineType::PhysicsWind}, {"gravity", TimelineType::PhysicsGravity}, {"mix", TimelineType::PhysicsMix}};
            for (const auto& [constraintName, kinds] : Object(*it, where + " physics").items()) {
                const std::string tc = where + " physics " + (constraintName.empty() ? std::string("(all)") : constraintName);
                // No name: every physics constraint (that takes the value globally).
                const int index = constraintName.empty() ? -1 : ConstraintIndex(ConstraintKind::Physics, constraintName, tc);
                for (const auto& [kind, value] : Object(kinds, tc).items()) {
                    const std::string tw = tc + " " + kind;
                    const Json& keys = Keys(value, tw);
                    const int n = static_cast<int>(keys.size());
                    if (kind == "reset") {
                        auto t = std::make_unique<PhysicsResetTimeline>(n, index);
                        for (int f = 0; f < n; ++f) t->SetFrame(f, Number(keys[static_cast<size_t>(f)], "time", 0));
                        timelines.push_back(std::move(t));
                        continue;
                    }
                    const std::string& name = kind;  // a structured binding some compilers cannot capture
                    auto found = std::find_if(std::begin(kindsOf), std::end(kindsOf), [&](const auto& k) { return name == k.first; });
                    if (found == std::end(kindsOf)) Fail(tw + ": unknown physics timeline");
                    timelines.push_back(ReadValues(keys, std::make_unique<PhysicsConstraintTimeline>(found->second, n, index),
                                                   {"value"}, 0, 1, tw));
                }
            }
        }

        if (auto it = a.find("attachments"); it != a.end()) {
            for (const auto& [skinName, slots] : Object(*it, where + " attachments").items()) {
                const Skin* skin = data_->FindSkin(skinName);
                if (!skin) Fail(where + ": no skin " + skinName);
                for (const auto& [slotName, attachments] : Object(slots, where + " skin " + skinName).items()) {
                    const int slot = SlotIndex(slotName, where);
                    for (const auto& [attachmentName, kinds] : Object(attachments, where + " slot " + slotName).items()) {
                        Attachment* attachment = skin->GetAttachment(slot, attachmentName);
                        for (const auto& [kind, value] : Object(kinds, where + " attachment " + attachmentName).items()) {
                            const std::string tw = where + " " + kind + " " + attachmentName;
                            if (kind == "sequence") {
                                if (!attachment) Fail(where + ": sequence of " + attachmentName + ", which slot " + slotName + " does not have");
                                // An attachment whose sequence was left out for having no frames
                                // gets here as well, so its keys are noted as ignored and do not
                                // fail the read.
                                if (!attachment->sequence) {
                                    Ignore("sequence keys of " + attachmentName + " in slot " + slotName + ", which has no sequence");
                                    continue;
                                }
                                timelines.push_back(ReadSequenceKeys(Keys(value, tw), slot, *attachment, tw));
                                continue;
                            }
                            if (kind != "deform") Fail(where + " " + attachmentName + ": unknown attachment timeline " + kind);
                            // dynamic_cast of a null pointer gives null, so a missing attachment
                            // and one of the wrong type end in the same failure.
                            auto* vertices = dynamic_cast<VertexAttachment*>(attachment);
                            if (!vertices)
                                Fail(where + ": deform of " + attachmentName + ", which is not a mesh of slot " + slotName +
                                     " (nor a path, clipping polygon or bounding box)");
                            timelines.push_back(ReadDeform(Keys(value, tw), slot, *vertices, tw));
                        }
                    }
                }
            }
        }

        if (auto it = a.find("drawOrder"); it != a.end()) timelines.push_back(ReadDrawOrder(Keys(*it, where + " drawOrder"), where));
        if (auto it = a.find("events"); it != a.end()) timelines.push_back(ReadEventKeys(Keys(*it, where + " events"), where));

        // The animation lasts as long as its longest timeline; one without timelines has a
        // duration of 0.
        float duration = 0;
        for (const auto& t : timelines) duration = std::max(duration, t->duration());
        data_->animations.push_back(std::make_unique<Animation>(name, std::move(timelines), duration));
    }

    std::unique_ptr<SequenceTimeline> ReadSequenceKeys(const Json& keys, int slot, const Attachment& attachment, const std::string& where) {
        const int n = static_cast<int>(keys.size());
        auto t = std::make_unique<SequenceTimeline>(n, slot, &attachment);
        // The position in this list is cast to SequenceMode, so list and enum must keep the same
        // order: "loop" is stored as 2.
        const char* const modes[] = {"hold", "once", "loop", "pingpong", "onceReverse", "loopReverse", "pingpongReverse"};
        for (int f = 0; f < n; ++f) {
            const Json& k = keys[static_cast<size_t>(f)];
            const std::string mode = Text(k, "mode", "hold");
            auto found = std::find(std::begin(modes), std::end(modes), mode);
            if (found == std::end(modes)) Fail(where + ": unknown sequence mode " + mode);
            const int index = k.contains("index") ? Integer(k["index"], where + " index") : 0;
            const float delay = Number(k, "delay", 0);
            t->SetFrame(f, Number(k, "time", 0), static_cast<SequenceMode>(found - std::begin(modes)), index, delay);
        }
        return t;
    }

    // What a key leaves out is taken from the event's setup values. With a setup int of 3, a key
    // without "int" gets 3, and a key with an "int" of 0 gets 0.
    std::unique_ptr<EventTimeline> ReadEventKeys(const Json& keys, const std::string& where) {
        auto t = std::make_unique<EventTimeline>(static_cast<int>(keys.size()));
        for (size_t f = 0; f < keys.size(); ++f) {
            const Json& k = keys[f];
            const std::string name = Member(k, "name", Json::value_t::string, where + " key").get<std::string>();
            const EventData* d = data_->FindEvent(name);
            if (!d) Fail(where + ": no event " + name);
            Event e;
            e.data = d;
            e.time = Number(k, "time", 0);
            e.intValue = k.contains("int") ? Integer(k["int"], where + " int") : d->intValue;
            e.floatValue = Number(k, "float", d->floatValue);
            e.stringValue = Text(k, "string", d->stringValue);
            e.volume = Number(k, "volume", d->volume);
            e.balance = Number(k, "balance", d->balance);
            t->SetFrame(static_cast<int>(f), std::move(e));
        }
        return t;
    }

    // Fills a whole vertex list per key, though the file gives only a stretch of changed values
    // and the offset where it begins. Values outside the stretch stay at the setup shape.
    std::unique_ptr<DeformTimeline> ReadDeform(const Json& keys, int slot, const VertexAttachment& attachment, const std::string& where) {
        const int n = static_cast<int>(keys.size());
        // Keys move the attachment that owns the deform keys, and with it the linked meshes that follow it.
        auto t = std::make_unique<DeformTimeline>(n, slot, attachment.timelineAttachment);
        const VertexAttachment& owner = *attachment.timelineAttachment;
        // The values are laid out for the owner, so its length counts, not that of the attachment
        // named in the file.
        const size_t length = static_cast<size_t>(owner.deformLength());
        for (int f = 0; f < n; ++f) {
            const Json& k = keys[static_cast<size_t>(f)];
            std::vector<float> deform;
            if (auto v = k.find("vertices"); v != k.end()) {
                const Json& values = Array(*v, where + " vertices");
                int start = k.contains("offset") ? Integer(k["offset"], where + " offset") : 0;
                // start is compared with length first, so the subtraction after it cannot wrap
                // below zero. An offset equal to length passes if there are no values.
                if (start < 0 || static_cast<size_t>(start) > length || values.size() > length - static_cast<size_t>(start))
                    Fail(where + ": deform values run past the mesh");
                deform.assign(length, 0.0f);
                for (size_t i = 0; i < values.size(); ++i)
                    deform[static_cast<size_t>(start) + i] = Number(values[i], where + " vertex") * scale_;
                // Unweighted keys store finished positions: with a setup of 10, 20, 30, 40, offset
                // 2 and values 1, 2 the key becomes 10, 20, 31, 42 (at a scale of 1). Weighted
                // keys stay offsets, since their setup positions are per bone.
                if (!owner.weighted())
                    for (size_t i = 0; i < length; ++i) deform[i] += owner.vertices[i];
            } else {
                // A key without vertices is the setup shape in the same form: zero offsets or the
                // setup positions.
                deform = owner.weighted() ? std::vector<float>(length, 0.0f) : owner.vertices;
            }
            t->SetVertices(f, Number(k, "time", 0), std::move(deform));
        }
        // One curve drives the whole shape, running from 0 to 1 between two keys, so a deform
        // curve has 4 numbers and not 4 per vertex.
        for (int f = 0; f + 1 < n; ++f)
            ReadCurve(keys[static_cast<size_t>(f)], *t, f, {0.0f}, {1.0f}, {}, where);
        return t;
    }

    // Turns the moves in the file into a complete list, with the slot index for each place. With 4
    // slots and slot 0 moved by 2, place 2 gets slot 0 and slots 1, 2, 3 fill places 0, 1, 3, so
    // the order is 1, 2, 0, 3.
    std::unique_ptr<DrawOrderTimeline> ReadDrawOrder(const Json& keys, const std::string& where) {
        const int slotCount = static_cast<int>(data_->slots.size());
        auto t = std::make_unique<DrawOrderTimeline>(static_cast<int>(keys.size()));
        for (size_t f = 0; f < keys.size(); ++f) {
            const Json& k = keys[f];
            std::vector<int> order;
            if (auto it = k.find("offsets"); it != k.end() && !it->is_null()) {
                // Listed slots move by their offset from their setup place; the others keep their order in
                // the places left.
                order.assign(static_cast<size_t>(slotCount), -1);
                std::vector<int> unchanged;
                int original = 0;
                for (const Json& o : Array(*it, where + " offsets")) {
                    Object(o, where + " offset");
                    const int slot = SlotIndex(Member(o, "slot", Json::value_t::string, where + " offset").get<std::string>(), where);
                    // original only moves forward, so the slots have to be listed by rising index.
                    // A slot listed twice is below original the second time and fails here too.
                    if (slot < original) Fail(where + ": offsets must list slots in setup order, each once");
                    while (original < slot) unchanged.push_back(original++);
                    const long place = static_cast<long>(original) + (o.contains("offset") ? Integer(o["offset"], where + " offset") : 0);
                    // -1 marks a free place. The range is tested before the subscript, and a place
                    // already taken is refused because one of the two slots would be lost.
                    if (place < 0 || place >= slotCount || order[static_cast<size_t>(place)] != -1)
                        Fail(where + ": offset moves a slot out of the draw order or onto another");
                    order[static_cast<size_t>(place)] = original++;
                }
                while (original < slotCount) unchanged.push_back(original++);
                // As many slots are unchanged as places are free, because each listed slot took
                // exactly one place, so next cannot run past the end.
                size_t next = 0;
                for (int& o : order)
                    if (o == -1) o = unchanged[next++];
            }
            t->SetFrame(static_cast<int>(f), Number(k, "time", 0), std::move(order));
        }
        return t;
    }

    // A reference to the caller's list, so the Reader must not outlive it. ReadSkeletonData uses a
    // Reader as a temporary within one expression.
    const std::vector<std::shared_ptr<Atlas>>& atlases_;
    float scale_;
    std::string name_;
    std::shared_ptr<SkeletonData> data_;
    std::vector<LinkedMesh> linked_;
    std::vector<std::string> ignored_;
    int vertexAttachments_ = 0;
};

}  // namespace

// Leaves only with complete data or an exception; a half-filled SkeletonData goes away with the
// Reader. Exceptions of the JSON library, from parsing or from a later access, are rethrown as
// SpineError, so a caller has a single type to catch for bad data.
std::shared_ptr<SkeletonData> SkeletonJson::ReadSkeletonData(std::string_view json, const std::string& name) {
    // Refused before parsing: the parser recurses once per level.
    if (JsonNestsDeeperThan(json, kMaxDepth)) throw SpineError("JSON nested too deeply");
    Json doc;
    try {
        doc = Json::parse(json.begin(), json.end());
    } catch (const Json::exception& e) {
        throw SpineError("Spine skeleton " + name + " is not valid JSON: " + e.what());
    }
    try {
        return Reader(atlases_, scale, name).Read(doc);
    } catch (const Json::exception& e) {
        throw SpineError("Spine skeleton " + name + ": " + e.what());
    }
}

}  // namespace platform::spine
