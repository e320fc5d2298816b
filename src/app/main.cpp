// storyplayer: runs the app against its story server, or a story folder offline (--story). Headless by
// default (a given number of frames; log, frames and sound written to an output folder); in an SDL2 window
// with --window when a display exists.

#include <signal.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/InputScript.h"
#include "app/OnScreen.h"
#include "app/OutputFolder.h"
#include "app/screens/AppScenes.h"
#include "app/services/AppLauncher.h"
#include "app/services/AppServices.h"
#include "app/services/LocalPlay.h"
#include "config/ScrambledConstants.h"
#include "engine/Init.h"
#include "platform/audio/AudioOutput.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/core/Time.h"
#include "platform/core/WindowDriver.h"
#include "platform/graphics/PngWriter.h"
#include "platform/services/AppSdks.h"
#include "platform/services/FileWriter.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "platform/services/OpenUrl.h"
#include "platform/services/Random.h"
#include "platform/services/StoreSdk.h"
#include "platform/web/WebRequest.h"
#include "platform/web/WebTransport.h"
#include "storage/resources/ResourceProvider.h"

namespace {

using player::app::CommandLine;
using player::app::OutputFolder;

std::string Seconds(double s) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, s, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}

// Before anything has run: what is wrong with an option, and the exit code of a bad option value.
int Refuse(const std::string& option, const std::string& value, const std::string& why) {
    std::fprintf(stderr, "storyplayer: %s %s: %s\n", option.c_str(), value.c_str(), why.c_str());
    return 2;
}

// A headless run: its outputs go into the folder and are listed there; the first one that cannot be
// written ends the run, which then fails.
class HeadlessOutput {
public:
    explicit HeadlessOutput(OutputFolder& folder) : folder_(folder) {}

    bool Start() {
        std::string why;
        std::string log = folder_.Register("log.txt", &why);
        if (log.empty()) return Fail("log.txt", why);
        if (!platform::Log::SetFile(log)) return Fail("log.txt");
        // The sound of every frame, sample by sample, beside the frames.
        std::string audio = folder_.Register("audio.wav", &why);
        if (audio.empty()) return Fail("audio.wav", why);
        if (!platform::AudioOutput::StartRecording(audio)) return Fail("audio.wav");
        return true;
    }

    void SaveFrame(const platform::FrameBuffer& frame, int64_t number) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(number));
        std::string why;
        std::string path = folder_.Register(name, &why);
        if (path.empty()) {
            Fail(name, why);
        } else if (!platform::PngWriter::Write(path, frame.pixels.data(), frame.pixels.size(), frame.width,
                                               frame.height, false)) {
            Fail(name);
        }
    }

    // Closes the sound and the log; whether everything was written.
    bool Finish() {
        if (!platform::AudioOutput::Close()) Fail("audio.wav");
        if (!platform::Log::SetFile("")) Fail("log.txt");
        return ok_ && folder_.listed();
    }

    bool ok() const { return ok_; }

private:
    bool Fail(const std::string& name, const std::string& why = "") {
        if (ok_)
            platform::Log::Error("Unable to write " + platform::Files::Join(folder_.folder(), name) +
                                 (why.empty() ? "" : ": " + why));
        ok_ = false;
        platform::FrameLoop::RequestQuit();
        return false;
    }

    OutputFolder& folder_;
    bool ok_ = true;
};

// Opens the output folder and starts writing into it; 0, or the exit code when it cannot be used.
int StartHeadless(const CommandLine& options, OutputFolder& folder, HeadlessOutput& output) {
    if (auto why = folder.Open(options.outDir)) return Refuse("--out", options.outDir, *why);
    if (!output.Start()) {
        output.Finish();
        std::fprintf(stderr, "storyplayer: unable to write the output in %s\n", options.outDir.c_str());
        return 1;
    }
    return 0;
}

// What a headless run left undone that it was there to do, each as a line for the log: a start-up dialog
// it ended at, a server it never signed in to, a story that could not be played, files of the story that
// were missing (shown as nothing), steps of its input script it never took. Any of them fails the run.
std::vector<std::string> Unfinished(const CommandLine& options, const player::app::InputScript::Stepper* steps) {
    std::vector<std::string> undone;
    if (std::optional<std::string> dialog = player::app::OpenStartupDialog())
        undone.push_back("the run ended at the dialog \"" + *dialog + "\"");
    if (options.offline) {
        if (const auto& failure = player::app::LocalPlay::failure())
            undone.push_back("the story was not played: " + *failure);
    } else if (player::AppServices* app = player::AppLauncher::services(); !app || !app->signedIn()) {
        undone.push_back("the run ended before signing in to the server");
    }
    if (const auto& missed = player::ResourceProvider::missed(); !missed.empty()) {
        std::string names;
        for (const std::string& path : missed) names += (names.empty() ? "" : ", ") + path;
        undone.push_back("the run missed " + std::to_string(missed.size()) + (missed.size() == 1 ? " file: " : " files: ") +
                         names);
    }
    if (steps && !steps->done()) undone.push_back("the input script's " + steps->Waiting() + " was never taken");
    return undone;
}

