// storyplayer: runs the app. Headless by default (a given number of frames, log written to an output
// folder); in an SDL2 window with --window when a display exists.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "app/AppScenes.h"
#include "app/SampleStoryStart.h"
#include "engine/Init.h"
#include "platform/audio/AudioOutput.h"
#include "platform/services/Files.h"
#include "platform/core/FrameLoop.h"
#include "platform/graphics/PngWriter.h"
#include "platform/core/HeadlessDriver.h"
#include "platform/services/Log.h"
#include "platform/services/OpenUrl.h"
#include "platform/core/Time.h"
#include "platform/core/WindowDriver.h"
#include "platform/services/AppSdks.h"
#include "platform/web/WebRequest.h"
#include "util/Numbers.h"

namespace {

struct Options {
    int frames = 90;
    bool framesGiven = false;
    std::string dataDir;
    std::string storyDir;
    std::string outDir = "out";
    bool window = false;
    int frameEvery = 30;  // headless: write every n-th frame as PNG (0: only the last)
    std::string caFile;    // extra trust for https: the certificates of this file
    std::optional<std::string> deepLink;
};

std::string Seconds(double s) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, s, std::chars_format::fixed, 2);
    return std::string(buf, r.ptr);
}

void SaveFrame(const platform::FrameBuffer& frame, const std::string& outDir, int64_t number) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(number));
    std::string path = platform::Files::Join(outDir, name);
    if (!platform::PngWriter::Write(path, frame.pixels.data(), frame.pixels.size(), frame.width, frame.height, false))
        platform::Log::Error("Unable to write " + path);
}

// A headless run writes its log, frames and sound into the output folder, replacing those of an earlier run.
void PrepareHeadlessOutput(const std::string& outDir) {
    platform::Files::CreateDirectories(outDir);
    std::string logPath = platform::Files::Join(outDir, "log.txt");
    platform::Files::Delete(logPath);
    platform::Files::Delete(platform::Files::Join(outDir, "audio.wav"));
    for (const std::string& name : platform::Files::List(outDir))  // frames of an earlier run
        if (name.rfind("frame-", 0) == 0 && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
            platform::Files::Delete(platform::Files::Join(outDir, name));
    platform::Log::SetFile(logPath);
}

void Usage() {
    std::fprintf(stderr,
                 "usage: storyplayer [--frames N] [--data-dir DIR] [--story DIR] [--out DIR] [--frame-every N] [--window]\n"
                 "                   [--ca-file FILE] [--deep-link URL]\n"
                 "  --frames N      frames to run (headless; 0 in a window: until it is closed), default 90\n"
                 "  --data-dir DIR  the player's data folder (saves, settings, downloads); default the XDG one\n"
                 "  --story DIR     the story folder to play, default the sample story of the build\n"
                 "  --out DIR       where a headless run writes its log and frames, default ./out\n"
                 "  --frame-every N headless: write every N-th frame as PNG (0: only the last), default 30\n"
                 "  --window        show the player in a window when a display exists\n"
                 "  --ca-file FILE  trust the certificates in FILE for https (default: $STORYPLAYER_CA_FILE)\n"
                 "  --deep-link URL a deferred app link, as the social SDK would hand it over\n");
}

bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--frames") {
            if (!value(v)) return false;
            auto n = player::ParseInt32(v);
            if (!n || *n < 0) return false;
            o.frames = *n;
            o.framesGiven = true;
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--story") {
            if (!value(o.storyDir)) return false;
        } else if (a == "--out") {
            if (!value(o.outDir)) return false;
        } else if (a == "--frame-every") {
            if (!value(v)) return false;
            auto n = player::ParseInt32(v);
            if (!n || *n < 0) return false;
            o.frameEvery = *n;
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--ca-file") {
            if (!value(o.caFile)) return false;
        } else if (a == "--deep-link") {
            if (!value(v)) return false;
            o.deepLink = v;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        Usage();
        return 2;
    }
    if (!options.dataDir.empty()) {
        platform::Paths::SetPersistentDataPath(options.dataDir);
        platform::Paths::SetTemporaryCachePath(platform::Files::Join(options.dataDir, "cache"));
    }
    if (!options.storyDir.empty()) player::app::SampleStoryStart::storyDir = options.storyDir;
    if (!options.caFile.empty()) platform::WebRequest::SetDefaultCaFile(options.caFile);
    if (options.deepLink) platform::DeepLink::Set(options.deepLink);
    bool windowed = options.window && platform::WindowDriver::DisplayAvailable();
    if (!windowed) PrepareHeadlessOutput(options.outDir);

    player::app::RegisterScenes();
    player::Init::Install();

    int frames = 0;
    if (windowed) {
        platform::AudioOutput::OpenDevice();  // without one, the sound goes to the null sink
        platform::UrlOpener::SetWindowInUse(true);
        platform::WindowDriver::Options w;
        w.maxFrames = options.framesGiven ? options.frames : 0;
        if (!platform::WindowDriver::Run(w, &frames)) {
            windowed = false;
            platform::UrlOpener::SetWindowInUse(false);
            platform::AudioOutput::Close();
            PrepareHeadlessOutput(options.outDir);  // the window could not open: run headless after all
        }
    }
    if (!windowed) {
        // The sound of every frame, sample by sample, beside the frames.
        platform::AudioOutput::StartRecording(platform::Files::Join(options.outDir, "audio.wav"));
        // Frames are saved after everything else has drawn into the frame buffer.
        platform::FrameLoop::SetFrameBufferWanted(true);
        platform::FrameLoop::AddRenderHook(
            [&options](platform::FrameBuffer& frame) {
                auto n = platform::Time::frameCount();
                if (options.frameEvery > 0 && n % options.frameEvery == 0) SaveFrame(frame, options.outDir, n);
            },
            1 << 20);
        if (options.window) platform::Log::Warning("No display: running headless");
        frames = platform::HeadlessDriver::Run(options.frames);
        if (frames > 0 && (options.frameEvery == 0 || frames % options.frameEvery != 0))
            SaveFrame(platform::FrameLoop::frameBuffer(), options.outDir, frames);
        platform::Log::Info("storyplayer: " + std::to_string(frames) + " frames, " +
                            Seconds(platform::Time::time()) + " s; output in " + options.outDir);
    }
    platform::AudioOutput::Close();
    platform::Log::SetFile("");
    return 0;
}
