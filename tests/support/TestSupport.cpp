/*
 * Gives tests their temporary folders, file access, bounded waiting and child processes. Both ways
 * of starting a child prepare its arguments and environment in ChildArguments, then fork and exec.
 * Run feeds stdin and drains stdout in one poll loop until the output ends, then reaps the child.
 * Process leaves the child running and gathers its stderr in err_, which WaitForLine searches and
 * Wait completes before reaping.
 */
#include "support/TestSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

bool WaitUntil(const std::function<bool()>& done) {
    auto start = std::chrono::steady_clock::now();
    // The condition is tested before the clock, so one that already holds returns at once.
    while (!done()) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > kHangSeconds)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TempDir::TempDir() {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("storyplayer-test-" + std::to_string(rd()));
        // create_directory returns false when the folder already exists, so a name clash draws
        // another number; other errors throw.
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

ProcessResult Run(const std::vector<std::string>& argv, const std::string& input) {
    RunOptions options;
    options.argv = argv;
    options.input = input;
    return Run(options);
}

namespace {

// Everything a child needs is built before the fork: between fork and exec the child of a threaded process
// may not allocate (another thread can hold the allocator's lock, and the sanitizers' locks spin), so it
// only duplicates descriptors and execs.
struct ChildArguments {
    std::vector<std::string> envText;
    // These point into options.argv and envText, so both must stay alive and unchanged until the
    // exec.
    std::vector<char*> args, envp;

    explicit ChildArguments(const RunOptions& options) {
        for (auto& a : options.argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::map<std::string, std::optional<std::string>> changes;  // the last setting of a name holds
        for (auto& [name, value] : options.env) changes[name] = value;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            // Inherited entries whose name is to change are left out here, so a name set below
            // does not appear twice and a removed one is gone.
            if (!changes.count(entry.substr(0, entry.find('=')))) envText.push_back(std::move(entry));
        }
        for (auto& [name, value] : changes)
            if (value) envText.push_back(name + "=" + *value);
        // Pointers are taken only once envText is complete: growing the vector moves its strings,
        // and a short string's characters move with it.
        for (auto& e : envText) envp.push_back(e.data());
        envp.push_back(nullptr);
    }
};

int ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ProcessResult Run(const RunOptions& options) {
    const auto& input = options.input;
    // stderr goes to a file, read back at the end (a second pipe would need its own draining).
    std::optional<TempDir> errDir;
    if (options.captureErr) errDir.emplace();
    std::string errPath = errDir ? (errDir->path() / "stderr").string() : "";
    ChildArguments child(options);
    auto& args = child.args;
    auto& envp = child.envp;
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (!errPath.empty()) {
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) dup2(err, 2);
        }
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        // If the child kept its own copy of the write end, it would never see the end of its
        // stdin.
        close(in[1]);
        close(out[0]);
        close(out[1]);
        execvpe(args[0], args.data(), envp.data());
        // Reached only when the exec fails. _exit skips the exit handlers and stream buffers
        // copied from the parent, which exit would run and flush a second time.
        _exit(127);
    }
    close(in[0]);
    // The read below reports the end of output only when no write end is left open, the parent's
    // included.
    close(out[1]);
    ProcessResult result;
    size_t written = 0;
    // A blocking write of a large input could stall while the child itself waits for its full
    // stdout pipe to be drained.
    fcntl(in[1], F_SETFL, O_NONBLOCK);
    bool inOpen = true;
    if (input.empty()) {
        close(in[1]);
        inOpen = false;
    }
    char buf[65536];
    for (;;) {
        // poll ignores an entry with a negative descriptor, so a closed stdin takes no further
        // part.
        pollfd fds[2] = {{out[0], POLLIN, 0}, {inOpen ? in[1] : -1, POLLOUT, 0}};
        poll(fds, 2, -1);
        if (inOpen && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t n = write(in[1], input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<size_t>(n);
            if (n < 0 || written == input.size()) {
                close(in[1]);
                inOpen = false;
            }
        }
        // At the end of output poll may report POLLHUP without POLLIN; the read then returns 0 and
        // ends the loop.
        if (fds[0].revents & (POLLIN | POLLHUP)) {
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            result.out.append(buf, static_cast<size_t>(n));
        }
    }
    if (inOpen) close(in[1]);
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1 here, while Process::Wait gives 128 + the signal.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!errPath.empty()) result.err = ReadFile(errPath);
    return result;
}

std::filesystem::path SourceDir() {
    const char* dir = std::getenv("PLAYER_SOURCE_DIR");
    return dir ? std::filesystem::path(dir) : std::filesystem::current_path();
}

std::filesystem::path BuildDir() {
    const char* dir = std::getenv("PLAYER_BUILD_DIR");
    // An empty variable counts as unset and falls back to the path compiled in.
    return dir && *dir ? std::filesystem::path(dir) : std::filesystem::path(PLAYER_TEST_BUILD_DIR);
}

// A file that cannot be opened reads as an empty string, with no error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary);
    f << bytes;
}

Process::Process(const RunOptions& options) {
    ChildArguments child(options);
    int err[2];
    // O_CLOEXEC closes both pipe ends in the child at exec; the copy dup2 makes as descriptor 2
    // does not inherit the flag and stays open.
    if (pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
        }
        dup2(err[1], 2);
        execvpe(child.args[0], child.args.data(), child.envp.data());
        _exit(127);
    }
    // With this copy open, reading stderr would not end when the child does.
    close(err[1]);
    pid_ = pid;
    errFd_ = err[0];
}

Process::~Process() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        int status = 0;
        // Reaping after the kill keeps the child from staying behind as a zombie.
        waitpid(pid_, &status, 0);
    }
    if (errFd_ >= 0) close(errFd_);
}

bool Process::ReadSome() {
    if (errFd_ < 0) return false;
    pollfd fd = {errFd_, POLLIN, 0};
    // 5 * 60 * 1000 ms is 300 s, the same span as kHangSeconds, counted afresh for each read.
    if (poll(&fd, 1, 5 * 60 * 1000) <= 0) return false;  // the hang guard
    char buf[4096];
    ssize_t n = read(errFd_, buf, sizeof buf);
    if (n <= 0) return false;
    err_.append(buf, static_cast<size_t>(n));
    return true;
}

bool Process::WaitForLine(const std::string& text) {
    for (;;) {
        size_t end = err_.rfind('\n');
        // Only text up to the last newline is searched. If "rea" arrives first, scanned_ stays
        // put, and "ready" is found once "dy\n" has come.
        if (end != std::string::npos && end + 1 > scanned_) {
            size_t found = err_.find(text, scanned_);
            scanned_ = end + 1;
            if (found != std::string::npos && found < end) return true;
        }
        if (!ReadSome()) return false;
    }
}

void Process::Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
}

int Process::Wait() {
    // Draining stderr first keeps the child from blocking on a full pipe while it is being waited
    // for.
    while (ReadSome()) {
    }
    if (pid_ <= 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    // The number may be reused once the child is reaped, so Signal and the destructor must no
    // longer act on it. A second Wait returns -1.
    pid_ = -1;
    return ExitCodeOf(status);
}

}  // namespace testsupport
