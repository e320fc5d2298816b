#include "platform/services/OpenUrl.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/FrameLoop.h"
#include "platform/services/Log.h"

namespace platform {

namespace {

// An opener that was started and has not yet both ended and closed its output.
struct RunningOpener {
    pid_t pid = -1;
    int output = -1;  // the read end of its stdout and stderr; -1 once closed
    std::string program, url;
    std::string partial;  // output after the last line break
    int linesLogged = 0;
    bool ended = false;
};

struct OpenerState {
    bool windowInUse = false;
    std::vector<std::string> command{"xdg-open"};
    std::function<void(const std::string&)> capture;
    UrlOpener::FailureHandler onFailure;
    std::vector<RunningOpener> running;
    int pollHook = -1;
};
OpenerState& State() {
    static OpenerState s;
    return s;
}

// An opener that talks a lot (xdg-open without a browser prints a screenful) still fills the log only so far.
constexpr int kMaxLoggedLines = 40;

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Log lines must stay one line whatever the refused text holds.
std::string Printable(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F || c == '\\') {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
        if (out.size() > 300) {
            out += "...";
            break;
        }
    }
    return out;
}

std::string ProgramName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Fail(const std::string& url, const std::string& why) {
    Log::Error("open URL failed: " + why + ": " + Printable(url));
    // A copy: the handler may set another one.
    if (UrlOpener::FailureHandler handler = State().onFailure) handler(url, why);
}

void LogOutputLine(RunningOpener& opener, std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (opener.linesLogged < kMaxLoggedLines)
        Log::Info(opener.program + ": " + Printable(line));
    else if (opener.linesLogged == kMaxLoggedLines)
        Log::Info(opener.program + ": (more output not logged)");
    ++opener.linesLogged;
}

// What the opener printed since the last frame, a line at a time; at the end of its output, the rest.
void ReadOutput(RunningOpener& opener) {
    char buffer[4096];
    while (opener.output >= 0) {
        ssize_t n = read(opener.output, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        if (n <= 0) {
            if (!opener.partial.empty()) LogOutputLine(opener, opener.partial);
            opener.partial.clear();
            close(opener.output);
            opener.output = -1;
            return;
        }
        opener.partial.append(buffer, static_cast<size_t>(n));
        for (size_t newline; (newline = opener.partial.find('\n')) != std::string::npos;) {
            LogOutputLine(opener, std::string_view(opener.partial).substr(0, newline));
            opener.partial.erase(0, newline + 1);
        }
    }
}

// Why an opener that has ended did not open its address, or nothing when it did.
std::optional<std::string> EndedBadly(const std::string& program, int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
    if (WIFEXITED(status)) return program + " ended with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return program + " was ended by signal " + std::to_string(WTERMSIG(status));
    return program + " ended abnormally";
}

// Each frame: the openers' output to the log, and the end of each one that has ended.
void PollOpeners() {
    auto& s = State();
    std::vector<std::pair<std::string, std::string>> failures;
    for (RunningOpener& opener : s.running) {
        ReadOutput(opener);
        if (opener.ended) continue;
        int status = 0;
        pid_t done = waitpid(opener.pid, &status, WNOHANG);
        if (done == 0 || (done < 0 && errno == EINTR)) continue;
        opener.ended = true;
        ReadOutput(opener);
        if (done < 0) continue;  // not ours to wait for any more
        if (auto why = EndedBadly(opener.program, status)) failures.emplace_back(opener.url, *why);
    }
    // The output may stay open in something the opener started (a browser): it is read until it closes.
    std::erase_if(s.running, [](const RunningOpener& o) { return o.ended && o.output < 0; });
    for (const auto& [url, why] : failures) Fail(url, why);
}

// Starts argv with its output into a pipe that the frame loop reads; a close-on-exec pipe tells whether exec
// itself worked.
bool Launch(const std::vector<std::string>& argv, const std::string& url, std::string& error) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int execFds[2], outFds[2];
    if (pipe2(execFds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(outFds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        close(execFds[0]);
        close(execFds[1]);
        return false;
    }
    pid_t child = fork();
    if (child < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        for (int fd : {execFds[0], execFds[1], outFds[0], outFds[1]}) close(fd);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on. Its own session: the player's terminal and its
        // signals are not the opener's.
        setsid();
        int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            if (devNull != STDIN_FILENO) close(devNull);
        }
        dup2(outFds[1], STDOUT_FILENO);
        dup2(outFds[1], STDERR_FILENO);
        // No descriptor of the player (sockets, files) leaks into the browser.
        syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
        execvp(args[0], args.data());
        int e = errno;
        (void)!write(execFds[1], &e, sizeof e);
        _exit(127);
    }
    close(execFds[1]);
    close(outFds[1]);
    int execErrno = 0;
    ssize_t n;
    do {
        n = read(execFds[0], &execErrno, sizeof execErrno);
    } while (n < 0 && errno == EINTR);
    close(execFds[0]);
    if (n == static_cast<ssize_t>(sizeof execErrno)) {
        error = argv[0] + ": " + std::strerror(execErrno);
        close(outFds[0]);
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        return false;
    }
    fcntl(outFds[0], F_SETFL, fcntl(outFds[0], F_GETFL) | O_NONBLOCK);
    auto& s = State();
    RunningOpener opener;
    opener.pid = child;
    opener.output = outFds[0];
    opener.program = ProgramName(argv[0]);
    opener.url = url;
    s.running.push_back(std::move(opener));
    if (s.pollHook < 0) s.pollHook = FrameLoop::AddPollHook(PollOpeners);
    return true;
}

}  // namespace

std::optional<std::string> UrlOpener::Refusal(std::string_view url) {
    for (size_t i = 0; i < url.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (c < 0x20 || c == 0x7F) return "control character in address";
        // C1 controls are U+0080..U+009F, in UTF-8 0xC2 0x80..0x9F.
        if (c == 0xC2 && i + 1 < url.size()) {
            unsigned char next = static_cast<unsigned char>(url[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return "control character in address";
        }
    }
    size_t colon = url.find(':');
    std::string scheme;
    if (colon != std::string_view::npos)
        for (char c : url.substr(0, colon)) scheme += Lower(c);
    if (scheme != "http" && scheme != "https") return "only http and https addresses are opened";
    std::string_view rest = url.substr(colon + 1);
    if (rest.substr(0, 2) != "//") return "address has no host";
    rest.remove_prefix(2);
    if (rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#')
        return "address has no host";
    return std::nullopt;
}

bool UrlOpener::Open(std::string_view url) {
    if (auto why = Refusal(url)) {
        Log::Warning("open URL refused (" + *why + "): " + Printable(url));
        if (FailureHandler handler = State().onFailure) handler(std::string(url), *why);
        return false;
    }
    auto& s = State();
    std::string address(url);
    if (s.capture) {
        s.capture(address);
        return true;
    }
    if (!s.windowInUse) {
        Log::Info("open URL: " + address);
        return true;
    }
    std::vector<std::string> argv = s.command;
    if (argv.empty()) argv.push_back("xdg-open");
    argv.push_back(address);
    std::string error;
    if (!Launch(argv, address, error)) {
        Fail(address, error);
        return false;
    }
    return true;
}

void UrlOpener::SetWindowInUse(bool inUse) { State().windowInUse = inUse; }
void UrlOpener::SetCommand(std::vector<std::string> argv) { State().command = std::move(argv); }
void UrlOpener::SetCaptureHook(std::function<void(const std::string&)> hook) { State().capture = std::move(hook); }
void UrlOpener::SetFailureHandler(FailureHandler handler) { State().onFailure = std::move(handler); }

void UrlOpener::Reset() {
    auto& s = State();
    for (RunningOpener& opener : s.running) {
        if (opener.output >= 0) close(opener.output);
        if (!opener.ended) waitpid(opener.pid, nullptr, WNOHANG);
    }
    int hook = s.pollHook;
    s = OpenerState{};
    s.pollHook = hook;  // the hook finds nothing to do
}

}  // namespace platform
