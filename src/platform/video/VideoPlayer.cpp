/*
 * Plays a video onto a texture: a worker thread owns the decoder and fills a short queue of
 * pictures and the sound buffer, and the main thread takes pictures from it in LateUpdate. Prepare
 * starts the worker, FinishPreparing makes the texture from its first picture, and ShowDueFrames
 * then shows the latest picture due by the player's clock. Both sides meet in Worker, under its
 * mutex. A seek makes the worker start again from the beginning, and the pictures before the new
 * time are passed over.
 */
#include "platform/video/VideoPlayer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/core/Time.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoSound.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kQueuedFrames = 3;
// The sound is decoded this far ahead of where it is heard.
constexpr int64_t kSoundLead = VideoDecoder::kSampleRate;
// Headless waits: long enough for any honest decode or download, short enough that a broken one cannot
// hang a run.
constexpr auto kPrepareWait = std::chrono::seconds(30);
constexpr auto kFrameWait = std::chrono::seconds(5);
// Pictures due within this of the clock count as due (the frame clock's float steps).
constexpr double kDueSlack = 1e-4;

int64_t ToSamples(double seconds) {
    return static_cast<int64_t>(std::llround(seconds * VideoDecoder::kSampleRate));
}

}  // namespace

// Everything the main thread and the worker share, under `mutex`.
struct VideoPlayer::Worker {
    enum class State { Opening, Ready, Failed };

    std::mutex mutex;
    std::condition_variable wake;   // the worker waits on it
    std::condition_variable ready;  // the main thread waits on it
    // Atomic because FFmpeg reads it through the decoder's abort pointer, in the middle of a read
    // and without the mutex.
    std::atomic<bool> quit{false};
    std::thread thread;

    State state = State::Opening;
    std::string error;
    int width = 0;
    int height = 0;
    bool hasAudio = false;
    std::deque<VideoDecoder::Frame> frames;
    std::vector<std::vector<uint8_t>> spare;  // picture buffers back from the main thread
    bool videoEnded = false;
    double endTime = 0;
    bool audioBlocked = false;  // the sound cannot be read further until pictures are taken
    bool loop = false;
    bool seekRequested = false;
    uint64_t generation = 0;  // moved by each seek, so work begun before it is dropped
    std::shared_ptr<VideoSound> sound;

    bool WantFrames() const { return state == State::Ready && frames.size() < kQueuedFrames && !videoEnded; }
    // Call with the mutex held, like WantFrames. With sound buffered to sample 96000 and the
    // position at 50000, 46000 are left, less than the lead of 48000, so more is wanted.
    bool WantSound() const {
        return state == State::Ready && hasAudio && !audioBlocked && sound->bufferedEnd() - sound->position() < kSoundLead;
    }

    void Fail(std::string message) {
        std::lock_guard<std::mutex> lock(mutex);
        state = State::Failed;
        error = std::move(message);
        ready.notify_all();
    }

    void PushSound(std::vector<VideoDecoder::AudioChunk> chunks, double offset) {
        for (auto& c : chunks) sound->Push(c.time + offset, c.follows, std::move(c.samples));
    }

    void Run(std::string url);
};

