// Clip decoding of untrusted bytes: whole, and streaming while a voice plays it with reads, loops and seeks.
// The first byte picks the format the data is taken for (a wrong guess must fail cleanly) and the mode.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioMixer.h"
#include "platform/services/Log.h"

// libsndfile 1.2.0 leaks its Vorbis header state on damaged Ogg headers; that leak is not ours to find.
extern "C" const char* __lsan_default_suppressions() { return "leak:vorbis_info_init\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t control = data[0];
    const auto format = static_cast<platform::AudioFormat>(control & 3);
    const bool streaming = (control & 4) != 0;
    auto stream = std::make_shared<platform::MemoryStream>(platform::Bytes(data + 1, data + size));
    auto clip = platform::AudioDecoder::Decode(stream, format, "fuzz", streaming, false, true);
    if (!clip) return 0;
    if (clip->channels() < 1 || clip->frequency() < 1 || clip->samples() < 0) std::abort();
    if (!streaming && clip->data().size() != static_cast<size_t>(clip->samples() * clip->channels())) std::abort();

    platform::AudioMixer mixer;
    platform::AudioMixer::VoiceStart start;
    start.clip = clip;
    start.loop = (control & 8) != 0;
    start.start = (control >> 4) * 97;
    auto voice = mixer.StartVoice(start);
    std::vector<float> block(2 * 1024);
    for (int i = 0; i < 6; ++i) {
        mixer.Render(block.data(), 1024);
        for (float s : block)
            if (!std::isfinite(s)) std::abort();  // a NaN from a decoder would poison the whole mix
        if (i == 2) mixer.Seek(voice, clip->samples() / 2);
        if (i == 4) clip->Destroy();
    }
    return 0;
}
