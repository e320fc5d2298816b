/*
 * Sends each log line to stderr, an optional file and the live captures, all through Log::Write.
 * The outputs and flags sit in one process-wide state, which LogCapture objects join on
 * construction and leave on destruction. That state has no lock, so callers must not log or change
 * it from several threads at once.
 */
#include "platform/services/Log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>

namespace platform {

namespace {
struct LogState {
    std::vector<LogCapture*> captures;
    std::unique_ptr<std::ofstream> file;
    bool failed = false;  // a line did not reach the file
    bool quiet = false;
};
LogState& State() {
    static LogState state;
    return state;
}
const char* Prefix(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "";
        case LogLevel::Warning: return "warning: ";
        case LogLevel::Error: return "error: ";
    }
    return "";
}
}  // namespace

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }

void Log::Write(LogLevel level, std::string_view text) {
    auto& s = State();
    if (!s.quiet) {
        // A string_view need not end in a null character, so the length is passed along.
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
    }
    if (s.file) {
        if (*s.file) {
            *s.file << Prefix(level) << text << '\n';
            // Flushing per line brings a write error to light in the check below and leaves no
            // finished line in the buffer if the program crashes.
            s.file->flush();
        }
        // A failed stream stays failed, so later lines skip the write; the flag keeps the loss for
        // SetFile to report.
        if (!*s.file) s.failed = true;
    }
    // Captures get the bare text with its level, without the prefix, and even when quiet is set.
    for (LogCapture* c : s.captures) c->entries_.push_back({level, std::string(text)});
}

bool Log::SetFile(const std::string& path) {
    auto& s = State();
    bool written = true;
    if (s.file) {
        // Closing can itself fail, so the stream is tested after it, together with the failures
        // noted earlier.
        s.file->close();
        written = !s.file->fail() && !s.failed;
    }
    s.file.reset();
    s.failed = false;
    if (path.empty()) return written;
    // Append mode keeps what an existing file already holds.
    auto file = std::make_unique<std::ofstream>(path, std::ios::app);
    if (!*file) return false;
    s.file = std::move(file);
    return true;
}

void Log::SetQuiet(bool quiet) { State().quiet = quiet; }

// The state stores this object's address, which is why captures cannot be copied.
LogCapture::LogCapture() { State().captures.push_back(this); }

LogCapture::~LogCapture() {
    auto& c = State().captures;
    c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

std::vector<std::string> LogCapture::Lines() const {
    std::vector<std::string> out;
    for (auto& e : entries_) out.push_back(e.text);
    return out;
}

std::vector<std::string> LogCapture::Lines(LogLevel level) const {
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.level == level) out.push_back(e.text);
    return out;
}

bool LogCapture::Contains(std::string_view text) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const LogEntry& e) { return e.text.find(text) != std::string::npos; });
}

bool LogCapture::HasLine(std::string_view text) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& e) { return e.text == text; });
}

}  // namespace platform
