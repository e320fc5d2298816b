/*
 * Checks that the shared routine host, reached through static calls, steps a routine once per
 * headless frame, and that a later start brings up a new host after the old one's object was
 * destroyed.
 */
#include "platform/core/RoutineHost.h"

#include "platform/WorldFixture.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Routine.h"

using namespace platform;

namespace {

Routine CountFrames(int* frames) {
    for (;;) {
        ++*frames;
        co_await Wait::NextFrame();
    }
}

class RoutineHostTest : public WorldTest {};

TEST_F(RoutineHostTest, RoutineHostIsRemadeAfterItsObjectIsDestroyed) {
    int frames = 0;
    auto handle = RoutineHost::StartRoutine(CountFrames(&frames));
    EXPECT_EQ(frames, 1);  // first step inside the start call
    HeadlessDriver::Run(2);
    EXPECT_EQ(frames, 3);
    RoutineHost::StopRoutine(handle);
    HeadlessDriver::Run(1);
    EXPECT_EQ(frames, 3);

    Destroy(RoutineHost::host->object());
    HeadlessDriver::Run(1);
    EXPECT_FALSE(RoutineHost::host);
    int more = 0;
    auto again = RoutineHost::StartRoutine(CountFrames(&more));
    EXPECT_TRUE(RoutineHost::host);
    EXPECT_TRUE(again.running());
    // The start call already counted 1, so a single frame makes it 2.
    HeadlessDriver::Run(1);
    EXPECT_EQ(more, 2);
}

}  // namespace
