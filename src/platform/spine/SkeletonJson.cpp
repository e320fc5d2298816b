#include "platform/spine/SkeletonJson.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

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
    if (!std::isfinite(d) || std::fabs(d) > 3.0e38) Fail(what + " is out of range");
    return static_cast<float>(d);
}

float Number(const Json& obj, const char* key, float fallback) {
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    return Number(*it, std::string("\"") + key + "\"");
}

int Integer(const Json& value, const std::string& what) {
    if (!value.is_number()) Fail(what + " must be a number");
    double d = value.get<double>();
    if (!(d >= -2147483648.0 && d <= 2147483647.0) || d != std::floor(d)) Fail(what + " must be a whole number");
    return static_cast<int>(d);
}

std::string Text(const Json& obj, const char* key, const std::string& fallback) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return fallback;
    if (!it->is_string()) Fail(std::string("\"") + key + "\" must be text");
    return it->get<std::string>();
}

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

const Json& Member(const Json& obj, const char* key, Json::value_t type, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end()) Fail(where + " has no \"" + key + "\"");
    if (it->type() != type) Fail(where + ": \"" + key + "\" has the wrong type");
    return *it;
}

const Json& Object(const Json& value, const std::string& what) {
    if (!value.is_object()) Fail(what + " must be an object");
    return value;
}

const Json& Array(const Json& value, const std::string& what) {
    if (!value.is_array()) Fail(what + " must be a list");
    return value;
}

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

struct LinkedMesh {
    std::shared_ptr<MeshAttachment> mesh;
    Skin* skin;
    int slotIndex;
    std::string parentSkin, parent;
    bool timelines;
};

// One read of one skeleton file.
class Reader {
public:
    Reader(const std::vector<std::shared_ptr<Atlas>>& atlases, float scale, std::string name)
        : atlases_(atlases), scale_(scale), name_(std::move(name)) {}

    std::shared_ptr<SkeletonData> Read(const Json& doc) {
        data_ = std::make_shared<SkeletonData>();
        data_->name = name_;
        data_->atlases = atlases_;
        Object(doc, "The skeleton file");
        ReadHeader(doc);
        if (auto it = doc.find("bones"); it != doc.end()) ReadBones(Array(*it, "\"bones\""));
        if (auto it = doc.find("slots"); it != doc.end()) ReadSlots(Array(*it, "\"slots\""));
        for (const char* constraint : {"ik", "transform", "path", "physics"})
            if (auto it = doc.find(constraint); it != doc.end() && !it->empty()) Ignore(std::string(constraint) + " constraints");
        if (auto it = doc.find("skins"); it != doc.end()) ReadSkins(Array(*it, "\"skins\""));
        ResolveLinkedMeshes();
        if (auto it = doc.find("events"); it != doc.end() && !it->empty()) Ignore("events");
        if (auto it = doc.find("animations"); it != doc.end()) {
            for (const auto& [animationName, a] : Object(*it, "\"animations\"").items())
                ReadAnimation(animationName, Object(a, "Animation " + animationName));
        }
        if (!ignored_.empty()) {
            std::string list;
            for (const auto& i : ignored_) list += (list.empty() ? "" : ", ") + i;
            Log::Warning("Spine skeleton " + name_ + " uses what this player does not show, ignored: " + list);
        }
        return data_;
    }

private:
    void Ignore(const std::string& what) {
        if (std::find(ignored_.begin(), ignored_.end(), what) == ignored_.end()) ignored_.push_back(what);
    }

