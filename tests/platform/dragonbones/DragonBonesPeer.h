/*
 * Turns one case folder into two JSON answers of the same shape and lists where they differ.
 * WriteCase fills the folder first, since RunPeer and RunOurs both work from the case.json in it.
 * Each answer is an object with a "dumps" array, one entry per dump step, in which child armatures
 * are nested under the slot that shows them; PoseComparison walks the two trees side by side and
 * collects messages instead of failing by itself. RunOurs goes through the global Factory, so it
 * registers its data under temporary names and removes them once the armature or skin has been
 * taken.
 */
#pragma once

// Runs pose cases (a skeleton, its atlases and a list of steps in a folder's case.json) on the reference
// runtime through tests/peers/dragonbones_pose.mjs and on ours, each giving the same JSON, and compares
// them. The step list is described in the script.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/dragonbones/Factory.h"
#include "support/TestSupport.h"

namespace dbtest {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using namespace platform::dragonbones;

inline fs::path FixtureDir() { return testsupport::SourceDir() / "tests/fixtures/dragonbones"; }
inline fs::path PeersDir() { return testsupport::SourceDir() / "build/peers"; }

inline Json ReadJson(const fs::path& path) { return Json::parse(testsupport::ReadFile(path)); }

// The reference runtime's answer. A missing node or package fails the test: the comparison is the point.
inline Json RunPeer(const fs::path& caseDir) {
    const fs::path package = PeersDir() / "node_modules/@cocos/dragonbones-js/out/dragonBones.js";
    // Checked before node is started, so that a missing package gives a message naming the setup
    // script instead of a module error from node.
    if (!fs::exists(package)) {
        ADD_FAILURE() << "The DragonBones reference runtime is not installed in " << PeersDir() << "; run scripts/setup";
        // The empty braces make a null Json. A caller has to test is_null() and stop, because the
        // comparison goes on to index the answer by key.
        return {};
    }
    auto result = testsupport::Run({"node", (testsupport::SourceDir() / "tests/peers/dragonbones_pose.mjs").string(),
                                    PeersDir().string(), caseDir.string()});
    if (result.exitCode != 0) {
        ADD_FAILURE() << "node failed (exit " << result.exitCode << "; is node installed?): " << result.out;
        return {};
    }
    return Json::parse(result.out);
}

// What the slot draws, carried by `place` into the root armature's space.
inline Json Geometry(const Slot& slot, const Matrix2D& place) {
    SlotGeometry g;
    // A slot with nothing to draw becomes JSON null, which the comparison tells apart from
    // geometry with empty arrays.
    if (!slot.BuildGeometry(g)) return nullptr;
    Json vertices = Json::array(), uvs = Json::array(), triangles = Json::array();
    for (auto p : g.positions) {
        double x, y;
        place.Apply(p.x, p.y, x, y);
        vertices.push_back(x), vertices.push_back(y);
    }
    for (auto uv : g.uvs) uvs.push_back(uv.x), uvs.push_back(uv.y);
    for (auto t : g.triangles) triangles.push_back(t);
    return {{"vertices", vertices}, {"uvs", uvs}, {"triangles", triangles}};
}

// Calls itself for the child armature a slot shows, with `place` and `tint` accumulated on the way
// down. Only the geometry is carried into the root's space; bone matrices and transforms stay in
// the space of their own armature. `state` may be null.
inline Json DumpArmature(Armature& armature, const Matrix2D& place, const ColorMultipliers& tint, const AnimationState* state) {
    Json bones = Json::array(), slots = Json::array(), order = Json::array();
    for (Bone* bone : armature.bones()) {
        bone->UpdateGlobalTransform();
        const Matrix2D& m = bone->globalTransformMatrix();
        const BoneTransform& g = bone->global();
        bones.push_back({{"name", bone->name()},
                         {"m", {m.a, m.b, m.c, m.d, m.tx, m.ty}},
                         {"g", {g.x, g.y, g.rotation, g.skew, g.scaleX, g.scaleY}}});
    }
    for (Slot* slot : armature.slots()) {
        const ColorMultipliers& s = slot->color();
        // The colour written out is the effective one, and it is also the tint for the child
        // armature. With a parent slot at alpha 0.5 and a child slot at 0.5, the child's entry
        // shows 0.25.
        const ColorMultipliers c{s.r * tint.r, s.g * tint.g, s.b * tint.b, s.a * tint.a};
        Json entry = {{"name", slot->name()},
                      {"displayIndex", slot->displayIndex()},
                      {"blend", static_cast<int>(slot->blendMode())},
                      {"color", {c.r, c.g, c.b, c.a}},
                      {"geometry", Geometry(*slot, place)}};
        if (Armature* child = slot->childArmature()) {
            // A point of the child goes through the slot's matrix first and the parent's place
            // second; swapping the two would misplace children under a turned or scaled slot. The
            // child reports its own last animation state, because the step list only tracks the
            // root's.
            const Matrix2D childPlace = slot->globalTransformMatrix().Then(place);
            entry["child"] = DumpArmature(*child, childPlace, c, child->animation().lastAnimationState().get());
        }
        slots.push_back(std::move(entry));
    }
    for (Slot* slot : armature.drawOrder()) order.push_back(slot->name());
    Json animation = nullptr;
    // Without a state, as before the first play or after a stop, the animation stays null.
    if (state) animation = {{"name", state->name()}, {"duration", state->duration()}, {"currentTime", state->currentTime()}};
    return {{"bones", bones}, {"slots", slots}, {"drawOrder", order}, {"animation", animation}};
}

inline Json Dump(Armature& armature, const std::string& label, const AnimationState* state, Json& events) {
    Json d = DumpArmature(armature, {}, {}, state);
    d["label"] = label;
    d["events"] = std::move(events);
    // The move above leaves `events` null. A fresh array makes each dump hold just the events
    // since the previous one, and makes a dump without events hold [] instead of null, which would
    // count as a difference.
    events = Json::array();
    return d;
}

// Atlases and skeleton go in under one name, the one BuildArmature and Forget are given later. No
// material is passed for the atlases, as the poses are compared as numbers and nothing is drawn.
// `data` comes back null when the skeleton is refused.
inline void Register(const fs::path& dir, const std::string& name, const std::string& skeleton, const Json& atlases,
                     std::shared_ptr<const DragonBonesData>& data) {
    Factory& f = Factory::instance();
    for (const auto& atlas : atlases) f.ParseTextureAtlasData(ReadJson(dir / atlas.get<std::string>()), nullptr, name);
    data = f.ParseDragonBonesData(ReadJson(dir / skeleton), name);
}

// RunOurs keeps playing the armature after this call, so a built armature must not need the
// registration any more. Removing it also lets several skin steps in one case use the same
// temporary name.
inline void Forget(const std::string& name) {
    Factory::instance().RemoveTextureAtlasData(name, false);
    Factory::instance().RemoveDragonBonesData(name, false);
}

// Builds the case's armature as the node kinds do (register, build, forget the registration) and runs
// its steps. `armatureOut` receives the armature when wanted.
inline Json RunOurs(const fs::path& caseDir, std::unique_ptr<Armature>* armatureOut = nullptr) {
    const Json spec = ReadJson(caseDir / "case.json");
    std::shared_ptr<const DragonBonesData> data;
    Register(caseDir, "_tmpID", spec["skeleton"], spec.value("atlases", Json::array()), data);
    // A refused file is an answer too: the comparison accepts it when the reference refuses the
    // file as well.
    if (!data) return {{"refused", true}};
    // The skeleton must hold at least one armature even when the case names one, because at(0) is
    // evaluated before value() chooses and throws on an empty list.
    auto armature = Factory::instance().BuildArmature(spec.value("armature", data->armatureNames.at(0)), "_tmpID",
                                                      spec.value("skinName", ""));
    Forget("_tmpID");
    Json dumps = Json::array(), events = Json::array();
    std::shared_ptr<AnimationState> state;
    // Events of the child armatures too, as the reference's one buffer holds them.
    std::function<void(Armature&)> listen = [&](Armature& a) {
        a.SetEventListener([&events](const ArmatureEvent& e) {
            events.push_back({{"type", e.kind == ArmatureEvent::Kind::Sound ? "sound" : "frame"}, {"name", e.name},
                              {"animation", e.animation}, {"bone", e.bone}, {"slot", e.slot}, {"ints", e.ints},
                              {"floats", e.floats}, {"strings", e.strings}});
        });
        // Goes through the whole display list and not only the child now shown, so a child
        // armature that a later key or display step brings up is already being listened to.
        for (Slot* slot : a.slots())
            for (const SlotDisplay& d : slot->displayList())
                if (d.armature) listen(*d.armature);
    };
    // Has to come before the steps, or the events of the first play would be lost.
    listen(*armature);
    // The first key that matches decides the kind of step, and the other keys are its arguments. A
    // step with both "play" and "advance" would only play.
    for (const Json& step : spec["steps"]) {
        // In DragonBones a play count of -1 leaves the number of plays to the animation's own
        // data, and 0 repeats without end.
        if (step.contains("play")) state = armature->animation().Play(step["play"], step.value("times", -1));
        else if (step.contains("advance")) armature->AdvanceTime(step["advance"].get<double>());
        else if (step.contains("time")) {
            // Ignored while there is no state, that is before a play or after a stop. The pose
            // cases follow it with an advance of 0, so that the pose is worked out at the new time
            // before it is dumped.
            if (state) state->SetCurrentTime(step["time"].get<double>());
        } else if (step.contains("offset")) {
            Bone* bone = armature->GetBone(step["offset"]);
            bone->SetOffsetMode(static_cast<OffsetMode>(step.value("mode", 1)));
            BoneTransform& o = bone->offset();
            // Fields the step leaves out keep the values of earlier steps. After
            // {"offset":"hip","x":-1.5}, a later {"offset":"hip","mode":0} changes the mode alone
            // and x is still -1.5.
            o.x = step.value("x", o.x);
            o.y = step.value("y", o.y);
            o.rotation = step.value("rotation", o.rotation);
            o.skew = step.value("skew", o.skew);
            o.scaleX = step.value("scaleX", o.scaleX);
            o.scaleY = step.value("scaleY", o.scaleY);
        } else if (step.contains("display")) {
            armature->GetSlot(step["display"])->SetDisplayIndex(step["index"]);
        } else if (step.contains("skin")) {
            std::shared_ptr<const DragonBonesData> skinData;
            Register(caseDir, "_tmpSkinID", step["skin"], step.value("atlases", Json::array()), skinData);
            auto armatureData = skinData && !skinData->armatureNames.empty() ? skinData->GetArmature(skinData->armatureNames[0]) : nullptr;
            // The skin is the default one of the first armature in the other file. If that file is
            // refused or has no such skin, the armature keeps what it wears and the steps go on.
            if (armatureData && armatureData->defaultSkin) Factory::instance().ReplaceSkin(*armature, *armatureData->defaultSkin);
            Forget("_tmpSkinID");
        } else if (step.contains("stop")) {
            armature->animation().Stop();
            // Dropping the state makes later dumps report a null animation and later time steps do
            // nothing.
            state.reset();
        } else if (step.contains("dump")) {
            dumps.push_back(Dump(*armature, step["dump"], state.get(), events));
        }
    }
    if (armatureOut) *armatureOut = std::move(armature);
    return {{"dumps", dumps}};
}

// Every difference beyond the tolerance, as "where: ours vs reference". Bones and slots are matched by name;
// decomposed angles compare modulo a full turn.
class PoseComparison {
public:
    // The tolerance is absolute and inclusive, and one value serves positions, scales, angles,
    // colours and uvs alike.
    explicit PoseComparison(double tolerance) : tolerance_(tolerance) {}

