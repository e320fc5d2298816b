// The story server executable, driven from outside by curl as `make play` and scripts would.

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "StoryFiles.h"
#include "StoryServer.h"
#include "support/RawSocket.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;


// PLAYER_BUILD_DIR wins. Without it the path is relative to the current folder, so the tests must
// then run from the folder that holds build/test.
std::string ServerBinary() {
    const char* build = std::getenv("PLAYER_BUILD_DIR");
    return (fs::path(build ? build : "build/test") / "tools" / "storyserver" / "storyserver").string();
}

// Runs the real executable, one process for each test that starts it. The usual order is
// StartServer, Token, requests, then StopServer before reading the log or stderr, so that the
// process has finished writing them.
class StoryServerProcess : public ::testing::Test {
protected:
    void SetUp() override {
        settings = (dir.path() / "settings.json").string();
        // Token sends this same client secret; the two must change together.
        testsupport::WriteFile(settings, R"({"client_secret": "s3cr3t-for-the-server"})");
        portFile = (dir.path() / "port").string();
        logFile = (dir.path() / "requests.log").string();
        errFile = (dir.path() / "server.err").string();
    }
    // A story of one file and a server.json with one language, for the story's commands.
    std::string MakeStory() {
        auto story = dir.path() / "story";
        fs::create_directories(story);
        testsupport::WriteFile(story / "a.txt", "a story's file");
        // The saves in the tests below name drama 7, the id given here.
        testsupport::WriteFile(story / "server.json",
                               R"({"drama_id": 7, "languages": [{"id": 1, "title": "English", "texts": {"K": "v"}}]})");
        return story.string();
    }
    // Runs after a failed assertion too, so no server outlives its test. After an explicit stop it
    // does nothing, since pid is then -1.
    void TearDown() override { StopServer(); }

    // The server with these options after its own, run by `prefix` (a program that runs it, as prlimit);
    // its stderr goes to errFile.
    void StartServer(std::vector<std::string> extra = {}, std::vector<std::string> prefix = {}) {
        std::vector<std::string> argv = prefix;
        // The list's elements must share one type, so the plain literals are wrapped in
        // std::string to match the others. Port 0 lets the system pick a free port, which the
        // server then writes to portFile.
        for (const auto& a : {ServerBinary(), std::string("--port"), std::string("0"), std::string("--port-file"), portFile,
                              std::string("--settings"), settings, std::string("--control"), std::string("--log"), logFile})
            argv.push_back(a);
        argv.insert(argv.end(), extra.begin(), extra.end());
        // The wait below takes the file's existence as the sign of listening, so one left by an
        // earlier start would give an old port.
        fs::remove(portFile);
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            // Opened for appending, so a second start in the same test adds to the text of the
            // first. Descriptor 2 is then stderr for the program that replaces this child.
            int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (err >= 0) dup2(err, 2);
            // Unlike execv this searches PATH, so a prefix such as prlimit or env can be given by
            // its bare name.
            execvp(args[0], args.data());
            _exit(127);
        }
        // Until it listens or has ended; however long a loaded machine takes to start it.
        int status = 0;
        testsupport::WaitUntil([&] { return fs::exists(portFile) || waitpid(pid, &status, WNOHANG) == pid; });
        // A child found to have ended was already reaped by waitpid, and its pid may be given to
        // another process. With -1 StopServer signals nobody.
        if (!fs::exists(portFile)) pid = -1;  // ended, or never listened
        ASSERT_TRUE(fs::exists(portFile)) << "the server wrote no port file";
        port = std::stoi(testsupport::ReadFile(portFile));
    }
    // Returns the server's exit code, or -1 when none was running or a signal killed it. A result
    // of 0 therefore means that the server handled SIGTERM and ended by itself.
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
        // Without -f curl exits with 0 for a 404 or 503 too, so this fails only when no proper
        // HTTP answer came. Tests that expect a failed connection call Run themselves.
        EXPECT_EQ(r.exitCode, 0) << "curl failed";
        return r.out;
    }
    std::string Token() {
        // A password grant with the secret from SetUp; %2A is an encoded "*". If the answer holds
        // no access_token, at() throws and the test fails.
        std::string answer = Curl({"-d", "grant_type=password&client_id=2&client_secret=s3cr3t-for-the-server"
                                         "&username=reader&password=pw-77&package_name=p&app_type_id=1&scope=%2A",
                                   Url("/oauth/token")});
        auto json = nlohmann::json::parse(answer.substr(answer.find("\r\n\r\n") + 4));
        return json.at("access_token").get<std::string>();
    }
    // curl's answer to an API request of these commands (MessagePack by nlohmann's writer).
    std::string Api(const std::string& token, const nlohmann::json& commands) {
        // The packed commands go through a file because MessagePack may hold zero bytes, which a
        // command-line argument cannot carry. Each call overwrites the one before.
        auto body = (dir.path() / "body").string();
        std::vector<uint8_t> packed = nlohmann::json::to_msgpack(commands);
        testsupport::WriteFile(body, std::string(packed.begin(), packed.end()));
        return Curl({"-H", "Authorization: Bearer " + token, "-H", "Content-Type: application/x-msgpack", "--data-binary",
                     "@" + body, Url("/api")});
    }
    // The log's lines, each a JSON object (a line that is not, or not UTF-8, fails the parse).
    std::vector<nlohmann::json> LogLines() {
        std::vector<nlohmann::json> lines;
        std::istringstream in(testsupport::ReadFile(logFile));
        for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
        return lines;
    }

    testsupport::TempDir dir;
    std::string settings, portFile, logFile, errFile;
    pid_t pid = -1;
    int port = 0;
};

