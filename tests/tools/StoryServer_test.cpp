// The story server executable, driven from outside by curl as `make play` and scripts would.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "StoryServer.h"
#include "support/RawSocket.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;


std::string ServerBinary() {
    const char* build = std::getenv("PLAYER_BUILD_DIR");
    return (fs::path(build ? build : "build/test") / "tools" / "storyserver" / "storyserver").string();
}

class StoryServerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        settings = (dir.path() / "settings.json").string();
        testsupport::WriteFile(settings, R"({"client_secret": "s3cr3t-for-the-server"})");
        portFile = (dir.path() / "port").string();
        logFile = (dir.path() / "requests.log").string();
    }
    void TearDown() override { StopServer(); }

    void StartServer(std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {ServerBinary(), "--port", "0", "--port-file", portFile, "--settings",
                                         settings, "--control", "--log", logFile};
        argv.insert(argv.end(), extra.begin(), extra.end());
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        // Until it listens or has ended; however long a loaded machine takes to start it.
        int status = 0;
        testsupport::WaitUntil([&] { return fs::exists(portFile) || waitpid(pid, &status, WNOHANG) == pid; });
        if (!fs::exists(portFile)) pid = -1;  // ended, or never listened
        ASSERT_TRUE(fs::exists(portFile)) << "the server wrote no port file";
        port = std::stoi(testsupport::ReadFile(portFile));
    }
    int StopServer() {
        if (pid <= 0) return -1;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(port) + path;
    }
    // curl's answer: the header block and the body ("-i").
    std::string Curl(std::vector<std::string> args) {
        std::vector<std::string> argv = {"curl", "-s", "-i"};
        argv.insert(argv.end(), args.begin(), args.end());
        auto r = testsupport::Run(argv);
        EXPECT_EQ(r.exitCode, 0) << "curl failed";
        return r.out;
    }
    std::string Token() {
        std::string answer = Curl({"-d", "grant_type=password&client_id=2&client_secret=s3cr3t-for-the-server"
                                         "&username=reader&password=pw-77&package_name=p&app_type_id=1&scope=%2A",
                                   Url("/oauth/token")});
        auto json = nlohmann::json::parse(answer.substr(answer.find("\r\n\r\n") + 4));
        return json.at("access_token").get<std::string>();
    }

    testsupport::TempDir dir;
    std::string settings, portFile, logFile;
    pid_t pid = -1;
    int port = 0;
};

TEST_F(StoryServerProcess, IssuesTokensAnswersCommandsTakesFaultsAndLogsNoSecrets) {
    StartServer();
    std::string token = Token();
    EXPECT_EQ(token.size(), 48u);

    std::string statusCommand = "\x91\x81\xA2id\xA6" "050001";
    auto body = (dir.path() / "body").string();
    testsupport::WriteFile(body, statusCommand);
    std::string answer = Curl({"-H", "Authorization: Bearer " + token, "-H", "Content-Type: application/x-msgpack",
                               "--data-binary", "@" + body, Url("/api")});
    EXPECT_NE(answer.find("X-Status: 1\r\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("free_ticket_time_stamp"), std::string::npos);

    std::string refused = Curl({"-H", "Authorization: Bearer nope", "--data-binary", "@" + body, Url("/api")});
    EXPECT_NE(refused.find("X-Status: 4\r\n"), std::string::npos) << refused;

    std::string scripted =
        Curl({"-d", R"({"command":"050001","x_status":"100","headers":{"X-MaintenanceTill":"42"}})",
              Url("/control/fault")});
    EXPECT_NE(scripted.find("200 OK"), std::string::npos) << scripted;
    std::string maintenance = Curl({"-H", "Authorization: Bearer " + token, "--data-binary", "@" + body, Url("/api")});
    EXPECT_NE(maintenance.find("X-Status: 100\r\n"), std::string::npos) << maintenance;
    EXPECT_NE(maintenance.find("X-MaintenanceTill: 42\r\n"), std::string::npos);
    std::string after = Curl({"-H", "Authorization: Bearer " + token, "--data-binary", "@" + body, Url("/api")});
    EXPECT_NE(after.find("X-Status: 1\r\n"), std::string::npos) << "a fault for one request only";

    std::string requests = Curl({Url("/control/requests")});
    auto list = nlohmann::json::parse(requests.substr(requests.find("\r\n\r\n") + 4));
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[1]["commands"], nlohmann::json::array({"050001"}));
    EXPECT_EQ(list[3]["x_status"], "100");

    EXPECT_EQ(StopServer(), 0) << "a clean stop on SIGTERM";
    std::string logText = testsupport::ReadFile(logFile);
    EXPECT_NE(logText.find("\"/api\""), std::string::npos);
    for (const std::string& secret : {token, std::string("s3cr3t"), std::string("pw-77")}) {
        EXPECT_EQ(logText.find(secret), std::string::npos) << secret;
        EXPECT_EQ(requests.find(secret), std::string::npos) << secret;
    }
}

TEST_F(StoryServerProcess, ServesHttpsWithTheGivenCertificate) {
    std::string cert = (dir.path() / "cert.pem").string(), key = (dir.path() / "key.pem").string();
    ASSERT_EQ(testsupport::Run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                   "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
                   "subjectAltName=IP:127.0.0.1"})
                  .exitCode,
              0);
    StartServer({"--tls", cert, key});
    auto trusted = testsupport::Run({"curl", "-s", "--cacert", cert, "-d", "grant_type=password", Url("/oauth/token", "https")});
    EXPECT_EQ(trusted.exitCode, 0);
    EXPECT_NE(trusted.out.find("invalid_client"), std::string::npos) << trusted.out;
    auto untrusted = testsupport::Run({"curl", "-s", "-d", "grant_type=password", Url("/oauth/token", "https")});
    EXPECT_NE(untrusted.exitCode, 0);
}

