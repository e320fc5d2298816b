// The story server's files, fetched by curl: by hash alone, keyed files behind the customer-key headers,
// the content hash header, faults, and the executable's --story option.

#include "StoryFiles.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "StoryGenerator.h"
#include "StoryServer.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using storyserver::Fault;
using storyserver::StoryServer;

// Exactly 32 characters, the length of an AES-256 key. SetUp pastes it unescaped into JSON, so it
// must hold no quote or backslash.
const std::string kKey = "an-object-store-key-of-32-bytes!";

// curl's answer: the status line and headers, then the body ("-i").
struct Answer {
    int status = 0;
    std::string head, body;
};

// Splits curl's output at the first blank line. Without one, the whole output is the head and the
// body stays empty. The exit code is not looked at: a curl that got no answer shows as status 0.
Answer Curl(std::vector<std::string> args) {
    std::vector<std::string> argv = {"curl", "-s", "-i"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = testsupport::Run(argv);
    Answer a;
    size_t split = r.out.find("\r\n\r\n");
    a.head = r.out.substr(0, split);
    a.body = split == std::string::npos ? "" : r.out.substr(split + 4);
    // In "HTTP/1.1 200 OK" the three characters from offset 9 are "200". A head too short to hold
    // them leaves the status at 0.
    if (a.head.size() > 12) a.status = std::stoi(a.head.substr(9, 3));
    return a;
}

// Gives each test its own story folder but starts no server, so a test can change the folder, or
// read it with StoryFiles directly, before or instead of calling Start.
class StoryFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        story = dir.path() / "story";
        // 20000 is the total size in bytes and 4 the number of files, as the generator's own test
        // below shows.
        storyserver::GenerateStory(story.string(), 20000, 4, 9);
        // The raw strings end and begin with the quotes around the key, giving {"keys":
        // {"images/file0.png": "<kKey>"}}. From here on that one file needs the customer-key
        // headers.
        testsupport::WriteFile(story / "server.json", R"({"keys": {"images/file0.png": ")" + kKey + R"("}})");
        testsupport::WriteFile(story / ".generated", "");
    }
    void Start() {
        StoryServer::Options options;
        options.storyDir = story.string();
        server = std::make_unique<StoryServer>(options);
        server->Start();
    }
    // Dereferences the lookup unchecked, so the name must be one of the story's files and Start
    // must have run.
    const storyserver::StoryFile& File(const std::string& name) const { return *server->files()->FindByName(name); }
    std::string Url(const std::string& name) const { return storyserver::FileUrl(*server, File(name)); }

    testsupport::TempDir dir;
    fs::path story;
    // Declared after dir and so destroyed before it: the server goes first, then the folder it
    // serves.
    std::unique_ptr<StoryServer> server;
};

TEST_F(StoryFilesTest, ServesEveryFileByItsHashAlone) {
    Start();
    ASSERT_EQ(server->files()->files().size(), 4u) << "server.json and dot files are not served";
    for (const auto& file : server->files()->files()) {
        auto md5 = testsupport::Run({"md5sum", (story / file.name).string()});
        // md5sum prints 32 hex digits before the name, so the server's hash is checked against a
        // second implementation.
        EXPECT_EQ(file.hash, md5.out.substr(0, 32)) << file.name;
        EXPECT_EQ(file.size, fs::file_size(story / file.name));
        // The keyed file answers 400 without its headers, so its hash and size are checked but it
        // is not fetched. This leaves three requests from the loop.
        if (file.key) continue;
        Answer a = Curl({storyserver::FileUrl(*server, file)});
        EXPECT_EQ(a.status, 200) << file.name;
        EXPECT_EQ(a.body, testsupport::ReadFile(story / file.name));
        EXPECT_NE(a.head.find("x-amz-meta-customhash: " + file.hash), std::string::npos) << a.head;
    }
    for (const char* path : {"/files/0123456789abcdef0123456789abcdef", "/files/..%2f..%2fserver.json",
                                    "/files/images%2Ffile0.png", "/files/"})
        EXPECT_EQ(Curl({server->Url(path)}).status, 404) << path;
    // Three plain files, the unknown hash and the empty one make five. The two paths whose %2F
    // decodes to a slash get their 404 without being counted.
    EXPECT_EQ(server->files()->requestCount(), 5u) << "a hash with a slash in it reaches no table at all";
}