    void ReadHeader(const Json& doc) {
        std::string version;
        if (auto it = doc.find("skeleton"); it != doc.end() && it->is_object()) {
            const Json& s = *it;
            version = Text(s, "spine", "");
            data_->hash = Text(s, "hash", "");
            data_->x = Number(s, "x", 0), data_->y = Number(s, "y", 0);
            data_->width = Number(s, "width", 0), data_->height = Number(s, "height", 0);
        }
        data_->version = version;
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
            bone->index = static_cast<int>(data_->bones.size());
            bone->name = Member(b, "name", Json::value_t::string, "A bone").get<std::string>();
            const std::string where = "Bone " + bone->name;
            if (auto parent = OptionalText(b, "parent")) {
                bone->parent = data_->FindBone(*parent);
                if (!bone->parent) Fail(where + ": parent " + *parent + " is not a bone listed before it");
            } else if (!data_->bones.empty()) {
                Fail(where + ": only the first bone may be without a parent");
            }
            bone->length = Number(b, "length", 0) * scale_;
            bone->x = Number(b, "x", 0) * scale_;
            bone->y = Number(b, "y", 0) * scale_;
            bone->rotation = Number(b, "rotation", 0);
            bone->scaleX = Number(b, "scaleX", 1);
            bone->scaleY = Number(b, "scaleY", 1);
            bone->shearX = Number(b, "shearX", 0);
            bone->shearY = Number(b, "shearY", 0);
            const std::string inherit = Text(b, "inherit", "normal");
            if (inherit == "normal") bone->inherit = Inherit::Normal;
            else if (inherit == "onlyTranslation") bone->inherit = Inherit::OnlyTranslation;
            else if (inherit == "noRotationOrReflection") bone->inherit = Inherit::NoRotationOrReflection;
            else if (inherit == "noScale") bone->inherit = Inherit::NoScale;
            else if (inherit == "noScaleOrReflection") bone->inherit = Inherit::NoScaleOrReflection;
            else Fail(where + ": unknown inherit mode " + inherit);
            bone->skinRequired = Flag(b, "skin", false);
            data_->AddBone(std::move(bone));
        }
    }

    void ReadSlots(const Json& list) {
        for (const Json& s : list) {
            Object(s, "A slot");
            auto slot = std::make_unique<SlotData>();
            slot->index = static_cast<int>(data_->slots.size());
            slot->name = Member(s, "name", Json::value_t::string, "A slot").get<std::string>();
            const std::string where = "Slot " + slot->name;
            const std::string boneName = Member(s, "bone", Json::value_t::string, where).get<std::string>();
            slot->bone = data_->bones[static_cast<size_t>(BoneIndex(boneName, where))].get();
            slot->color = ParseColor(Text(s, "color", "ffffffff"), true);
            if (s.contains("dark")) Ignore("two-colour tint");
            slot->attachmentName = OptionalText(s, "attachment");
            const std::string blend = Text(s, "blend", "normal");
            if (blend == "additive") {
                slot->blend = BlendMode::Additive;
            } else if (blend == "multiply" || blend == "screen") {
                Ignore("multiply and screen blends");
            } else if (blend != "normal") {
                Fail(where + ": unknown blend " + blend);
            }
            data_->AddSlot(std::move(slot));
        }
    }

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

    void ReadSkins(const Json& list) {
        for (const Json& s : list) {
            Object(s, "A skin");
            auto skin = std::make_unique<Skin>(Member(s, "name", Json::value_t::string, "A skin").get<std::string>());
            const std::string where = "Skin " + skin->name();
            if (auto it = s.find("bones"); it != s.end())
                for (const Json& b : Array(*it, where + " bones")) {
                    if (!b.is_string()) Fail(where + ": bone names must be text");
                    skin->bones.push_back(data_->bones[static_cast<size_t>(BoneIndex(b.get<std::string>(), where))].get());
                }
            for (const char* constraint : {"ik", "transform", "path", "physics"})
                if (auto it = s.find(constraint); it != s.end() && !it->empty()) Ignore(std::string(constraint) + " constraints");
            if (auto it = s.find("attachments"); it != s.end()) {
                for (const auto& [slotName, entries] : Object(*it, where + " attachments").items()) {
                    int slot = SlotIndex(slotName, where);
                    for (const auto& [attachmentName, a] : Object(entries, where + " slot " + slotName).items()) {
                        auto attachment = ReadAttachment(Object(a, "Attachment " + attachmentName), attachmentName,
                                                         *skin, slot);
                        if (attachment) skin->SetAttachment(slot, attachmentName, std::move(attachment));
                    }
                }
            }
            if (skin->name() == "default") data_->defaultSkin = skin.get();
            data_->skins.push_back(std::move(skin));
        }
    }

    const AtlasRegion* FindRegion(const std::string& path, const std::string& kind, const std::string& name) const {
        for (const auto& atlas : atlases_)
            if (atlas)
                if (const AtlasRegion* r = atlas->FindRegion(path)) return r;
        Fail("Region not found in atlas: " + path + " (" + kind + " attachment: " + name + ")");
    }

    std::shared_ptr<Attachment> ReadAttachment(const Json& a, const std::string& key, Skin& skin, int slot) {
        const std::string name = Text(a, "name", key);
        const std::string type = Text(a, "type", "region");
        const std::string path = Text(a, "path", name);
        if (a.contains("sequence")) Ignore("sequences");
        if (type == "region") {
            auto r = std::make_shared<RegionAttachment>(key);
            r->region = FindRegion(path, type, name);
            r->x = Number(a, "x", 0) * scale_;
            r->y = Number(a, "y", 0) * scale_;
            r->scaleX = Number(a, "scaleX", 1);
            r->scaleY = Number(a, "scaleY", 1);
            r->rotation = Number(a, "rotation", 0);
            r->width = Number(a, "width", 32) * scale_;
            r->height = Number(a, "height", 32) * scale_;
            r->color = ParseColor(Text(a, "color", "ffffffff"), true);
            r->UpdateRegion();
            return r;
        }
        if (type == "mesh" || type == "linkedmesh") {
            auto m = std::make_shared<MeshAttachment>(key);
            m->id = ++meshCount_;
            m->region = FindRegion(path, type, name);
            m->color = ParseColor(Text(a, "color", "ffffffff"), true);
            if (type == "linkedmesh") {
                const std::string parent = Member(a, "parent", Json::value_t::string, "Linked mesh " + name).get<std::string>();
                linked_.push_back({m, &skin, slot, Text(a, "skin", "default"), parent, Flag(a, "timelines", true)});
                return m;
            }
            ReadMesh(a, *m, name);
            m->UpdateRegion();
            return m;
        }
        if (type == "boundingbox") Ignore("bounding boxes");
        else if (type == "clipping") Ignore("clipping");
        else if (type == "point") Ignore("points");
        else if (type == "path") Ignore("paths");
        else Fail("Attachment " + name + ": unknown type " + type);
        return nullptr;
    }

    void ReadMesh(const Json& a, MeshAttachment& m, const std::string& name) {
        const std::string where = "Mesh " + name;
        const Json& uvs = Member(a, "uvs", Json::value_t::array, where);
        if (uvs.size() % 2 != 0) Fail(where + ": an odd number of texture coordinates");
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
            if (i < 0 || static_cast<size_t>(i) >= vertexCount) Fail(where + ": triangle index " + std::to_string(i) + " has no vertex");
            m.triangleList.push_back(static_cast<uint16_t>(i));
        }

        const Json& vertices = Member(a, "vertices", Json::value_t::array, where);
        if (vertices.size() == uvs.size()) {
            m.vertices.reserve(vertices.size());
            for (const Json& v : vertices) m.vertices.push_back(Number(v, where + " vertex") * scale_);
        } else {
            // Weighted: per vertex a bone count, then per bone its index, x, y and weight.
            const int boneCount = static_cast<int>(data_->bones.size());
            size_t i = 0;
            for (size_t v = 0; v < vertexCount; ++v) {
                if (i >= vertices.size()) Fail(where + ": fewer weighted vertices than texture coordinates");
                int n = Integer(vertices[i++], where + " bone count");
                if (n < 0 || static_cast<size_t>(n) > (vertices.size() - i) / 4) Fail(where + ": weights run past the list");
                m.bones.push_back(n);
                for (int k = 0; k < n; ++k) {
                    int bone = Integer(vertices[i++], where + " bone index");
                    if (bone < 0 || bone >= boneCount) Fail(where + ": weight on missing bone " + std::to_string(bone));
                    m.bones.push_back(bone);
                    m.vertices.push_back(Number(vertices[i++], where + " vertex") * scale_);
                    m.vertices.push_back(Number(vertices[i++], where + " vertex") * scale_);
                    m.vertices.push_back(Number(vertices[i++], where + " weight"));
                }
            }
            if (i != vertices.size()) Fail(where + ": more weighted vertex values than vertices");
        }
        // Edges are only drawn by the editor; the hull is a count of vertices like the others.
        if (auto it = a.find("hull"); it != a.end()) {
            const int hull = Integer(*it, where + " hull");
            if (hull < 0 || static_cast<size_t>(hull) > vertexCount) Fail(where + ": a hull of " + std::to_string(hull) + " vertices");
            m.hullLength = hull * 2;
        }
    }

    void ResolveLinkedMeshes() {
        // A linked mesh may name another linked mesh as parent: resolve in rounds until none is left.
        while (!linked_.empty()) {
            bool progress = false;
            for (auto it = linked_.begin(); it != linked_.end();) {
                const Skin* owner = data_->FindSkin(it->parentSkin);
                if (!owner) Fail("Linked mesh " + it->mesh->name() + ": no skin " + it->parentSkin);
                Attachment* parent = owner->GetAttachment(it->slotIndex, it->parent);
                if (!parent) Fail("Linked mesh " + it->mesh->name() + ": no parent mesh " + it->parent);
                auto* parentMesh = dynamic_cast<MeshAttachment*>(parent);
                if (!parentMesh) Fail("Linked mesh " + it->mesh->name() + ": parent " + it->parent + " is not a mesh");
                if (std::any_of(linked_.begin(), linked_.end(), [&](const LinkedMesh& l) { return l.mesh.get() == parentMesh; })) {
                    ++it;  // its parent is a linked mesh still waiting
                    continue;
                }
                MeshAttachment& m = *it->mesh;
                m.bones = parentMesh->bones;
                m.vertices = parentMesh->vertices;
                m.regionUVs = parentMesh->regionUVs;
                m.triangleList = parentMesh->triangleList;
                m.hullLength = parentMesh->hullLength;
                m.timelineAttachment = it->timelines ? parentMesh->timelineAttachment : &m;
                m.UpdateRegion();
                it = linked_.erase(it);
                progress = true;
            }
            if (!progress) Fail("Linked meshes whose parents link back to them");
        }
    }

    // Keys in time order, each an object.
    static const Json& Keys(const Json& value, const std::string& where) {
        Array(value, where);
        if (value.empty()) Fail(where + " has no keys");
        float last = -INFINITY;
        for (const Json& k : value) {
            Object(k, where + " key");
            float t = Number(k, "time", 0);
            if (t < last) Fail(where + ": keys out of time order");
            last = t;
        }
        return value;
    }

    // The curve from key `frame` to the next, for every value; values are scaled by `valueScale` like the
    // Bezier handles' values.
    static void ReadCurve(const Json& key, CurveTimeline& t, int frame, const std::vector<float>& from,
                          const std::vector<float>& to, float valueScale, const std::string& where) {
        auto it = key.find("curve");
        if (it == key.end()) return;
        if (it->is_string()) {
            if (it->get<std::string>() != "stepped") Fail(where + ": unknown curve " + it->get<std::string>());
            t.SetStepped(frame);
            return;
        }
        const Json& c = Array(*it, where + " curve");
        const size_t n = from.size();
        if (c.size() < 4 * n) Fail(where + ": a curve needs 4 numbers per value");
        for (size_t v = 0; v < n; ++v) {
            float cx1 = Number(c[4 * v], where + " curve"), cy1 = Number(c[4 * v + 1], where + " curve");
            float cx2 = Number(c[4 * v + 2], where + " curve"), cy2 = Number(c[4 * v + 3], where + " curve");
            t.SetBezier(frame, static_cast<int>(v), from[v], cx1, cy1 * valueScale, cx2, cy2 * valueScale, to[v]);
        }
    }

    // Keys of named values with defaults (bone timelines and alpha).
    template <class T>
    std::unique_ptr<T> ReadValues(const Json& keys, std::unique_ptr<T> t, std::vector<const char*> names, float fallback,
                                  float valueScale, const std::string& where) {
        auto valuesOf = [&](const Json& k) {
            std::vector<float> v;
            for (const char* n : names) v.push_back(Number(k, n, fallback) * valueScale);
            return v;
        };
        for (size_t f = 0; f < keys.size(); ++f) t->SetFrame(static_cast<int>(f), Number(keys[f], "time", 0), valuesOf(keys[f]).data());
        for (size_t f = 0; f + 1 < keys.size(); ++f)
            ReadCurve(keys[f], *t, static_cast<int>(f), valuesOf(keys[f]), valuesOf(keys[f + 1]), valueScale, where);
        return t;
    }

    std::unique_ptr<SlotColorTimeline> ReadColors(const Json& keys, TimelineType type, int slot, const std::string& where) {
        auto t = std::make_unique<SlotColorTimeline>(type, static_cast<int>(keys.size()), slot);
        const bool alpha = type == TimelineType::Rgba;
        auto valuesOf = [&](const Json& k) {
            Color c = ParseColor(Member(k, "color", Json::value_t::string, where + " key").get<std::string>(), alpha);
            std::vector<float> v{c.r, c.g, c.b};
            if (alpha) v.push_back(c.a);
            return v;
        };
        for (size_t f = 0; f < keys.size(); ++f) t->SetFrame(static_cast<int>(f), Number(keys[f], "time", 0), valuesOf(keys[f]).data());
        for (size_t f = 0; f + 1 < keys.size(); ++f)
            ReadCurve(keys[f], *t, static_cast<int>(f), valuesOf(keys[f]), valuesOf(keys[f + 1]), 1, where);
        return t;
    }

    void ReadAnimation(const std::string& name, const Json& a) {
        std::vector<std::unique_ptr<Timeline>> timelines;
        const std::string where = "Animation " + name;

        if (auto it = a.find("bones"); it != a.end()) {
            for (const auto& [boneName, kinds] : Object(*it, where + " bones").items()) {
                const int bone = BoneIndex(boneName, where);
                for (const auto& [kind, value] : Object(kinds, where + " bone " + boneName).items()) {
                    const std::string tw = where + " " + boneName + " " + kind;
                    if (kind == "inherit") {
                        Ignore("inherit timelines");
                        continue;
                    }
                    const Json& keys = Keys(value, tw);
                    const int n = static_cast<int>(keys.size());
                    auto make = [&](TimelineType type) { return std::make_unique<BoneTimeline>(type, n, bone); };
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
                    if (kind == "rgba2" || kind == "rgb2") {
                        Ignore("two-colour tint");
                        continue;
                    }
                    if (kind == "sequence") {
                        Ignore("sequences");
                        continue;
                    }
                    const Json& keys = Keys(value, tw);
                    const int n = static_cast<int>(keys.size());
                    if (kind == "attachment") {
                        auto t = std::make_unique<AttachmentTimeline>(n, slot);
                        for (int f = 0; f < n; ++f) t->SetFrame(f, Number(keys[static_cast<size_t>(f)], "time", 0),
                                                               OptionalText(keys[static_cast<size_t>(f)], "name"));
                        timelines.push_back(std::move(t));
                    } else if (kind == "rgba") {
                        timelines.push_back(ReadColors(keys, TimelineType::Rgba, slot, tw));
                    } else if (kind == "rgb") {
                        timelines.push_back(ReadColors(keys, TimelineType::Rgb, slot, tw));
                    } else if (kind == "alpha") {
                        timelines.push_back(ReadValues(keys, std::make_unique<SlotColorTimeline>(TimelineType::Alpha, n, slot),
                                                       {"value"}, 0, 1, tw));
                    } else {
                        Fail(tw + ": unknown slot timeline");
                    }
                }
            }
        }

        for (const char* constraint : {"ik", "transform", "path", "physics"})
            if (auto it = a.find(constraint); it != a.end() && !it->empty()) Ignore(std::string(constraint) + " constraints");

        if (auto it = a.find("attachments"); it != a.end()) {
            for (const auto& [skinName, slots] : Object(*it, where + " attachments").items()) {
                const Skin* skin = data_->FindSkin(skinName);
                if (!skin) Fail(where + ": no skin " + skinName);
                for (const auto& [slotName, attachments] : Object(slots, where + " skin " + skinName).items()) {
                    const int slot = SlotIndex(slotName, where);
                    for (const auto& [attachmentName, kinds] : Object(attachments, where + " slot " + slotName).items()) {
                        for (const auto& [kind, value] : Object(kinds, where + " attachment " + attachmentName).items()) {
                            if (kind == "sequence") {
                                Ignore("sequences");
                                continue;
                            }
                            if (kind != "deform") Fail(where + " " + attachmentName + ": unknown attachment timeline " + kind);
                            auto* mesh = dynamic_cast<MeshAttachment*>(skin->GetAttachment(slot, attachmentName));
                            if (!mesh) Fail(where + ": deform of " + attachmentName + ", which is not a mesh of slot " + slotName);
                            timelines.push_back(ReadDeform(Keys(value, where + " deform " + attachmentName), slot, *mesh,
                                                           where + " deform " + attachmentName));
                        }
                    }
                }
            }
        }

        if (auto it = a.find("drawOrder"); it != a.end()) timelines.push_back(ReadDrawOrder(Keys(*it, where + " drawOrder"), where));
        if (auto it = a.find("events"); it != a.end() && !it->empty()) Ignore("events");

        float duration = 0;
        for (const auto& t : timelines) duration = std::max(duration, t->duration());
        data_->animations.push_back(std::make_unique<Animation>(name, std::move(timelines), duration));
    }

    std::unique_ptr<DeformTimeline> ReadDeform(const Json& keys, int slot, const MeshAttachment& mesh, const std::string& where) {
        const int n = static_cast<int>(keys.size());
        // Keys move the mesh that owns the deform keys, and with it the linked meshes that follow it.
        auto t = std::make_unique<DeformTimeline>(n, slot, mesh.timelineAttachment);
        const MeshAttachment& owner = *mesh.timelineAttachment;
        const size_t length = static_cast<size_t>(owner.deformLength());
        for (int f = 0; f < n; ++f) {
            const Json& k = keys[static_cast<size_t>(f)];
            std::vector<float> deform;
            if (auto v = k.find("vertices"); v != k.end()) {
                const Json& values = Array(*v, where + " vertices");
                int start = k.contains("offset") ? Integer(k["offset"], where + " offset") : 0;
                if (start < 0 || static_cast<size_t>(start) > length || values.size() > length - static_cast<size_t>(start))
                    Fail(where + ": deform values run past the mesh");
                deform.assign(length, 0.0f);
                for (size_t i = 0; i < values.size(); ++i)
                    deform[static_cast<size_t>(start) + i] = Number(values[i], where + " vertex") * scale_;
                if (!owner.weighted())
                    for (size_t i = 0; i < length; ++i) deform[i] += owner.vertices[i];
            } else {
                deform = owner.weighted() ? std::vector<float>(length, 0.0f) : owner.vertices;
            }
            t->SetVertices(f, Number(k, "time", 0), std::move(deform));
        }
        for (int f = 0; f + 1 < n; ++f)
            ReadCurve(keys[static_cast<size_t>(f)], *t, f, {0.0f}, {1.0f}, 1, where);
        return t;
    }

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
                    if (slot < original) Fail(where + ": offsets must list slots in setup order, each once");
                    while (original < slot) unchanged.push_back(original++);
                    const long place = static_cast<long>(original) + (o.contains("offset") ? Integer(o["offset"], where + " offset") : 0);
                    if (place < 0 || place >= slotCount || order[static_cast<size_t>(place)] != -1)
                        Fail(where + ": offset moves a slot out of the draw order or onto another");
                    order[static_cast<size_t>(place)] = original++;
                }
                while (original < slotCount) unchanged.push_back(original++);
                size_t next = 0;
                for (int& o : order)
                    if (o == -1) o = unchanged[next++];
            }
            t->SetFrame(static_cast<int>(f), Number(k, "time", 0), std::move(order));
        }
        return t;
    }

    const std::vector<std::shared_ptr<Atlas>>& atlases_;
    float scale_;
    std::string name_;
    std::shared_ptr<SkeletonData> data_;
    std::vector<LinkedMesh> linked_;
    std::vector<std::string> ignored_;
    int meshCount_ = 0;
};

}  // namespace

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
