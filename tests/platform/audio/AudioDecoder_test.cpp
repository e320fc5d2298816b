/*
 * Compares AudioDecoder::Decode with outside decoders and pins how it treats its source stream.
 * Command-line tools write small clips into the fixture's temporary directory, and the tests hand
 * them to the decoder as memory or file streams. Decoded samples, counts and formats are then held
 * against what sox or ffmpeg make of the same file. The remaining tests cover refused input and
 * which side closes the stream, for whole and streaming clips.
 */
#include "platform/audio/AudioDecoder.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/services/FileStream.h"
#include "platform/services/Log.h"
#include "support/AudioPeers.h"
#include "support/TestSupport.h"

namespace {

using platform::AudioDecoder;
using platform::AudioFormat;
namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so tests that both write v.ogg or w.wav do so in
// their own directory.
class AudioDecoderTest : public ::testing::Test {
protected:
    // Quiet is static state, so TearDown must put it back for whatever test runs next. The capture
    // still receives lines meanwhile, which the failure test relies on.
    void SetUp() override { platform::Log::SetQuiet(true); }
    void TearDown() override { platform::Log::SetQuiet(false); }

    // Each call gives a new open stream over a copy of the bytes. Callers that keep the pointer
    // can ask afterwards whether the decoder closed it.
    std::shared_ptr<platform::MemoryStream> Memory(const fs::path& file) {
        std::string bytes = testsupport::ReadFile(file);
        return std::make_shared<platform::MemoryStream>(platform::Bytes(bytes.begin(), bytes.end()));
    }
    fs::path Path(const std::string& name) { return dir.path() / name; }

    testsupport::TempDir dir;
    platform::LogCapture log;
};

TEST_F(AudioDecoderTest, WholeClipsEqualSoxsOwnDecode) {
    struct Case {
        std::string file;
        std::vector<std::string> format;  // sox's output options
        AudioFormat as;
        int channels, rate;
    } cases[] = {
        {"s16.wav", {"-r", "44100", "-c", "2", "-b", "16"}, AudioFormat::Wav, 2, 44100},
        {"s24.wav", {"-r", "22050", "-c", "1", "-b", "24"}, AudioFormat::Wav, 1, 22050},
        {"f32.wav", {"-r", "48000", "-c", "2", "-e", "floating-point", "-b", "32"}, AudioFormat::Wav, 2, 48000},
        {"m16.wav", {"-r", "48000", "-c", "1", "-b", "16"}, AudioFormat::Wav, 1, 48000},
        {"a.aiff", {"-r", "44100", "-c", "1", "-b", "16"}, AudioFormat::Aiff, 1, 44100},
        {"v.ogg", {"-r", "44100", "-c", "2"}, AudioFormat::OggVorbis, 2, 44100},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        audiotest::SoxSynth(Path(c.file), c.format, {"0.7", "sine", "440", "sine", "1250", "vol", "0.6"});
        // The first flag asks for streaming, the last lets the decoder release the source.
        auto clip = AudioDecoder::Decode(Memory(Path(c.file)), c.as, "clip-name", false, false, true);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), "clip-name");
        EXPECT_FALSE(clip->streaming());
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        // samples() counts frames, not single values: 0.7 s at 44100 Hz is 30870, and stereo
        // data() then holds 61740 floats.
        EXPECT_EQ(clip->samples(), audiotest::SoxFrames(Path(c.file)));
        EXPECT_FLOAT_EQ(clip->length(), static_cast<float>(clip->samples()) / c.rate);
        // One 16-bit step is 1/32768, about 3.1e-5, so the limit allows roughly three steps.
        EXPECT_LE(audiotest::MaxDifference(clip->data(), audiotest::SoxSamples(Path(c.file))), 1e-4);
    }
    // Nothing clears the log between cases, so this one check covers every decode above.
    EXPECT_TRUE(log.entries().empty());
}