TEST_F(StoryFilesTest, AKeyedFileNeedsItsThreeHeaders) {
    Start();
    const std::string url = Url("images/file0.png");
    auto b64 = [](const std::string& s) { return storyserver::Base64Text(s); };
    const std::string algorithm = "x-amz-server-side-encryption-customer-algorithm: AES256";
    const std::string key = "x-amz-server-side-encryption-customer-key: " + b64(kKey);
    // The header carries base64 of the digest's 16 raw bytes, not of its hex text.
    const std::string md5 = "x-amz-server-side-encryption-customer-key-MD5: " + b64(storyserver::Md5Bytes(kKey));
    struct Case {
        const char* what;
        std::vector<std::string> headers;
        int status;
    };
    // The refused cases leave out or change parts of the full set. "Another key" replaces only the
    // first character, so it is still 32 bytes long and fails by not matching the MD5 sent with
    // it.
    const Case cases[] = {
        {"none", {}, 400},
        {"no MD5", {algorithm, key}, 400},
        {"another key", {algorithm, "x-amz-server-side-encryption-customer-key: " + b64("x" + kKey.substr(1)), md5}, 400},
        {"another algorithm", {"x-amz-server-side-encryption-customer-algorithm: AES128", key, md5}, 400},
        {"all three", {algorithm, key, md5}, 200},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args;
        for (const auto& h : c.headers) args.insert(args.end(), {"-H", h});
        args.push_back(url);
        Answer a = Curl(args);
        EXPECT_EQ(a.status, c.status) << c.what;
        if (c.status == 200) {
            EXPECT_EQ(a.body, testsupport::ReadFile(story / "images/file0.png"));
        }
    }
}

TEST_F(StoryFilesTest, FaultsAndHashModesApplyToFiles) {
    Start();
    // This file is fetched without key headers throughout, so it must not be the keyed one, which
    // would answer 400 before any fault could show.
    const std::string name = server->files()->files()[0].name;
    const std::string content = testsupport::ReadFile(story / name);
    Fault flip;
    flip.path = "/files/*";
    flip.flipByte = 3;
    // One request uses a fault up, as the busy case below checks. That is why three faults with
    // the same path pattern can follow each other without mixing.
    server->AddFault(flip);
    Answer flipped = Curl({Url(name)});
    ASSERT_EQ(flipped.body.size(), content.size());
    // The fault inverts every bit of the byte at offset 3. The ~ yields an int, hence the cast
    // back to char before comparing.
    EXPECT_EQ(flipped.body[3], static_cast<char>(~content[3]));
    EXPECT_EQ(flipped.body.substr(4), content.substr(4));

    Fault cut;
    cut.path = "/files/*";
    cut.cutAfter = 100;
    server->AddFault(cut);
    // Run directly rather than through Curl, because the exit code matters here: the connection
    // ends before the full body has come, which curl reports as a failure, keeping the 100 bytes
    // it received.
    auto r = testsupport::Run({"curl", "-s", "-o", (dir.path() / "cut").string(), Url(name)});
    EXPECT_NE(r.exitCode, 0) << "curl sees the cut";
    EXPECT_EQ(fs::file_size(dir.path() / "cut"), 100u);

    Fault busy;
    busy.path = "/files/*";
    busy.httpStatus = 503;
    server->AddFault(busy);
    EXPECT_EQ(Curl({Url(name)}).status, 503);
    EXPECT_EQ(Curl({Url(name)}).status, 200) << "one request each";

    server->files()->SetCustomHash(storyserver::CustomHash::Upper);
    std::string upper = File(name).hash;
    // std::toupper is undefined for negative values, so each char passes through unsigned char
    // first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_NE(Curl({Url(name)}).head.find("x-amz-meta-customhash: " + upper), std::string::npos);
    server->files()->SetCustomHash(storyserver::CustomHash::None);
    EXPECT_EQ(Curl({Url(name)}).head.find("x-amz-meta-customhash"), std::string::npos);
}

