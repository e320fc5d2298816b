/*
 * Plays one list of JSON steps twice, in a Python process and on the C++ runtime, and compares the
 * two results after each step. LoadData builds the runtime's skeleton data, RunModel returns the
 * peer's states, RunStep plays a single step on the runtime and ExpectPose checks it against the
 * state of the same index. Both sides are turned into DrawnAttachment lists, so drawing is
 * compared field by field whatever its source. A second part makes real page images with
 * ImageMagick for tests that look at pixels. Problems are recorded as GoogleTest failures, so
 * these helpers belong inside a running test.
 */
#pragma once

// Helpers of the Spine runtime tests: the fixtures, skeleton data built from them, the pose model peer
// (tests/peers/spine_pose.py) and snapshots of a pose in the model's terms, so the two can be compared.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Texture.h"
#include "platform/spine/AnimationState.h"
#include "platform/spine/Atlas.h"
#include "platform/spine/Skeleton.h"
#include "platform/spine/SkeletonJson.h"
#include "storage/resources/TextureLoader.h"
#include "support/TestSupport.h"

namespace spinetest {

using Json = nlohmann::json;
namespace sp = platform::spine;

inline std::filesystem::path Fixture(const std::string& name) {
    return testsupport::SourceDir() / "tests" / "fixtures" / "spine" / name;
}

// Blank textures named after the atlas's pages, enough for posing.
inline std::vector<std::shared_ptr<platform::Texture2D>> BlankPages(const std::string& atlasText) {
    // This atlas is parsed without textures or material just to learn the names and sizes of its
    // pages, and is then dropped; LoadData parses the same text again with the textures made here.
    sp::Atlas probe(atlasText, {}, nullptr);
    std::vector<std::shared_ptr<platform::Texture2D>> textures;
    for (const auto& p : probe.pages()) {
        // A page with no size in the atlas, 0 by 0, still gets a 1 by 1 texture.
        auto t = platform::Texture2D::Create(std::max(p->width, 1), std::max(p->height, 1));
        t->SetName(p->textureName);
        textures.push_back(t);
    }
    return textures;
}

inline std::shared_ptr<sp::SkeletonData> LoadData(const std::string& skeleton, const std::string& atlas,
                                                  std::vector<std::shared_ptr<platform::Texture2D>> textures = {}) {
    const std::string atlasText = testsupport::ReadFile(Fixture(atlas));
    // An empty list means blank pages. A test that needs real pixels passes its own textures, in
    // which case the atlas text is not probed.
    if (textures.empty()) textures = BlankPages(atlasText);
    // The material is null because data loaded this way is posed and measured, not rendered.
    auto a = std::make_shared<sp::Atlas>(atlasText, textures, nullptr);
    return sp::SkeletonJson({a}).ReadSkeletonData(testsupport::ReadFile(Fixture(skeleton)), skeleton);
}

// The model's states after each step.
inline Json RunModel(const std::string& skeleton, const std::string& atlas, const Json& steps) {
    // The directory has to stay in scope until Run returns, since the peer reads steps.json from
    // it.
    testsupport::TempDir dir;
    testsupport::WriteFile(dir.path() / "steps.json", steps.dump());
    auto r = testsupport::Run({testsupport::kPython, (testsupport::SourceDir() / "tests/peers/spine_pose.py").string(),
                               Fixture(skeleton).string(), Fixture(atlas).string(), (dir.path() / "steps.json").string()});
    // ASSERT macros return void and cannot be used in a function that returns a value, so the
    // failure is recorded here and the empty array below tells the caller. Callers compare its
    // size with the number of steps before indexing.
    if (r.exitCode != 0) ADD_FAILURE() << "pose model failed for " << skeleton;
    return r.exitCode == 0 ? Json::parse(r.out)["states"] : Json::array();
}

// Runs one step of the model's vocabulary on our runtime.
inline void RunStep(const Json& step, sp::Skeleton& skeleton, sp::AnimationState& state) {
    // Steps change the objects passed in, so they must be played in order. Apply is the one step
    // that asks for new world transforms here, after the state has written the local values they
    // are worked out from.
    const std::string op = step["op"];
    // The track is looked up only when a step calls this, because update, apply and others carry
    // no "track" key. The steps that use it need an earlier set_animation on that track to have an
    // entry to change.
    auto current = [&] { return state.GetCurrent(step["track"].get<int>()); };
    if (op == "set_animation") state.SetAnimation(step["track"], step["name"].get<std::string>(), step.value("loop", false));
    else if (op == "mix_duration") current()->SetMixDuration(step["value"]);
    else if (op == "time_scale") current()->SetTimeScale(step["value"]);
    else if (op == "track_time") current()->SetTrackTime(step["value"]);
    else if (op == "update") state.Update(step["dt"]);
    else if (op == "apply") state.Apply(skeleton), skeleton.UpdateWorldTransform();
    else if (op == "clear_tracks") state.ClearTracks();
    else if (op == "set_skin") skeleton.SetSkin(step["name"].get<std::string>());
    else if (op == "setup_pose") skeleton.SetToSetupPose();
    else if (op == "slots_setup_pose") skeleton.SetSlotsToSetupPose();
    else if (op == "bones_setup_pose") skeleton.SetBonesToSetupPose();
    else ADD_FAILURE() << "unknown step " << op;
}

// What is drawn, in draw order, as the model reports it.
struct DrawnAttachment {
    // Both Drawn overloads fill this struct by position, so a change in the order of its fields
    // has to be made in both as well.
    std::string slot, attachment, page;
    bool additive = false;
    platform::Color color;
    // Pairs of floats, x then y and u then v, so vertex n is at 2n and 2n + 1.
    std::vector<float> vertices, uvs;
    std::vector<uint16_t> triangles;
};

inline std::vector<DrawnAttachment> Drawn(const sp::Skeleton& skeleton) {
    std::vector<DrawnAttachment> out;
    for (const sp::Slot* slot : skeleton.drawOrder()) {
        const sp::Attachment* a = slot->attachment();
        // Slots without an attachment and slots on an inactive bone draw nothing and are left out.
        // Alpha is not looked at, so a fully transparent attachment stays in the list.
        if (!a || !slot->bone().active) continue;
        DrawnAttachment d{slot->data().name, a->name(), a->region->page->name,
                          slot->data().blend == sp::BlendMode::Additive, slot->color * a->color, {}, a->uvs(), a->triangles()};
        // ComputeWorldVertices writes through a bare pointer, so the room must exist first: 4
        // vertices need 8 floats. It works from the bones' current world matrices, so those must
        // be up to date.
        d.vertices.resize(static_cast<size_t>(a->vertexCount()) * 2);
        a->ComputeWorldVertices(skeleton, *slot, d.vertices.data());
        out.push_back(std::move(d));
    }
    return out;
}

inline std::vector<DrawnAttachment> Drawn(const Json& state) {
    std::vector<DrawnAttachment> out;
    for (const Json& d : state["draw"]) {
        // Any blend but additive becomes false, just as in the overload for the skeleton. The
        // peer's colour is taken as it is, while the runtime's is slot colour times attachment
        // colour.
        DrawnAttachment a{d["slot"], d["attachment"], d["page"], d["blend"] == "additive",
                          {d["color"][0], d["color"][1], d["color"][2], d["color"][3]},
                          d["vertices"].get<std::vector<float>>(), d["uvs"].get<std::vector<float>>(),
                          d["triangles"].get<std::vector<uint16_t>>()};
        out.push_back(std::move(a));
    }
    return out;
}

// Every value of our pose within `tolerance` of the model's state; failures name the step and value.
inline void ExpectPose(const Json& model, const sp::Skeleton& skeleton, const std::string& where, double tolerance = 1e-3) {
    const auto& bones = skeleton.bones();
    // The ASSERTs here guard the indexing that follows, but they leave only this function; a
    // caller that should stop has to check for failures itself.
    ASSERT_EQ(model["bones"].size(), bones.size()) << where;
    for (size_t i = 0; i < bones.size(); ++i) {
        const Json& m = model["bones"][i];
        const sp::Bone& b = bones[i];
        ASSERT_EQ(m["active"].get<bool>(), b.active) << where << " bone " << b.data().name;
        // Once both sides agree that a bone is inactive, its matrix is not compared.
        if (!b.active) continue;
        // The order must match the peer's "m" array: the four matrix values, then the world
        // position.
        const float ours[6] = {b.a, b.b, b.c, b.d, b.worldX, b.worldY};
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(ours[k], m["m"][k].get<double>(), tolerance) << where << " bone " << b.data().name << " value " << k;
    }
    const auto& slots = skeleton.slots();
    ASSERT_EQ(model["slots"].size(), slots.size()) << where;
    for (size_t i = 0; i < slots.size(); ++i) {
        const Json& m = model["slots"][i];
        const sp::Slot& s = slots[i];
        // An empty slot is null in the JSON and a null pointer in the runtime. Both become
        // "(none)", so a missing attachment reads clearly in the failure.
        EXPECT_EQ(m["attachment"].is_null() ? std::string("(none)") : m["attachment"].get<std::string>(),
                  s.attachment() ? s.attachment()->name() : std::string("(none)"))
            << where << " slot " << s.data().name;
        // This is the slot's own colour; the product with the attachment's colour is checked
        // further down, so a failure tells which of the two is off.
        const float c[4] = {s.color.r, s.color.g, s.color.b, s.color.a};
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(c[k], m["color"][k].get<double>(), tolerance) << where << " slot " << s.data().name;
    }
    auto theirs = Drawn(model);
    auto ours = Drawn(skeleton);
    // The lists are then compared index by index, which makes this a check of the draw order too.
    ASSERT_EQ(theirs.size(), ours.size()) << where << ": attachments drawn";
    for (size_t i = 0; i < ours.size(); ++i) {
        const auto& t = theirs[i];
        const auto& o = ours[i];
        const std::string at = where + " drawn #" + std::to_string(i) + " " + o.slot + "/" + o.attachment;
        EXPECT_EQ(t.slot, o.slot) << at;
        EXPECT_EQ(t.attachment, o.attachment) << at;
        EXPECT_EQ(t.page, o.page) << at;
        EXPECT_EQ(t.additive, o.additive) << at;
        EXPECT_EQ(t.triangles, o.triangles) << at;
        ASSERT_EQ(t.vertices.size(), o.vertices.size()) << at;
        for (size_t k = 0; k < o.vertices.size(); ++k) EXPECT_NEAR(o.vertices[k], t.vertices[k], tolerance) << at << " vertex " << k;
        ASSERT_EQ(t.uvs.size(), o.uvs.size()) << at;
        // Texture coordinates are fractions of the page, so they get a tighter limit: on a page 64
        // wide, 1e-3 would let through 0.064 of a pixel, 1e-5 under a thousandth.
        for (size_t k = 0; k < o.uvs.size(); ++k) EXPECT_NEAR(o.uvs[k], t.uvs[k], 1e-5) << at << " uv " << k;
        EXPECT_NEAR(o.color.r, t.color.r, tolerance) << at;
        EXPECT_NEAR(o.color.g, t.color.g, tolerance) << at;
        EXPECT_NEAR(o.color.b, t.color.b, tolerance) << at;
        EXPECT_NEAR(o.color.a, t.color.a, tolerance) << at;
    }
}

}  // namespace spinetest

