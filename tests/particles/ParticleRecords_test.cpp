// The bundle and atlas records read from their JSON texts: every member by name, defaults for what a text
// leaves out, the unsigned colours, and no record for malformed texts or values of the wrong kind.

#include <gtest/gtest.h>

#include <string>

#include "particles/AtlasData.h"
#include "particles/BundleData.h"

namespace {

using player::AtlasData;
using player::BundleData;

// This text mixes values that differ from the defaults with null list elements, empty lists and a
// top-level member "editorOnly" that the records don't know and that must not stop the read. Some
// members are left out on purpose, among them useMotion, alphaEase and scaleXStartMin, so adding
// them here would break the checks for defaults further down.
const char* kBundle = R"({
  "name": "snow", "spritesheetFilter": "linear", "maxParticles": 500, "useBlendModes": true,
  "emitters": [{
    "id": 3, "name": "flakes", "type": 1, "containerId": "c",
    "core": {"type": "ring", "params": {"radius": 40, "radial": true, "angle": 1.5, "uniform": true, "width": 2, "height": 3}},
    "spawnFrequencyMin": 0.1, "spawnFrequencyMax": 0.2, "maxParticles": 50, "spawnCountMin": 1, "spawnCountMax": 4,
    "duration": 2.5, "infinite": true, "useGravity": true, "gravity": -0.2, "useFloor": true, "floorY": 300,
    "rotation": 0.5, "autoRotation": 0.01,
    "particleSettings": {
      "componentType": 1, "componentID": "flake", "durationMin": 1, "durationMax": 2, "distanceEase": "easeOutQuad",
      "componentParams": {"animationSpeedMin": 0.05, "animationSpeedMax": 0.1, "anchorX": 0.5, "anchorY": 0.25, "loop": true},
      "useTint": true, "tintStart": 16777215, "tintEnd": 4294967295, "tintEase": "linear", "blendMode": 1,
      "scaleYEndMax": 3.5, "fadeInEase": "easeInSine",
      "childs": [{"type": 0, "id": 4, "scale": 1, "containerId": "", "adoptRotation": true}],
      "spawn": {"onStart": [], "onBounce": [{"type": 1, "id": 7}], "onComplete": [null]}
    },
    "childs": [{"type": 1, "id": 9}]
  }, null],
  "sequences": [{"id": 7, "name": "burst", "delay": 0.25, "scaleMin": 1, "scaleMax": 2,
                 "effects": [{"componentId": "3", "componentType": 2, "delay": 0.5, "rotationMin": -1, "rotationMax": 1,
                              "tint": 255, "triggerValue": "x"}]}],
  "editorOnly": {"ignored": true}
})";

TEST(ParticleRecords, TheBundleReadsEveryMemberByName) {
    auto b = BundleData::FromJsonText(kBundle);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->name, "snow");
    EXPECT_EQ(b->maxParticles, 500);
    EXPECT_TRUE(b->useBlendModes);
    ASSERT_EQ(b->emitters.size(), 2u);
    // A null element of a list keeps its place as a null pointer. The list holds two entries
    // although one emitter is described, so code that walks the emitters has to expect null.
    EXPECT_EQ(b->emitters[1], nullptr);
    const auto& e = *b->emitters[0];
    EXPECT_EQ(e.id, 3);
    EXPECT_EQ(e.name, "flakes");
    EXPECT_EQ(e.core->type, "ring");
    EXPECT_EQ(e.core->params->radius, 40);
    EXPECT_TRUE(e.core->params->uniform);
    EXPECT_EQ(e.spawnCountMax, 4);
    // −0.2 has no exact binary form, so the comparison allows a few units in the last place.
    // Values such as 40 or 2 are exact and can be compared with plain equality.
    EXPECT_FLOAT_EQ(e.gravity, -0.2f);
    EXPECT_FLOAT_EQ(e.autoRotation, 0.01f);
    ASSERT_EQ(e.childs.size(), 1u);
    EXPECT_EQ(e.childs[0]->type, 1);
    const auto& s = *e.particleSettings;
    EXPECT_EQ(s.componentType, 1);
    EXPECT_EQ(s.componentID, "flake");
    EXPECT_FLOAT_EQ(s.componentParams->anchorY, 0.25f);
    EXPECT_TRUE(s.componentParams->loop);
    EXPECT_EQ(s.tintStart, 0xFFFFFFu);
    // 4294967295 is the largest unsigned 32-bit number and does not fit a signed one. A tint read
    // through a signed member would fail here.
    EXPECT_EQ(s.tintEnd, 0xFFFFFFFFu);
    EXPECT_EQ(s.blendMode, 1);
    EXPECT_FLOAT_EQ(s.scaleYEndMax, 3.5f);
    EXPECT_EQ(s.childs.at(0)->id, 4);
    EXPECT_TRUE(s.childs.at(0)->adoptRotation);
    EXPECT_TRUE(s.spawn->onStart.empty());
    EXPECT_EQ(s.spawn->onBounce.at(0)->id, 7);
    // Request lists follow the same rule as the emitters: the null element is kept as an entry,
    // not dropped.
    EXPECT_EQ(s.spawn->onComplete.at(0), nullptr);
    // What the text leaves out keeps its default.
    EXPECT_FALSE(s.useMotion);
    EXPECT_EQ(s.alphaEase, "");
    EXPECT_EQ(s.durationMax, 2);
    EXPECT_EQ(s.scaleXStartMin, 0);
    ASSERT_EQ(b->sequences.size(), 1u);
    const auto& q = *b->sequences[0];
    EXPECT_EQ(q.id, 7);
    EXPECT_FLOAT_EQ(q.delay, 0.25f);
    EXPECT_EQ(q.effects.at(0)->componentId, "3");
    EXPECT_EQ(q.effects.at(0)->tint, 255);
    // A nested object that the text leaves out stays a null pointer; no record filled with
    // defaults takes its place.
    EXPECT_EQ(q.effects.at(0)->componentParams, nullptr);

    // An object without members is a complete bundle made of defaults. The empty text in the next
    // test gives no bundle at all.
    auto empty = BundleData::FromJsonText("{}");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->emitters.empty());
    EXPECT_EQ(empty->name, "");
}

