// storyserver: the story server on 127.0.0.1 for `make play` and for tests that need a process.
//   storyserver [--listen ADDR] [--port N] [--port-file F] [--tls CERT KEY] [--settings FILE] [--control]
//               [--keep-requests N] [--log FILE] [--story DIR [--story-settings FILE] [--state FILE]]
// --help prints the usage on stdout; a bad option prints what is wrong and the usage on stderr, and exits 2.
// Whatever stops the start (settings, a state that cannot be opened or written, a port in use) is said on
// stderr, with exit 1, before anything listens.

#include <CLI/CLI.hpp>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <thread>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "StoryFiles.h"
#include "StoryServer.h"
#include "StoryWorld.h"

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

// HOST or HOST:PORT (an IPv4 address or a name); the text of what is wrong, or nothing.
std::string ParseListen(const std::string& value, storyserver::StoryServer::Options& options) {
    size_t colon = value.find(':');
    bool hasPort = colon != std::string::npos;
    if (hasPort && value.find(':', colon + 1) != std::string::npos) return "one HOST or HOST:PORT";
    std::string host = value.substr(0, colon);
    if (host.empty()) return "names no host";
    if (hasPort) {
        std::string port = value.substr(colon + 1);
        int n = -1;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
        if (port.empty() || ec != std::errc() || end != port.data() + port.size() || n < 0 || n > 65535)
            return "the port is a number from 0 to 65535";
        options.port = n;
    }
    options.host = host;
    return {};
}

// Where the build settings are when no --settings names them: beside the program (the build tree), in the
// installed data folder (share/storyplayer for bin/storyserver), then config/ in the current folder.
std::vector<std::string> SettingsPlaces() {
    std::vector<std::string> places;
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        places.push_back((program.parent_path() / "build-settings.json").string());
        places.push_back((program.parent_path() / STORYSERVER_DATA_FROM_BIN / "build-settings.json").lexically_normal().string());
    }
    places.push_back("config/build-settings.json");
    return places;
}

}  // namespace

int main(int argc, char** argv) {
    storyserver::StoryServer::Options options;
    std::string portFile, settings;
    std::string storySettings, stateFile, listen;
    std::vector<std::string> tls;
    // The request log is for loopback peers that ask for it: a server on a network keeps none.
    long keptRequests = -1;
    options.keptBodyBytes = size_t{64} << 10;

    CLI::App app("The story server on 127.0.0.1, for `make play` and for tests that need a process: the token\n"
                 "endpoint, the MessagePack command API and a story folder's files.",
                 "storyserver");
    app.get_formatter()->column_width(26);
    app.add_option("--listen", listen, "listen on this address, HOST or HOST:PORT (default 127.0.0.1);\n"
                                       "/control answers loopback peers only, wherever the server listens")
        ->option_text("ADDR");
    app.add_option("--port", options.port, "the port (0, the default: any free one)")
        ->option_text("N")->check(CLI::Range(0, 65535).description(""));
    app.add_option("--port-file", portFile, "write the port to F once listening")->option_text("F");
    app.add_option("--tls", tls, "serve https with this certificate and key (PEM)")
        ->option_text("CERT KEY")->expected(2)->check(CLI::ExistingFile.description(""));
    app.add_option("--settings", settings, "the build settings (client secret, store receipt key); default\n"
                                           "build-settings.json beside the program, in its installed\n"
                                           "share/storyplayer, or config/build-settings.json")
        ->option_text("FILE");
    app.add_flag("--control", options.control, "accept fault scripts and log queries on /control from loopback peers");
    app.add_option("--keep-requests", keptRequests, "keep the newest N requests in memory for /control/requests,\n"
                                                    "bodies cut to 64 KiB (default 1000 with --control, else none)")
        ->option_text("N")->check(CLI::NonNegativeNumber.description(""));
    app.add_option("--log", options.logFile, "append one JSON line per request (no secrets)")->option_text("FILE");
    auto* story = app.add_option("--story", options.storyDir, "serve the files of this story folder at /files/<md5>")
                      ->option_text("DIR");
    app.add_option("--story-settings", storySettings, "the story's server.json (default DIR/server.json): with it\n"
                                                      "the server also answers the story's login, progress and\n"
                                                      "shop commands")
        ->option_text("FILE")->needs(story);
    app.add_option("--state", stateFile, "keep the accounts and the players' progress in FILE (SQLite;\n"
                                         "a JSON state of an older server is imported once)")
        ->option_text("FILE");
    try {
        app.parse(argc, argv);
        if (!listen.empty())
            if (std::string why = ParseListen(listen, options); !why.empty())
                throw CLI::ValidationError("--listen", listen + ": " + why);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& e) {
        // What was wrong, naming the option, then the whole usage.
        std::fprintf(stderr, "storyserver: %s\n\n%s", e.what(), app.help().c_str());
        return 2;
    }
    if (tls.size() == 2) {
        options.certFile = tls[0];
        options.keyFile = tls[1];
    }
    options.keptRequests = keptRequests >= 0 ? static_cast<size_t>(keptRequests) : options.control ? 1000 : 0;
    options.stateFile = stateFile;
    // A file that may grow no further fails its write, as a full disk does, rather than ending the server.
    std::signal(SIGXFSZ, SIG_IGN);

    if (settings.empty()) {
        std::string looked;
        for (const auto& place : SettingsPlaces()) {
            if (std::filesystem::is_regular_file(place)) {
                settings = place;
                break;
            }
            looked += (looked.empty() ? "" : ", ") + place;
        }
        if (settings.empty()) {
            std::fprintf(stderr, "storyserver: no build settings (none of %s); name them with --settings\n",
                         looked.c_str());
            return 1;
        }
    }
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
            world = storyserver::StoryWorld::FromFile(storySettings);
            world->Install(server);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "storyserver: %s\n", e.what());
        return 1;
    }
    if (const std::string& backup = server.state().importedBackup(); !backup.empty())
        std::fprintf(stderr, "storyserver: imported the JSON state %s into a state database; the JSON is kept as %s\n",
                     stateFile.c_str(), backup.c_str());
    std::fprintf(stderr, "storyserver: listening on %s\n", server.Url("/").c_str());
    if (server.files())
        std::fprintf(stderr, "storyserver: serving %zu files of %s\n", server.files()->files().size(),
                     options.storyDir.c_str());
    if (!world)
        std::fprintf(stderr, "storyserver: no story's settings (--story DIR with its server.json): it answers sign-ins "
                             "and account commands only, so a player finds no languages and stops at its start\n");
    // Ready once the port file is there: all of the start is said, and a stop is a clean one.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (!portFile.empty()) {
        std::string temp = portFile + ".tmp";
        {
            std::ofstream out(temp);
            out << port << "\n";
        }
        std::rename(temp.c_str(), portFile.c_str());  // readers never see half a number
    }
    while (!stopRequested) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.Stop();
    return 0;
}
