// The story server's save (050004) as a player sends it, over loopback HTTP, against a state file that holds
// 10 and then 5,000 accounts, each with a saved slot. A save writes one row in one transaction, so the
// second should cost about what the first does (the report's goal: at most 3x). Real times: a save is
// mostly the server's commit, synced to disk, and the round trip.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "Passwords.h"
#include "StoryServer.h"
#include "StoryWorld.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

constexpr const char* kSecret = "bench-secret";
constexpr const char* kPassword = "bench-password";

struct Server {
    explicit Server(int accounts) {
        char folder[] = "/tmp/storyserver-bench-XXXXXX";
        dir = mkdtemp(folder);
        fs::create_directories(dir / "story");
        std::ofstream(dir / "story" / "a.txt") << "a";
        storyserver::StoryServer::Options o;
        o.clientSecret = kSecret;
        o.storyDir = (dir / "story").string();
        o.stateFile = (dir / "state.sqlite").string();
        o.keptRequests = 0;
        server = std::make_unique<storyserver::StoryServer>(o);
        server->Start();
        world = std::make_shared<storyserver::StoryWorld>(
            json{{"drama_id", 7}, {"languages", {{{"id", 1}, {"title", "English"}}}}});
        world->Install(*server);
        // The accounts, made in the state directly: one hash for all of them, not thousands of slow ones.
        const std::string hash = storyserver::HashPassword(kPassword);
        auto change = server->state().Begin();
        for (int i = 0; i < accounts; ++i) {
            std::string name = "player-" + std::to_string(i);
            storyserver::User user;
            user.identifier = name;
            server->state().CreateUser(name, user, hash);
            server->state().PutSlot(name, Slot(std::string(2000, 's')), storyserver::StoryWorld::kSlotsPerPlayer);
        }
        change.Commit();
        client = std::make_unique<httplib::Client>("127.0.0.1", server->port());
        client->set_keep_alive(true);
        client->set_tcp_nodelay(true);  // head and body go in two writes: Nagle would hold the body for an ACK
        auto answer = client->Post("/oauth/token",
                                   std::string("grant_type=password&client_id=2&client_secret=") + kSecret +
                                       "&username=player-0&password=" + kPassword,
                                   "application/x-www-form-urlencoded");
        if (answer && answer->status == 200)
            token = json::parse(answer->body).value("access_token", "");
        else
            failure = answer ? "the sign-in was answered " + std::to_string(answer->status) + ": " + answer->body
                             : "the sign-in got no answer: " + httplib::to_string(answer.error());
    }
    ~Server() {
        client.reset();
        server->Stop();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static json Slot(const std::string& data) {
        return {{"drama_id", 7}, {"episode_id", 101}, {"save_slot", 1}, {"language_id", 1}, {"data", data}};
    }
    bool Save(int n) {
        json command = {{"id", "050004"}, {"drama_id", 7}, {"episode_id", 101}, {"save_slot", 1},
                        {"command_id", n}, {"data", "{\"commandId\":\"" + std::to_string(n) + "\"}"}};
        std::vector<uint8_t> body = json::to_msgpack(json::array({command}));
        auto answer = client->Post("/api", {{"Authorization", "Bearer " + token}},
                                   std::string(body.begin(), body.end()), "application/x-msgpack");
        return answer && answer->get_header_value("X-Status") == "1";
    }

    fs::path dir;
    std::unique_ptr<storyserver::StoryServer> server;
    std::shared_ptr<storyserver::StoryWorld> world;
    std::unique_ptr<httplib::Client> client;
    std::string token, failure;
};

// The benchmark library calls a benchmark again for each count of iterations: the state is made once.
Server& ServerWith(int accounts) {
    static std::map<int, std::unique_ptr<Server>> servers;
    auto& server = servers[accounts];
    if (!server) server = std::make_unique<Server>(accounts);
    return *server;
}

void BM_Save(benchmark::State& state) {
    Server& server = ServerWith(static_cast<int>(state.range(0)));
    if (server.token.empty()) {
        state.SkipWithError(server.failure.c_str());
        return;
    }
    int n = 0;
    for (auto _ : state) {
        if (!server.Save(++n)) {
            state.SkipWithError("a save was refused");
            return;
        }
    }
    state.counters["accounts"] = static_cast<double>(server.server->state().UserCount());
}
BENCHMARK(BM_Save)->Arg(10)->Arg(5000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
