#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class LogLevel { Info, Warning, Error };

// The engine's log: lines go to stderr (and a log file when one is set) and to every live capture.
class Log {
public:
    static void Info(std::string_view text);
    static void Warning(std::string_view text);
    static void Error(std::string_view text);
    static void Write(LogLevel level, std::string_view text);

    // Also append every line to this file (empty path: stop). Used by headless runs. False when the file
    // cannot be opened for writing (then no file is set) or, when stopping, when a line could not be written.
    static bool SetFile(const std::string& path);
    // Quiet keeps lines off stderr (tests that expect many lines); captures still see them.
    static void SetQuiet(bool quiet);
};

struct LogEntry {
    LogLevel level;
    std::string text;
};

// Collects the lines written while it lives; captures nest, each sees every line.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const { return entries_; }
    std::vector<std::string> Lines() const;
    std::vector<std::string> Lines(LogLevel level) const;
    bool Contains(std::string_view text) const;  // some line contains the text
    bool HasLine(std::string_view text) const;   // some line is exactly the text
    void Clear() { entries_.clear(); }

private:
    friend class Log;
    std::vector<LogEntry> entries_;
};

}  // namespace platform