    void Compare(const Json& reference, const Json& ours) {
        if (reference.contains("refused") || ours.contains("refused")) {
            // Two refusals agree and end the comparison; a refusal on one side only is a
            // difference.
            if (reference.contains("refused") != ours.contains("refused")) Note("file", ours.dump(), reference.dump());
            return;
        }
        const Json& rd = reference["dumps"];
        const Json& od = ours["dumps"];
        // Dumps are paired by position, so with unequal counts the pairs would mean nothing and
        // only the counts are noted.
        if (rd.size() != od.size()) return Note("dumps", std::to_string(od.size()), std::to_string(rd.size()));
        for (size_t i = 0; i < rd.size(); ++i) CompareDump(rd[i], od[i]);
    }

    const std::vector<std::string>& differences() const { return differences_; }

private:
    void Note(const std::string& where, const std::string& ours, const std::string& reference) {
        // Keeps the first 40 differences, since one wrong bone can upset every number below it. A
        // list of 40 may therefore stand for more.
        if (differences_.size() < 40) differences_.push_back(where + ": ours " + ours + " vs reference " + reference);
    }

    // Returns the first entry of that name, or null. The pointer leads into `list`, so the list
    // has to outlive its use.
    static const Json* ByName(const Json& list, const std::string& name) {
        for (const Json& e : list)
            if (e["name"] == name) return &e;
        return nullptr;
    }

