// The WAV file of a recording, read back by sox: whole after Close, and readable up to the last block
// written when the process is killed before it could close the file.

#include "platform/audio/WavWriter.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <vector>

#include "support/AudioPeers.h"
#include "support/TestSupport.h"

namespace {

constexpr int kChannels = 2;
constexpr int kRate = 48000;
constexpr int kBlock = 1600;  // one frame of story time at 30 frames a second

// Blocks of a 440 Hz sine on both channels.
std::vector<float> Sine(int blocks) {
    std::vector<float> samples(static_cast<size_t>(blocks) * kBlock * kChannels);
    for (size_t i = 0; i < samples.size() / kChannels; ++i)
        for (int c = 0; c < kChannels; ++c)
            samples[i * kChannels + c] = 0.5f * std::sin(2 * 3.14159265f * 440 * static_cast<float>(i) / kRate);
    return samples;
}

TEST(WavWriter, AClosedFileHoldsEverySampleAsSoxReadsIt) {
    testsupport::TempDir dir;
    auto path = dir.path() / "a.wav";
    const auto samples = Sine(5);
    platform::WavWriter wav;
    ASSERT_TRUE(wav.Open(path.string(), kChannels, kRate));
    for (int b = 0; b < 5; ++b) ASSERT_TRUE(wav.Write(samples.data() + b * kBlock * kChannels, kBlock));
    ASSERT_TRUE(wav.Close());
    EXPECT_EQ(audiotest::SoxFrames(path), 5 * kBlock);
    EXPECT_EQ(audiotest::ReadFloatWav(path), samples);
}

TEST(WavWriter, AKilledRecordingLeavesAFileOfEveryBlockWritten) {
    testsupport::TempDir dir;
    auto path = dir.path() / "killed.wav";
    const auto samples = Sine(7);
    // The child writes seven blocks and is killed before it closes the file: nothing of the process is left
    // to finish the header.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::WavWriter wav;
        if (!wav.Open(path.string(), kChannels, kRate)) _exit(1);
        for (int b = 0; b < 7; ++b)
            if (!wav.Write(samples.data() + b * kBlock * kChannels, kBlock)) _exit(1);
        raise(SIGKILL);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(audiotest::Tool({"soxi", "-s", path.string()}), std::to_string(7 * kBlock) + "\n");
    EXPECT_EQ(audiotest::Tool({"soxi", "-D", path.string()}), "0.233333\n");
    EXPECT_EQ(audiotest::ReadFloatWav(path), samples);
}

}  // namespace
