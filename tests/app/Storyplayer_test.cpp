#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "support/AudioPeers.h"
#include "support/LoopbackHttp.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

std::string BuildDir() { return testsupport::BuildDir().string(); }

std::string Player() { return BuildDir() + "/storyplayer"; }

// SDL's video start-up leaves a block of the system's D-Bus library that the leak checker would report.
std::string LeakSuppressions() {
    static testsupport::TempDir dir;
    auto file = dir.path() / "lsan.supp";
    if (!fs::exists(file)) testsupport::WriteFile(file, "leak:libdbus-1.so\n");
    return "suppressions=" + file.string();
}

// Where runs without --data-dir keep their data (and their lock): never the home folder of whoever tests.
std::string DefaultDataHome() {
    static testsupport::TempDir dir;
    return dir.path().string();
}

// The player without a display, whatever the test's environment has.
testsupport::ProcessResult RunPlayer(const std::string& player, std::vector<std::string> args,
                                     std::vector<std::pair<std::string, std::optional<std::string>>> env = {}) {
    testsupport::RunOptions o;
    o.argv = std::move(args);
    o.argv.insert(o.argv.begin(), player);
    o.captureErr = true;
    o.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt},
             {"LSAN_OPTIONS", LeakSuppressions()}, {"XDG_DATA_HOME", DefaultDataHome()}};
    o.env.insert(o.env.end(), env.begin(), env.end());
    return testsupport::Run(o);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The player started beside the test, without a display, as RunPlayer runs it.
std::unique_ptr<testsupport::Process> StartPlayer(std::vector<std::string> args) {
    testsupport::RunOptions o;
    o.argv = std::move(args);
    o.argv.insert(o.argv.begin(), Player());
    o.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt},
             {"LSAN_OPTIONS", LeakSuppressions()}};
    return std::make_unique<testsupport::Process>(o);
}

// The frames and story time of the run's closing log line, "storyplayer: N frames, T s of story time".
std::pair<long, std::string> FramesAndTimeOf(const std::string& log) {
    const std::string head = "storyplayer: ";
    for (size_t at = log.find(head); at != std::string::npos; at = log.find(head, at + 1)) {
        size_t frames = log.find(" frames, ", at);
        size_t seconds = log.find(" s of story time", at);
        size_t line = log.find('\n', at);
        if (frames == std::string::npos || seconds == std::string::npos || seconds > line) continue;
        const std::string count = log.substr(at + head.size(), frames - at - head.size());
        if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos) continue;
        return {std::stol(count), log.substr(frames + 9, seconds - frames - 9)};
    }
    return {-1, ""};
}