// The server's resident memory, from the kernel.
size_t ResidentBytes(pid_t pid) {
    std::string status = testsupport::ReadFile("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("VmRSS:");
    return at == std::string::npos ? 0 : std::stoul(status.substr(at + 6)) * 1024;
}

TEST_F(StoryServerProcess, LargeUnauthenticatedPostsAndEndlessHeadsLeaveItsMemoryAsItWas) {
    StartServer();  // with --control: the request log is kept
    std::string token = Token();
    auto post = [&](const std::string& head, size_t bodySize) {
        testsupport::RawSocket socket(port);
        EXPECT_TRUE(socket.connected());
        socket.Send(head + "Content-Length: " + std::to_string(bodySize) + "\r\n\r\n");
        const std::string block(1 << 20, 'm');
        for (size_t sent = 0; sent < bodySize && socket.Send(block.substr(0, std::min(block.size(), bodySize - sent)));)
            sent += block.size();
        return socket.ReadToEnd();
    };
    const std::string unauthenticated = "POST /api HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer nope\r\n";
    EXPECT_NE(post(unauthenticated, 100).find("X-Status: 4\r\n"), std::string::npos);
    const size_t before = ResidentBytes(pid);
    ASSERT_GT(before, 0u);
    for (int i = 0; i < 40; ++i) post(unauthenticated, size_t{16} << 20);
    {
        testsupport::RawSocket socket(port);
        std::string head = "GET /documents/manifest.xml HTTP/1.1\r\n";
        for (int i = 0; i < 300000; ++i) head += "X-H" + std::to_string(i) + ": v\r\n";
        socket.Send(head + "\r\n");
        socket.ReadToEnd();
    }
    const size_t after = ResidentBytes(pid);
    EXPECT_LT(after, before + (size_t{8} << 20)) << "from " << before << " bytes to " << after;
    // Still serving, and the log holds the posts without their bodies.
    std::string requests = Curl({Url("/control/requests")});
    auto list = nlohmann::json::parse(requests.substr(requests.find("\r\n\r\n") + 4));
    EXPECT_EQ(list.size(), 42u);  // the token, 41 posts; the endless head was never a request
    EXPECT_EQ(list.back()["x_status"], "4");
    EXPECT_EQ(list.back()["body_base64"], "");
}

// The log in memory: the newest requests only, bodies cut, and none at all when asked for none.
TEST(StoryServerLog, KeepsTheNewestRequestsWithTheirBodiesCut) {
    for (size_t kept : {size_t{0}, size_t{3}}) {
        storyserver::StoryServer::Options options;
        options.clientSecret = "log";
        options.keptRequests = kept;
        options.keptBodyBytes = 10;
        storyserver::StoryServer server(options);
        server.Start();
        for (int i = 0; i < 5; ++i)
            testsupport::Run({"curl", "-s", "-o", "/dev/null", "-d", "grant_type=password&n=" + std::to_string(i),
                              server.TokenUrl()});
        auto log = server.Requests();
        ASSERT_EQ(log.size(), kept);
        for (size_t i = 0; i < log.size(); ++i) {
            std::string form = "grant_type=password&n=" + std::to_string(2 + i);
            EXPECT_EQ(std::string(log[i].body.begin(), log[i].body.end()), form.substr(0, 10)) << "the newest, cut";
            EXPECT_EQ(log[i].bodySize, form.size());
        }
    }
}

// The usage as a user reads it: --help on stdout with success, naming every option; a mistake named with
// its option on stderr, with the whole usage after it, and a failure before anything listens.
TEST(StoryServerOptions, HelpAndBadArgumentsStopAtOnceAndSayWhat) {
    testsupport::TempDir dir;
    auto run = [](std::vector<std::string> args) {
        testsupport::RunOptions o;
        o.argv = {ServerBinary()};
        o.argv.insert(o.argv.end(), args.begin(), args.end());
        o.captureErr = true;
        return testsupport::Run(o);
    };
    const char* options[] = {"--listen ADDR", "--port N",   "--port-file F", "--tls CERT KEY",        "--settings FILE",
                             "--control",     "--keep-requests N", "--log FILE", "--story DIR", "--story-settings FILE",
                             "--state FILE"};
    auto help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_NE(help.out.find("Usage: storyserver [OPTIONS]"), std::string::npos) << help.out;
    for (const char* option : options) EXPECT_NE(help.out.find(option), std::string::npos) << option << "\n" << help.out;

    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--port", "seventy"}, "--port"},
        {{"--port", "70000"}, "--port"},
        {{"--keep-requests", "-1"}, "--keep-requests"},
        {{"--listen", "a:1:2"}, "--listen"},
        {{"--listen", ":80"}, "--listen"},
        {{"--listen", "127.0.0.1:port"}, "--listen"},
        {{"--tls", (dir.path() / "none.pem").string(), (dir.path() / "none.key").string()}, "--tls"},
        {{"--story-settings", "server.json"}, "--story"},
        {{"--log"}, "--log"},
    };
    for (const Case& c : cases) {
        auto r = run(c.args);
        std::string what = c.args[0];
        EXPECT_EQ(r.exitCode, 2) << what;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(r.err.rfind("storyserver: ", 0), 0u) << what << "\n" << r.err;
        EXPECT_NE(r.err.substr(0, r.err.find('\n')).find(c.says), std::string::npos) << what << "\n" << r.err;
        for (const char* option : options) EXPECT_NE(r.err.find(option), std::string::npos) << what << ": " << option;
    }
    auto missing = run({"--settings", "/nonexistent/settings.json"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot read the settings /nonexistent/settings.json"), std::string::npos) << missing.err;
}

}  // namespace
