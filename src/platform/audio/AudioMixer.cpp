#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/audio/AudioLock.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/Resampler.h"
#include "platform/audio/SoundFile.h"
#include "platform/audio/StreamFeed.h"

namespace platform {

struct AudioMixer::Voice {
    VoiceId id = 0;
    const void* owner = nullptr;
    bool oneShot = false;
    std::shared_ptr<AudioClip> clip;
    int channels = 1;
    int frequency = kFrequency;
    int64_t length = 0;
    std::shared_ptr<StreamFeed> feed;       // streaming clips
    std::shared_ptr<SampleFeed> sampleFeed;  // feed voices, which have no clip
    bool bypassMaster = false;
    std::unique_ptr<Resampler> resampler;   // other rates, more than two channels
    int64_t position = 0;                   // the next input frame
    double silentCarry = 0;                 // part of a frame, while a destroyed clip plays as silence
    bool loop = false;
    float volume = 1.0f;
    float scale = 1.0f;
    float gain = 0.0f;  // what the last block ended at
    bool gainSet = false;
    bool inputEnded = false;
    bool finished = false;
    // Stopped: heard for kStopRampFrames more, its gain going from `stopFrom` to 0, then finished. It no
    // longer belongs to its owner and no longer answers to its id.
    bool stopping = false;
    int64_t stopLeft = 0;
    float stopFrom = 0.0f;
    const void* stoppedBy = nullptr;  // the owner it had
    // Started while a voice of its owner ramps out (a restart, the same track handed to a new clip): it
    // ramps in over those same frames, so the two cross-fade instead of adding up.
    int64_t rampInLeft = 0;
};

namespace {

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

}  // namespace

AudioMixer& AudioMixer::main() {
    static auto* mixer = new AudioMixer();
    AudioOutput::Install();
    return *mixer;
}

AudioMixer::AudioMixer() { parameters_[kMasterVolume] = 0.0f; }
AudioMixer::~AudioMixer() = default;

float AudioMixer::Gain(float decibels) {
    if (!(decibels > kSilenceDecibels)) return 0.0f;
    return static_cast<float>(std::pow(10.0, static_cast<double>(decibels) / 20.0));
}

bool AudioMixer::SetFloat(const std::string& name, float decibels) {
    if (!std::isfinite(decibels)) return false;
    std::lock_guard<std::mutex> lock(detail::AudioMutex());
    auto it = parameters_.find(name);
    if (it == parameters_.end()) return false;
    it->second = decibels;
    return true;
}

bool AudioMixer::GetFloat(const std::string& name, float& decibels) const {
    std::lock_guard<std::mutex> lock(detail::AudioMutex());
    auto it = parameters_.find(name);
    if (it == parameters_.end()) return false;
    decibels = it->second;
    return true;
}

AudioMixer::Voice* AudioMixer::Find(VoiceId id) const {
    if (id == 0) return nullptr;
    for (auto& v : voices_)
        if (v->id == id && !v->stopping) return v.get();
    return nullptr;
}

// A voice that was heard ramps out; one that was not yet heard, or is silent already, has nothing to ramp
// and goes at once (true: remove it now).
bool AudioMixer::BeginStop(Voice& v) {
    if (v.stopping) return false;
    if (!v.gainSet || v.gain == 0.0f || v.finished) return true;
    v.stopping = true;
    v.stopLeft = kStopRampFrames;
    v.stopFrom = v.gain;
    v.stoppedBy = v.owner;
    v.owner = nullptr;
    return false;
}

AudioMixer::VoiceId AudioMixer::StartVoice(const VoiceStart& start) {
    if (!start.clip) return 0;
    auto voice = std::make_unique<Voice>();
    voice->owner = start.owner;
    voice->oneShot = start.oneShot;
    voice->clip = start.clip;
    voice->channels = start.clip->channels();
    voice->frequency = start.clip->frequency();
    voice->length = start.clip->samples();
    voice->loop = start.loop;
    voice->volume = Clamp01(start.volume);
    voice->scale = std::isfinite(start.scale) && start.scale > 0 ? start.scale : 0.0f;
    voice->position = std::clamp<int64_t>(start.start, 0, std::max<int64_t>(0, voice->length));
    if (start.clip->streaming() && !start.clip->destroyed()) {
        // Each voice reads the clip's source with a reader of its own; opening it reads the header, so it is
        // done here, outside the lock.
        std::string error;
        auto file = SoundFile::Open(start.clip->source(), error);
        if (!file) return 0;
        voice->channels = std::max(1, file->channels());
        voice->feed = StreamFeed::Create(start.clip, std::move(file), voice->position, start.loop);
    }
    if (voice->frequency != kFrequency || voice->channels > 2) {
        voice->resampler = Resampler::Create(voice->channels, voice->frequency, kFrequency);
        if (!voice->resampler) return 0;
    }
    std::lock_guard<std::mutex> lock(detail::AudioMutex());
    for (auto& v : voices_)
        if (v->stopping && v->stoppedBy == start.owner && start.owner && !v->finished)
            voice->rampInLeft = std::max(voice->rampInLeft, v->stopLeft);
    voice->id = nextId_++;
    VoiceId id = voice->id;
    voices_.push_back(std::move(voice));
    return id;
}

AudioMixer::VoiceId AudioMixer::StartFeedVoice(std::shared_ptr<SampleFeed> feed, const void* owner, float volume,
                                               bool bypassMaster) {
    if (!feed) return 0;
    auto voice = std::make_unique<Voice>();
    voice->owner = owner;
    voice->channels = kChannels;
    voice->sampleFeed = std::move(feed);
    voice->bypassMaster = bypassMaster;
    voice->volume = Clamp01(volume);
    std::lock_guard<std::mutex> lock(detail::AudioMutex());
    voice->id = nextId_++;
    VoiceId id = voice->id;
    voices_.push_back(std::move(voice));
    return id;
}

void AudioMixer::StopVoice(VoiceId id) {
    std::unique_ptr<Voice> gone;
    {
        std::lock_guard<std::mutex> lock(detail::AudioMutex());
        auto it = std::find_if(voices_.begin(), voices_.end(), [id](auto& v) { return v->id == id && !v->stopping; });
        if (it == voices_.end() || !BeginStop(**it)) return;
        gone = std::move(*it);
        voices_.erase(it);
    }
    // Freed outside the lock: a streaming voice closes its reader.
}

void AudioMixer::StopVoicesOf(const void* owner) {
    std::vector<std::unique_ptr<Voice>> gone;
    std::lock_guard<std::mutex> lock(detail::AudioMutex());
    for (auto it = voices_.begin(); it != voices_.end();) {
        if ((*it)->owner == owner && !(*it)->stopping && BeginStop(**it)) {
            gone.push_back(std::move(*it));
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

void AudioMixer::SetVolumeOf(const void* owner, float volume) {
    std::lock_guard<std::mutex> lock(detail::AudioMutex());
    for (auto& v : voices_)
        if (v->owner == owner && !v->stopping) v->volume = Clamp01(volume);
}

void AudioMixer::SetLoop(VoiceId id, bool loop) {
    std::lock_guard<std::mutex> lock(detail::AudioMutex());
    if (Voice* v = Find(id)) {
        v->loop = loop;
        if (v->feed) v->feed->SetLoop(loop);
    }
}

bool AudioMixer::IsPlaying(VoiceId id) const {
    std::lock_guard<std::mutex> lock(detail::AudioMutex());
    Voice* v = Find(id);
    return v && !v->finished;
}

int64_t AudioMixer::PositionOf(VoiceId id) const {
    std::lock_guard<std::mutex> lock(detail::AudioMutex());
    Voice* v = Find(id);
    if (!v || v->finished) return -1;
    // What has been heard lags what was read by what the resampler holds.
    int64_t p = v->position - (v->resampler ? v->resampler->delay() : 0);
    if (p < 0) p = v->loop && v->length > 0 ? p + v->length : 0;
    return v->length > 0 ? std::min(p, v->length) : p;
}

void AudioMixer::Seek(VoiceId id, int64_t frame) {
    std::lock_guard<std::mutex> lock(detail::AudioMutex());
    Voice* v = Find(id);
    if (!v) return;
    v->position = std::clamp<int64_t>(frame, 0, std::max<int64_t>(0, v->length));
    v->inputEnded = false;
    v->finished = false;
    v->silentCarry = 0;
    if (v->resampler) v->resampler->Clear();
    if (v->feed) v->feed->Seek(v->position);
}

size_t AudioMixer::voiceCount() const {
    std::lock_guard<std::mutex> lock(detail::AudioMutex());
    return voices_.size();
}

void AudioMixer::Collect() {
    std::vector<std::unique_ptr<Voice>> gone;
    std::lock_guard<std::mutex> lock(detail::AudioMutex());
    for (auto it = voices_.begin(); it != voices_.end();) {
        if ((*it)->finished) {
            gone.push_back(std::move(*it));
            it = voices_.erase(it);
        } else {
            ++it;
        }
    }
}

void AudioMixer::ResetForTests() {
    std::vector<std::unique_ptr<Voice>> gone;
    std::lock_guard<std::mutex> lock(detail::AudioMutex());
    gone.swap(voices_);
    parameters_.clear();
    parameters_[kMasterVolume] = 0.0f;
}

// ---- Rendering ----------------------------------------------------------------------------------------------

namespace {

using Voice = AudioMixer::Voice;

// Up to `count` input frames (the clip's channels) into `out`, looping as the voice says. Fewer at the end
// of the clip (inputEnded is set) and, for a stream the worker has not kept up with, none for now.
int64_t FetchInput(Voice& v, float* out, int64_t count) {
    if (count <= 0) return 0;
    int64_t got = 0;
    if (v.feed) {
        while (got < count) {
            int64_t position = 0;
            int64_t n = v.feed->Take(out + got * v.channels, count - got, position);
            if (n > 0) {
                v.position = position + n;
                got += n;
                continue;
            }
            if (v.feed->ended()) {
                v.inputEnded = true;
                break;
            }
            if (StreamFeed::workerRunning()) break;  // behind: silence for now, never a read on this thread
            v.feed->Fill(std::max<int64_t>(count - got, 4096));
            if (v.feed->buffered() == 0 && !v.feed->ended()) break;
        }
        return got;
    }
    const std::vector<float>& data = v.clip->data();
    const int64_t length = static_cast<int64_t>(data.size()) / v.channels;
    while (got < count) {
        if (v.position >= length) {
            if (v.loop && length > 0) {
                v.position = 0;
            } else {
                v.inputEnded = true;
                break;
            }
        }
        int64_t n = std::min(count - got, length - v.position);
        std::memcpy(out + got * v.channels, data.data() + v.position * v.channels,
                    static_cast<size_t>(n * v.channels) * sizeof(float));
        v.position += n;
        got += n;
    }
    return got;
}

// A destroyed clip plays as silence: the voice keeps its place in time, so a clip that replaces it under the
// same name goes on from there.
void AdvanceSilently(Voice& v, int64_t frames) {
    double advance = static_cast<double>(frames) * v.frequency / AudioMixer::kFrequency + v.silentCarry;
    auto whole = static_cast<int64_t>(advance);
    v.silentCarry = advance - static_cast<double>(whole);
    v.position += whole;
    if (v.position >= v.length) {
        if (v.loop && v.length > 0)
            v.position %= v.length;
        else
            v.finished = true;
    }
}

// Spreads `frames` frames of `channels` (1 or 2) into stereo.
void ToStereo(const float* in, int channels, float* out, int64_t frames) {
    if (channels == 2) {
        std::memcpy(out, in, static_cast<size_t>(frames * 2) * sizeof(float));
        return;
    }
    for (int64_t i = 0; i < frames; ++i) out[2 * i] = out[2 * i + 1] = in[i];
}

}  // namespace

void AudioMixer::Render(float* out, int64_t frames) {
    if (frames <= 0) return;
    std::memset(out, 0, static_cast<size_t>(frames * kChannels) * sizeof(float));
    std::lock_guard<std::mutex> lock(detail::AudioMutex());
    const float master = Gain(parameters_[kMasterVolume]);
    voiceOut_.resize(static_cast<size_t>(frames * kChannels));
    for (auto& vp : voices_) {
        Voice& v = *vp;
        if (v.finished) continue;
        const float target = v.volume * v.scale * (v.bypassMaster ? 1.0f : master);
        if (!v.gainSet) {
            v.gain = target;
            v.gainSet = true;
        }
        std::fill(voiceOut_.begin(), voiceOut_.end(), 0.0f);
        if (v.sampleFeed) {
            v.sampleFeed->Read(voiceOut_.data(), frames);
            if (v.sampleFeed->ended()) v.finished = true;
        } else if (v.clip->destroyed()) {
            AdvanceSilently(v, frames);
            v.gain = target;
            if (v.stopping) v.finished = true;  // silent already
            continue;
        } else if (!v.resampler) {
            input_.resize(static_cast<size_t>(frames * v.channels));
            int64_t got = FetchInput(v, input_.data(), frames);
            ToStereo(input_.data(), v.channels, voiceOut_.data(), got);
            if (v.inputEnded) v.finished = true;
        } else {
            const int outChannels = v.resampler->outChannels();
            resampled_.resize(static_cast<size_t>(frames * outChannels));
            int64_t produced = 0;
            while (produced < frames && !v.finished) {
                float* at = resampled_.data() + produced * outChannels;
                auto room = static_cast<int>(std::min<int64_t>(frames - produced, 1 << 20));
                int n;
                if (!v.inputEnded) {
                    // Enough input for what is still wanted, less what the filter holds already.
                    int64_t wanted = frames - produced - v.resampler->outputDelay();
                    auto need = static_cast<int64_t>(
                        std::ceil(static_cast<double>(wanted) * v.frequency / kFrequency)) + 1;
                    need = std::clamp<int64_t>(need, 1, 1 << 20);
                    input_.resize(static_cast<size_t>(need * v.channels));
                    int64_t got = FetchInput(v, input_.data(), need);
                    n = v.resampler->Convert(input_.data(), static_cast<int>(got), at, room);
                    if (n <= 0 && got == 0 && !v.inputEnded) break;  // a stream behind: silence for now
                } else {
                    n = v.resampler->Flush(at, room);
                    if (n <= 0) v.finished = true;
                }
                if (n > 0) produced += n;
                if (n < 0) v.finished = true;
            }
            if (outChannels == 2)
                std::memcpy(voiceOut_.data(), resampled_.data(), static_cast<size_t>(produced * 2) * sizeof(float));
            else
                ToStereo(resampled_.data(), 1, voiceOut_.data(), produced);
        }
        if (v.stopping) {
            // Down to silence across what is left of the ramp, never a step.
            const int64_t n = std::min(frames, v.stopLeft);
            const float step = v.stopFrom / static_cast<float>(kStopRampFrames);
            for (int64_t i = 0; i < n; ++i) {
                float g = step * static_cast<float>(v.stopLeft - i - 1);
                out[2 * i] += voiceOut_[2 * i] * g;
                out[2 * i + 1] += voiceOut_[2 * i + 1] * g;
            }
            v.stopLeft -= n;
            if (v.stopLeft <= 0) v.finished = true;
            continue;
        }
        if (v.rampInLeft > 0) {
            // Up from silence in step with the voice of its owner that ramps out.
            const int64_t n = std::min(frames, v.rampInLeft);
            const float step = target / static_cast<float>(kStopRampFrames);
            for (int64_t i = 0; i < frames; ++i) {
                float g = i < n ? step * static_cast<float>(kStopRampFrames - v.rampInLeft + i + 1) : target;
                out[2 * i] += voiceOut_[2 * i] * g;
                out[2 * i + 1] += voiceOut_[2 * i + 1] * g;
            }
            v.rampInLeft -= n;
            v.gain = target;
            continue;
        }
        // The gain moves from where the last block ended to the new one across this block.
        const float g0 = v.gain;
        const int64_t samples = frames * kChannels;
        if (g0 == target) {
            if (target != 0.0f)
                for (int64_t i = 0; i < samples; ++i) out[i] += voiceOut_[i] * target;
        } else {
            const float n = static_cast<float>(frames);
            for (int64_t i = 0; i < frames; ++i) {
                float t = static_cast<float>(i + 1) / n;
                float g = g0 * (1.0f - t) + target * t;
                out[2 * i] += voiceOut_[2 * i] * g;
                out[2 * i + 1] += voiceOut_[2 * i + 1] * g;
            }
        }
        v.gain = target;
    }
}

}  // namespace platform
