#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Where the main mixer's sound goes. Until told otherwise, to the null sink: the mixer renders by the frame
// clock and the sound is dropped, so clips still play, end and keep their positions. A recording renders
// by the frame clock into a float WAV file; the sound device (SDL2) renders on its own thread, with
// streaming clips decoded ahead by a worker.
//
// The frame clock: after each frame's end-of-frame routines the mixer renders the frame's samples, from
// where the last frame ended up to the frame's unscaled time × 48000 (rounded), so the blocks tile the
// output without gaps and a sound started during a frame begins at the first sample of that frame's block.
// The device is paused with the application. Main thread.
class AudioOutput {
public:
    enum class Kind { Null, Device, Recording };

    // Plays through the default sound device. False, with one line in the log, when there is none; the
    // null sink stays.
    static bool OpenDevice();
    // Renders into a WAV file at `path` from now on. False, with an error in the log, when it cannot be
    // written.
    static bool StartRecording(const std::string& path);
    // Back to the null sink: the device is closed, a recording's file is completed. Whether every write of
    // a recording succeeded.
    static bool Close();
    static Kind kind();
    // Frames rendered by the frame clock so far (recordings count from their start).
    static int64_t recordedFrames();

    // Hooks the frame clock into the frame loop; the mixer does it on first use.
    static void Install();
};

}  // namespace platform
