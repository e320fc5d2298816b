// Status round trips against the story server on loopback: through ApiService (token, headers, record
// encoding, the multi handle polled once per frame, decoding) and, as the peer, the same POSTs made by
// libcurl's easy interface in a plain loop. "ratio" is ApiService's time over curl's. Times are real
// times: a round trip is mostly waiting, and the server's work runs on threads of its own.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>

#include "StoryServer.h"
#include "net/ApiService.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/World.h"
#include "platform/services/Log.h"
#include "platform/web/WebTransport.h"

namespace {

// Times status calls to a StoryServer run by the benchmark itself, made two ways over the same
// Fixture. The fixture starts the server, points an ApiService at it and makes one call, which
// leaves a recorded request behind. CurlRoundTrips takes its token and body from that record, so
// at least one RoundTrips call has to come before it. Each pass of a benchmark loop is a batch of
// kRoundTrips calls made one after another.
constexpr int kRoundTrips = 200;
constexpr const char* kSecret = "bench-secret";

struct Fixture {
    Fixture() {
        platform::Log::SetQuiet(true);
        platform::World::Reset();
        storyserver::StoryServer::Options o;
        o.clientSecret = kSecret;
        server = std::make_unique<storyserver::StoryServer>(o);
        server->Start();
        player::ServerSettings s{"com.example.story", server->ApiUrl(), server->TokenUrl(), "2", kSecret,
                                 "bench-user", "bench-password"};
        api = std::make_shared<player::ApiService>(s, "1.0.0", nullptr, 0);
        // Also puts the request on the server's record that CurlRoundTrips replays; its back()
        // needs a list that is not empty.
        RoundTrips(1);  // the token, once
    }
    ~Fixture() {
        // The service goes first, while the transport and the server it uses still exist. The
        // static state is reset last, so the next benchmark's Fixture starts from a fresh world
        // and client.
        api.reset();
        platform::WebTransport::SetCurrent(nullptr);
        server->Stop();
        player::ApiService::ResetClientForTests();
        player::ApiClient::ResetRunnerForTests();
        platform::World::Reset();
    }
    void RoundTrips(int n) {
        for (int i = 0; i < n; ++i) {
            // Both callbacks hold this flag by reference, so the loop must not leave this scope
            // before one of them has run. An error ends the wait as well as an answer does.
            bool done = false;
            api->SendUserStatus([&](std::shared_ptr<player::UserStatusResponse>) { done = true; },
                                [&](const std::string&) { done = true; });
            while (!done) {
                platform::WebTransport::Current()->WaitForActivity(5);
                platform::FrameLoop::Step(1.0f / 60);
            }
        }
    }
    // The same request, by curl's easy interface, on one kept-alive connection.
    double CurlRoundTrips(int n) {
        std::string bearer;
        // Later requests overwrite earlier ones, so the last Authorization header on record is
        // used.
        for (const auto& r : server->Requests("/api"))
            if (auto a = r.Header("Authorization")) bearer = *a;
        auto body = server->Requests("/api").back().body;
        CURL* easy = curl_easy_init();
        curl_slist* headers = nullptr;
        headers = curl_slist_append(headers, ("Authorization: " + bearer).c_str());
        headers = curl_slist_append(headers, "Content-Type: application/x-msgpack");
        headers = curl_slist_append(headers, "Accept: application/json");
        curl_easy_setopt(easy, CURLOPT_URL, server->ApiUrl().c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        // curl keeps this pointer and does not copy the data, so body has to live until the last
        // transfer.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(body.data()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        // The plus turns the lambda into a plain function pointer, which a variadic call needs.
        // Returning the full size tells curl that the answer was taken; a smaller number would
        // abort the transfer.
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < n; ++i) curl_easy_perform(easy);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
        return seconds;
    }
    std::unique_ptr<storyserver::StoryServer> server;
    std::shared_ptr<player::ApiService> api;
};

void BM_StatusRoundTripsThroughApiService(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) f.RoundTrips(kRoundTrips);
    // Counts calls, not batches: 3 iterations are reported as 600 items.
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
}
BENCHMARK(BM_StatusRoundTripsThroughApiService)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StatusRoundTripsByCurlEasy(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        double seconds = f.CurlRoundTrips(kRoundTrips);
        benchmark::DoNotOptimize(seconds);
    }
    state.SetItemsProcessed(state.iterations() * kRoundTrips);
}
BENCHMARK(BM_StatusRoundTripsByCurlEasy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ApiServiceOverCurlEasyRatio(benchmark::State& state) {
    Fixture f;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        f.RoundTrips(kRoundTrips);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        theirs += f.CurlRoundTrips(kRoundTrips);
    }
    state.counters["ratio"] = theirs > 0 ? ours / theirs : 0;
}
// One pass is enough, as it already sums 200 calls on each side.
BENCHMARK(BM_ApiServiceOverCurlEasyRatio)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