TEST_F(StoryServerProcess, IssuesTokensAnswersCommandsTakesFaultsAndLogsNoSecrets) {
    StartServer();
    std::string token = Token();
    EXPECT_EQ(token.size(), 48u);

    // MessagePack by hand: 0x91 is an array of one, 0x81 a map of one pair, 0xA2 a text of two
    // characters and 0xA6 one of six. The literal is split after \xA6 because the digits of 050001
    // would otherwise be read as part of the hex escape.
    std::string statusCommand = "\x91\x81\xA2id\xA6" "050001";
    auto body = (dir.path() / "body").string();
    testsupport::WriteFile(body, statusCommand);
    std::string answer = Curl({"-H", "Authorization: Bearer " + token, "-H", "Content-Type: application/x-msgpack",
                               "--data-binary", "@" + body, Url("/api")});
    EXPECT_NE(answer.find("X-Status: 1\r\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("free_ticket_time_stamp"), std::string::npos);

    // The same body with an unknown token: the refusal shows as X-Status 4, where the accepted
    // request above had 1.
    std::string refused = Curl({"-H", "Authorization: Bearer nope", "--data-binary", "@" + body, Url("/api")});
    EXPECT_NE(refused.find("X-Status: 4\r\n"), std::string::npos) << refused;

    // Sets up one answer for the next 050001 command: its X-Status and an extra header. The two
    // identical requests that follow show it taken once and then gone.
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
    // The token, the accepted command, the refused one, the scripted one and the one after it. The
    // calls to /control are not in this list, so index 3 is the scripted answer.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[1]["commands"], nlohmann::json::array({"050001"}));
    EXPECT_EQ(list[3]["x_status"], "100");

    // Stopped here so that the log file is complete before it is searched.
    EXPECT_EQ(StopServer(), 0) << "a clean stop on SIGTERM";
    std::string logText = testsupport::ReadFile(logFile);
    EXPECT_NE(logText.find("\"/api\""), std::string::npos);
    // "s3cr3t" is only the start of the client secret, so a shortened copy of it would be found as
    // well.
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
    // The certificate acts as its own authority through --cacert. The form names no client, so
    // invalid_client is the expected answer; it proves that a request got through the TLS
    // connection and was handled.
    auto trusted = testsupport::Run({"curl", "-s", "--cacert", cert, "-d", "grant_type=password", Url("/oauth/token", "https")});
    EXPECT_EQ(trusted.exitCode, 0);
    EXPECT_NE(trusted.out.find("invalid_client"), std::string::npos) << trusted.out;
    // Without --cacert the same request must fail, which shows that the success above came from
    // checking this certificate.
    auto untrusted = testsupport::Run({"curl", "-s", "-d", "grant_type=password", Url("/oauth/token", "https")});
    EXPECT_NE(untrusted.exitCode, 0);
}

// The server's resident memory, from the kernel.
size_t ResidentBytes(pid_t pid) {
    std::string status = testsupport::ReadFile("/proc/" + std::to_string(pid) + "/status");
    size_t at = status.find("VmRSS:");
    // The kernel writes the line as "VmRSS:   12345 kB"; stoul skips the blanks after the six
    // characters of the label. 0 means that there was no such line, which the caller rules out
    // before comparing.
    return at == std::string::npos ? 0 : std::stoul(status.substr(at + 6)) * 1024;
}

TEST_F(StoryServerProcess, LargeUnauthenticatedPostsAndEndlessHeadsLeaveItsMemoryAsItWas) {
    StartServer();  // with --control: the request log is kept
    std::string token = Token();
    // The head comes without its closing blank line; the lambda adds Content-Length and then the
    // end of the head.
    auto post = [&](const std::string& head, size_t bodySize) {
        testsupport::RawSocket socket(port);
        EXPECT_TRUE(socket.connected());
        socket.Send(head + "Content-Length: " + std::to_string(bodySize) + "\r\n\r\n");
        const std::string block(1 << 20, 'm');
        // Sends blocks of 1 MiB, the last one cut to what remains, and stops as soon as a send
        // fails, since the server may answer and close before the body is through. For 100 bytes
        // one short block is sent and the loop ends.
        for (size_t sent = 0; sent < bodySize && socket.Send(block.substr(0, std::min(block.size(), bodySize - sent)));)
            sent += block.size();
        return socket.ReadToEnd();
    };
    const std::string unauthenticated = "POST /api HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer nope\r\n";
    // A small post first, so that what the server allocates for its first refusal is already
    // counted in the starting value.
    EXPECT_NE(post(unauthenticated, 100).find("X-Status: 4\r\n"), std::string::npos);
    const size_t before = ResidentBytes(pid);
    ASSERT_GT(before, 0u);
    // 640 MiB in all. The growth allowed below is 8 MiB, half of one body, so holding on to even a
    // single body would show.
    for (int i = 0; i < 40; ++i) post(unauthenticated, size_t{16} << 20);
    {
        testsupport::RawSocket socket(port);
        std::string head = "GET /documents/manifest.xml HTTP/1.1\r\n";
        // 300000 header lines, about 4 MB, before the blank line that would end the head.
        for (int i = 0; i < 300000; ++i) head += "X-H" + std::to_string(i) + ": v\r\n";
        socket.Send(head + "\r\n");
        socket.ReadToEnd();
    }
    const size_t after = ResidentBytes(pid);
    EXPECT_LT(after, before + (size_t{8} << 20)) << "from " << before << " bytes to " << after;
    // Still serving, and the log holds the posts without their bodies.
    std::string requests = Curl({Url("/control/requests")});
    auto list = nlohmann::json::parse(requests.substr(requests.find("\r\n\r\n") + 4));
    // One token request, the small post and the forty large ones.
    EXPECT_EQ(list.size(), 42u);  // the token, 41 posts; the endless head was never a request
    EXPECT_EQ(list.back()["x_status"], "4");
    EXPECT_EQ(list.back()["body_base64"], "");
}

// The log in memory: the newest requests only, bodies cut, and none at all when asked for none.
TEST(StoryServerLog, KeepsTheNewestRequestsWithTheirBodiesCut) {
    // Zero is a case of its own: the log must then stay empty, and the comparing loop below does
    // not run.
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
            // Five requests are sent, n=0 to 4. With three kept, entry i is the one with n = 2 +
            // i. Its form has 23 characters: the body is cut to the ten of "grant_type", while
            // bodySize still tells 23.
            std::string form = "grant_type=password&n=" + std::to_string(2 + i);
            EXPECT_EQ(std::string(log[i].body.begin(), log[i].body.end()), form.substr(0, 10)) << "the newest, cut";
            EXPECT_EQ(log[i].bodySize, form.size());
        }
    }
}