// Runs the frames of a headless run; the exit code.
int RunHeadless(const CommandLine& options, HeadlessOutput& output, const player::app::InputScript::Stepper* steps) {
    // Frames are saved after everything else has drawn into the frame buffer.
    platform::FrameLoop::SetFrameBufferWanted(true);
    platform::FrameLoop::AddRenderHook(
        [&](platform::FrameBuffer& frame) {
            auto n = platform::Time::frameCount();
            if (options.frameEvery > 0 && n % options.frameEvery == 0) output.SaveFrame(frame, n);
        },
        1 << 20);
    int frames = 0;
    if (options.offline) {
        frames = platform::HeadlessDriver::Run(options.frames);
    } else {
        // Frames run as fast as they go; while the network has an exchange open, a frame waits a little
        // for it, so a loopback answer takes a few frames rather than thousands.
        while (frames < options.frames && !platform::FrameLoop::quitRequested()) {
            platform::HeadlessDriver::Step();
            ++frames;
            auto transport = platform::WebTransport::Current();
            if (transport->activeCount() > 0) transport->WaitForActivity(5);
        }
    }
    if (output.ok() && frames > 0 && (options.frameEvery == 0 || frames % options.frameEvery != 0))
        output.SaveFrame(platform::FrameLoop::frameBuffer(), frames);
    if (output.ok())
        platform::Log::Info("storyplayer: " + std::to_string(frames) + " frames, " + Seconds(platform::Time::time()) +
                            " s of story time; output in " + options.outDir);
    platform::FileWriter::Flush();  // a failed save is in the log before it closes
    // A run that ends at a start-up dialog (no server, a failed download), before signing in, without its
    // story or with steps of its script left did not do its job: it fails, and says why, once (the log goes
    // to stderr as well).
    std::vector<std::string> undone = Unfinished(options, steps);
    for (const std::string& why : undone) platform::Log::Error("storyplayer: " + why);
    if (!output.Finish()) {
        std::fprintf(stderr, "storyplayer: unable to write the output in %s\n", options.outDir.c_str());
        return 1;
    }
    return undone.empty() ? 0 : 1;
}

// One player per data folder: two would overwrite each other's saves. The lock is held until the process
// ends. 0, or the exit code of a player refused because another one has the folder.
constexpr int kDataFolderInUse = 3;

int LockDataFolder(std::unique_ptr<platform::FolderLock>& lock) {
    const std::string folder = platform::Paths::PersistentDataPath();
    auto result = platform::FolderLock::Acquire(folder);
    switch (result.outcome) {
        case platform::FolderLock::Outcome::Locked:
            lock = std::move(result.lock);
            return 0;
        case platform::FolderLock::Outcome::Held: {
            std::string holder = result.holder ? " (process " + std::to_string(*result.holder) + ")" : "";
            std::fprintf(stderr, "storyplayer: the data folder %s is in use by another player%s; one player at a time\n",
                         folder.c_str(), holder.c_str());
            return kDataFolderInUse;
        }
        case platform::FolderLock::Outcome::Unavailable:
            // A folder that takes no lock (read-only, say) still plays, as before; it just cannot tell.
            platform::Log::Warning("The data folder " + folder + " cannot be locked (" + result.why +
                                   "); another player there would go unnoticed");
            return 0;
    }
    return 0;
}

// Ctrl-C (SIGINT) or SIGTERM ends a run the way its last frame does: the last frame, the sound file and
// the log line are all finished; the process then exits as the shell expects of one the signal ended
// (128 + the signal: 130, 143). A second signal ends the process at once.
volatile std::sig_atomic_t stopSignal = 0;

void OnStopSignal(int signal) {
    if (stopSignal != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    stopSignal = signal;
}

void StopOnSignals() {
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    platform::FrameLoop::AddPollHook([] {
        if (stopSignal == 0 || platform::FrameLoop::quitRequested()) return;
        platform::Log::Info(std::string("storyplayer: stopped by ") + (stopSignal == SIGINT ? "SIGINT" : "SIGTERM"));
        platform::FrameLoop::RequestQuit();
    });
}

// Ends what plays, while the world and the engine's lists are still there; the saves it made on the way
// out are on disk before the process ends.
void StopPlaying() {
    player::app::LocalPlay::Stop();
    player::AppLauncher::Reset();
    player::Init::Reset();
    platform::FileWriter::Flush();
}

// The exit code of a run that went its way: `code`, or the shell's code of the signal that stopped it.
int ExitCode(int code) { return stopSignal != 0 ? 128 + stopSignal : code; }

}  // namespace

