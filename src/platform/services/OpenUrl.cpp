#include "platform/services/OpenUrl.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/services/Log.h"

namespace platform {

namespace {

struct OpenerState {
    bool windowInUse = false;
    std::vector<std::string> command{"xdg-open"};
    std::function<void(const std::string&)> capture;
};
OpenerState& State() {
    static OpenerState s;
    return s;
}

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

// Runs argv detached: a short-lived child forks the opener and exits at once, so the opener is never
// left as a zombie and a browser that stays open does not hold the player up. A close-on-exec pipe tells
// whether exec itself worked.
bool Launch(const std::vector<std::string>& argv, std::string& error) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    pid_t child = fork();
    if (child < 0) {
        error = std::string("fork: ") + std::strerror(errno);
        close(pipeFds[0]);
        close(pipeFds[1]);
        return false;
    }
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        close(pipeFds[0]);
        pid_t opener = fork();
        if (opener < 0) {
            int e = errno;
            (void)!write(pipeFds[1], &e, sizeof e);
            _exit(1);
        }
        if (opener > 0) _exit(0);
        setsid();
        int devNull = open("/dev/null", O_RDONLY);
        if (devNull >= 0) {
            dup2(devNull, STDIN_FILENO);
            if (devNull != STDIN_FILENO) close(devNull);
        }
        // No descriptor of the player (sockets, files) leaks into the browser.
        syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
        execvp(args[0], args.data());
        int e = errno;
        (void)!write(pipeFds[1], &e, sizeof e);
        _exit(127);
    }
    close(pipeFds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int execErrno = 0;
    ssize_t n;
    do {
        n = read(pipeFds[0], &execErrno, sizeof execErrno);
    } while (n < 0 && errno == EINTR);
    close(pipeFds[0]);
    if (n == static_cast<ssize_t>(sizeof execErrno)) {
        error = argv[0] + ": " + std::strerror(execErrno);
        return false;
    }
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
    if (!Launch(argv, error)) {
        Log::Error("open URL failed: " + error);
        return false;
    }
    return true;
}

void UrlOpener::SetWindowInUse(bool inUse) { State().windowInUse = inUse; }
void UrlOpener::SetCommand(std::vector<std::string> argv) { State().command = std::move(argv); }
void UrlOpener::SetCaptureHook(std::function<void(const std::string&)> hook) { State().capture = std::move(hook); }
void UrlOpener::Reset() { State() = OpenerState{}; }

}  // namespace platform
