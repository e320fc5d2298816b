// storyserver: the story server on 127.0.0.1 for `make play` and for tests that need a process.
//   storyserver [--listen ADDR] [--port N] [--port-file F] [--tls CERT KEY] [--settings FILE] [--control]
//               [--keep-requests N] [--log FILE] [--story DIR [--story-settings FILE] [--state FILE]]

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "StoryFiles.h"
#include "StoryServer.h"
#include "StoryWorld.h"

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

void Usage() {
    std::fprintf(stderr,
                 "usage: storyserver [--listen ADDR] [--port N] [--port-file F] [--tls CERT KEY] [--settings FILE] [--control]"
                 " [--keep-requests N] [--log FILE] [--story DIR]\n"
                 "  --listen ADDR   listen on this address, HOST or HOST:PORT (default 127.0.0.1); /control\n"
                 "                  answers loopback peers only, wherever the server listens\n"
                 "  --port N        port (0, the default: any free one)\n"
                 "  --port-file F   write the port to F once listening\n"
                 "  --tls CERT KEY  serve https with this certificate and key (PEM)\n"
                 "  --settings FILE the build settings (client secret, store receipt key); default\n"
                 "                  config/build-settings.json\n"
                 "  --control       accept fault scripts and log queries on /control from loopback peers\n"
                 "  --keep-requests N  keep the newest N requests in memory for /control/requests, bodies cut\n"
                 "                  to 64 KiB (default 1000 with --control, else none)\n"
                 "  --log FILE      append one JSON line per request (no secrets)\n"
                 "  --story DIR     serve the files of this story folder at /files/<md5>\n"
                 "  --story-settings FILE  the story's server.json (default DIR/server.json): with it the\n"
                 "                  server also answers the story's login, progress and shop commands\n"
                 "  --state FILE    keep the players' saved progress in FILE\n");
}

}  // namespace

int main(int argc, char** argv) {
    storyserver::StoryServer::Options options;
    std::string portFile, settings = "config/build-settings.json";
    std::string storySettings, stateFile;
    // The request log is for loopback peers that ask for it: a server on a network keeps none.
    long keptRequests = -1;
    options.keptBodyBytes = size_t{64} << 10;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--port" && next(v)) {
            try {
                options.port = std::stoi(v);
            } catch (...) {
                Usage();
                return 2;
            }
            if (options.port < 0 || options.port > 65535) {
                Usage();
                return 2;
            }
        } else if (a == "--listen" && next(v)) {
            // HOST or HOST:PORT (an IPv4 address or a name).
            size_t colon = v.find(':');
            bool hasPort = colon != std::string::npos;
            if (hasPort && v.find(':', colon + 1) != std::string::npos) {
                Usage();
                return 2;
            }
            options.host = v.substr(0, colon);
            if (hasPort) {
                try {
                    options.port = std::stoi(v.substr(colon + 1));
                } catch (...) {
                    options.port = -1;
                }
            }
            if (options.host.empty() || options.port < 0 || options.port > 65535) {
                Usage();
                return 2;
            }
        } else if (a == "--port-file" && next(portFile)) {
        } else if (a == "--tls" && next(options.certFile) && next(options.keyFile)) {
        } else if (a == "--settings" && next(settings)) {
        } else if (a == "--log" && next(options.logFile)) {
        } else if (a == "--story" && next(options.storyDir)) {
        } else if (a == "--story-settings" && next(storySettings)) {
        } else if (a == "--state" && next(stateFile)) {
        } else if (a == "--keep-requests" && next(v)) {
            char* end = nullptr;
            keptRequests = std::strtol(v.c_str(), &end, 10);
            if (v.empty() || *end != '\0' || keptRequests < 0) {
                Usage();
                return 2;
            }
        } else if (a == "--control") {
            options.control = true;
        } else {
            Usage();
            return 2;
        }
    }
    options.keptRequests = keptRequests >= 0 ? static_cast<size_t>(keptRequests) : options.control ? 1000 : 0;
    std::ifstream in(settings);
    if (!in) {
        std::fprintf(stderr, "storyserver: cannot read the settings %s\n", settings.c_str());
        return 1;
    }
    try {
        std::stringstream text;
        text << in.rdbuf();
        auto json = nlohmann::json::parse(text.str());
        options.clientSecret = json.at("client_secret").get<std::string>();
        // Optional: without it no store receipt is taken.
        if (auto key = json.find("store_key"); key != json.end() && key->is_string()) options.storeKey = *key;
    } catch (const std::exception&) {
        std::fprintf(stderr, "storyserver: %s holds no \"client_secret\" text\n", settings.c_str());
        return 1;
    }
    std::unique_ptr<storyserver::StoryServer> made;
    try {
        made = std::make_unique<storyserver::StoryServer>(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "storyserver: %s\n", e.what());
        return 1;
    }
    storyserver::StoryServer& server = *made;
    std::shared_ptr<storyserver::StoryWorld> world;
    int port = 0;
    try {
        port = server.Start();
        if (storySettings.empty() && !options.storyDir.empty()) {
            storySettings = options.storyDir + "/server.json";
            if (!std::ifstream(storySettings)) storySettings.clear();  // a story of files only
        }
        if (!storySettings.empty()) {
            if (!server.files()) throw std::runtime_error("--story-settings needs --story");
            world = storyserver::StoryWorld::FromFile(storySettings, stateFile);
            world->Install(server);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "storyserver: %s\n", e.what());
        return 1;
    }
    if (!portFile.empty()) {
        std::string temp = portFile + ".tmp";
        {
            std::ofstream out(temp);
            out << port << "\n";
        }
        std::rename(temp.c_str(), portFile.c_str());  // readers never see half a number
    }
    std::fprintf(stderr, "storyserver: listening on %s\n", server.Url("/").c_str());
    if (server.files())
        std::fprintf(stderr, "storyserver: serving %zu files of %s\n", server.files()->files().size(),
                     options.storyDir.c_str());
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}