// Error reports and analytics events: the newest only, each cut, however many a client sends.
TEST(StoryServerLog, KeepsTheNewestReportsAndEventsCut) {
    // Here the server runs inside the test process, so small limits can be set and the kept
    // reports and events read directly.
    storyserver::StoryServer::Options options;
    options.clientSecret = "log";
    options.keptReports = 2;
    options.reportFieldBytes = 8;
    options.keptEvents = 3;
    options.eventBytes = 100;
    storyserver::StoryServer server(options);
    server.Start();
    httplib::Client client("127.0.0.1", server.port());
    auto token = client.Post("/oauth/token", "grant_type=password&client_id=2&client_secret=log&username=u&password=p",
                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(token && token->status == 200);
    std::string bearer = "Bearer " + nlohmann::json::parse(token->body).at("access_token").get<std::string>();
    nlohmann::json events = nlohmann::json::array();
    // Events e0 to e4 with room for three: e0 and e1 must go.
    for (int i = 0; i < 5; ++i) events.push_back({{"id", "e" + std::to_string(i)}, {"name", "opened"}});
    // This makes e4 longer than the 100 bytes allowed for an event, while the others stay below.
    events.back()["detail"] = std::string(200, 'd');
    // The event list travels as JSON text inside the MessagePack command, hence the dump().
    nlohmann::json commands = {{{"id", "011002"}, {"json", nlohmann::json{{"list", events}}.dump()}}};
    // Three reports with room for two, sent in the same request as the events, so one request can
    // also push out what it brought itself.
    for (int i = 0; i < 3; ++i)
        commands.push_back(
            {{"id", "011004"}, {"request", "request " + std::to_string(i)}, {"response", "a\u00e9\u00e9\u00e9\u00e9\u00e9"}});
    std::vector<uint8_t> body = nlohmann::json::to_msgpack(commands);
    auto answer = client.Post("/api", {{"Authorization", bearer}}, std::string(body.begin(), body.end()),
                              "application/x-msgpack");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->get_header_value("X-Status"), "1");

    auto reports = server.Reports();
    ASSERT_EQ(reports.size(), 2u);
    // "request 1" is cut after its eight bytes "request ", so the number is gone.
    EXPECT_EQ(reports[0].fields["request"], "request ") << "the newest two, cut to eight bytes";
    // The "a" takes one byte and each "é" two. Eight bytes would end in the middle of the fourth
    // "é", so the text stops after seven.
    EXPECT_EQ(reports[1].fields["response"], "a\u00e9\u00e9\u00e9") << "never inside a character";
    auto kept = server.GetUser("u")->analytics;
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_FALSE(kept.count("e1"));
    EXPECT_EQ(kept["e2"]["name"], "opened");
    EXPECT_EQ(kept["e4"], nlohmann::json({{"id", "e4"}})) << "an event past its size is kept as its id";
}