TEST(ParticleRecords, MalformedTextsAndWrongKindsGiveNoBundle) {
    // The prefix leaves the settings, the emitter, the list and the root open, so each case built
    // on it has to end in }}]} to be well-formed. Otherwise a case meant to test a value would
    // fail for its syntax.
    const std::string settings = R"({"emitters": [{"particleSettings": {)";
    // Whole numbers may be written with a fraction of zero: 2.0 reads, 1.5 does not. An id of
    // 2147483648 is one past the signed 32-bit range, and a tint has to lie in 0 to 4294967295.
    // Null is accepted for the name and the tint, but a "$type" member refuses the text, unlike
    // the ignored "editorOnly".
    const struct {
        std::string text;
        bool reads;
    } cases[] = {
        {"", false},
        {"{\"emitters\": [", false},
        {"null", false},
        {"[]", false},
        {"{\"emitters\": {}}", false},
        {"{\"emitters\": [{\"id\": \"3\"}]}", false},
        {"{\"emitters\": [{\"id\": 2147483648}]}", false},
        {"{\"emitters\": [{\"infinite\": 1}]}", false},
        {"{\"emitters\": [{\"core\": []}]}", false},
        {"{\"emitters\": [{\"$type\": \"Somewhere.Else\"}]}", false},
        {"{\"maxParticles\": 1.5}", false},
        {"{\"maxParticles\": 2.0, \"name\": null}", true},
        {settings + R"("tintStart": 0}}]})", true},
        {settings + R"("tintStart": 4294967295.0}}]})", true},
        {settings + R"("tintStart": null}}]})", true},
        {settings + R"("tintStart": -1}}]})", false},
        {settings + R"("tintStart": 4294967296}}]})", false},
        {settings + R"("tintEnd": 1.5}}]})", false},
        {settings + R"("tintEnd": "#FFFFFF"}}]})", false},
    };
    // The rows carry no labels, so the text itself is printed to show which one failed.
    for (const auto& c : cases) EXPECT_EQ(BundleData::FromJsonText(c.text) != nullptr, c.reads) << c.text;
}

// The JSON-hash layout sprite-sheet tools write.
const char* kAtlas = R"({"frames": {
  "star.png": {"frame": {"x": 2, "y": 4, "w": 16, "h": 8}, "rotated": false, "trimmed": true,
               "spriteSourceSize": {"x": 1, "y": 2, "w": 16, "h": 8}, "sourceSize": {"w": 18, "h": 12},
               "pivot": {"x": 0.5, "y": 0.5}},
  "mc_glow_01": {"frame": {"x": 20, "y": 0, "w": 8, "h": 16}, "rotated": true}
 },
 "meta": {"app": "a sprite-sheet tool", "version": "1.0", "image": "sheet.png", "format": "RGBA8888",
          "size": {"w": 64, "h": 32}, "scale": "1", "smartupdate": "x"}})";

TEST(ParticleRecords, TheAtlasReadsTheJsonHashLayout) {
    auto a = AtlasData::FromJsonText(kAtlas);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->frames.size(), 2u);
    const AtlasData::Frame* star = a->FindFrame("star.png");
    ASSERT_TRUE(star);
    EXPECT_EQ(star->frame->x, 2);
    EXPECT_EQ(star->frame->h, 8);
    EXPECT_TRUE(star->trimmed);
    EXPECT_EQ(star->spriteSourceSize->y, 2);
    EXPECT_EQ(star->sourceSize->w, 18);
    // 0.5 is exact in binary, which makes plain equality sound for this float.
    EXPECT_EQ(star->pivot->x, 0.5f);
    const AtlasData::Frame* glow = a->FindFrame("mc_glow_01");
    ASSERT_TRUE(glow);
    EXPECT_TRUE(glow->rotated);
    // As in the bundle, an absent nested object is null, so a caller has to test pivot before
    // using it.
    EXPECT_EQ(glow->pivot, nullptr);
    // Keys are matched with their case: "Star.png" does not find "star.png", and an absent key
    // gives null.
    EXPECT_EQ(a->FindFrame("Star.png"), nullptr);
    EXPECT_EQ(a->meta->image, "sheet.png");
    EXPECT_EQ(a->meta->size->w, 64);
    EXPECT_EQ(a->meta->scale, "1");

    // The scale is text in this layout, so the number 1 is refused while "1" was read above. One
    // member of the wrong kind, even deep inside a frame, refuses the whole atlas.
    for (const char* bad : {"", "{", "[]", R"({"frames": []})", R"({"frames": {"a": {"rotated": "yes"}}})",
                            R"({"meta": {"image": 3}})", R"({"meta": {"scale": 1}})"})
        EXPECT_EQ(AtlasData::FromJsonText(bad), nullptr) << bad;
}

}  // namespace
