/*
 * Wraps a SQLite connection and its prepared statements in owning objects that turn SQLite's error
 * codes into exceptions. A Database prepares a Statement, which is bound in parameter order,
 * stepped row by row and read by column; it must be destroyed before its Database, since
 * sqlite3_close refuses while a statement is open.
 */
#include "Sqlite.h"

#include <sqlite3.h>

namespace storyserver::sql {

namespace {

[[noreturn]] void Fail(sqlite3* db, int code, std::string_view where) {
    // The connection's own message says more than the code's general text, which serves when there
    // is no connection.
    std::string why = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    throw Error(std::string(where) + ": " + why, code);
}

}  // namespace

Statement::Statement(sqlite3* db, sqlite3_stmt* statement, std::string_view where)
    : db_(db), statement_(statement), where_(where) {}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), statement_(other.statement_), where_(std::move(other.where_)), bound_(other.bound_) {
    // Leaves the moved-from statement with null, which sqlite3_finalize ignores, so the handle is
    // finalized once.
    other.statement_ = nullptr;
}

Statement::~Statement() { sqlite3_finalize(statement_); }

Statement& Statement::Bind(int64_t value) {
    int rc = sqlite3_bind_int64(statement_, ++bound_, value);
    if (rc != SQLITE_OK) Fail(db_, rc, where_);
    return *this;
}

Statement& Statement::Bind(std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text at once, so the caller's may go away before the
    // statement runs.
    int rc = sqlite3_bind_text64(statement_, ++bound_, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) Fail(db_, rc, where_);
    return *this;
}

Statement& Statement::Bind(std::nullopt_t) {
    int rc = sqlite3_bind_null(statement_, ++bound_);
    if (rc != SQLITE_OK) Fail(db_, rc, where_);
    return *this;
}

Statement& Statement::Bind(const std::optional<std::string>& text) {
    return text ? Bind(std::string_view(*text)) : Bind(std::nullopt);
}

bool Statement::Step() {
    int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_, rc, where_);
}

void Statement::Run() {
    while (Step()) {
    }
}

int64_t Statement::Integer(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Statement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(statement_, column);
    // Asked after the text, since fetching it may convert the value and change its size. The size
    // also keeps zero bytes inside the text.
    int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(size)) : std::string();
}

std::optional<std::string> Statement::OptionalText(int column) const {
    // The type is asked first, as it is undefined once a conversion has taken place.
    if (sqlite3_column_type(statement_, column) == SQLITE_NULL) return std::nullopt;
    return Text(column);
}

Database::Database(const std::string& path) : path_(path) {
    // NOMUTEX leaves out SQLite's lock on the connection: two threads must not use it at the same
    // time.
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // A failed open may still give a handle. Its message is copied before the close frees it,
        // and the close is needed here because the destructor does not run when a constructor
        // throws.
        std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        db_ = nullptr;
        throw Error(path + ": " + why, rc);
    }
    sqlite3_extended_result_codes(db_, 1);
}

Database::~Database() { sqlite3_close(db_); }

void Database::Execute(std::string_view sql) {
    // sqlite3_exec needs a terminated string, which a view does not promise. It runs several
    // statements separated by semicolons.
    std::string text(sql);
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) Fail(db_, rc, path_);
}

Statement Database::Prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    // Compiles just the first statement of the text; anything after it is ignored.
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        Fail(db_, rc, path_);
    }
    return Statement(db_, statement, path_);
}

int64_t Database::Changes() const { return sqlite3_changes64(db_); }

// SQLite may open a write-protected file read-only although writing was asked for; this tells.
bool Database::readOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

}  // namespace storyserver::sql