// The usage as a user reads it: --help on stdout with success, naming every option; a mistake named with
// its option on stderr, with the whole usage after it, and a failure before anything listens.
TEST(StoryServerOptions, HelpAndBadArgumentsStopAtOnceAndSayWhat) {
    testsupport::TempDir dir;
    // Run returns when the process ends, so each of these calls relies on the server stopping by
    // itself. Stderr is captured apart from stdout, because the tests check which of the two was
    // used.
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

    // Each case gives arguments and the text that the first line of the error must hold. 70000 is
    // above 65535, the highest port, and the last case lacks the option's value.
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
        // Exit 2 is for a mistake in the arguments, while a settings file that cannot be read,
        // below, gives 1.
        EXPECT_EQ(r.exitCode, 2) << what;
        EXPECT_EQ(r.out, "") << what;
        // rfind with position 0 can match only at the start, so this tests that the text begins
        // with the program's name.
        EXPECT_EQ(r.err.rfind("storyserver: ", 0), 0u) << what << "\n" << r.err;
        EXPECT_NE(r.err.substr(0, r.err.find('\n')).find(c.says), std::string::npos) << what << "\n" << r.err;
        for (const char* option : options) EXPECT_NE(r.err.find(option), std::string::npos) << what << ": " << option;
    }
    auto missing = run({"--settings", "/nonexistent/settings.json"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot read the settings /nonexistent/settings.json"), std::string::npos) << missing.err;
}

}  // namespace

