#include "support/VideoClips.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>

#include "support/TestSupport.h"

namespace videotest {

namespace fs = std::filesystem;

namespace {

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

fs::path Folder() {
    static auto* dir = new testsupport::TempDir();  // lives as long as the process
    return dir->path();
}

std::string Ffmpeg(std::vector<std::string> args) {
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = testsupport::Run(argv);
    std::string line;
    for (auto& a : argv) line += a + " ";
    EXPECT_EQ(r.exitCode, 0) << line;
    return r.out;
}

std::string Seconds(double s) { return std::to_string(s); }

std::string Pattern(int width, int height, double seconds) {
    return "testsrc=size=" + std::to_string(width) + "x" + std::to_string(height) + ":rate=" + std::to_string(kRate) +
           ":duration=" + Seconds(seconds);
}

std::string Counter(int height) {
    int size = std::max(12, height / 6);
    return std::string("drawtext=fontfile=") + kFont + ":text='%{frame_num}':fontsize=" + std::to_string(size) +
           ":fontcolor=white:box=1:boxcolor=black:x=4:y=4";
}

// Made once per name.
fs::path Once(const std::string& name, const std::function<void(const fs::path&)>& make) {
    static std::map<std::string, fs::path> made;
    auto found = made.find(name);
    if (found != made.end()) return found->second;
    fs::path path = Folder() / name;
    make(path);
    made[name] = path;
    return path;
}

}  // namespace

fs::path Clip(int width, int height, double seconds, bool faststart) {
    std::string name = "clip-" + std::to_string(width) + "x" + std::to_string(height) + "-" + Seconds(seconds) +
                       (faststart ? "-fast" : "") + ".mp4";
    return Once(name, [&](const fs::path& path) {
        std::vector<std::string> args = {"-f", "lavfi", "-i", Pattern(width, height, seconds), "-f", "lavfi", "-i",
                                         "sine=frequency=440:sample_rate=48000:duration=" + Seconds(seconds),
                                         "-vf", Counter(height), "-c:v", "libx264", "-preset",
                                         width * height > 640 * 480 ? "ultrafast" : "superfast", "-pix_fmt", "yuv420p",
                                         "-c:a", "aac", "-ac", "2", "-shortest"};
        if (faststart) args.insert(args.end(), {"-movflags", "+faststart"});
        args.push_back(path.string());
        Ffmpeg(args);
    });
}

fs::path SilentClip(int width, int height, double seconds) {
    std::string name = "silent-" + std::to_string(width) + "x" + std::to_string(height) + "-" + Seconds(seconds) + ".mp4";
    return Once(name, [&](const fs::path& path) {
        Ffmpeg({"-f", "lavfi", "-i", Pattern(width, height, seconds), "-vf", Counter(height), "-c:v", "libx264",
                "-preset", "superfast", "-pix_fmt", "yuv420p", path.string()});
    });
}

fs::path AudioOnly() {
    return Once("audio-only.mp4", [](const fs::path& path) {
        Ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-c:a", "aac", path.string()});
    });
}

fs::path AlphaLayout(bool right, int width, int height, int bx, int by, int bw, int bh, bool lossless) {
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::string name = std::string(right ? "alpha-right-" : "alpha-bottom-") + size + (lossless ? "-lossless" : "") + ".mp4";
    return Once(name, [&](const fs::path& path) {
        std::string mask = "color=black:size=" + size + ":rate=" + std::to_string(kRate) + ":duration=1,drawbox=x=" +
                           std::to_string(bx) + ":y=" + std::to_string(by) + ":w=" + std::to_string(bw) +
                           ":h=" + std::to_string(bh) + ":color=white:t=fill";
        std::string graph = "[0:v]" + Counter(height) + "[c];[1:v]format=rgb24[m];[c][m]" + (right ? "hstack" : "vstack");
        std::vector<std::string> args = {"-f", "lavfi", "-i", Pattern(width, height, 1), "-f", "lavfi", "-i", mask,
                                         "-filter_complex", graph, "-c:v", "libx264", "-preset", "superfast",
                                         "-pix_fmt", lossless ? "yuv444p" : "yuv420p"};
        if (lossless) args.insert(args.end(), {"-qp", "0"});
        args.push_back(path.string());
        Ffmpeg(args);
    });
}

fs::path Cut(const fs::path& from, double fraction, const std::string& name) {
    return Once(name, [&](const fs::path& path) {
        std::string bytes = testsupport::ReadFile(from);
        testsupport::WriteFile(path, bytes.substr(0, static_cast<size_t>(static_cast<double>(bytes.size()) * fraction)));
    });
}

fs::path RandomBytes(size_t size, const std::string& name) {
    return Once(name, [&](const fs::path& path) {
        std::mt19937 random(7);
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
        testsupport::WriteFile(path, bytes);
    });
}

fs::path Copy(const fs::path& from, const std::string& name) {
    return Once(name, [&](const fs::path& path) { fs::copy_file(from, path, fs::copy_options::overwrite_existing); });
}

std::string FfmpegFrame(const fs::path& clip, int n) {
    return Ffmpeg({"-i", clip.string(), "-vf", "select=eq(n\\," + std::to_string(n) + ")", "-vsync", "0", "-frames:v",
                   "1", "-f", "rawvideo", "-pix_fmt", "rgba", "-"});
}

std::vector<float> FfmpegSound(const fs::path& clip) {
    std::string bytes = Ffmpeg({"-i", clip.string(), "-vn", "-f", "f32le", "-ar", "48000", "-ac", "2", "-"});
    std::vector<float> out(bytes.size() / sizeof(float));
    std::memcpy(out.data(), bytes.data(), out.size() * sizeof(float));
    return out;
}

std::string TopRowFirst(const std::vector<uint8_t>& raw, int width, int height) {
    std::string out(raw.size(), '\0');
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height && (static_cast<size_t>(y) + 1) * stride <= raw.size(); ++y)
        std::memcpy(out.data() + static_cast<size_t>(y) * stride, raw.data() + static_cast<size_t>(height - 1 - y) * stride,
                    stride);
    return out;
}

int MaxChannelDifference(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) return 256;
    int most = 0;
    for (size_t i = 0; i < a.size(); ++i)
        most = std::max(most, std::abs(static_cast<int>(static_cast<uint8_t>(a[i])) - static_cast<uint8_t>(b[i])));
    return most;
}

}  // namespace videotest