TEST(Storyplayer, HeadlessRunPlaysAndWritesLogAndFrames) {
    testsupport::TempDir dir;
    auto out = dir.path() / "out";
    testsupport::WriteFile(dir.path() / "stale", "");
    auto r = RunPlayer(Player(), {"--story", "--frames", "5", "--frame-every", "2", "--out", out.string(), "--data-dir",
                                  (dir.path() / "data").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string log = testsupport::ReadFile(out / "log.txt");
    EXPECT_TRUE(Has(log, "BuildInfo: ")) << log;
    EXPECT_TRUE(Has(log, "LocalPlay: playing chapter chapter-1")) << log;
    EXPECT_FALSE(Has(log, "AppServices")) << log;  // offline: no server, no app services
    EXPECT_TRUE(Has(log, "storyplayer: 5 frames, 0.17 s of story time; output in " + out.string())) << log;
    for (const char* frame : {"frame-000002.png", "frame-000004.png", "frame-000005.png"})
        EXPECT_TRUE(fs::exists(out / frame)) << frame;
    auto size = testsupport::Run({"identify", "-format", "%wx%h", (out / "frame-000005.png").string()});
    EXPECT_EQ(size.out, "1080x1920");
    // The sound of the run, as long as the run: five frames of 1/30 s at 48 kHz.
    EXPECT_EQ(testsupport::Run({"soxi", "-s", (out / "audio.wav").string()}).out, "8000\n");
    EXPECT_EQ(testsupport::Run({"soxi", "-c", (out / "audio.wav").string()}).out, "2\n");
    // The sample story's music has begun to fade in.
    float loudest = 0;
    for (float v : audiotest::ReadFloatWav(out / "audio.wav")) loudest = std::max(loudest, std::abs(v));
    EXPECT_GT(loudest, 0.001f);
}

// The command line as a new user meets it: help on stdout with success, and every mistake named, option
// and value, on stderr with a failure, before anything runs.
TEST(Storyplayer, TheCommandLineSaysWhatIsWrong) {
    testsupport::TempDir dir;
    std::string file = (dir.path() / "a-file").string();
    testsupport::WriteFile(file, "not a folder");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::vector<std::string> err;  // parts of stderr; for success, parts of stdout
    } cases[] = {
        {{"--help"}, 0, {"Usage: storyplayer [OPTIONS]", "--frames", "--out", "--data-dir", "--story", "--window"}},
        {{"-h"}, 0, {"Usage: storyplayer"}},
        {{"--bogus"}, 2, {"--bogus"}},
        {{"--frames"}, 2, {"--frames"}},
        {{"--frames", "x"}, 2, {"--frames", "x"}},
        {{"--frames", "0"}, 2, {"--frames: Value 0 not in range 1 to 1000000"}},
        {{"--frames", "-5"}, 2, {"--frames", "-5"}},
        {{"--frames", "99999999999"}, 2, {"--frames", "99999999999"}},
        {{"--frame-every", "-1"}, 2, {"--frame-every", "-1"}},
        {{"--frames", "3", "extra"}, 2, {"extra"}},
        {{"--out", ""}, 2, {"--out", "empty"}},
        {{"--out", file}, 2, {"--out " + file + ": is a file, not a folder"}},
        {{"--out", "/proc"}, 2, {"--out /proc: cannot be written"}},
        {{"--out", file + "/below"}, 2, {"--out " + file + "/below: cannot be created"}},
        {{"--data-dir", ""}, 2, {"--data-dir", "empty"}},
        {{"--data-dir", file}, 2, {"--data-dir " + file + ": is a file, not a folder"}},
        {{"--data-dir", "/proc/storyplayer"}, 2, {"--data-dir /proc/storyplayer: cannot be created"}},
        {{"--server", "ftp://127.0.0.1"}, 2, {"--server", "ftp://127.0.0.1", "not an http:// or https:// address"}},
        {{"--server", "https://"}, 2, {"--server", "names no host"}},
        {{"--server", "http://:80"}, 2, {"--server", "names no host"}},
        {{"--server", "http://127.0.0.1/x?token=1"}, 2, {"--server", "no query or fragment"}},
        {{"--server", "https://me:secret@127.0.0.1"}, 2, {"--server", "no user or password"}},
        {{"--server", "http://127.0.0.1:8478", "--story"}, 2, {"--server", "--story", "excludes"}},
        {{"--story", ""}, 2, {"--story", "empty"}},
    };
    for (auto& c : cases) {
        auto args = c.args;
        // Options are checked before anything runs, so the output folder of the refused runs stays empty.
        if (c.args[0] != "--out") args.insert(args.begin(), {"--out", (dir.path() / "out").string()});
        auto r = RunPlayer(Player(), args);
        std::string what = c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : "");
        EXPECT_EQ(r.exitCode, c.exitCode) << what << "\n" << r.err;
        for (auto& part : c.err) EXPECT_TRUE(Has(c.exitCode == 0 ? r.out : r.err, part)) << what << ": " << part
                                                                                         << "\n" << r.out << r.err;
        if (c.exitCode == 0) {
            EXPECT_EQ(r.err, "") << what;
        } else {
            EXPECT_FALSE(fs::exists(dir.path() / "out" / "log.txt")) << what;
        }
    }
    // A folder the user may not write (root may write anywhere, so only as another user).
    if (geteuid() != 0) {
        auto locked = dir.path() / "locked";
        fs::create_directories(locked);
        chmod(locked.c_str(), 0555);
        auto r = RunPlayer(Player(), {"--frames", "1", "--out", locked.string()});
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(Has(r.err, "--out " + locked.string() + ": cannot be written")) << r.err;
        chmod(locked.c_str(), 0755);
    }
}