// The worker's thread. The decoder lives here alone, so it is used with the mutex released and a
// slow read does not hold up the main thread; results go in under the mutex. The first picture is
// decoded before Ready is set, so FinishPreparing can count on one in the queue.
void VideoPlayer::Worker::Run(std::string url) {
    std::string openError;
    auto decoder = VideoDecoder::Open(url, openError, &quit);
    if (!decoder) return Fail(openError);
    VideoDecoder::Frame first;
    if (decoder->NextFrame(first) != VideoDecoder::Result::Frame)
        return Fail(decoder->error().empty() ? url + ": no video frames" : decoder->error());
    double loopOffset = 0;     // where the current pass over the file starts on the player's timeline
    double passEnd = first.time + first.duration;
    bool framesThisPass = true;
    {
        std::lock_guard<std::mutex> lock(mutex);
        width = decoder->width();
        height = decoder->height();
        hasAudio = decoder->hasAudio();
        PushSound(decoder->TakeAudio(), 0);
        frames.push_back(std::move(first));
        state = State::Ready;
        ready.notify_all();
    }

    std::unique_lock<std::mutex> lock(mutex);
    while (!quit) {
        // Nothing here notifies when the sound's position moves, so WantSound may turn true
        // unannounced; the 20 ms limit has it looked at again.
        wake.wait_for(lock, std::chrono::milliseconds(20),
                      [&] { return quit || seekRequested || WantFrames() || WantSound(); });
        if (quit) break;
        if (seekRequested) {
            seekRequested = false;
            lock.unlock();
            bool ok = decoder->SeekToStart();
            decoder->TakeAudio();
            lock.lock();
            loopOffset = 0;
            framesThisPass = false;
            if (!ok) videoEnded = true;
            continue;
        }
        // SetTime may move generation while the mutex is released below. If it has, what was
        // decoded belongs to the old place and is dropped, and the next turn does the seek.
        const uint64_t pass = generation;
        if (WantFrames()) {
            VideoDecoder::Frame frame;
            if (!spare.empty()) {
                frame.rgba = std::move(spare.back());
                spare.pop_back();
            }
            lock.unlock();
            VideoDecoder::Result result = decoder->NextFrame(frame);
            auto chunks = decoder->TakeAudio();
            bool wrapped = false;
            // framesThisPass stops a file that gives no picture after a rewind from being rewound
            // for ever.
            if (result == VideoDecoder::Result::End && loop && framesThisPass) wrapped = decoder->SeekToStart();
            lock.lock();
            if (pass != generation) continue;
            PushSound(std::move(chunks), loopOffset);
            audioBlocked = false;
            if (result == VideoDecoder::Result::Frame) {
                // For a looping clip of 10 s the second pass has an offset of 10, so its picture
                // at 0.04 s is queued for 10.04 s and the player's clock can simply run on.
                frame.time += loopOffset;
                passEnd = frame.time + frame.duration;
                framesThisPass = true;
                frames.push_back(std::move(frame));
            } else if (wrapped) {
                loopOffset = passEnd;
                framesThisPass = false;
            } else {
                // The end, a decoding failure and a rewind that did not work all finish the video
                // here, once the last picture's duration is over.
                videoEnded = true;
                endTime = passEnd;
                sound->MarkEnded();
            }
            ready.notify_all();
        } else if (WantSound()) {
            lock.unlock();
            bool more = decoder->PumpAudio();
            auto chunks = decoder->TakeAudio();
            lock.lock();
            if (pass != generation) continue;
            PushSound(std::move(chunks), loopOffset);
            // Without this WantSound would stay true and the loop would spin. Decoding a picture
            // uses up queued packets, so that branch clears it.
            if (!more) audioBlocked = true;
            ready.notify_all();
        }
    }
}

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() {
    StopVoice();
    StopWorker();
}

void VideoPlayer::SetUrl(std::string url) {
    if (url == url_) return;
    url_ = std::move(url);
    StopVoice();
    StopWorker();
    prepared_ = playing_ = ended_ = false;
    accumulated_ = 0;
}

void VideoPlayer::SetLooping(bool loop) {
    loop_ = loop;
    if (worker_) {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        worker_->loop = loop;
    }
}

void VideoPlayer::SetDirectAudioVolume(int track, float volume) {
    if (track != 0 || std::isnan(volume)) return;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (voice_) (mixer_ ? *mixer_ : AudioMixer::main()).SetVolumeOf(this, volume_);
}

void VideoPlayer::Prepare() {
    if (worker_) return;
    prepared_ = playing_ = ended_ = false;
    texture_.reset();
    accumulated_ = 0;
    worker_ = std::make_shared<Worker>();
    worker_->loop = loop_;
    sound_ = std::make_shared<VideoSound>();
    worker_->sound = sound_;
    worker_->thread = std::thread([w = worker_, url = url_] { w->Run(url); });
}

