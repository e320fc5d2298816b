// The prepare waiter: its edge cases against a scripted player, then against the real player on a good
// and a cut file.

#include "engine/VideoPrepareWaiter.h"

#include <gtest/gtest.h>

#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/services/Log.h"
#include "support/VideoClips.h"

namespace {

using namespace player;

// A player whose readiness and errors the test decides.
class ScriptedPlayer : public platform::VideoPlayer {
public:
    bool prepared = false;
    bool isPrepared() const override { return prepared; }
    void Fail(const std::string& message) { RaiseError(message); }
};

class VideoPrepareWaiterTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
    }
    void TearDown() override {
        platform::World::Reset();
        // The quiet switch is static and would otherwise stay on for tests that run later.
        platform::Log::SetQuiet(false);
    }
    platform::LogCapture log;
};

// The waiter starts listening for errors in its first frame and stops after one error. An error
// runs the callback too, but leaves the waiter enabled and still polling for readiness. In the row
// with an error before frame 2 and preparation before frame 4, this gives two callbacks, one error
// line and a disabled waiter. A callback therefore does not by itself mean that the video is
// ready.
TEST_F(VideoPrepareWaiterTest, EdgeCasesAgainstAScriptedPlayer) {
    enum class Act { Prepared, Error };
    struct Step {
        int beforeFrame;  // 1 is the waiter's first frame
        Act act;
    };
    struct Case {
        const char* name;
        std::vector<Step> script;
        bool withCallback;
        int callbacks;
        bool enabledAtEnd;
        int errorLines;
    };
    const Case cases[] = {
        {"prepared at the first frame", {{1, Act::Prepared}}, true, 1, false, 0},
        {"an error before the first frame is not heard", {{1, Act::Error}, {4, Act::Prepared}}, true, 1, false, 0},
        {"an error and no preparation", {{3, Act::Error}}, true, 1, true, 1},
        {"an error, then preparation", {{2, Act::Error}, {4, Act::Prepared}}, true, 2, false, 1},
        {"no callback", {{2, Act::Prepared}}, false, 0, false, 0},
        {"a second error is not heard", {{2, Act::Error}, {3, Act::Error}}, true, 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A waiter left enabled by an earlier row holds a callback that refers to that row's ended
        // `callbacks`, so it must be gone before the next frame runs.
        platform::World::Reset();
        // Error lines are counted per row, but the capture is shared by all rows.
        log.Clear();
        platform::Object* object = platform::Object::Create("VideoPlayer");
        auto* player = object->AddComponent<ScriptedPlayer>();
        auto* waiter = object->AddComponent<VideoPrepareWaiter>();
        int callbacks = 0;
        if (c.withCallback) waiter->onPrepared = [&] { ++callbacks; };
        for (int frame = 1; frame <= 6; ++frame) {
            // Acts come before the step, so an act at frame 1 happens before the waiter has run at
            // all.
            for (const Step& s : c.script)
                if (s.beforeFrame == frame) {
                    if (s.act == Act::Prepared)
                        player->prepared = true;
                    else
                        player->Fail("broken");
                }
            platform::FrameLoop::Step(0.1f);
        }
        EXPECT_EQ(callbacks, c.callbacks);
        EXPECT_EQ(waiter->enabled(), c.enabledAtEnd);
        // The test never hands the player over; the waiter has to find it on its own object.
        EXPECT_EQ(waiter->videoPlayer().get(), player);
        EXPECT_EQ(static_cast<int>(log.Lines(platform::LogLevel::Error).size()), c.errorLines);
        if (c.errorLines) {
            EXPECT_TRUE(log.HasLine("WaitForPrepare broken"));
        }
    }
    // Prepared at once: subscribed in that same frame all the same, so a later error is still logged.
    platform::World::Reset();
    log.Clear();
    platform::Object* object = platform::Object::Create("VideoPlayer");
    auto* player = object->AddComponent<ScriptedPlayer>();
    player->prepared = true;
    auto* waiter = object->AddComponent<VideoPrepareWaiter>();
    int callbacks = 0;
    waiter->onPrepared = [&] { ++callbacks; };
    platform::FrameLoop::Step(0.1f);
    player->Fail("late");
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(log.HasLine("WaitForPrepare late"));
}

TEST_F(VideoPrepareWaiterTest, TheRealPlayerReadiesOnAGoodFileAndReportsACutOne) {
    struct Case {
        std::filesystem::path file;
        bool ready;
        std::string line;
    };
    auto whole = videotest::Clip(320, 240, 2.0);
    auto cut = videotest::Cut(whole, 0.4, "cut.mp4");
    for (const Case& c : {Case{whole, true, ""},
                          Case{cut, false, "WaitForPrepare " + cut.string() + ": Invalid data found when processing input"}}) {
        SCOPED_TRACE(c.file.string());
        platform::World::Reset();
        log.Clear();
        platform::Object* object = platform::Object::Create("VideoPlayer");
        auto* player = object->AddComponent<platform::VideoPlayer>();
        auto* waiter = object->AddComponent<VideoPrepareWaiter>();
        int callbacks = 0;
        std::shared_ptr<platform::Texture2D> texture;
        // Samples the texture at the moment of the callback. One callback arrives for either file,
        // so the texture is what tells success from failure here.
        waiter->onPrepared = [&] {
            ++callbacks;
            texture = player->texture();
        };
        player->SetPlayOnAwake(false);
        player->SetUrl(c.file.string());
        // Prepare is called before the waiter's first frame. The cut file's error is heard all the
        // same, so it has to arrive during a frame step, after the waiter has subscribed; raised
        // inside Prepare it would be lost.
        player->Prepare();
        for (int i = 0; i < 5; ++i) platform::FrameLoop::Step(0.1f);
        EXPECT_EQ(callbacks, 1);
        EXPECT_EQ(texture != nullptr, c.ready);
        if (c.ready) {
            EXPECT_FALSE(waiter->enabled());
            EXPECT_TRUE(log.Lines(platform::LogLevel::Error).empty());
        } else {
            EXPECT_TRUE(waiter->enabled());
            // When the check fails, the first captured line is printed; the emptiness test keeps
            // the index valid.
            EXPECT_TRUE(log.HasLine(c.line)) << (log.Lines().empty() ? "" : log.Lines()[0]);
        }
    }
}

}  // namespace
