// Downloading a story into the hash-named cache: the web resource provider (five requests in flight, each
// body checked against its MD5 and written to the cache) on frames stepped back to back and on the 30 fps
// real clock, against `curl --parallel --parallel-max 5` fetching the same files from the same story server
// into a folder. Then loading the cached story back, MD5 check included, against plain file reads.
// The story (50 MB in 400 files of random bytes) is made at run time; under the sanitizers, 5 MB in 40.
// Counters: "x_curl" is the time over curl's, "x_plain" over the plain reads.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "StoryFiles.h"
#include "StoryGenerator.h"
#include "StoryServer.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/World.h"
#include "platform/services/Files.h"
#include "platform/services/Log.h"
#include "platform/web/WebTransport.h"
#include "storage/resources/WebResourceProvider.h"

namespace {

namespace fs = std::filesystem;
using player::ResourceProvider;
using player::WebResourceEntry;
using player::WebResourceProvider;

#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kDefaultMb = 5;
constexpr size_t kDefaultFiles = 40;
#else
// Defaults for when WEB_BENCH_STORY_MB and WEB_BENCH_FILES are not set.
constexpr uint64_t kDefaultMb = 50;
constexpr size_t kDefaultFiles = 400;
#endif

// Reads the leading decimal digits, so "20MB" gives 20. A variable that is set but has no number
// gives 0, not the fallback.
uint64_t FromEnvironment(const char* name, uint64_t fallback) {
    const char* value = std::getenv(name);
    return value ? std::strtoull(value, nullptr, 10) : fallback;
}

// One story and one server for the whole run.
struct Bench {
    fs::path root;
    std::unique_ptr<storyserver::StoryServer> server;
    std::vector<WebResourceEntry> entries;
    // Seconds for one pass of each peer. They stay 0 until that peer has run, and the provider
    // benchmarks then leave out their ratio.
    double curlSeconds = 0, plainReadSeconds = 0;

