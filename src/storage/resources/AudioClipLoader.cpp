/*
 * Turns a clip name into a decoded clip by one of three routes: a web download, a stream from a
 * local file, or bytes read through the provider. Both Load overrides enter LoadInto, which calls
 * LoadClip and stores what it delivers in asset. LoadClip asks ResourceProvider for a location
 * first and uses its data load when no route fits that location. The routes meet again in a
 * LoadedCallback, which gets a null clip on failure.
 */
#include "storage/resources/AudioClipLoader.h"

#include <optional>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioDownload.h"
#include "storage/resources/ResourceProvider.h"
#include "storage/resources/StreamingAudioClipLoader.h"

namespace player {

namespace {

// A null clip passes through unchanged, so a failed load reaches the callback as a failure.
AudioClipLoader::ClipPtr Named(AudioClipLoader::ClipPtr clip, const std::string& name) {
    if (clip) clip->SetName(name);
    return clip;
}

}  // namespace

bool AudioClipLoader::IsWebUrl(const std::string& path) {
    return path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0;
}

bool AudioClipLoader::StartsWithAscii(const uint8_t* bytes, size_t size, std::string_view text) {
    // This check also keeps the loop below within the data when fewer bytes than the text were
    // given.
    if (text.size() > size) return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (bytes[i] != static_cast<uint8_t>(text[i])) return false;
    return true;
}

platform::AudioFormat AudioClipLoader::DetectAudioFormat(const uint8_t* bytes, size_t size) {
    if (StartsWithAscii(bytes, size, "OggS")) return platform::AudioFormat::OggVorbis;
    if (StartsWithAscii(bytes, size, "RIFF")) return platform::AudioFormat::Wav;
    if (StartsWithAscii(bytes, size, "FORM")) return platform::AudioFormat::Aiff;
    return platform::AudioFormat::Mp3;
}

platform::AudioFormat AudioClipLoader::WebAudioType(const std::string& url) {
    // The last path segment: what follows the last "/" (the URL's query and fragment belong to it, as the
    // extension rule reads the text as it stands).
    std::string segment = url.substr(url.rfind('/') == std::string::npos ? 0 : url.rfind('/') + 1);
    // The dot stays in the extension: "a/b.WAV" gives ".wav" after the lowering below, while
    // "b.mp3?x=1" gives ".mp3?x=1", which matches none of the cases and ends as OggVorbis.
    auto dot = segment.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : segment.substr(dot);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (extension == ".wav") return platform::AudioFormat::Wav;
    if (extension == ".aiff") return platform::AudioFormat::Aiff;
    if (extension == ".mp3") return platform::AudioFormat::Mp3;
    return platform::AudioFormat::OggVorbis;
}

void AudioClipLoader::Load(const std::vector<std::string>& paths, std::function<void()> onComplete) {
    LoadInto(paths, false, std::move(onComplete));
}

void StreamingAudioClipLoader::Load(const std::vector<std::string>& paths, std::function<void()> onComplete) {
    LoadInto(paths, true, std::move(onComplete));
}

void AudioClipLoader::LoadInto(const std::vector<std::string>& paths, bool streaming, std::function<void()> onComplete) {
    // An empty list becomes an empty name and still goes through LoadClip, so that onComplete runs
    // for it too.
    std::string name = paths.empty() ? std::string() : paths[0];
    // The load may finish after the loader is gone. A weak pointer lets the callback find that out
    // without keeping the loader alive.
    std::weak_ptr<ResourceLoader> self = weak_from_this();
    LoadClip(name, streaming, [self, onComplete = std::move(onComplete)](ClipPtr clip) {
        auto me = std::static_pointer_cast<AudioClipLoader>(self.lock());
        if (me)
            me->asset = std::move(clip);
        else if (clip)
            clip->Destroy();  // the set let go of the loader meanwhile: nobody will release the clip
        // Runs after asset is set, so the receiver can already use the clip, and also runs when
        // the clip is null or the loader is gone.
        if (onComplete) onComplete();
    });
}

void AudioClipLoader::Release() {
    if (asset) asset->Destroy();
    asset.reset();
    // After the clip: a playing streamed clip reads this file until it is destroyed.
    if (openStream) openStream->Close();
    openStream.reset();
}

void AudioClipLoader::LoadClip(const std::string& name, bool streaming, LoadedCallback onLoaded) {
    std::optional<std::string> location;
    // A name with no location, or an empty one, falls through to the data load at the end, even
    // when streaming was asked for. So does a local file that is to be loaded whole.
    if (ResourceProvider::ResolvePath(name, location) && location && !location->empty()) {
        if (IsWebUrl(*location)) {
            LoadByWebRequest(*location, name, std::move(onLoaded));
            return;
        }
        if (streaming) {
            StreamFromFile(*location, name, onLoaded);
            return;
        }
    }
    // The callback holds copies of the name and the flag and not the loader itself, so it does not
    // depend on the loader's lifetime.
    ResourceProvider::LoadData(name, ResourceProvider::DataCallback(
                                         [name, streaming, onLoaded = std::move(onLoaded)](std::optional<platform::Bytes> data) {
                                             ClipPtr clip;
                                             if (data) {
                                                 // The format has to be detected before the next line
                                                 // moves the bytes into the stream.
                                                 auto format = DetectAudioFormat(data->data(), data->size());
                                                 auto stream = std::make_shared<platform::MemoryStream>(std::move(*data));
                                                 clip = platform::AudioDecoder::Decode(stream, format, name, streaming,
                                                                                       false, true);
                                             }
                                             if (onLoaded) onLoaded(Named(std::move(clip), name));
                                         }));
}

void AudioClipLoader::StreamFromFile(const std::string& path, const std::string& name, const LoadedCallback& onLoaded) {
    openStream = platform::FileStream::Open(path);
    uint8_t head[4] = {};
    // The four bytes read here are only for detecting the format. Seeking back to 0 lets the
    // decoder start at the beginning of the file.
    if (!openStream || openStream->Read(head, 4) != 4 || !openStream->Seek(0)) {
        if (openStream) openStream->Close();
        // Clearing the member leaves Release nothing to close after a failed open, read or seek.
        openStream.reset();
        if (onLoaded) onLoaded(nullptr);
        return;
    }
    auto format = DetectAudioFormat(head, 4);
    // On a decoding failure the stream stays open until Release, as it does for a clip that plays.
    auto clip = platform::AudioDecoder::Decode(openStream, format, name, true, false, true);
    if (onLoaded) onLoaded(Named(std::move(clip), name));
}

void AudioClipLoader::LoadByWebRequest(const std::string& url, const std::string& name, LoadedCallback onLoaded) {
    auto download = platform::AudioDownload::Get(url, WebAudioType(url));
    // The completion holds the download until it has delivered; nothing keeps it after that.
    download.Send().OnCompleted([download, name, onLoaded = std::move(onLoaded)] {
        // A failed download becomes a null clip, which takes the same way to the callback as a
        // good one.
        ClipPtr clip = download.succeeded() ? download.clip() : nullptr;
        if (onLoaded) onLoaded(Named(std::move(clip), name));
    });
}

}  // namespace player
