/*
 * Carries one video from load to release. A load creates a back end through the chosen factory;
 * Opened then lists the player and puts a ticker on a new holder object, whose frames drive Update
 * until the back end is ready. At that point the texture is taken, a waiting play request is
 * carried out and the caller's callback runs. Close takes the player off the list and hands the
 * back end to the holder for a delayed release. The factory, the volume and the open list are
 * static, so all players share them.
 */
#include "scene/nodes/NativeVideoPlayer.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "audio/Audio.h"
#include "platform/core/Object.h"
#include "platform/services/Log.h"
#include "scene/nodes/NativeVideoPlayer_Android.h"
#include "scene/nodes/NativeVideoPlayer_VLC.h"
#include "scene/nodes/NativeVideoPlayer_Vantor.h"
#include "util/Md5.h"

namespace player {

namespace {
// The player's main volume reaches every video player from the audio module, which lies below the scene.
[[maybe_unused]] const bool kFollowsMainVolume =
    (Audio::SetVideoVolumeSink([](float v) { NativeVideoPlayer::SetGlobalVolume(v); }), true);
}  // namespace

NativeVideoPlayer::~NativeVideoPlayer() {
    // The owner is gone: nobody is left to tell.
    onReady_ = nullptr;
    // Needed even with no callback to run: the open list and the ticker both hold a plain pointer
    // to this player, and Close removes them.
    Close();
}

// The done flag is set before the tests run, so the choice is made once even if it yields no
// factory.
bool NativeVideoPlayer::StaticInit() {
    if (selectionDone_) return haveFactory_;
    selectionDone_ = true;
    if (NativeVideoPlayer_Android::IsAvailable()) {
        // Not buildable here: the Android back end drives the app's Java player through JNI. Its test is
        // false on every device without OpenGL ES, which ours never has.
        platform::Log::Info("NativeVideoPlayer: using Android implementation");
    } else if (NativeVideoPlayer_VLC::IsAvailable()) {
        platform::Log::Info("NativeVideoPlayer: using VLC implementation");
    }
    // Neither branch above sets a factory, so this default is installed whichever of them ran.
    if (!implFactory_) {
        platform::Log::Info("NativeVideoPlayer: using Vantor implementation");
        implFactory_ = [] { return std::make_shared<NativeVideoPlayer_Vantor>(); };
    }
    haveFactory_ = static_cast<bool>(implFactory_);
    return haveFactory_;
}

// Null until StaticInit or a test has set a factory, which is why both Load forms call StaticInit
// first.
std::shared_ptr<NativeVideoPlayerImpl> NativeVideoPlayer::Create() { return implFactory_ ? implFactory_() : nullptr; }

std::string NativeVideoPlayer::ContentHash(const platform::Bytes& data) { return Md5Hex(data.data(), data.size()); }

void NativeVideoPlayer::ResetForTests() {
    implFactory_ = nullptr;
    selectionDone_ = haveFactory_ = false;
    openPlayers_.reset();
    globalVolume = 1.0f;
}

// Marking the selection as done keeps StaticInit from replacing this factory. An empty factory
// makes StaticInit answer false, so loads fail.
void NativeVideoPlayer::UseFactoryForTests(Factory factory) {
    implFactory_ = std::move(factory);
    selectionDone_ = true;
    haveFactory_ = static_cast<bool>(implFactory_);
}

void NativeVideoPlayer::SetGlobalVolume(float volume) {
    globalVolume = volume;
    if (!openPlayers_) return;
    // Iterates over a copy, so a change to the open list during the calls does not invalidate the
    // loop.
    auto players = *openPlayers_;
    for (NativeVideoPlayer* p : players) p->ApplyVolume();
}

void NativeVideoPlayer::ApplyVolume() {
    if (impl_) impl_->SetVolume(globalVolume);
}

bool NativeVideoPlayer::Load(const std::string& path, bool loop, Action onReady) {
    // Ends the previous video first. Its pending callback runs here, while the new one is still
    // only a parameter and cannot be mistaken for it.
    Close();
    if (path.empty() || !StaticInit()) return false;
    if (path.starts_with("http://") || path.starts_with("https://")) {
        impl_ = Create();
        if (!impl_ || !impl_->LoadUrl(path, loop)) {
            platform::Log::Info(std::string("NativeVideoPlayer: LoadUrl is not implemented by ") +
                                (impl_ ? impl_->TypeName() : "none") + ", using fallback");
            impl_.reset();
            if (onReady) onReady();
            return false;
        }
    } else {
        // Tested before Create, so a missing file costs no back end.
        if (!platform::Files::Exists(path)) {
            if (onReady) onReady();
            return false;
        }
        impl_ = Create();
        if (!impl_ || !impl_->LoadFile(path, loop)) {
            impl_.reset();
            if (onReady) onReady();
            return false;
        }
    }
    Opened(std::move(onReady));
    return true;
}

bool NativeVideoPlayer::Load(std::shared_ptr<const platform::Bytes> data, bool loop, Action onReady) {
    Close();
    if (!data || !StaticInit()) {
        if (onReady) onReady();
        return false;
    }
    impl_ = Create();
    if (impl_ && impl_->LoadData(*data, loop)) {
        Opened(std::move(onReady));
        return true;
    }
    // The fallback writes the bytes to a file named by their digest and loads that by path, so
    // equal content shares one file.
    platform::Log::Info(std::string("NativeVideoPlayer: LoadData is not implemented by ") +
                        (impl_ ? impl_->TypeName() : "none") + ", using fallback");
    std::string file;
    try {
        const std::string name = ContentHash(*data);
        const std::string folder = platform::Paths::TemporaryCachePath();
        file = platform::Files::Join(folder, name) + ".mp4";
        std::optional<platform::Bytes> cached;
        if (platform::Files::Exists(file)) cached = platform::Files::ReadAll(file);
        // The digest of the cached file is computed again, so a truncated or altered copy is
        // rewritten instead of played.
        if (!cached || cached->empty() || ContentHash(*cached) != name) {
            if (!platform::Files::DirectoryExists(folder) && !platform::Files::CreateDirectories(folder))
                throw std::runtime_error("Unable to create " + folder);
            if (!platform::Files::WriteAll(file, *data)) throw std::runtime_error("Unable to write " + file);
        }
    } catch (const std::exception& e) {
        platform::Log::Info(std::string("NativeVideoPlayer: unable to cache the video: ") + e.what());
        prepared_ = true;
        if (onReady) onReady();
        return false;
    }
    // The path form starts with Close, which drops the back end that refused the bytes, and then
    // creates a fresh one.
    Load(file, loop, std::move(onReady));
    // The path form resets impl_ on each of its failures, so a remaining back end means that the
    // video was opened.
    return impl_ != nullptr;
}

// Shared end of both Load forms, called once the back end has accepted the source. Clearing
// prepared_ makes Play and Pause record the wish only, until Update finds the video ready.
void NativeVideoPlayer::Opened(Action onReady) {
    ApplyVolume();
    prepared_ = false;
    if (!openPlayers_) openPlayers_.emplace();
    openPlayers_->push_back(this);
    onReady_ = std::move(onReady);
    platform::Object* holder = platform::Object::Create("VideoPlayer");
    holder->AddComponent<VideoPlayerTicker>(this);
    holder_ = holder;
}

void NativeVideoPlayer::Play() {
    if (playRequested_ || !impl_) return;
    playRequested_ = true;
    if (prepared_) impl_->Play();
}

void NativeVideoPlayer::Pause() {
    if (!playRequested_ || !impl_) return;
    playRequested_ = false;
    if (prepared_) impl_->Pause();
}

void NativeVideoPlayer::Update() {
    if (!impl_) return;
    impl_->Update();
    // Once prepared_ is set, the rest is skipped and a frame only forwards the update to the back
    // end.
    if (prepared_ || !impl_->IsReady()) return;
    texture_ = impl_->GetTexture();
    // Without a texture prepared_ stays false, so the next frame asks again; the callback below
    // still runs just the first time, since it is cleared before the call.
    if (texture_) {
        prepared_ = true;
        if (playRequested_) impl_->Play();
    }
    if (onReady_) {
        // Last: the callback may close or end this player.
        auto callback = std::move(onReady_);
        onReady_ = nullptr;
        callback();
    }
}

// Does nothing without a back end, so a repeated call is harmless.
void NativeVideoPlayer::Close() {
    if (!impl_) return;
    if (openPlayers_) std::erase(*openPlayers_, this);
    if (playRequested_) impl_->Stop();
    playRequested_ = false;
    prepared_ = true;
    if (platform::Object* holder = holder_.get()) {
        // The ticker goes now because it points at this player, while the holder lives on for the
        // delayed release.
        if (auto* ticker = holder->GetComponent<VideoPlayerTicker>()) platform::Destroy(ticker);
        holder->AddComponent<DeferredVideoRelease>(impl_);
        holder_.Reset();
    } else {
        // With the holder already gone nothing could count the frames, so the back end is closed
        // at once.
        impl_->Close();
    }
    impl_.reset();
    // Runs last, when the player is already empty, so the callback may start a new load.
    if (onReady_) {
        auto callback = std::move(onReady_);
        onReady_ = nullptr;
        callback();
    }
}

int NativeVideoPlayer::GetWidth() const { return texture_ ? texture_->width() : 0; }
int NativeVideoPlayer::GetHeight() const { return texture_ ? texture_->height() : 0; }

// Touches nothing after the call, since the ready callback may close or delete the player.
void VideoPlayerTicker::Update() {
    if (player_) player_->Update();
}

void DeferredVideoRelease::Update() {
    if (!impl_) return;
    // The counter starts at 3: three updates see 3, 2 and 1 and return, and the fourth sees 0 and
    // goes on.
    if (counter_-- >= 1) return;
    // Taken out of the member first, so OnDestroy finds it empty and does not close the back end a
    // second time.
    auto impl = std::move(impl_);
    impl_.reset();
    impl->Close();
    // Nothing else lives on the holder: it goes with the back end.
    object()->SetActive(false);
    platform::Destroy(object());
}

void DeferredVideoRelease::OnDestroy() {
    if (auto impl = std::move(impl_)) impl->Close();
}

}  // namespace player
