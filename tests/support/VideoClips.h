#pragma once

// Video fixtures made at test time by the ffmpeg tool, and ffmpeg's own decode of them. Each clip is made
// once per test process, on first use, in a folder that goes with the process.
//
// Clips show FFmpeg's "testsrc" pattern with the frame number drawn in its top-left corner (so a wrong frame
// shows), at 30 frames a second, with a 440 Hz sine at 48 kHz on both channels (H.264 and AAC in MP4).

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace videotest {

constexpr int kRate = 30;

// A clip of the size and length; `faststart` puts the index first.
std::filesystem::path Clip(int width, int height, double seconds = 1.0, bool faststart = false);
// The same pattern without sound.
std::filesystem::path SilentClip(int width, int height, double seconds = 1.0);
// Only the sine, in MP4.
std::filesystem::path AudioOnly();
// Frames with an alpha mask beside (hstack, mask right) or below (vstack, mask bottom) the picture: the
// picture is the width × height pattern, the mask white in the box (x, y, w, h) of it (top-left origin),
// black elsewhere. `lossless` (4:4:4, no quantising) keeps the picture's colour out of the
// mask's first texels at their seam.
std::filesystem::path AlphaLayout(bool right, int width, int height, int bx, int by, int bw, int bh,
                                  bool lossless = false);
// The first `fraction` of a file, as a new file with the given name.
std::filesystem::path Cut(const std::filesystem::path& from, double fraction, const std::string& name);
// `size` random bytes under the given name.
std::filesystem::path RandomBytes(size_t size, const std::string& name);
// A copy under another name, in the clips' folder.
std::filesystem::path Copy(const std::filesystem::path& from, const std::string& name);

// ffmpeg's decode of frame n: RGBA, top row first, width × height × 4 bytes.
std::string FfmpegFrame(const std::filesystem::path& clip, int n);
// ffmpeg's decode of the sound: 48 kHz stereo floats, interleaved.
std::vector<float> FfmpegSound(const std::filesystem::path& clip);

// A texture's raw data (bottom row first) turned top row first, for comparing with FfmpegFrame.
std::string TopRowFirst(const std::vector<uint8_t>& raw, int width, int height);
// The largest difference of one channel between two pictures of equal size (256 when the sizes differ).
int MaxChannelDifference(const std::string& a, const std::string& b);

}  // namespace videotest
