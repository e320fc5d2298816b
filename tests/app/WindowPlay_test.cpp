// The player in a window, tried as a new user would: on a virtual display, a hand (xdotool) presses Space
// through the first lines and clicks the first choice; the log shows the pick.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/TestSupport.h"

namespace {

std::string Player() {
    const char* build = std::getenv("PLAYER_BUILD_DIR");
    return std::string(build ? build : "build/test") + "/storyplayer";
}

TEST(WindowPlay, SpaceAndAClickPlayUpToThePick) {
    for (const char* tool : {"/usr/bin/xvfb-run", "/usr/bin/xdotool"})
        if (!std::filesystem::exists(tool)) GTEST_SKIP() << tool << " is missing; scripts/setup installs it";
    testsupport::TempDir dir;
    auto log = dir.path() / "log.txt";
    // The display is as tall as the window needs to be shown at its size, so a click lands where the
    // headless run places the first choice (540, 1034 from the bottom-left: 886 from the top).
    const std::string script = R"(
"$PLAYER" --story --window --data-dir "$DATA" >"$LOG" 2>&1 &
player=$!
trap 'kill $player 2>/dev/null' EXIT
# The hand waits for what it sees in the log; its limits only end a run that would never get there.
wid=$(timeout 300 xdotool search --sync --name '^storyplayer$' | head -n 1)
[ -n "$wid" ] || { echo "no window"; exit 1; }
xdotool windowfocus --sync "$wid" || true
waited=0
until grep -q 'LocalPlay: choices shown' "$LOG"; do
  xdotool key --clearmodifiers space
  sleep 0.8; waited=$((waited + 1))
  [ $waited -lt 400 ] || { echo "no choices"; exit 1; }
done
# The choices take input once they have come in, however slowly the frames run: the hand clicks until
# the pick shows.
waited=0
until grep -q 'LocalPlay: choice ' "$LOG"; do
  xdotool mousemove --window "$wid" 540 886 click 1
  sleep 0.5; waited=$((waited + 1))
  [ $waited -lt 600 ] || { echo "no pick"; exit 1; }
done
echo picked
)";
    testsupport::WriteFile(dir.path() / "try.sh", script);
    auto r = testsupport::Run({"/usr/bin/env", "PLAYER=" + Player(), "DATA=" + (dir.path() / "data").string(),
                               "LOG=" + log.string(), "/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1200x2140x24", "/bin/sh",
                               (dir.path() / "try.sh").string()});
    std::string played = testsupport::ReadFile(log);
    EXPECT_EQ(r.exitCode, 0) << r.out << played;
    EXPECT_NE(r.out.find("picked"), std::string::npos) << r.out << played;
    EXPECT_NE(played.find("LocalPlay: choice pick-river -> river"), std::string::npos) << played;
    // Without a sound card the player says so once, and the sound library's own probe stays quiet.
    EXPECT_EQ(played.find("ALSA lib"), std::string::npos) << played;
}

}  // namespace