// libsndfile decodes MP3 through libmpg123, ffmpeg through its own decoder: both honour the LAME header's
// delay and padding, and without one both give every decoded frame. Two decoders of one stream differ by
// their synthesis arithmetic only: well within 1e-6.
TEST_F(AudioDecoderTest, Mp3EqualsFfmpegsDecodeWithAndWithoutTags) {
    struct Case {
        std::string file;
        std::vector<std::string> options;
    } cases[] = {
        {"id3.mp3", {}},                                      // ID3v2 tag and LAME header
        {"bare.mp3", {"-id3v2_version", "0"}},                // LAME header only
        {"nolame.mp3", {"-id3v2_version", "0", "-write_xing", "0"}},  // neither: the header overstates
        {"stereo.mp3", {"-ac", "2"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::string> argv = {"ffmpeg", "-v",  "error", "-y", "-f", "lavfi", "-i",
                                         "sine=f=440:d=0.8:sample_rate=44100", "-c:a", "libmp3lame", "-b:a", "192k"};
        // ffmpeg applies options to the next file named, so these must come after the input and
        // before the output path.
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.push_back(Path(c.file).string());
        audiotest::Tool(argv);
        auto clip = AudioDecoder::Decode(Memory(Path(c.file)), AudioFormat::Mp3, c.file, false, false, true);
        ASSERT_TRUE(clip);
        auto reference = audiotest::FfmpegSamples(Path(c.file));
        // Encoder padding left in or too much trimmed off shows up here as a different count.
        EXPECT_EQ(clip->data().size(), reference.size());
        EXPECT_EQ(clip->samples() * clip->channels(), static_cast<int64_t>(reference.size()));
        EXPECT_LE(audiotest::MaxDifference(clip->data(), reference), 1e-6);
    }
}

// Every input is tried whole and streaming, so Decode itself must refuse a damaged stream even
// when playback would only reach the damage later.
TEST_F(AudioDecoderTest, FailuresGiveNoClipAndOneWarning) {
    audiotest::SoxSynth(Path("v.ogg"), {"-r", "44100", "-c", "2"}, {"2", "sine", "440"});
    audiotest::SoxSynth(Path("x.flac"), {"-r", "44100"}, {"0.3", "sine", "440"});
    audiotest::SoxSynth(Path("w.wav"), {"-r", "44100"}, {"0.3", "sine", "440"});
    audiotest::Tool({"convert", "-size", "8x8", "xc:red", Path("r.png").string()});
    audiotest::Tool({"cwebp", "-quiet", Path("r.png").string(), "-o", Path("r.webp").string()});
    std::string ogg = testsupport::ReadFile(Path("v.ogg"));
    // Vorbis needs three header packets before any audio, and 200 bytes end inside them.
    testsupport::WriteFile(Path("cut-headers.ogg"), ogg.substr(0, 200));
    testsupport::WriteFile(Path("cut-end.ogg"), ogg.substr(0, ogg.size() - 100));
    testsupport::WriteFile(Path("cut-half.ogg"), ogg.substr(0, ogg.size() / 2));
    std::string random;
    // The modulo keeps bytes within 0 to 250, the first being 403 % 251 = 152. An MP3 frame sync
    // starts with 0xFF, so none can occur here.
    for (int i = 0; i < 4096; ++i) random.push_back(static_cast<char>((i * 7919 + 13) * 31 % 251));
    testsupport::WriteFile(Path("random.bin"), random);
    // Zero to three bytes, all shorter than a four-byte tag such as "RIFF".
    for (auto [name, bytes] : {std::pair{"0.bin", ""}, {"1.bin", "R"}, {"2.bin", "RI"}, {"3.bin", "RIF"}})
        testsupport::WriteFile(Path(name), bytes);

    struct Case {
        std::string file;
        AudioFormat as;
    } cases[] = {
        {"0.bin", AudioFormat::Mp3},          {"1.bin", AudioFormat::Mp3},
        {"2.bin", AudioFormat::Mp3},          {"3.bin", AudioFormat::Mp3},
        {"r.webp", AudioFormat::Wav},         // "RIFF", but a picture
        {"x.flac", AudioFormat::Mp3},         // what the sniffing takes it for
        {"w.wav", AudioFormat::OggVorbis},    // a format guessed wrongly
        {"cut-headers.ogg", AudioFormat::OggVorbis},
        {"cut-half.ogg", AudioFormat::OggVorbis},
        {"cut-end.ogg", AudioFormat::OggVorbis},
        {"random.bin", AudioFormat::Mp3},
    };
    for (auto& c : cases) {
        for (bool streaming : {false, true}) {
            SCOPED_TRACE(c.file + (streaming ? " streaming" : " whole"));
            // Without this, the count below would include warnings from earlier tries.
            log.Clear();
            auto stream = Memory(Path(c.file));
            // Release is asked for here too, yet the stream must still be open after the failure.
            EXPECT_FALSE(AudioDecoder::Decode(stream, c.as, c.file, streaming, false, true));
            // Fatal on purpose: the next check indexes the first line, which must exist.
            ASSERT_EQ(log.Lines(platform::LogLevel::Warning).size(), 1u);
            // rfind from position 0 can only match at the start, so this tests the prefix and
            // leaves the reason after the colon free.
            EXPECT_EQ(log.Lines()[0].rfind("Unable to decode audio clip \"" + c.file + "\": ", 0), 0u) << log.Lines()[0];
            EXPECT_TRUE(stream->isOpen());  // a failure leaves the source to its owner
        }
    }
}

TEST_F(AudioDecoderTest, SourcesAreReleasedAsAsked) {
    audiotest::SoxSynth(Path("w.wav"), {"-r", "48000"}, {"0.1", "sine", "440"});
    // Whole: done with the source at once when it is the decoder's to release.
    for (bool release : {false, true}) {
        auto stream = Memory(Path("w.wav"));
        ASSERT_TRUE(AudioDecoder::Decode(stream, AudioFormat::Wav, "w", false, false, release));
        // With release false the caller's stream stays open after a successful decode.
        EXPECT_EQ(stream->isOpen(), !release);
    }
    // Streaming: the clip needs its source as long as it lives, and closes it when it is destroyed.
    auto file = platform::FileStream::Open(Path("w.wav").string());
    ASSERT_TRUE(file);
    auto clip = AudioDecoder::Decode(file, AudioFormat::Wav, "w", true, false, true);
    ASSERT_TRUE(clip);
    EXPECT_TRUE(clip->streaming());
    // 0.1 s at 48000 Hz, known before anything has been played.
    EXPECT_EQ(clip->samples(), 4800);
    EXPECT_TRUE(file->isOpen());
    // The test still holds both pointers, so the file closes through Destroy and not because a
    // last reference went away.
    clip->Destroy();
    EXPECT_TRUE(clip->destroyed());
    EXPECT_FALSE(file->isOpen());
}

}  // namespace