namespace {

// Whatever keeps the server from doing its job stops the start, with exit 1 and the reason, before anything
// listens: the port of another server (never shared with it), a state it cannot open or write.
TEST_F(StoryServerProcess, ATakenPortOrAStateItCannotKeepStopsTheStartAndSaysWhy) {
    // This server holds the port for the first case and must still be answering at the end.
    StartServer();
    const std::string taken = std::to_string(port);
    testsupport::WriteFile(dir.path() / "garbage", "neither a database nor JSON");
    // argv is the whole command rather than extra options, because the last case runs the server
    // under prlimit, where no file may grow past 4096 bytes.
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        std::string says;
    } cases[] = {
        {"the port of a running server", {ServerBinary(), "--port", taken}, "storyserver: port " + taken + " is in use"},
        {"a state that is a folder", {ServerBinary(), "--state", dir.path().string()}, "storyserver: the state "},
        {"a state in a folder that is not there", {ServerBinary(), "--state", (dir.path() / "none" / "state").string()},
         "unable to open"},
        {"a state that is no state", {ServerBinary(), "--state", (dir.path() / "garbage").string()},
         "holds no players' state"},
        {"a state that may not grow", {"prlimit", "--fsize=4096", ServerBinary(), "--state", (dir.path() / "new").string()},
         "storyserver: the state "},
    };
    for (auto& c : cases) {
        // The port file's name differs from the one the running server wrote, so its absence shows
        // that the new process never came to listen.
        c.argv.insert(c.argv.end(), {"--settings", settings, "--port-file", (dir.path() / "no-port").string()});
        auto r = testsupport::Run({.argv = c.argv, .input = "", .env = {}, .captureErr = true});
        EXPECT_EQ(r.exitCode, 1) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << "\n" << r.err;
        EXPECT_FALSE(fs::exists(dir.path() / "no-port")) << c.what;
    }
    // The refused file must be left as it was, not emptied or turned into a new state.
    EXPECT_EQ(testsupport::ReadFile(dir.path() / "garbage"), "neither a database nor JSON");
    // A 404 is enough here: it is an answer, so the first server kept its port and still serves.
    EXPECT_NE(Curl({Url("/documents/none")}).find("404"), std::string::npos) << "the first server serves on";
}

// A file that may grow no further, as on a full disk: the save that needs room fails as a failure and is
// logged; what fits is kept; nothing of the failed one is.
TEST_F(StoryServerProcess, AWriteThatFailsAtRunTimeIsAnsweredAsAFailureAndLogged) {
    const std::string story = MakeStory(), state = (dir.path() / "state.sqlite").string();
    // The limit of 192 KiB holds for every file the process writes. It leaves room to set up the
    // state but not for the 256 KiB save below.
    StartServer({"--story", story, "--state", state}, {"prlimit", "--fsize=" + std::to_string(192 << 10)});
    std::string token = Token();
    auto save = [&](const std::string& data) {
        // The length of the data serves as the episode id, so the two saves go to different
        // episodes, 262144 and 5, and the second cannot hide a leftover of the first by replacing
        // it.
        return Api(token, nlohmann::json::array({{{"id", "050004"}, {"drama_id", 7}, {"episode_id", data.size()},
                                                  {"save_slot", 1}, {"data", data}}}));
    };
    std::string big = save(std::string(256 << 10, 'b'));
    EXPECT_EQ(big.rfind("HTTP/1.1 503", 0), 0u) << big.substr(0, 200);
    EXPECT_NE(big.find("X-Status: 2\r\n"), std::string::npos);
    // The next save goes to the same process and must succeed: one failed write does not stop the
    // server from keeping what fits.
    EXPECT_NE(save("small").find("X-Status: 1\r\n"), std::string::npos);
    // Stopping comes before reading stderr, the log and the state, so that all three are in their
    // final form.
    EXPECT_EQ(StopServer(), 0);
    EXPECT_NE(testsupport::ReadFile(errFile).find("storyserver: error: the state cannot be kept: "), std::string::npos)
        << testsupport::ReadFile(errFile);
    auto failed = LogLines();
    EXPECT_TRUE(std::any_of(failed.begin(), failed.end(), [](const auto& line) {
        return line["status"] == 503 && line.value("error", "").find("the state cannot be kept") == 0;
    }));
    // Python's own sqlite3 module reads the state, apart from the server's code. It prints the
    // data of each saved slot, so a single "small" shows that the failed save left no row.
    auto peer = testsupport::Run({testsupport::kPython, "-c",
                                  "import json, sqlite3, sys\n"
                                  "for (record,) in sqlite3.connect(sys.argv[1]).execute('SELECT record FROM slots'):\n"
                                  "    print(json.loads(record)['data'])\n",
                                  state});
    EXPECT_EQ(peer.out, "small\n");
}

