// The timelines that change what a slot shows or how a bone inherits, and the events an animation fires.

#include "platform/spine/SpineTestSupport.h"

#include "platform/services/Log.h"

namespace {

using namespace spinetest;

class SpineTimelines : public ::testing::Test {
protected:
    void SetUp() override { platform::Log::SetQuiet(true); }
    void TearDown() override { platform::Log::SetQuiet(false); }
};

std::shared_ptr<sp::SkeletonData> Data(const std::function<void(Json&)>& edit = {}) {
    Json j = Json::parse(testsupport::ReadFile(Fixture("sequence.json")));
    if (edit) edit(j);
    const std::string atlasText = testsupport::ReadFile(Fixture("sequence.atlas"));
    auto atlas = std::make_shared<sp::Atlas>(atlasText, BlankPages(atlasText), nullptr);
    return sp::SkeletonJson({atlas}).ReadSkeletonData(j.dump(), "sequence.json");
}

// Four frames from a key at time 0, a frame every 0.1 s: which one each mode shows at each time.
TEST_F(SpineTimelines, SequenceFramesForEveryMode) {
    const float times[] = {0, 0.05f, 0.1f, 0.25f, 0.35f, 0.45f, 0.65f};
    const struct {
        const char* mode;
        int index;
        int frames[7];
    } cases[] = {
        {"hold", 0, {0, 0, 0, 0, 0, 0, 0}},
        {"hold", 3, {3, 3, 3, 3, 3, 3, 3}},
        {"once", 0, {0, 0, 1, 2, 3, 3, 3}},
        {"loop", 0, {0, 0, 1, 2, 3, 0, 2}},
        {"loop", 2, {2, 2, 3, 0, 1, 2, 0}},
        {"pingpong", 0, {0, 0, 1, 2, 3, 2, 0}},
        {"onceReverse", 0, {3, 3, 2, 1, 0, 0, 0}},
        {"loopReverse", 0, {3, 3, 2, 1, 0, 3, 1}},
        {"pingpongReverse", 0, {3, 3, 2, 1, 0, 1, 3}},
    };
    for (const auto& c : cases) {
        auto data = Data([&](Json& j) {
            Json& key = j["animations"]["spin"]["attachments"]["default"]["coin"]["coin"]["sequence"][0];
            key["mode"] = c.mode, key["index"] = c.index;
        });
        sp::Skeleton skeleton(data);
        sp::AnimationState state(data);
        auto entry = state.SetAnimation(0, "spin", false);
        const sp::Slot& slot = *skeleton.FindSlot("coin");
        for (int i = 0; i < 7; ++i) {
            entry->SetTrackTime(times[i]);
            state.Apply(skeleton);
            EXPECT_EQ(slot.sequenceIndex, c.frames[i]) << c.mode << " " << c.index << " at " << times[i];
            EXPECT_EQ(slot.attachment()->RegionFor(slot)->name, "coin" + std::to_string(c.frames[i] + 1));
        }
    }
}

// Before its first key a sequence shows its setup frame (the third here); the key then holds its index.
TEST_F(SpineTimelines, SequencesShowTheirSetupFrameBeforeTheFirstKey) {
    auto data = Data();
    sp::Skeleton skeleton(data);
    sp::AnimationState state(data);
    const sp::Slot& slot = *skeleton.FindSlot("coin");
    EXPECT_EQ(slot.attachment()->RegionFor(slot)->name, "coin3");
    auto entry = state.SetAnimation(0, "late", false);
    entry->SetTrackTime(0.1f);
    state.Apply(skeleton);
    EXPECT_EQ(slot.sequenceIndex, -1);
    EXPECT_EQ(slot.attachment()->RegionFor(slot)->name, "coin3");
    entry->SetTrackTime(0.3f);
    state.Apply(skeleton);
    EXPECT_EQ(slot.attachment()->RegionFor(slot)->name, "coin2");
    // The frame's own texture coordinates: the second 16 of the 64-texel page.
    EXPECT_NEAR(slot.attachment()->UVs(slot)[2], 16 / 64.0f, 1e-6);
}

// rgba2 keys move the light colour and the dark one together; an inherit key switches how a bone takes
// its parent's transform (the child of a parent scaled 2 is scaled 2 until the key, then 1).
TEST_F(SpineTimelines, TwoColourAndInheritKeys) {
    auto data = Data();
    sp::Skeleton skeleton(data);
    sp::AnimationState state(data);
    auto entry = state.SetAnimation(0, "glint", false);
    entry->SetTrackTime(0.25f);
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();
    const sp::Slot& shine = *skeleton.FindSlot("shine");
    EXPECT_NEAR(shine.color.r, 0.75f, 1e-5);
    EXPECT_NEAR(shine.color.a, 1 - 0.25f * (1 - 128 / 255.0f), 1e-5);
    EXPECT_NEAR(shine.darkColor.r, 0.25f, 1e-5);
    EXPECT_NEAR(shine.darkColor.g, 0.25f * 128 / 255.0f, 1e-5);
    EXPECT_NEAR(shine.darkColor.b, 0.25f * 64 / 255.0f, 1e-5);
    EXPECT_NEAR(skeleton.FindBone("child")->WorldScaleX(), 2, 1e-5);
    entry->SetTrackTime(0.75f);
    state.Apply(skeleton);
    skeleton.UpdateWorldTransform();
    EXPECT_EQ(skeleton.FindBone("child")->inherit, sp::Inherit::NoScale);
    EXPECT_NEAR(skeleton.FindBone("child")->WorldScaleX(), 1, 1e-5);
    skeleton.SetToSetupPose();
    EXPECT_EQ(skeleton.FindBone("child")->inherit, sp::Inherit::Normal);
}

// Events fire as the track passes them, every loop, with the key's values over the event's own; the
// entry's listener and the state's both hear them, and an event at time 0 fires on the first apply.
TEST_F(SpineTimelines, EventsFireAsTheyArePassed) {
    auto data = Data();
    sp::Skeleton skeleton(data);
    sp::AnimationState state(data);
    std::vector<std::string> heard, byState;
    auto entry = state.SetAnimation(0, "walk", true);
    entry->onEvent = [&](const sp::TrackEntry&, const sp::Event& e) {
        heard.push_back(e.data->name + " " + std::to_string(e.intValue) + " " + std::to_string(e.floatValue) + " " + e.stringValue);
    };
    state.onEvent = [&](const sp::TrackEntry& from, const sp::Event& e) {
        EXPECT_EQ(&from, entry.get());
        byState.push_back(e.data->name);
    };
    state.Apply(skeleton);
    for (int i = 0; i < 20; ++i) {
        state.Update(0.05f);
        state.Apply(skeleton);
    }
    // One second of a 0.4 s loop: 0, 0.1, 0.3, 0.4, 0.5, 0.7, 0.8, 0.9.
    const std::vector<std::string> expected = {
        "chime 7 0.000000 low", "step 0 0.500000 left", "step 2 1.500000 ", "chime 7 0.000000 low",
        "step 0 0.500000 left", "step 2 1.500000 ", "chime 7 0.000000 low", "step 0 0.500000 left"};
    EXPECT_EQ(heard, expected);
    EXPECT_EQ(byState.size(), expected.size());
}

}  // namespace