// Sets quit under the mutex, so the worker cannot check it, miss the notify and then sleep. The
// join is outside the lock, since the worker needs the mutex to finish, and may last as long as
// the decoding under way.
void VideoPlayer::StopWorker() {
    if (!worker_) return;
    {
        std::lock_guard<std::mutex> lock(worker_->mutex);
        worker_->quit = true;
    }
    worker_->wake.notify_all();
    if (worker_->thread.joinable()) worker_->thread.join();
    worker_.reset();
}

int VideoPlayer::AddErrorHandler(ErrorHandler handler) {
    int id = nextHandlerId_++;
    errorHandlers_.emplace_back(id, std::move(handler));
    return id;
}

void VideoPlayer::RemoveErrorHandler(int id) {
    std::erase_if(errorHandlers_, [id](const auto& entry) { return entry.first == id; });
}

void VideoPlayer::RaiseError(const std::string& message) {
    // A copy, so a handler may add or remove handlers while they are being called.
    auto handlers = errorHandlers_;
    for (auto& [id, handler] : handlers)
        if (handler) handler(*this, message);
}

double VideoPlayer::Now() const { return Time::unscaledTime(); }

// Adds the running stretch to what was played before it: 2 s accumulated and a clock started at
// 10.0 give 2.5 s at 10.5.
double VideoPlayer::time() const { return playing_ ? accumulated_ + (Now() - clockBase_) : accumulated_; }

// Before the video is prepared this only notes the wish in playRequested_, and FinishPreparing
// starts the clock. After the end it begins again from 0.
void VideoPlayer::Play() {
    playRequested_ = true;
    if (!worker_) Prepare();
    if (!prepared_ || playing_) return;
    if (ended_) SetTime(0);
    StartClock();
}

void VideoPlayer::StartClock() {
    playing_ = true;
    clockBase_ = Now();
    StartVoice();
}

// playRequested_ is cleared before the return, so that a pause during preparation also keeps the
// video from starting.
void VideoPlayer::Pause() {
    playRequested_ = false;
    if (!playing_) return;
    accumulated_ += Now() - clockBase_;
    playing_ = false;
    StopVoice();
}

void VideoPlayer::Stop() {
    Pause();
    SetTime(0);
}

// Before preparation only the clock's value changes. Afterwards generation and seekRequested have
// to change under the same lock that empties the queue, so the worker cannot add an old picture in
// between. The sound restarts at the target, sample 120000 for 2.5 s.
void VideoPlayer::SetTime(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    accumulated_ = seconds;
    clockBase_ = Now();
    ended_ = false;
    if (!worker_ || !prepared_) return;
    std::lock_guard<std::mutex> lock(worker_->mutex);
    worker_->generation++;
    worker_->seekRequested = true;
    worker_->frames.clear();
    worker_->videoEnded = false;
    worker_->audioBlocked = false;
    sound_->Clear(ToSamples(seconds));
    worker_->wake.notify_all();
}

void VideoPlayer::StartVoice() {
    AudioMixer& mixer = mixer_ ? *mixer_ : AudioMixer::main();
    // The voice of a video that ended may still be playing its last block; it reads on from the new place.
    if (voice_ && mixer.IsPlaying(voice_)) return;
    voice_ = 0;
    if (!hasAudio_ || audioOutputMode_ != VideoAudioOutputMode::Direct || !sound_) return;
    sound_->SetPosition(ToSamples(accumulated_));
    voice_ = mixer.StartFeedVoice(sound_, this, volume_, true);
}

void VideoPlayer::StopVoice() {
    if (!voice_) return;
    (mixer_ ? *mixer_ : AudioMixer::main()).StopVoice(voice_);
    voice_ = 0;
}

void VideoPlayer::Start() {
    if (playOnAwake_ && !url_.empty()) Play();
}

void VideoPlayer::LateUpdate() {
    if (!worker_) return;
    if (!prepared_) FinishPreparing();
    if (prepared_ && playing_) ShowDueFrames();
}