// What the server keeps of a request is bounded, whatever the request: twenty error reports of 15 MiB each
// leave its memory about as it was.
TEST_F(StoryServerProcess, BigReportsLeaveItsMemoryAsItWas) {
    // The server's own memory: freed blocks go back at once rather than wait in the sanitizer's quarantine.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // env sets the variable for the server alone. Options already set are kept and the quarantine
    // setting is added after a colon at the end, where it overrides an earlier value. A build
    // without the sanitizer ignores the variable.
    StartServer({}, {"env", std::string("ASAN_OPTIONS=") + (sanitizer ? std::string(sanitizer) + ":" : "") +
                                "quarantine_size_mb=0"});
    std::string token = Token();
    std::vector<uint8_t> packed = nlohmann::json::to_msgpack(
        nlohmann::json::array({{{"id", "011004"}, {"request", std::string(15 << 20, 'r')}, {"response", "e"}}}));
    const std::string body(packed.begin(), packed.end());
    auto post = [&] {
        testsupport::RawSocket socket(port);
        // "Connection: close" makes the server close after its answer; ReadToEnd would otherwise
        // go on waiting on a connection kept open.
        socket.Send("POST /api HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nAuthorization: Bearer " + token +
                    "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
        return socket.ReadToEnd();
    };
    // This first report also brings the server's buffers to their working size before memory is
    // measured.
    EXPECT_NE(post().find("X-Status: 1\r\n"), std::string::npos) << "taken";
    const size_t before = ResidentBytes(pid);
    // Twenty bodies are 300 MiB. The 64 MiB allowed below have room for about four of them, so
    // keeping them all would fail the test.
    for (int i = 0; i < 20; ++i) post();
    const size_t after = ResidentBytes(pid);
    EXPECT_LT(after, before + (size_t{64} << 20)) << "from " << before << " bytes to " << after;
}

// Every request goes into the log, those answered with an error too, and every text in it is UTF-8 (with
// replacement characters), as in the control's answers.
TEST_F(StoryServerProcess, EveryRequestIsLoggedAsUtf8Text) {
    StartServer({"--story", MakeStory()});
    std::string token = Token();
    // The hash is worked out here from the same folder; the story's only served file is a.txt.
    std::string hash = storyserver::StoryFiles(dir.path() / "story").files()[0].hash;
    // The bytes FF FE are never valid UTF-8. The writer passes them on unchecked, and the known
    // command beside them must still succeed.
    EXPECT_NE(Api(token, nlohmann::json::array({{{"id", "\xFF\xFE"}}, {{"id", "050001"}}})).find("X-Status: 1\r\n"),
              std::string::npos)
        << "a command id that is no text is a command this server does not know";
    // Two bad texts in one request: a header with a Latin-1 "é" as the single byte E9, and a path
    // with %FF after the hash. The file is served all the same.
    EXPECT_NE(Curl({"-H", "X-Name: caf\xE9", Url("/files/" + hash + ".%FF")}).find("200 OK"), std::string::npos);
    EXPECT_NE(Curl({Url("/documents/manifest.xml")}).find("200 OK"), std::string::npos);
    EXPECT_NE(Curl({Url("/nowhere")}).find("404"), std::string::npos);
    // A range that cannot be read gives 416, one of the error answers which must be in the log
    // too.
    EXPECT_NE(Curl({"-H", "Range: bytes=x", Url("/files/" + hash)}).find("416"), std::string::npos);
    std::string requests = Curl({Url("/control/requests")});
    EXPECT_NE(requests.find("200 OK"), std::string::npos) << requests.substr(0, 200);
    auto list = nlohmann::json::parse(requests.substr(requests.find("\r\n\r\n") + 4));
    auto file = std::find_if(list.begin(), list.end(), [](const auto& r) { return r["headers"].contains("X-Name"); });
    ASSERT_NE(file, list.end());
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character, standing here for the one
    // byte E9.
    EXPECT_EQ((*file)["headers"]["X-Name"], "caf\xEF\xBF\xBD");
    EXPECT_EQ(StopServer(), 0);

    std::vector<std::string> seen;
    // Each line is reduced to "METHOD path status", so that the expected requests can be found
    // whatever else was logged.
    for (const auto& line : LogLines()) seen.push_back(line["method"].get<std::string>() + " " +
                                                       line["path"].get<std::string>() + " " +
                                                       std::to_string(line["status"].get<int>()));
    // The logged path is the decoded one: %FF became a single byte and then a replacement
    // character. Unlike the list from /control/requests, the log file also holds the control's own
    // call.
    for (const std::string& expected : std::vector<std::string>{"POST /api 200", "GET /files/" + hash + ".\xEF\xBF\xBD 200", "GET /documents/manifest.xml 200",
          "GET /nowhere 404", "GET /files/" + hash + " 416", "GET /control/requests 200"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), expected), seen.end()) << expected;
    auto lines = LogLines();
    auto api = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l["path"] == "/api"; });
    ASSERT_NE(api, lines.end());
    // Each of the two bad bytes gets its own replacement character, and the valid command after
    // them is logged unchanged.
    EXPECT_EQ((*api)["commands"], nlohmann::json::array({"\xEF\xBF\xBD\xEF\xBF\xBD", "050001"}));
}

