#include "platform/audio/AudioOutput.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/OutputLimiter.h"
#include "platform/audio/StreamFeed.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Time.h"
#include "platform/services/Log.h"

namespace platform {

namespace {

// What the device's thread renders: the mix, kept at or below full scale on its way out (the recording
// keeps the mix as it is).
struct DeviceStream {
    AudioMixer* mixer = nullptr;
    OutputLimiter limiter;
};

struct OutputState {
    bool installed = false;
    AudioOutput::Kind kind = AudioOutput::Kind::Null;
    int64_t clock = 0;  // the frame clock: frames rendered up to here
    WavWriter wav;
    std::vector<float> block;
    SDL_AudioDeviceID device = 0;
    std::unique_ptr<DeviceStream> stream;
};

OutputState& State() {
    static auto* state = new OutputState();
    return *state;
}

int64_t FrameClockTarget() {
    return static_cast<int64_t>(std::llround(Time::unscaledTime() * AudioMixer::kFrequency));
}

void StepFrameClock() {
    auto& s = State();
    AudioMixer& mixer = AudioMixer::main();
    if (s.kind == AudioOutput::Kind::Device) {
        mixer.Collect();
        return;
    }
    int64_t target = FrameClockTarget();
    if (target < s.clock) s.clock = target;  // the clock went back: a test started a new world
    int64_t frames = target - s.clock;
    s.clock = target;
    if (frames <= 0) return;
    if (s.kind == AudioOutput::Kind::Recording) {
        s.block.resize(static_cast<size_t>(frames * AudioMixer::kChannels));
        mixer.Render(s.block.data(), frames);
        if (!s.wav.Write(s.block.data(), frames)) {
            Log::Error("Unable to write the sound to " + s.wav.path() + "; recording stops");
            s.wav.Close();
            s.kind = AudioOutput::Kind::Null;
        }
    } else if (mixer.voiceCount() > 0) {
        s.block.resize(static_cast<size_t>(frames * AudioMixer::kChannels));
        mixer.Render(s.block.data(), frames);
    }
    mixer.Collect();
}

void Pause(bool paused) {
    auto& s = State();
    if (s.device) SDL_PauseAudioDevice(s.device, paused ? 1 : 0);
}

// On the device's thread: only the stream handed over when the device opened is touched here.
void DeviceCallback(void* userdata, Uint8* bytes, int length) {
    auto* stream = static_cast<DeviceStream*>(userdata);
    auto* samples = reinterpret_cast<float*>(bytes);
    int frames = length / static_cast<int>(sizeof(float) * AudioMixer::kChannels);
    stream->mixer->Render(samples, frames);
    stream->limiter.Process(samples, frames);
}

// ALSA reports every step of a failed probe on stderr itself ("ALSA lib confmisc.c:855:(parse_card) cannot
// find card '0'", and a dozen more) when the machine has no sound card; the player says that once, in its
// own words. While the device is opened the library's messages are dropped; its default comes back after.
// The library is the one SDL loads (by the same name), so the handler reaches SDL's use of it; without
// the library there is nothing to quiet.
void SilentAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

class QuietAlsa {
public:
    QuietAlsa() {
        library_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library_) return;
        set_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
        if (set_) set_(&SilentAlsaMessage);
    }
    ~QuietAlsa() {
        if (set_) set_(nullptr);  // the library's own handler again
        if (library_) dlclose(library_);
    }
    QuietAlsa(const QuietAlsa&) = delete;
    QuietAlsa& operator=(const QuietAlsa&) = delete;

private:
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    void* library_ = nullptr;
    SetHandler set_ = nullptr;
};

}  // namespace

void AudioOutput::Install() {
    auto& s = State();
    if (s.installed) return;
    s.installed = true;
    s.clock = FrameClockTarget();
    FrameLoop::AddService({StepFrameClock, Pause});
}

bool AudioOutput::OpenDevice() {
    Install();
    Close();
    auto& s = State();
    QuietAlsa quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("No sound device (") + SDL_GetError() + "): the sound is not heard");
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = AudioMixer::kFrequency;
    want.format = AUDIO_F32SYS;
    want.channels = AudioMixer::kChannels;
    want.samples = 1024;
    want.callback = DeviceCallback;
    s.stream = std::make_unique<DeviceStream>();
    s.stream->mixer = &AudioMixer::main();
    want.userdata = s.stream.get();
    SDL_AudioSpec have{};
    // SDL converts to whatever the device takes.
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!s.device) {
        Log::Info(std::string("No sound device (") + SDL_GetError() + "): the sound is not heard");
        s.stream.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    StreamFeed::StartWorker();
    s.kind = Kind::Device;
    SDL_PauseAudioDevice(s.device, FrameLoop::paused() ? 1 : 0);
    return true;
}

bool AudioOutput::StartRecording(const std::string& path) {
    Install();
    Close();
    auto& s = State();
    if (!s.wav.Open(path, AudioMixer::kChannels, AudioMixer::kFrequency)) {
        Log::Error("Unable to write the sound to " + path);
        return false;
    }
    s.kind = Kind::Recording;
    s.clock = FrameClockTarget();
    return true;
}

bool AudioOutput::Close() {
    auto& s = State();
    bool ok = true;
    if (s.kind == Kind::Device) {
        SDL_CloseAudioDevice(s.device);  // waits for a callback in progress
        s.device = 0;
        s.stream.reset();
        StreamFeed::StopWorker();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    } else if (s.kind == Kind::Recording) {
        ok = s.wav.Close();
        if (!ok) Log::Error("Unable to write the sound to " + s.wav.path());
    }
    s.kind = Kind::Null;
    s.clock = FrameClockTarget();
    return ok;
}

AudioOutput::Kind AudioOutput::kind() { return State().kind; }

int64_t AudioOutput::recordedFrames() { return State().wav.frames(); }

}  // namespace platform
