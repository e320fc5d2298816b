/*
 * Checks which addresses the opener takes, what it logs, and how it starts an outside program and
 * reports that program's end. UrlOpener keeps its settings in static state, so the fixture resets
 * it around each test and a test then sets what it needs: a capture hook, or a window in use plus
 * a command, before calling Open. Tests that run a real program use small shell scripts written to
 * a temporary folder. Because the program runs detached from the test, its results are waited for,
 * either as a file on disk or by pumping frames until log lines and the failure handler's call
 * arrive.
 */
#include "platform/services/OpenUrl.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/services/Log.h"
#include "support/TestSupport.h"
#include "support/WebPump.h"

namespace {

using platform::UrlOpener;
namespace fs = std::filesystem;

// The hooks and handlers these tests install capture local variables by reference, so the reset in
// TearDown matters as much as the one in SetUp: a hook left behind would point into a finished
// test.
class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override { UrlOpener::Reset(); }
    void TearDown() override {
        UrlOpener::Reset();
        // Several tests quiet the log and leave it so. Restoring it here also covers a test that
        // an ASSERT ends early.
        platform::Log::SetQuiet(false);
    }

    // A stand-in opener that writes its argument count and arguments (NUL-separated) to argv.txt.
    fs::path WriteRecorder() {
        fs::path script = dir.path() / "opener.sh";
        // The script writes argv.txt.tmp first and renames it, so whoever sees argv.txt exist sees
        // it complete. The output path stands inside single quotes in the script, so the temporary
        // folder's path must not contain one.
        testsupport::WriteFile(script,
                               "#!/bin/sh\n"
                               "out='" + (dir.path() / "argv.txt").string() + "'\n"
                               "{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } > \"$out.tmp\"\n"
                               "mv \"$out.tmp\" \"$out\"\n");
        // WriteFile alone does not promise an execute bit, and some tests start the script
        // directly rather than through /bin/sh.
        fs::permissions(script, fs::perms::owner_all);
        return script;
    }