    Bench() {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/web_download_bench.XXXXXX";
        root = mkdtemp(pattern);
        // Megabytes to bytes: 50 << 20 is 52,428,800.
        uint64_t bytes = FromEnvironment("WEB_BENCH_STORY_MB", kDefaultMb) << 20;
        size_t files = FromEnvironment("WEB_BENCH_FILES", kDefaultFiles);
        storyserver::GenerateStory((root / "story").string(), bytes, files, 42);
        storyserver::StoryServer::Options options;
        options.storyDir = (root / "story").string();
        server = std::make_unique<storyserver::StoryServer>(options);
        server->Start();
        for (const auto& file : server->files()->files())
            entries.push_back({file.name, file.hash, storyserver::FileUrl(*server, file), std::nullopt, false, file.sizeKb()});
        platform::Log::SetQuiet(true);
    }
    // The server stops before its files are deleted. The error_code overload keeps a failed
    // removal from throwing out of the destructor.
    ~Bench() {
        server->Stop();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // Shared by the download, the plain reads and the cached loads: the first fills it and the
    // other two read what it left.
    std::string Cache() const { return (root / "cache").string(); }
};

// Made on the first call, so the story and server exist only if a benchmark here runs. Destroyed
// at normal exit, which removes the folder.
Bench& TheBench() {
    static Bench bench;
    return bench;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_CurlParallel(benchmark::State& state) {
    auto& b = TheBench();
    const fs::path out = b.root / "curl", config = b.root / "curl.config";
    {
        // One url and output pair per file. The block closes the stream, so the list is fully on
        // disk before curl opens it.
        std::ofstream list(config);
        for (const auto& e : b.entries) list << "url = \"" << e.url << "\"\noutput = \"" << (out / e.hash).string() << "\"\n";
    }
    for (auto _ : state) {
        // Emptying the folder is left out of the benchmark's time, and the start below is taken
        // after it for the same reason.
        state.PauseTiming();
        fs::remove_all(out);
        fs::create_directories(out);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            // With --fail an HTTP error gives a non-zero exit status, which the check below turns
            // into a skipped benchmark instead of a time for missing files.
            execlp("curl", "curl", "--parallel", "--parallel-max", "5", "-s", "--fail", "-K", config.c_str(),
                   static_cast<char*>(nullptr));
            // Reached only if curl could not be started. _exit skips the exit handlers and static
            // destructors, which in this child would otherwise delete the parent's story folder.
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        // Includes starting the process. Each iteration overwrites it, so the provider is compared
        // with curl's last pass, not its mean.
        b.curlSeconds = Seconds(start);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("curl failed");
    }
}

// Every file loaded at once through the provider: the gate keeps five in flight.
void DownloadStory(benchmark::State& state, bool realClock) {
    auto& b = TheBench();
    platform::World::Reset();
    WebResourceProvider::ResetStatics();
    int64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // An empty cache makes every iteration download the whole story. After the last one the
        // cache stays filled for the benchmarks that read it.
        fs::remove_all(b.Cache());
        auto provider = std::make_shared<WebResourceProvider>(b.entries, true, b.Cache());
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        // The callbacks hold references to these, so the iteration must not end before the last
        // callback. The loop below waits for that.
        size_t done = 0, failed = 0;
        for (const auto& e : b.entries)
            ResourceProvider::LoadData(provider, e.name,
                                       ResourceProvider::BufferCallback([&](const uint8_t* data, size_t, auto release) {
                                           // Counted for failures too. Otherwise one failed file
                                           // would keep the loop below running forever.
                                           ++done;
                                           if (!data) ++failed;
                                           // The release function may be empty, so it is tested
                                           // before the call.
                                           if (release) release();
                                       }));
        auto tick = std::chrono::steady_clock::now();
        while (done < b.entries.size()) {
            platform::FrameLoop::Step(1.0f / 30);
            ++frames;
            if (realClock) {
                // The deadline advances by a fixed step instead of being taken from the current
                // time. A frame that works for 10 ms sleeps about 23 ms, and after a slow frame
                // the next ones sleep less or not at all until they catch up.
                tick += std::chrono::microseconds(33333);
                std::this_thread::sleep_until(tick);
            }
        }
        seconds += Seconds(start);
        if (failed) state.SkipWithError("a download failed");
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    // Mean time per download over curl's: 3 s against 2 s gives 1.5. Left out if curl did not run,
    // for instance because of a filter.
    if (b.curlSeconds > 0)
        state.counters["x_curl"] = seconds / static_cast<double>(state.iterations()) / b.curlSeconds;
    platform::World::Reset();
}

void BM_ProviderDownloadBackToBack(benchmark::State& state) { DownloadStory(state, false); }
void BM_ProviderDownloadRealClock30(benchmark::State& state) { DownloadStory(state, true); }

void BM_PlainFileReads(benchmark::State& state) {
    auto& b = TheBench();
    std::vector<std::string> paths;
    // The same cache file names the provider uses, so both sides read the same files. The paths
    // are built before the timing starts.
    for (const auto& e : b.entries) paths.push_back(platform::Files::Join(b.Cache(), *WebResourceProvider::CacheFileName(e)));
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (const auto& path : paths) {
            auto bytes = platform::Files::ReadAll(path);
            // Happens when no download benchmark ran earlier in this process, since the folder is
            // new for each run.
            if (!bytes) state.SkipWithError("the cache is not filled");
            benchmark::DoNotOptimize(bytes);
        }
        seconds += Seconds(start);
    }
    b.plainReadSeconds = seconds / static_cast<double>(state.iterations());
}

void BM_ProviderLoadCached(benchmark::State& state) {
    auto& b = TheBench();
    // One provider for all iterations, made outside the timed part.
    auto provider = std::make_shared<WebResourceProvider>(b.entries, false, b.Cache());
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        // No frame is stepped here, unlike in the download, so the time covers the LoadData calls
        // alone.
        for (const auto& e : b.entries)
            ResourceProvider::LoadData(provider, e.name,
                                       ResourceProvider::BufferCallback([&](const uint8_t* data, size_t size, auto) {
                                           if (!data) state.SkipWithError("not cached");
                                           benchmark::DoNotOptimize(size);
                                       }));
        seconds += Seconds(start);
    }
    if (b.plainReadSeconds > 0)
        state.counters["x_plain"] = seconds / static_cast<double>(state.iterations()) / b.plainReadSeconds;
}

// Registered in this order: the peers run before the provider they are compared with.
BENCHMARK(BM_CurlParallel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProviderDownloadBackToBack)->Unit(benchmark::kMillisecond)->UseRealTime();
// A single iteration, because its length is set mostly by sleeping to the 30 fps clock.
BENCHMARK(BM_ProviderDownloadRealClock30)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
// Relies on the cache left by the two downloads above and sets the time that the cached load below
// is divided by, so it has to stay between them.
BENCHMARK(BM_PlainFileReads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProviderLoadCached)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