int main(int argc, char** argv) {
    int exitCode = 0;
    auto parsed = CommandLine::Parse(argc, argv, exitCode);
    if (!parsed) return exitCode;
    const CommandLine& options = *parsed;

    if (!options.dataDir.empty()) {
        if (auto why = player::app::UnusableFolder(options.dataDir)) return Refuse("--data-dir", options.dataDir, *why);
        platform::Paths::SetPersistentDataPath(options.dataDir);
        platform::Paths::SetTemporaryCachePath(platform::Files::Join(options.dataDir, "cache"));
    }
    if (options.offline) {
        // The folder is checked before anything runs, as the data folder is.
        std::string story = options.storyDir.empty()
                                ? platform::Files::Join(platform::Paths::ApplicationDataPath(), "sample-story")
                                : options.storyDir;
        if (auto why = player::app::UnusableStoryFolder(story))
            return Refuse("--story", options.storyDir.empty() ? "(the sample story, " + story + ")" : story, *why);
        player::app::LocalPlay::storyDir = options.storyDir;
    }
    if (!options.serverUrl.empty()) {
        // The story server's layout under one address; the client's id and secret stay the build's.
        player::ServerSettings server;
        auto addresses = player::app::AddressesUnder(options.serverUrl);
        server.apiUrl = addresses.api;
        server.tokenUrl = addresses.token;
        server.clientId = "2";
        server.clientSecret = player::ScrambledConstants::ClientSecret().value_or("");
        player::AppServices::server = server;
    }
    std::optional<player::app::InputScript> input;
    if (!options.inputFile.empty()) {
        std::string error;
        input = player::app::InputScript::Load(options.inputFile, error);
        if (!input) {
            std::fprintf(stderr, "storyplayer: --input %s\n", error.c_str());
            return 2;
        }
    }
    if (options.seed) {
        platform::Random::SetDefaultSeed(*options.seed);
        platform::Random::SeedGlobal(*options.seed);
    }
    if (!options.caFile.empty()) platform::WebRequest::SetDefaultCaFile(options.caFile);
    if (options.deepLink) platform::DeepLink::Set(options.deepLink);
    if (!options.fakeStore.empty()) {
        std::string error;
        auto store = platform::FakeStoreSdk::FromFile(options.fakeStore, error);
        if (!store) {
            std::fprintf(stderr, "storyplayer: --fake-store %s\n", error.c_str());
            return 2;
        }
        platform::StoreSdk::SetCurrent(store);
    }

    // Before the output folder is opened: a refused player touches nothing of the one that runs.
    std::unique_ptr<platform::FolderLock> dataLock;
    if (int code = LockDataFolder(dataLock)) return code;
    StopOnSignals();

    std::string whyNoWindow;
    bool windowed = options.window && platform::WindowDriver::DisplayAvailable(&whyNoWindow);
    OutputFolder folder;
    HeadlessOutput output(folder);
    // A headless run has its folder and log before anything starts, so the start-up is in the log.
    if (!windowed)
        if (int code = StartHeadless(options, folder, output)) return code;

    player::app::RegisterScenes(options.offline ? player::app::Scenes::Offline : player::app::Scenes::App);
    player::Init::Install();
    // Once every scene is loaded: the app services, or the local story with no server.
    if (options.offline)
        player::Init::launcher = [] { player::app::LocalPlay::Start(); };
    else
        player::AppLauncher::Install();
    std::shared_ptr<const player::app::InputScript::Stepper> steps;
    if (input) steps = player::app::InputScript::Install(std::move(*input), player::app::PlayerScreen());

    if (windowed) {
        platform::AudioOutput::OpenDevice();  // without one, the sound goes to the null sink
        platform::UrlOpener::SetWindowInUse(true);
        platform::WindowDriver::Options w;
        w.maxFrames = options.framesGiven ? options.frames : 0;
        int frames = 0;
        if (platform::WindowDriver::Run(w, &frames)) {
            StopPlaying();
            platform::AudioOutput::Close();
            return ExitCode(0);
        }
        // The window could not open: run headless after all.
        platform::UrlOpener::SetWindowInUse(false);
        platform::AudioOutput::Close();
        if (int code = StartHeadless(options, folder, output)) return code;
        whyNoWindow = "the window could not be opened (see above)";
    }
    if (options.window) platform::Log::Warning("No window: " + whyNoWindow + "; running headless");
    int code = RunHeadless(options, output, steps.get());
    StopPlaying();
    return ExitCode(code);
}