    // The recorded arguments, waiting for the detached opener to finish.
    std::optional<std::vector<std::string>> RecordedArgs() {
        fs::path out = dir.path() / "argv.txt";
        // Gives nullopt when the file has not appeared before the wait runs out, which callers
        // treat as the opener never having run.
        if (!testsupport::WaitUntil([&] { return fs::exists(out); })) return std::nullopt;
        std::string text = testsupport::ReadFile(out);
        size_t newline = text.find('\n');
        // For two arguments the file reads "2", a newline, then each argument followed by a NUL.
        // The newline is at index 1, so the count is 2 and the first argument starts at index 2.
        size_t count = std::stoul(text.substr(0, newline));
        std::vector<std::string> args;
        size_t at = newline + 1;
        // Relies on a NUL after each argument, the last included: the step past it then lands on
        // text.size() and ends the loop. An empty argument survives as an empty string, and spaces
        // or newlines inside an argument do not split it.
        while (at < text.size()) {
            size_t end = text.find('\0', at);
            args.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        // The count comes from the script's $# and the list from the separators, so a disagreement
        // means the recording itself went wrong.
        EXPECT_EQ(args.size(), count);
        return args;
    }

    testsupport::TempDir dir;
};

TEST_F(OpenUrlTest, OnlyHttpAndHttpsAddressesAreAccepted) {
    // The scheme is matched without regard to case, and a user name, a port and non-ASCII text are
    // allowed.
    const std::vector<std::string> accepted = {
        "http://example.com",
        "https://example.com/store/apps/details?id=com.example.app",
        "HTTPS://Example.COM/a?b=1#c",
        "https://user@host:8443/path",
        "https://例え.jp/パス",
    };
    for (auto& url : accepted) EXPECT_EQ(UrlOpener::Refusal(url), std::nullopt) << url;

    // The groups are other schemes, no scheme or something before it, no host after the slashes,
    // and control characters. The explicit length 21 keeps the 20 visible characters plus the NUL.
    // The last entry is U+0085 in UTF-8; the accepted Japanese address also holds bytes from 0x80
    // to 0x9F, so refusing by single bytes would not tell the two apart.
    const std::vector<std::string> refused = {
        "",
        "file:///etc/passwd",
        "FILE:///etc/passwd",
        "javascript:alert(1)",
        "JavaScript:alert(document.cookie)",
        "data:text/html,<script>alert(1)</script>",
        "ftp://example.com/file",
        "mailto:someone@example.com",
        "market://details?id=com.example",
        "example.com",
        "//example.com",
        " https://example.com",
        "-https://example.com",
        "http:",
        "http:example.com",
        "https://",
        "https:///path",
        "https://?q",
        "https://example.com/\n--new-window",
        "https://example.com/\r",
        "https://exa\tmple.com",
        std::string("https://example.com/\0x", 21),
        "https://example.com/\x1b[31m",
        "https://example.com/\x7f",
        "https://example.com/\xc2\x85",
    };
    for (auto& url : refused) EXPECT_NE(UrlOpener::Refusal(url), std::nullopt) << url;
}

TEST_F(OpenUrlTest, HeadlessOnlyLogsTheAddress) {
    platform::LogCapture log;
    // No window has been declared in use since the reset, so the call succeeds by logging the
    // address and needs no opener.
    EXPECT_TRUE(platform::OpenUrl("https://example.com/news"));
    EXPECT_TRUE(log.HasLine("open URL: https://example.com/news"));
}

TEST_F(OpenUrlTest, RefusalsAreLoggedOnOneLine) {
    platform::Log::SetQuiet(true);
    platform::LogCapture log;
    std::vector<std::string> seen;
    // The hook would see any address that got through, so an empty list shows that the refusal
    // comes before it.
    UrlOpener::SetCaptureHook([&](const std::string& url) { seen.push_back(url); });
    EXPECT_FALSE(UrlOpener::Open("javascript:alert(1)"));
    EXPECT_FALSE(UrlOpener::Open("https://example.com/\nforged line"));
    EXPECT_TRUE(seen.empty());
    auto warnings = log.Lines(platform::LogLevel::Warning);
    // Has to be an ASSERT, since the lines below index into the list.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("javascript:alert(1)"), std::string::npos);
    EXPECT_EQ(warnings[1].find('\n'), std::string::npos);
    // The newline in the address must show up as the four characters \x0A; written raw, it would
    // let the address start a log line of its own.
    EXPECT_NE(warnings[1].find("\\x0A"), std::string::npos);
}

TEST_F(OpenUrlTest, CaptureHookReceivesAcceptedAddresses) {
    std::vector<std::string> seen;
    UrlOpener::SetCaptureHook([&](const std::string& url) { seen.push_back(url); });
    UrlOpener::SetWindowInUse(true);
    // This program does not exist, so Open could not return true if it tried to start it. The hook
    // therefore takes the place of the command even with a window in use.
    UrlOpener::SetCommand({"/nonexistent/opener"});
    EXPECT_TRUE(UrlOpener::Open("https://a.example/1"));
    EXPECT_TRUE(UrlOpener::Open("http://b.example/2"));
    EXPECT_EQ(seen, (std::vector<std::string>{"https://a.example/1", "http://b.example/2"}));
}

TEST_F(OpenUrlTest, TheAddressIsOneArgumentAndNoShellSeesIt) {
    fs::path script = WriteRecorder();
    UrlOpener::SetWindowInUse(true);
    UrlOpener::SetCommand({script.string()});
    // Holds a space, &, $(...), both kinds of quotes, a pipe and backquotes. If a shell parsed any
    // of it, the argument would be split or changed, and the touch would leave a file named pwned;
    // the test checks for both.
    const std::string url = "https://example.com/a b?x=1&y=$(touch " + (dir.path() / "pwned").string() +
                            ");z='q'\"r\"|cat`id`";
    ASSERT_TRUE(UrlOpener::Open(url));
    auto args = RecordedArgs();
    ASSERT_TRUE(args.has_value()) << "the opener did not run";
    EXPECT_EQ(*args, std::vector<std::string>{url});
    EXPECT_FALSE(fs::exists(dir.path() / "pwned"));
}

TEST_F(OpenUrlTest, LeadingArgumentsOfTheCommandComeFirst) {
    fs::path script = WriteRecorder();
    UrlOpener::SetWindowInUse(true);
    // The shell takes the script path for itself, so the script's own arguments begin at
    // --new-tab. The address is appended after the given ones.
    UrlOpener::SetCommand({"/bin/sh", script.string(), "--new-tab"});
    ASSERT_TRUE(UrlOpener::Open("http://example.com/"));
    auto args = RecordedArgs();
    ASSERT_TRUE(args.has_value());
    EXPECT_EQ(*args, (std::vector<std::string>{"--new-tab", "http://example.com/"}));
}

TEST_F(OpenUrlTest, RefusedAddressesNeverReachTheOpener) {
    // The opener is a working one, so a missing argv.txt is due to the refusal and not to a broken
    // command.
    WriteRecorder();
    UrlOpener::SetWindowInUse(true);
    UrlOpener::SetCommand({(dir.path() / "opener.sh").string()});
    platform::Log::SetQuiet(true);
    EXPECT_FALSE(UrlOpener::Open("file:///etc/passwd"));
    // Nothing can be waited for when nothing should happen. The pause gives an opener started by
    // mistake time to leave its file.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(dir.path() / "argv.txt"));
}

TEST_F(OpenUrlTest, AMissingOpenerIsAnError) {
    UrlOpener::SetWindowInUse(true);
    UrlOpener::SetCommand({(dir.path() / "no-such-opener").string()});
    platform::Log::SetQuiet(true);
    platform::LogCapture log;
    // A program that cannot be started is noticed before Open returns, unlike one that starts and
    // fails later.
    EXPECT_FALSE(UrlOpener::Open("https://example.com/"));
    auto errors = log.Lines(platform::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("open URL failed"), std::string::npos);
    EXPECT_NE(errors[0].find("no-such-opener"), std::string::npos);
}


// What the process writes to its own stdout and stderr while it lives: into a file instead of the terminal.
class TerminalCapture {
public:
    // Swaps the descriptors rather than the C++ streams, so output of child processes that inherit
    // them is caught too.
    explicit TerminalCapture(fs::path file) : file_(std::move(file)) {
        // The close-on-exec flag belongs to this descriptor alone; the copies made by dup2 lack it
        // and are inherited. Both copies share one file offset, so stdout and stderr do not
        // overwrite each other.
        int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        for (int target : {STDOUT_FILENO, STDERR_FILENO}) {
            // The original must be duplicated before dup2 replaces it, or there would be nothing
            // to restore.
            saved_.push_back(dup(target));
            dup2(fd, target);
        }
        close(fd);
    }
    ~TerminalCapture() {
        for (int target : {STDOUT_FILENO, STDERR_FILENO}) {
            // The constructor saved stdout (1) and then stderr (2), so target - 1 gives index 0
            // and 1.
            dup2(saved_[static_cast<size_t>(target - 1)], target);
            close(saved_[static_cast<size_t>(target - 1)]);
        }
    }
    std::string Text() const { return testsupport::ReadFile(file_); }

private:
    fs::path file_;
    std::vector<int> saved_;
};

// An opener that cannot open the address: what it prints goes to the log, a line each under its name, and
// none of it to the terminal; once it has ended the failure handler hears the address and why. One that
// opens it is heard of only in the log.
TEST_F(OpenUrlTest, AnOpenerThatFailsIsToldWithTheAddressAndItsOutputGoesToTheLog) {
    // An empty why marks a program that succeeds, for which no failure may be reported.
    struct Case {
        std::string program, script;
        int lines;  // what it prints
        std::optional<std::string> why;
    };
    // The first script prints 12 lines to stderr and one to stdout, 13 in all, so both streams
    // must reach the log. The last prints no final newline, so an unfinished line must be logged
    // as well.
    const Case cases[] = {
        // As xdg-open prints when no browser is there, found on PATH as the default opener is.
        {"xdg-open",
         "for i in 1 2 3 4 5 6 7 8 9 10 11 12; do echo \"xdg-open: no method available for opening '$1' ($i)\" >&2; done\n"
         "echo 'Usage: xdg-open { file | URL }'\nexit 4\n",
         13, "xdg-open ended with status 4"},
        {"stopped-opener", "echo starting\nkill -9 $$\n", 1, "stopped-opener was ended by signal 9"},
        {"good-opener", "printf 'opened %s' \"$1\"\n", 1, std::nullopt},
    };
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        fs::path bin = dir.path() / c.program;
        fs::create_directories(bin);
        fs::path script = bin / c.program;
        testsupport::WriteFile(script, "#!/bin/sh\n" + c.script);
        fs::permissions(script, fs::perms::owner_all);
        // The fixture resets once per test, not per round. Without this the previous round's
        // command would remain, and its handler would refer to a vector that is gone.
        UrlOpener::Reset();
        UrlOpener::SetWindowInUse(true);
        // No command is set here, so the default one is looked up; putting the folder first on
        // PATH makes the script win over an installed xdg-open.
        if (c.program == "xdg-open")
            setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
        else
            UrlOpener::SetCommand({script.string()});
        std::vector<std::pair<std::string, std::string>> failures;
        UrlOpener::SetFailureHandler([&](const std::string& url, const std::string& why) { failures.emplace_back(url, why); });
        platform::Log::SetQuiet(true);  // the log's own lines stay off the terminal, so what reaches it is the opener's
        platform::LogCapture log;
        const std::string url = "https://example.org/stories?from=app";
        {
            TerminalCapture terminal(dir.path() / (c.program + ".terminal"));
            ASSERT_TRUE(UrlOpener::Open(url));
            auto printed = [&] {
                size_t n = 0;
                // rfind with position 0 tests for a prefix, and the comparison adds 1 or 0.
                for (const std::string& line : log.Lines(platform::LogLevel::Info)) n += line.rfind(c.program + ": ", 0) == 0;
                return n;
            };
            // Output and exit can arrive in either order, so both are awaited. Without an expected
            // failure the printed lines are enough.
            ASSERT_TRUE(testsupport::PumpFramesUntil(
                [&] { return printed() == static_cast<size_t>(c.lines) && (!c.why || !failures.empty()); }));
            // Further frames give a second or unwanted report the chance to appear before the
            // counts are checked.
            testsupport::PumpFramesFor(0.2);
            EXPECT_EQ(terminal.Text(), "");
        }
        setenv("PATH", oldPath.c_str(), 1);
        if (c.why) {
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].first, url);
            EXPECT_EQ(failures[0].second, *c.why);
            auto errors = log.Lines(platform::LogLevel::Error);
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0], "open URL failed: " + *c.why + ": " + url);
        } else {
            EXPECT_TRUE(failures.empty());
            EXPECT_TRUE(log.HasLine("good-opener: opened " + url));
            EXPECT_TRUE(log.Lines(platform::LogLevel::Error).empty());
        }
    }
}

// An address the opener never gets is a failure too, told at once.
TEST_F(OpenUrlTest, ARefusedAddressAndAMissingOpenerAreToldAtOnce) {
    platform::Log::SetQuiet(true);
    std::vector<std::string> told;
    // No frame is pumped in this test, so the handler must have been called from within Open
    // itself.
    UrlOpener::SetFailureHandler([&](const std::string& url, const std::string&) { told.push_back(url); });
    UrlOpener::SetWindowInUse(true);
    UrlOpener::SetCommand({(dir.path() / "no-such-opener").string()});
    EXPECT_FALSE(UrlOpener::Open("ftp://example.org/file"));
    EXPECT_FALSE(UrlOpener::Open("https://example.org/"));
    EXPECT_EQ(told, (std::vector<std::string>{"ftp://example.org/file", "https://example.org/"}));
}

}  // namespace