namespace spinetest {

// --- page images ---------------------------------------------------------------------------------------

// ImageMagick -fx expressions (i, j the pixel column and row from the top; w, h the size) per channel.
struct PageRecipe {
    const char* file;
    int width, height;
    // Each expression gives 0 to 1. On hero.png every colour is the alpha times a factor of at
    // most 1, as premultiplied colour must be: the top left pixel has alpha 0.4 and green 0.4, the
    // bottom right has alpha 1 and red 1. hero2.png leaves alpha out of its colours, so red is 0.9
    // where alpha is 0.3.
    const char *r, *g, *b, *a;
};

// Smooth, partly transparent pages: premultiplied colour on the pma page (hero), straight on the other.
inline const PageRecipe kHeroPages[] = {
    {"hero.png", 64, 64, "(0.4+0.6*(i+j)/126)*i/63", "(0.4+0.6*(i+j)/126)*(1-j/63)", "(0.4+0.6*(i+j)/126)*0.6",
     "0.4+0.6*(i+j)/126"},
    {"hero2.png", 64, 32, "0.9-0.5*i/63", "0.3+0.6*j/31", "0.5+0.4*i/63", "0.3+0.7*j/31"},
};

// Writes the page with ImageMagick into `dir` and decodes it as the player does, named after the file
// without its extension.
inline std::shared_ptr<platform::Texture2D> MakePage(const std::filesystem::path& dir, const PageRecipe& p) {
    const std::filesystem::path file = dir / p.file;
    // The canvas gets an alpha channel before the four expressions fill one channel each, and
    // +channel lifts the restriction before writing. PNG32 keeps the file RGBA even when every
    // pixel is opaque.
    auto result = testsupport::Run({"/usr/bin/convert", "-size", std::to_string(p.width) + "x" + std::to_string(p.height),
                                    "xc:black", "-alpha", "set", "-channel", "R", "-fx", p.r, "-channel", "G", "-fx", p.g,
                                    "-channel", "B", "-fx", p.b, "-channel", "A", "-fx", p.a, "+channel", "PNG32:" + file.string()});
    EXPECT_EQ(result.exitCode, 0) << "convert failed for " << p.file;
    const std::string bytes = testsupport::ReadFile(file);
    auto texture = player::TextureLoader::Decode(p.file, platform::Bytes(bytes.begin(), bytes.end()));
    EXPECT_TRUE(texture) << p.file;
    // A page that did not decode is returned as null after the failure is recorded, so callers
    // should test the pointer before using it.
    if (texture) texture->SetName(sp::Atlas::TextureNameOf(p.file));
    return texture;
}

inline std::vector<std::shared_ptr<platform::Texture2D>> MakeHeroPages(const std::filesystem::path& dir) {
    std::vector<std::shared_ptr<platform::Texture2D>> pages;
    // The order of kHeroPages is kept, and a failed page still takes its place as null, so index 0
    // is the premultiplied page and index 1 the straight one.
    for (const PageRecipe& p : kHeroPages) pages.push_back(MakePage(dir, p));
    return pages;
}

}  // namespace spinetest