    // Compares two number arrays element by element. Null on both sides is equal, null on one side
    // is a difference, and so is unequal length, which is noted once in place of the elements.
    void Numbers(const std::string& where, const Json& r, const Json& o, bool angles = false) {
        if (r.is_null() || o.is_null()) {
            if (r.is_null() != o.is_null()) Note(where, o.dump(), r.dump());
            return;
        }
        if (r.size() != o.size()) return Note(where + " length", std::to_string(o.size()), std::to_string(r.size()));
        for (size_t i = 0; i < r.size(); ++i) {
            double a = r[i].get<double>(), b = o[i].get<double>();
            double diff = std::abs(a - b);
            // Indices 2 and 3 are rotation and skew in the "g" array. Angles of 3.1415 and -3.1415
            // differ by 6.283 as plain numbers, but the remainder by a full turn is about -0.0002,
            // so they count as equal at 1e-3.
            if (angles && (i == 2 || i == 3)) diff = std::abs(std::remainder(a - b, 2 * 3.141592653589793));
            // Written as a negated test so that NaN is noted: any comparison with NaN is false,
            // and `diff > tolerance_` would let it through.
            if (!(diff <= tolerance_)) Note(where + "[" + std::to_string(i) + "]", std::to_string(b), std::to_string(a));
        }
    }