// Started without a story it says so at once: the player would sign in and find nothing to play.
TEST_F(StoryServerProcess, WithoutAStoryItSaysWhatItDoesNotAnswer) {
    // A missing story does not stop the start: the server listens, ends with 0 on SIGTERM, and
    // leaves its warning on stderr.
    StartServer();
    EXPECT_EQ(StopServer(), 0);
    EXPECT_NE(testsupport::ReadFile(errFile).find("storyserver: no story's settings"), std::string::npos)
        << testsupport::ReadFile(errFile);
}

// An installed copy, moved and run from another folder, finds its build settings in its data folder and
// serves the installed sample story with its server.json and banners.
TEST(StoryServerInstalled, FindsItsSettingsAndServesTheSampleStory) {
    testsupport::TempDir dir;
    auto prefix = dir.path() / "prefix";
    // Installs from the build folder into a prefix inside the temporary folder, so the system's
    // own folders are not touched.
    auto install = testsupport::Run({"cmake", "--install", testsupport::BuildDir().string(), "--prefix", prefix.string()});
    ASSERT_EQ(install.exitCode, 0) << install.out;
    auto moved = dir.path() / "elsewhere";
    // Moving the tree after the install makes any path fixed at build or install time lead
    // nowhere. The server has to find its data from where it now lies.
    fs::rename(prefix, moved);
    auto story = moved / "share/storyplayer/sample-story";
    std::string portFile = (dir.path() / "port").string();
    fs::create_directories(dir.path() / "cwd");
    // Started by hand instead of through the fixture, which always passes --settings; here the
    // server must find its settings without being told.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // 126 marks a folder that could not be entered, 127 a program that could not be run. Both
        // end the child before it listens, which the wait below notices.
        if (chdir((dir.path() / "cwd").c_str()) != 0) _exit(126);
        // The argument list must end with a null pointer. In a variadic call a bare nullptr or 0
        // would not surely have the type char*, so the cast spells it out.
        execl((moved / "bin/storyserver").c_str(), "storyserver", "--port", "0", "--port-file", portFile.c_str(), "--story",
              story.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    testsupport::WaitUntil([&] { return fs::exists(portFile) || (ended = waitpid(pid, &status, WNOHANG) == pid); });
    ASSERT_FALSE(ended) << "the installed server did not start";
    // Going through a number drops the newline at the end of the port file.
    std::string url = "http://127.0.0.1:" + std::to_string(std::stoi(testsupport::ReadFile(portFile)));
    // The secret comes from the source tree's settings. A token is issued only if the installed
    // server found settings with the same secret.
    auto settings = nlohmann::json::parse(testsupport::ReadFile(testsupport::SourceDir() / "config/build-settings.json"));
    auto token = testsupport::Run({"curl", "-s", "-d",
                                   "grant_type=password&client_id=2&client_secret=" +
                                       settings["client_secret"].get<std::string>() + "&username=u&password=p",
                                   url + "/oauth/token"});
    auto manifest = testsupport::Run({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}", url + "/documents/manifest.xml"});
    // A banner's address holds the MD5 of its content, so the test works it out from the installed
    // file, as the server must have done.
    auto md5 = testsupport::Run({"md5sum", (story / ".banners/lanterns.png").string()});
    auto banner = testsupport::Run({"curl", "-s", "-o", "/dev/null", "-w", "%{http_code}",
                                    url + "/documents/banner-" + md5.out.substr(0, 32) + ".png"});
    // All answers are collected before the server is stopped, and checked only afterwards, so a
    // failed check cannot leave it running.
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    EXPECT_NE(token.out.find("access_token"), std::string::npos) << token.out;
    EXPECT_EQ(manifest.out, "200") << "the sample's server.json is installed beside it";
    EXPECT_EQ(banner.out, "200") << "and its banners";
}

}  // namespace