// The usage reads as prose in two columns: each option with the name of its value and nothing else beside
// it, its description wrapped under its own column, no line wider than a terminal.
TEST(Storyplayer, TheHelpReadsCleanly) {
    auto r = RunPlayer(Player(), {"--help"});
    ASSERT_EQ(r.exitCode, 0);
    for (const char* line : {"\n  --story [DIR]     play this story folder offline", "\n  --server URL      the story server",
                             "\n  --ca-file FILE    trust the certificates", "\n  --input FILE      taps and keys"})
        EXPECT_TRUE(Has(r.out, line)) << line << "\n" << r.out;
    EXPECT_FALSE(Has(r.out, "Excludes")) << r.out;
    EXPECT_FALSE(Has(r.out, "FILE:FILE")) << r.out;
    size_t start = 0;
    while (start < r.out.size()) {
        size_t end = r.out.find('\n', start);
        if (end == std::string::npos) end = r.out.size();
        EXPECT_LE(end - start, 100u) << r.out.substr(start, end - start);
        start = end + 1;
    }
}

// A run deletes only what the run before it in that folder wrote (it lists its outputs there), never a
// file of someone else, and refuses to write over one.
TEST(Storyplayer, AnOutputFolderKeepsEveryFileThePlayerDidNotWrite) {
    testsupport::TempDir dir;
    auto out = dir.path() / "out";
    fs::create_directories(out);
    const std::vector<std::string> foreign = {"notes.txt", "frame-999999.png", "log.txt.old", "audio.wav.mine"};
    for (auto& name : foreign) testsupport::WriteFile(out / name, "mine: " + name);
    auto data = (dir.path() / "data").string();
    auto first = RunPlayer(Player(), {"--story", "--frames", "5", "--frame-every", "2", "--out", out.string(), "--data-dir", data});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto second = RunPlayer(Player(), {"--story", "--frames", "3", "--frame-every", "3", "--out", out.string(), "--data-dir", data});
    ASSERT_EQ(second.exitCode, 0) << second.err;
    std::vector<std::string> expected = foreign;
    for (auto name : {"frame-000003.png", "log.txt", "audio.wav", "storyplayer-outputs.txt"}) expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> names;
    for (auto& entry : fs::directory_iterator(out)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, expected);
    for (auto& name : foreign) EXPECT_EQ(testsupport::ReadFile(out / name), "mine: " + name);
    EXPECT_EQ(Has(testsupport::ReadFile(out / "log.txt"), "storyplayer: 5 frames"), false);  // the first run's log went

    // A file of another's where an output goes is not written over: the run fails and says why.
    testsupport::WriteFile(out / "frame-000002.png", "mine");
    auto blocked = RunPlayer(Player(), {"--story", "--frames", "2", "--frame-every", "2", "--out", out.string(), "--data-dir", data});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_TRUE(Has(blocked.err, "Unable to write " + (out / "frame-000002.png").string() +
                                     ": a file the player did not write is in the way"))
        << blocked.err;
    EXPECT_TRUE(Has(blocked.err, "storyplayer: unable to write the output in " + out.string())) << blocked.err;
    EXPECT_TRUE(testsupport::ReadFile(out / "frame-000002.png") == "mine");
}