    void CompareDump(const Json& r, const Json& o) {
        const std::string label = r["label"].get<std::string>();
        CompareArmature(label, r, o);
        // Events must agree exactly and in order, with no tolerance for their numbers. A missing
        // list counts as empty. The cut to 300 characters affects the message only.
        if (r.value("events", Json::array()) != o.value("events", Json::array()))
            Note(label + " events", o.value("events", Json::array()).dump().substr(0, 300),
                 r.value("events", Json::array()).dump().substr(0, 300));
    }

    // Works on a whole dump and on a slot's "child" alike, as both carry bones, slots, drawOrder
    // and animation. The label grows with each level, as in "t3 slot gun > bone barrel matrix".
    void CompareArmature(const std::string& label, const Json& r, const Json& o) {
        for (const Json& bone : r["bones"]) {
            const std::string name = bone["name"];
            const Json* mine = ByName(o["bones"], name);
            if (!mine) {
                Note(label + " bone " + name, "missing", "present");
                continue;
            }
            Numbers(label + " bone " + name + " matrix", bone["m"], (*mine)["m"]);
            Numbers(label + " bone " + name + " global", bone["g"], (*mine)["g"], true);
        }
        for (const Json& slot : r["slots"]) {
            const std::string name = slot["name"];
            const Json* mine = ByName(o["slots"], name);
            if (!mine) {
                Note(label + " slot " + name, "missing", "present");
                continue;
            }
            const std::string where = label + " slot " + name;
            if (slot["displayIndex"] != (*mine)["displayIndex"])
                Note(where + " display", (*mine)["displayIndex"].dump(), slot["displayIndex"].dump());
            // We draw normal and additive slots; the reference keeps other modes, which we draw as normal.
            const int referenceBlend = slot["blend"] == 1 ? 1 : 0;
            if (referenceBlend != (*mine)["blend"]) Note(where + " blend", (*mine)["blend"].dump(), slot["blend"].dump());
            Numbers(where + " colour", slot["color"], (*mine)["color"]);
            const Json& rg = slot["geometry"];
            const Json& og = (*mine)["geometry"];
            if (rg.is_null() || og.is_null()) {
                if (rg.is_null() != og.is_null()) Note(where + " geometry", og.dump().substr(0, 60), rg.dump().substr(0, 60));
                continue;
            }
            Numbers(where + " vertices", rg["vertices"], og["vertices"]);
            Numbers(where + " uvs", rg["uvs"], og["uvs"]);
            if (rg["triangles"] != og["triangles"]) Note(where + " triangles", og["triangles"].dump(), rg["triangles"].dump());
        }
        // A loop of its own, because the one above moves on early at a slot without geometry, and
        // such a slot may still show a child armature.
        for (const Json& slot : r["slots"]) {
            const Json* mine = ByName(o["slots"], slot["name"]);
            if (!mine) continue;
            const bool rc = slot.contains("child"), oc = mine->contains("child");
            if (rc != oc) Note(label + " slot " + slot["name"].get<std::string>() + " child armature", oc ? "shown" : "none", rc ? "shown" : "none");
            else if (rc) CompareArmature(label + " slot " + slot["name"].get<std::string>() + " >", slot["child"], (*mine)["child"]);
        }
        if (r["drawOrder"] != o["drawOrder"]) Note(label + " draw order", o["drawOrder"].dump(), r["drawOrder"].dump());
        const Json& ra = r["animation"];
        const Json& oa = o["animation"];
        // Only when both sides play the same animation are its length and time compared with the
        // tolerance. Otherwise the whole entries are compared, so two nulls pass and differing
        // names are noted.
        if (ra.is_null() || oa.is_null() || ra["name"] != oa["name"]) {
            if (ra != oa) Note(label + " animation", oa.dump(), ra.dump());
        } else {
            Numbers(label + " animation length and time", Json::array({ra["duration"], ra["currentTime"]}),
                    Json::array({oa["duration"], oa["currentTime"]}));
        }
    }

    double tolerance_;
    std::vector<std::string> differences_;
};

// Writes case.json beside copies of the fixture files it names.
inline void WriteCase(const fs::path& dir, const Json& spec) {
    fs::create_directories(dir);
    auto copy = [&](const std::string& file) {
        // Names may hold a subfolder, such as "demos/body_ske.json", which must exist before the
        // copy. Overwriting allows a case to name the same file twice, where copy_file would
        // otherwise report an error.
        fs::create_directories((dir / file).parent_path());
        fs::copy_file(FixtureDir() / file, dir / file, fs::copy_options::overwrite_existing);
    };
    copy(spec["skeleton"]);
    for (const auto& a : spec.value("atlases", Json::array())) copy(a);
    for (const auto& step : spec["steps"])
        if (step.contains("skin")) {
            copy(step["skin"]);
            for (const auto& a : step.value("atlases", Json::array())) copy(a);
        }
    testsupport::WriteFile(dir / "case.json", spec.dump());
}

}  // namespace dbtest
