/*
 * Plays a file or web address through an engine player on a holder object of its own, separate
 * from the facade's holder. LoadFile and LoadUrl settle which name the engine gets and meet in
 * Load, which builds the holder and starts preparing. The waiter's callback later sets the texture
 * and the ready flag, which the facade polls. The control methods look the player up through its
 * reference and do nothing once Close has reset it.
 */
#include "scene/nodes/NativeVideoPlayer_Vantor.h"

#include <exception>
#include <stdexcept>

#include "engine/VideoPrepareWaiter.h"
#include "platform/services/Log.h"
#include "scene/nodes/NativeVideoPlayer.h"

namespace player {

// Often a second Close after the facade's own; the references are empty by then, so it changes
// nothing.
NativeVideoPlayer_Vantor::~NativeVideoPlayer_Vantor() { Close(); }

// Cutting at the last slash first keeps a dot in a folder name out: "a.b/clip" gives "", while
// "a/clip.v2.mp4" gives ".mp4".
std::string NativeVideoPlayer_Vantor::Extension(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string segment = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = segment.rfind('.');
    return dot == std::string::npos ? std::string() : segment.substr(dot);
}

bool NativeVideoPlayer_Vantor::LoadFile(const std::string& path, bool loop) {
    // Ordinal: ".MP4" is copied like any other name.
    if (Extension(path) == ".mp4") return Load(path, loop);
    std::string cache;
    try {
        if (!platform::Files::Exists(path)) return false;
        auto bytes = platform::Files::ReadAll(path);
        if (!bytes || bytes->empty()) return false;
        const std::string name = NativeVideoPlayer::ContentHash(*bytes);
        const std::string folder = platform::Paths::TemporaryCachePath();
        cache = platform::Files::Join(folder, name) + ".mp4";
        std::optional<platform::Bytes> cached;
        if (platform::Files::Exists(cache)) cached = platform::Files::ReadAll(cache);
        // Reuses the copy only if its digest still matches its name; an empty or damaged one is
        // written again.
        if (!cached || cached->empty() || NativeVideoPlayer::ContentHash(*cached) != name) {
            if (!platform::Files::DirectoryExists(folder) && !platform::Files::CreateDirectories(folder))
                throw std::runtime_error(": unable to create " + folder);
            if (!platform::Files::WriteAll(cache, *bytes)) throw std::runtime_error(": unable to write " + cache);
        }
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("NativeVideoPlayer_Vantor unable to copy video") + e.what());
        return false;
    }
    return Load(cache, loop);
}

bool NativeVideoPlayer_Vantor::LoadUrl(const std::string& url, bool loop) {
    if (Extension(url) != ".mp4") return false;
    return Load(url, loop);
}

bool NativeVideoPlayer_Vantor::LoadData(const platform::Bytes&, bool) { return false; }

bool NativeVideoPlayer_Vantor::Load(const std::string& url, bool loop) {
    // The flag starts out true, so it must be cleared before the facade's first poll, or the video
    // would count as ready before it is prepared.
    ready_ = false;
    platform::Object* holder = platform::Object::Create("VideoPlayer");
    holder_ = holder;
    auto* player = holder->AddComponent<platform::VideoPlayer>();
    player_ = player;
    auto* waiter = holder->AddComponent<VideoPrepareWaiter>();
    // The waiter lives on the holder, which Close ends: the callback never outlives this back end.
    waiter->onPrepared = [this] {
        texture_ = player_ ? player_->texture() : nullptr;
        ready_ = true;
    };
    // Playback must wait for the facade, which calls Play once the video is ready and wanted.
    player->SetPlayOnAwake(false);
    player->SetRenderMode(platform::VideoRenderMode::APIOnly);
    player->SetAudioOutputMode(platform::VideoAudioOutputMode::Direct);
    player->SetUrl(url);
    player->SetLooping(loop);
    player->Prepare();
    // True means only that preparation has started; its outcome arrives through the waiter.
    return true;
}

void NativeVideoPlayer_Vantor::SetVolume(float volume) {
    if (auto* p = player_.get()) p->SetDirectAudioVolume(0, volume);
}

void NativeVideoPlayer_Vantor::Play() {
    if (auto* p = player_.get()) p->Play();
}

void NativeVideoPlayer_Vantor::Pause() {
    if (auto* p = player_.get()) p->Pause();
}

void NativeVideoPlayer_Vantor::Stop() {
    if (auto* p = player_.get()) {
        p->Pause();
        p->SetTime(0);
    }
}

// Stops the player before its holder is destroyed, and drops this back end's share of the texture.
void NativeVideoPlayer_Vantor::Close() {
    if (auto* p = player_.get()) p->Stop();
    player_.Reset();
    if (auto* h = holder_.get()) {
        h->SetActive(false);
        platform::Destroy(h);
    }
    holder_.Reset();
    texture_.reset();
}

}  // namespace player