TEST_F(StoryFilesTest, AFileAnswersOneRangeAndNoRequestOfRangesCostsMoreThanTheFile) {
    Start();
    const storyserver::StoryFile& file = server->files()->files()[1];
    const std::string content = *file.bytes, size = std::to_string(content.size());
    // The cases below slice at offsets up to 29 and count on bytes being left after them.
    ASSERT_GT(content.size(), 100u);
    struct Case {
        std::string range;
        int status;
        std::string body, contentRange;  // "" for none
    };
    // Both ends of a range count, so 0-9 is ten bytes. "-5" means the last five, and an end past
    // the file is cut to its last byte. Two ranges get the whole file with 200. A start equal to
    // the size is already outside, so it gets 416 with the size alone.
    const Case cases[] = {
        {"bytes=0-9", 206, content.substr(0, 10), "bytes 0-9/" + size},
        {"bytes=10-", 206, content.substr(10), "bytes 10-" + std::to_string(content.size() - 1) + "/" + size},
        {"bytes=-5", 206, content.substr(content.size() - 5), ""},
        {"bytes=20-99999999", 206, content.substr(20), ""},
        {"bytes=0-9,20-29", 200, content, ""},
        {"bytes=" + size + "-", 416, "", "bytes */" + size},
    };
    for (const auto& c : cases) {
        Answer a = Curl({"-H", "Range: " + c.range, storyserver::FileUrl(*server, file)});
        EXPECT_EQ(a.status, c.status) << c.range;
        EXPECT_EQ(a.body, c.body) << c.range;
        if (!c.contentRange.empty()) {
            EXPECT_NE(a.head.find("Content-Range: " + c.contentRange + "\r\n"), std::string::npos) << a.head;
        }
    }

    // The range bomb: thousands of overlapping ranges of a document, a file and the API. Each answer is at
    // most its body, once.
    server->PutDocument("banner.png", storyserver::Bytes(8 << 10, 'p'));
    // With the loop below this makes 2701 ranges, each the whole body, in a header value of 8108
    // characters. An answer with one part per range would be 2701 times the file.
    std::string bomb = "bytes=0-";
    for (int i = 0; i < 2700; ++i) bomb += ",0-";
    struct Bombed {
        std::string url;
        size_t most;  // bytes
    } bombed[] = {{server->DocumentUrl("banner.png"), 8 << 10},
                  {storyserver::FileUrl(*server, file), content.size()},
                  {server->ApiUrl(), 0}};
    for (const auto& b : bombed) {
        std::vector<std::string> args = {"-H", "Range: " + bomb, b.url};
        // --data-binary turns the request into a POST, which the API takes. It carries no token,
        // and its answer may have no body at all.
        if (b.url == server->ApiUrl()) args.insert(args.begin(), {"--data-binary", "x"});
        Answer a = Curl(args);
        EXPECT_LE(a.body.size(), b.most) << b.url;
        EXPECT_LT(a.status, 300) << b.url;
    }
}

