#pragma once

// A thin face of SQLite (Debian's libsqlite3) for the story server's state: a connection, statements with
// their values bound in order, and every failure an exception that says what failed. Not thread-safe: its
// owner serialises the calls.

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace storyserver::sql {

// A state that could not be opened, read or written: the file, and SQLite's own words for why.
class Error : public std::runtime_error {
public:
    Error(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }  // SQLite's result code

private:
    int code_;
};

class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* statement, std::string_view where);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    // Values bound in order, from the first "?".
    Statement& Bind(int64_t value);
    Statement& Bind(std::string_view text);
    Statement& Bind(std::nullopt_t);
    Statement& Bind(const std::optional<std::string>& text);
    template <class T>
        requires std::is_integral_v<T>
    Statement& Bind(T value) {
        return Bind(static_cast<int64_t>(value));
    }
    Statement& Bind(const std::string& text) { return Bind(std::string_view(text)); }
    Statement& Bind(const char* text) { return Bind(std::string_view(text)); }

    // The next row: true while there is one.
    bool Step();
    void Run();  // steps to the end

    int64_t Integer(int column) const;
    std::string Text(int column) const;
    std::optional<std::string> OptionalText(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_;
    std::string where_;
    int bound_ = 0;
};

class Database {
public:
    // Opens (and makes) the database at `path`; ":memory:" is one in memory. Throws Error.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& path() const { return path_; }
    // One or more statements without values.
    void Execute(std::string_view sql);
    Statement Prepare(std::string_view sql);
    // Prepares, binds the values in order and runs it to its end.
    template <class... Values>
    void Run(std::string_view sql, const Values&... values) {
        Statement s = Prepare(sql);
        (s.Bind(values), ...);
        s.Run();
    }
    template <class... Values>
    Statement Query(std::string_view sql, const Values&... values) {
        Statement s = Prepare(sql);
        (s.Bind(values), ...);
        return s;
    }
    int64_t Changes() const;  // rows changed by the last statement
    bool readOnly() const;

private:
    std::string path_;
    sqlite3* db_ = nullptr;
};

}  // namespace storyserver::sql
