#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/services/FileStream.h"
#include "storage/resources/TypedResource.h"

namespace player {

// Loads one audio clip of a story, named by a play command, and decodes it whole: sound effects and voices.
// Where the bytes come from is the current provider's business: a URL it names is downloaded, anything else
// is read through its data load. Every clip it delivers carries the name it was asked for, which the audio
// module relies on to tell whether a track is the one already playing.
//
// Failures (nothing to read, a file under 4 bytes, data the decoder refuses, a failed download) deliver no
// clip and log nothing here; onComplete still runs once. Main thread.
class AudioClipLoader : public TypedResource<platform::AudioClip> {
public:
    using ClipPtr = std::shared_ptr<platform::AudioClip>;
    using LoadedCallback = std::function<void(ClipPtr clip)>;

    // The file a streaming clip reads while it plays; open only after a streaming load from a local file.
    std::shared_ptr<platform::FileStream> openStream;

    // The resource set's slots: loads paths[0] whole; Release destroys the clip, then closes the stream.
    void Load(const std::vector<std::string>& paths, std::function<void()> onComplete) override;
    void Release() override;

    // Loads the clip `name` and calls onLoaded exactly once, with the clip or nothing, now or later.
    void LoadClip(const std::string& name, bool streaming, LoadedCallback onLoaded);
    // Downloads and decodes a clip whole, typed by the URL's extension.
    static void LoadByWebRequest(const std::string& url, const std::string& name, LoadedCallback onLoaded);

    static bool IsWebUrl(const std::string& path);
    // By the leading bytes: "OggS", "RIFF", "FORM", and MP3 for anything else (ID3 tags, bare frames, and
    // data too short to tell).
    static platform::AudioFormat DetectAudioFormat(const uint8_t* bytes, size_t size);
    static bool StartsWithAscii(const uint8_t* bytes, size_t size, std::string_view text);
    // The download type of a URL: ".wav", ".aiff" and ".mp3" in any letter case; Ogg Vorbis otherwise.
    static platform::AudioFormat WebAudioType(const std::string& url);

protected:
    void LoadInto(const std::vector<std::string>& paths, bool streaming, std::function<void()> onComplete);

private:
    void StreamFromFile(const std::string& path, const std::string& name, const LoadedCallback& onLoaded);
};

}  // namespace player
