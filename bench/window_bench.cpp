// The player's window, paced: the sample story played offline in a 540 x 960 window on a virtual display
// (Xvfb, started for the run and stopped by its pid) for 300 frames at the player's 30 frames a second,
// drawn at the window's size. Reports the frames presented per second of wall time (from the first present
// to the last), the longest gap between two presents, the slots the loop dropped and the size the frames
// were drawn at.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "SampleStoryRun.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/RealTimeDriver.h"
#include "platform/core/WindowDriver.h"

namespace {

constexpr int kFrames = 300;
constexpr int kWidth = 540, kHeight = 960;

// An X server of its own on a free display number (Xvfb picks it and writes it to a pipe); DISPLAY names
// it for the run and is put back after.
class VirtualDisplay {
public:
    VirtualDisplay() {
        if (const char* d = std::getenv("DISPLAY")) saved_ = d;
        int fds[2];
        if (pipe(fds) != 0) {
            error = "no pipe for Xvfb";
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            int quiet = ::open("/dev/null", O_WRONLY);
            if (quiet >= 0) dup2(quiet, STDERR_FILENO), dup2(quiet, STDOUT_FILENO);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            error = "Xvfb could not be started";
            return;
        }
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c;
        while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) {
            error = "Xvfb did not start (scripts/setup installs it)";
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (saved_.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", saved_.c_str(), 1);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    std::string error;

private:
    pid_t pid_ = -1;
    std::string saved_;
};

void BM_WindowPacing(benchmark::State& state) {
    VirtualDisplay display;
    if (!display.error.empty()) {
        state.SkipWithError(display.error.c_str());
        return;
    }
    benchstory::SampleStoryRun story;
    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> presents;
    presents.reserve(kFrames);
    int drawnWidth = 0, drawnHeight = 0;
    platform::RealTimeDriver::Stats stats;
    platform::WindowDriver::Options options;
    options.windowWidth = kWidth;
    options.windowHeight = kHeight;
    options.maxFrames = kFrames;
    options.stats = &stats;
    options.afterPresent = [&] {
        presents.push_back(Clock::now());
        drawnWidth = platform::FrameLoop::frameBuffer().width;
        drawnHeight = platform::FrameLoop::frameBuffer().height;
    };
    for (auto _ : state) {
        if (!platform::WindowDriver::Run(options)) {
            state.SkipWithError("no window could be opened on the virtual display");
            return;
        }
    }
    if (presents.size() < 2) {
        state.SkipWithError("fewer than two frames were shown");
        return;
    }
    double seconds = std::chrono::duration<double>(presents.back() - presents.front()).count();
    double longest = 0;
    for (size_t i = 1; i < presents.size(); ++i)
        longest = std::max(longest, std::chrono::duration<double>(presents[i] - presents[i - 1]).count());
    state.counters["presented_per_second"] = static_cast<double>(presents.size() - 1) / seconds;
    state.counters["longest_gap_ms"] = longest * 1000.0;
    state.counters["dropped"] = stats.dropped;
    state.counters["frames"] = static_cast<double>(presents.size());
    state.counters["drawn_width"] = drawnWidth;
    state.counters["drawn_height"] = drawnHeight;
}
BENCHMARK(BM_WindowPacing)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