// A DISPLAY naming no server must not leave the player in SDL's invisible offscreen driver, running with no
// window and no frames: it runs headless and says why.
TEST(Storyplayer, AStaleDisplayFallsBackToHeadlessAndSaysWhy) {
    testsupport::TempDir dir;
    auto out = dir.path() / "out";
    auto r = RunPlayer(Player(), {"--story", "--window", "--frames", "3", "--out", out.string(), "--data-dir",
                                  (dir.path() / "data").string()},
                       {{"DISPLAY", ":97"}, {"XAUTHORITY", (dir.path() / "none").string()}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string log = testsupport::ReadFile(out / "log.txt");
    EXPECT_TRUE(Has(log, "warning: No window: DISPLAY=:97 cannot be opened")) << log;
    EXPECT_TRUE(Has(log, "; running headless")) << log;
    EXPECT_TRUE(Has(log, "storyplayer: 3 frames")) << log;
    EXPECT_TRUE(fs::exists(out / "frame-000003.png"));
}

// An installed copy finds its data beside its executable (share/storyplayer for bin/storyplayer), also when
// the whole installation is moved, and not through the build tree.
TEST(Storyplayer, AnInstalledCopyFindsItsData) {
    testsupport::TempDir dir;
    auto prefix = dir.path() / "prefix";
    auto install = testsupport::Run({"cmake", "--install", BuildDir(), "--prefix", prefix.string()});
    ASSERT_EQ(install.exitCode, 0) << install.out;
    ASSERT_TRUE(fs::exists(prefix / "bin/storyplayer"));
    ASSERT_TRUE(fs::exists(prefix / "share/storyplayer/builtin/build-info.json"));
    // A server to sign in to comes with it.
    auto server = testsupport::Run({(prefix / "bin/storyserver").string(), "--help"});
    EXPECT_EQ(server.exitCode, 0);
    EXPECT_TRUE(Has(server.out, "Usage: storyserver")) << server.out;
    auto moved = dir.path() / "elsewhere";
    fs::rename(prefix, moved);
    auto out = dir.path() / "out";
    auto player = (moved / "bin/storyplayer").string();
    auto r = RunPlayer(player, {"--story", "--frames", "2", "--out", out.string(), "--data-dir", (dir.path() / "data").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string log = testsupport::ReadFile(out / "log.txt");
    std::string buildInfo = testsupport::ReadFile(BuildDir() + "/builtin/build-info.json");
    EXPECT_TRUE(Has(log, "BuildInfo: ")) << log;
    EXPECT_TRUE(Has(log, "LocalPlay: playing chapter chapter-1")) << log;
    EXPECT_FALSE(Has(log, "error:")) << log;
    // Without its data the copy has none: it does not reach into the build tree, and says so before it runs.
    fs::remove_all(moved / "share");
    auto bare = RunPlayer(player, {"--story", "--frames", "2", "--out", out.string(), "--data-dir", (dir.path() / "data").string()});
    EXPECT_EQ(bare.exitCode, 2) << bare.err;
    EXPECT_TRUE(Has(bare.err, "storyplayer: --story (the sample story, " + (moved / "bin/sample-story").string() +
                                  "): does not exist"))
        << bare.err;
}

// A run that could not do its job says why and fails, a refused story folder before anything runs: the
// exit codes and messages of the ways a run goes wrong.
TEST(Storyplayer, ARunThatDidNotDoItsJobFailsAndSaysWhy) {
    testsupport::TempDir dir;
    fs::create_directories(dir.path() / "empty");
    testsupport::WriteFile(dir.path() / "a-file", "not a folder");
    // A story whose drama file is another record (a chapter script), and one whose drama file is no record.
    for (const char* name : {"chapter-story", "garbage-story"}) fs::create_directories(dir.path() / name / "drama");
    fs::copy_file(testsupport::BuildDir() / "sample-story/chapters/chapter1.bin", dir.path() / "chapter-story/drama/story.bin");
    testsupport::WriteFile(dir.path() / "garbage-story/drama/story.bin", "these are not packed records");
    testsupport::WriteFile(dir.path() / "choice7.input", "choice 7   # there are two\n");
    // The sample without its pictures.
    const fs::path noImages = dir.path() / "no-images";
    fs::copy(testsupport::BuildDir() / "sample-story", noImages, fs::copy_options::recursive);
    fs::remove_all(noImages / "images");
    // A server address where nothing answers.
    int port = 0;
    {
        testsupport::LoopbackHttp closed;
        port = closed.Start();
    }
    const std::string deadServer = "http://127.0.0.1:" + std::to_string(port);
    const std::string story = (testsupport::BuildDir() / "sample-story").string();
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        std::string says;  // on stderr
        bool runs;         // the run started, so its log says it too
    } cases[] = {
        {"a missing story folder", {"--story", (dir.path() / "missing").string()}, 2,
         "storyplayer: --story " + (dir.path() / "missing").string() + ": does not exist", false},
        {"an empty story folder", {"--story", (dir.path() / "empty").string()}, 2,
         "storyplayer: --story " + (dir.path() / "empty").string() + ": holds no drama/story.bin", false},
        {"a file for a story folder", {"--story", (dir.path() / "a-file").string()}, 2, "is a file, not a folder", false},
        {"a drama file that is another record", {"--story", (dir.path() / "chapter-story").string()}, 1,
         "storyplayer: the story was not played: drama/story.bin holds no drama record", true},
        {"a drama file that is no record", {"--story", (dir.path() / "garbage-story").string()}, 1,
         "storyplayer: the story was not played: drama/story.bin holds no drama record", true},
        {"a dead server", {"--server", deadServer}, 1, "storyplayer: the run ended before signing in to the server", true},
        {"an input step never reached", {"--story", story, "--input", (dir.path() / "choice7.input").string()}, 1,
         "storyplayer: the input script's step 1 (line 1) \"choice 7\" was never taken", true},
        {"a story without its pictures", {"--story", noImages.string()}, 1,
         "storyplayer: the run missed 11 files: images/sky.png, images/clouds.png, images/glow.png", true},
        {"a story played", {"--story", story}, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto out = dir.path() / "out";
        std::vector<std::string> args = {"--frames", "60", "--frame-every", "0", "--out", out.string(), "--data-dir",
                                         (dir.path() / "data").string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        auto r = RunPlayer(Player(), args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.says.empty())
            EXPECT_FALSE(Has(r.err, "error:")) << r.err;
        else
            EXPECT_EQ(Count(r.err, c.says), 1u) << "said once\n" << r.err;
        std::string log = fs::exists(out / "log.txt") ? testsupport::ReadFile(out / "log.txt") : "";
        EXPECT_EQ(!log.empty(), c.runs) << log;
        if (c.runs && !c.says.empty()) {
            EXPECT_TRUE(Has(log, "error: " + c.says)) << log;
        }
        // Each missing file is named in a warning as it is first missed, once.
        EXPECT_EQ(Count(r.err, "warning: Missing resource images/sky.png:"), c.args[1] == noImages.string() ? 1u : 0u);
        fs::remove_all(out);
    }
}

// Ctrl-C ends a headless run the way its last frame would: the last frame saved, the closing log line, and
// a sound file as long as the frames that ran. Whatever frame the signal lands on, the story time of the
// closing line is the length of the WAV. The process then exits as the shell expects of one the signal
// ended: 128 + the signal.
TEST(Storyplayer, SigintEndsAHeadlessRunWithItsFramesSoundAndLogWhole) {
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        testsupport::TempDir dir;
        auto out = dir.path() / "out";
        auto player = StartPlayer({"--story", "--frames", "1000000", "--frame-every", "0", "--out", out.string(),
                                   "--data-dir", (dir.path() / "data").string()});
        ASSERT_TRUE(player->WaitForLine("LocalPlay: playing chapter")) << player->err();
        player->Signal(signal);
        ASSERT_EQ(player->Wait(), signal == SIGINT ? 130 : 143) << player->err();
        std::string log = testsupport::ReadFile(out / "log.txt");
        EXPECT_TRUE(Has(log, std::string("storyplayer: stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"))) << log;
        auto [frames, seconds] = FramesAndTimeOf(log);
        ASSERT_GT(frames, 0) << log;
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06ld.png", frames);
        EXPECT_TRUE(fs::exists(out / name)) << name;
        // Frames of 1/30 s at 48 kHz: 1600 samples each.
        EXPECT_EQ(testsupport::Run({"soxi", "-s", (out / "audio.wav").string()}).out, std::to_string(frames * 1600) + "\n");
        auto duration = testsupport::Run({"soxi", "-D", (out / "audio.wav").string()});
        ASSERT_EQ(duration.exitCode, 0);
        EXPECT_NEAR(std::stod(duration.out), std::stod(seconds), 0.005) << duration.out << " against " << seconds;
    }
}

// Even a kill leaves a sound file that reads: its header counts what was written so far.
TEST(Storyplayer, AKilledRunStillLeavesAReadableWav) {
    testsupport::TempDir dir;
    auto out = dir.path() / "out";
    // A tap in a corner at frame 10 says in the log that the frames before it have run.
    testsupport::WriteFile(dir.path() / "input.txt", "10 tap 0 0\n");
    auto player = StartPlayer({"--story", "--frames", "1000000", "--out", out.string(), "--data-dir",
                               (dir.path() / "data").string(), "--input", (dir.path() / "input.txt").string()});
    ASSERT_TRUE(player->WaitForLine("input: frame 10 tap")) << player->err();
    player->Signal(SIGKILL);
    EXPECT_EQ(player->Wait(), 128 + SIGKILL);
    auto samples = testsupport::Run({"soxi", "-s", (out / "audio.wav").string()});
    ASSERT_EQ(samples.exitCode, 0);
    EXPECT_GT(std::stol(samples.out), 0) << "the sound of the frames before the kill";
    EXPECT_EQ(std::stol(samples.out) % 1600, 0) << "whole frames of sound";
}

// Two players on one data folder would overwrite each other's saves: the second one refuses, names the
// folder and the one using it, and leaves the first one's outputs alone. Once the first has ended, the
// folder is free again.
TEST(Storyplayer, ASecondPlayerOnTheSameDataFolderIsRefused) {
    testsupport::TempDir dir;
    const std::string data = (dir.path() / "data").string();
    auto out = dir.path() / "out";
    auto first = StartPlayer({"--story", "--frames", "1000000", "--out", out.string(), "--data-dir", data});
    ASSERT_TRUE(first->WaitForLine("LocalPlay: playing chapter")) << first->err();
    const std::string pid = testsupport::ReadFile(fs::path(data) / "storyplayer.lock");

    for (const auto& second : {out, dir.path() / "out2"}) {
        auto r = RunPlayer(Player(), {"--story", "--frames", "2", "--out", second.string(), "--data-dir", data});
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_TRUE(Has(r.err, "storyplayer: the data folder " + data + " is in use by another player (process " +
                                   pid.substr(0, pid.find('\n')) + "); one player at a time"))
            << r.err;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "out2")) << "a refused player writes nothing";
    first->Signal(SIGTERM);
    ASSERT_EQ(first->Wait(), 128 + SIGTERM) << first->err();
    EXPECT_TRUE(Has(testsupport::ReadFile(out / "log.txt"), "storyplayer: stopped by SIGTERM"));

    auto after = RunPlayer(Player(), {"--story", "--frames", "2", "--out", (dir.path() / "out3").string(), "--data-dir", data});
    EXPECT_EQ(after.exitCode, 0) << after.err;
}

}  // namespace