void VideoPlayer::FinishPreparing() {
    Worker& w = *worker_;
    std::unique_lock<std::mutex> lock(w.mutex);
    // On the real clock a frame does not wait and looks again next time; otherwise it waits, so
    // that the result does not hang on how fast the worker is.
    if (!Time::onRealClock())
        w.ready.wait_for(lock, kPrepareWait, [&] { return w.state != Worker::State::Opening; });
    if (w.state == Worker::State::Opening) return;
    if (w.state == Worker::State::Failed) {
        // The message is copied and the mutex released first, because StopWorker takes the mutex
        // and lets go of the Worker. That leaves worker_ empty, so Prepare can be tried again,
        // even from a handler.
        std::string message = w.error;
        lock.unlock();
        StopWorker();
        playRequested_ = false;
        RaiseError(message);
        return;
    }
    hasAudio_ = w.hasAudio;
    VideoDecoder::Frame first = std::move(w.frames.front());
    w.frames.pop_front();
    w.wake.notify_all();
    lock.unlock();
    texture_ = Texture2D::Create(w.width, w.height, TextureFormat::RGBA32, false);
    texture_->SetWrapMode(TextureWrapMode::Clamp);
    texture_->SetName(url_);
    texture_->LoadRawTextureData(first.rgba);
    texture_->Apply(false, false);
    prepared_ = true;
    if (playRequested_) StartClock();
}

void VideoPlayer::ShowDueFrames() {
    Worker& w = *worker_;
    const double t = time() + kDueSlack;
    std::unique_lock<std::mutex> lock(w.mutex);
    std::optional<VideoDecoder::Frame> due;
    // Keeps only the latest picture due and hands back the buffers of those passed over: at 0.1 s
    // with pictures at 0.04, 0.08 and 0.12 queued, the one at 0.08 is shown.
    auto takeDue = [&] {
        bool took = false;
        while (!w.frames.empty() && w.frames.front().time <= t) {
            if (due) w.spare.push_back(std::move(due->rgba));
            due = std::move(w.frames.front());
            w.frames.pop_front();
            took = true;
        }
        if (took) w.wake.notify_all();
    };
    takeDue();
    if (!Time::onRealClock()) {
        const auto deadline = Clock::now() + kFrameWait;
        // Every picture due is decoded once a later one is queued or the video has ended.
        while (w.frames.empty() && !w.videoEnded && w.state == Worker::State::Ready) {
            if (w.ready.wait_until(lock, deadline) == std::cv_status::timeout) break;
            takeDue();
        }
        if (voice_) {
            // The mixer renders this frame's sound after the frame: it must be here by then.
            const int64_t needed = sound_->position() + ToSamples(Time::unscaledDeltaTime()) + 1;
            // At position 48000 and a frame of 1/30 s, 48000 + 1600 + 1 = 49601 samples are
            // needed. The other conditions end the wait when no more sound is to come for now. The
            // deadline is shared with the wait above.
            w.ready.wait_until(lock, deadline, [&] {
                return sound_->bufferedEnd() >= needed || sound_->ended() || w.audioBlocked || w.videoEnded;
            });
        }
    }
    const bool finished = w.videoEnded && w.frames.empty() && t >= w.endTime;
    const double endTime = w.endTime;
    if (due && w.spare.size() > kQueuedFrames) w.spare.resize(kQueuedFrames);
    lock.unlock();
    if (due) {
        texture_->LoadRawTextureData(due->rgba);
        texture_->Apply(false, false);
        std::lock_guard<std::mutex> back(w.mutex);
        if (w.spare.size() < kQueuedFrames) w.spare.push_back(std::move(due->rgba));
    }
    // The clock is set to endTime, not to the slightly later time of this frame, and ended_ makes
    // the next Play rewind.
    if (finished && !loop_) {
        // The last picture stays; the sound's voice ends by itself.
        accumulated_ = endTime;
        playing_ = false;
        ended_ = true;
    }
}

// Stops the clock as Pause does but leaves playRequested_ as it is. accumulated_ keeps the place,
// so a later Play goes on from there.
void VideoPlayer::OnDisable() {
    if (playing_) {
        accumulated_ += Now() - clockBase_;
        playing_ = false;
        StopVoice();
    }
}

void VideoPlayer::OnDestroy() {
    StopVoice();
    StopWorker();
}

}  // namespace platform