TEST_F(StoryFilesTest, AStoryWithABadSettingsFileDoesNotStart) {
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {"[1, 2]", "is not a JSON object"},
        {R"({"keys": {"images/none.png": "k"}})", "names a file the story lacks: images/none.png"},
        {R"({"keys": {"images/file0.png": 5}})", "is not a text"},
        {R"({"customhash": "mixed"})", "\"customhash\""},
    };
    // The StoryFiles constructor reads server.json and throws, so no server is needed. ADD_FAILURE
    // is reached only when a bad file was accepted. The message must name the problem, not just be
    // some error.
    for (const auto& c : cases) {
        testsupport::WriteFile(story / "server.json", c.json);
        try {
            storyserver::StoryFiles files(story.string());
            ADD_FAILURE() << c.json;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(storyserver::StoryFiles((dir.path() / "absent").string()), std::runtime_error);
}

TEST_F(StoryFilesTest, TheGeneratorMakesAnySizeOfStory) {
    // 1000003 is 7 times 142857 plus 4, so the files cannot all be the same size. The sum below
    // shows that the remainder is not lost.
    auto made = storyserver::GenerateStory((dir.path() / "big").string(), 1000003, 7, 2);
    ASSERT_EQ(made.names.size(), 7u);
    uint64_t total = 0;
    for (const auto& name : made.names) total += fs::file_size(dir.path() / "big" / name);
    EXPECT_EQ(total, 1000003u);
    EXPECT_EQ(made.totalBytes, 1000003u);
    EXPECT_EQ(made.names[3], "video/file3.mp4");
    // The same arguments into another folder must give the same content; the first file stands for
    // the rest.
    auto again = storyserver::GenerateStory((dir.path() / "again").string(), 1000003, 7, 2);
    EXPECT_EQ(testsupport::ReadFile(dir.path() / "big" / made.names[0]),
              testsupport::ReadFile(dir.path() / "again" / again.names[0]));
}

TEST_F(StoryFilesTest, TheExecutableServesAStoryFolder) {
    const char* build = std::getenv("PLAYER_BUILD_DIR");
    std::string binary = (fs::path(build ? build : "build/test") / "tools" / "storyserver" / "storyserver").string();
    std::string settings = (dir.path() / "settings.json").string(), portFile = (dir.path() / "port").string();
    testsupport::WriteFile(settings, R"({"client_secret": "s"})");
    std::vector<std::string> argv = {binary, "--port", "0", "--port-file", portFile, "--settings", settings,
                                     "--story", story.string()};
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child calls only execv and _exit. A plain exit would run the test program's own cleanup
    // a second time, in the child.
    if (pid == 0) {
        std::vector<char*> args;
        for (auto& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    // Until it listens or has ended; however long a loaded machine takes to start it.
    int status = 0;
    bool ended = false;
    // With WNOHANG waitpid returns 0 while the child runs and its pid once it has ended. This also
    // reaps it, so the early return below leaves no process behind.
    testsupport::WaitUntil([&] { return fs::exists(portFile) || (ended = waitpid(pid, &status, WNOHANG) == pid); });
    ASSERT_FALSE(ended) << "the server ended before it listened";
    bool listening = fs::exists(portFile);
    if (listening) {
        std::string port = testsupport::ReadFile(portFile);
        // The port file ends with a newline, which must not get into the URL.
        port.pop_back();
        // Reading the same folder here gives the same hash as in the server, so the test needs no
        // way to ask the other process for it.
        storyserver::StoryFiles files(story.string());
        const auto& file = files.files()[1];
        Answer a = Curl({"http://127.0.0.1:" + port + "/files/" + file.hash});
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.body, *file.bytes);
    }
    // Stopped before the check for the port file, so that a failed assertion does not leave the
    // server running.
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    ASSERT_TRUE(listening) << "the server wrote no port file";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // The same story with a broken server.json: the process must end by itself with exit 1, as Run
    // waits for it.
    testsupport::WriteFile(story / "server.json", "not json");
    auto refused = testsupport::Run(
        {.argv = {binary, "--settings", settings, "--story", story.string()}, .input = "", .env = {}, .captureErr = true});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("server.json"), std::string::npos) << refused.err;
}

}  // namespace
