/*
 * Opens the players' database and turns accounts, slots, nicknames, owned products, chat counts
 * and transactions into rows and back. Opening first looks at the file's leading bytes: a JSON
 * state goes through ImportJsonFile, which puts a database in its place, and then Open sets up the
 * connection and the tables. The calls that read or write rows hold one recursive mutex, so a
 * thread inside a Change can still make them, while other threads wait until that Change ends. A
 * write made outside a Change is a transaction of its own; inside one it stands or falls with the
 * outermost.
 */
#include "StoryState.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace storyserver {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// The layout this server writes; a state of a later layout is left alone.
constexpr int64_t kSchemaVersion = 1;

// How long a change waits for a write lock another program holds on the file (a backup, a peek with
// sqlite3) before it fails.
constexpr int kBusyMilliseconds = 2000;

// Run at every opening, so each table is made only when missing. A column changed here does not
// reach the tables of an existing file; that takes a step in Open and a new kSchemaVersion. An
// empty password_hash marks an account that nobody has claimed.
constexpr const char* kSchema = R"(
CREATE TABLE IF NOT EXISTS accounts (
  name TEXT PRIMARY KEY,
  password_hash TEXT NOT NULL DEFAULT '',
  is_new INTEGER NOT NULL, point INTEGER NOT NULL, ticket INTEGER NOT NULL, ruby INTEGER NOT NULL,
  lang INTEGER NOT NULL, free_ticket_time_stamp INTEGER NOT NULL, video_bonus_time_stamp INTEGER NOT NULL,
  email TEXT NOT NULL, identifier TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS slots (
  account TEXT NOT NULL, drama_id INTEGER NOT NULL, episode_id INTEGER NOT NULL, save_slot INTEGER NOT NULL,
  language_id INTEGER NOT NULL,
  record TEXT NOT NULL,
  PRIMARY KEY (account, drama_id, episode_id, save_slot, language_id));
CREATE TABLE IF NOT EXISTS nicknames (
  account TEXT NOT NULL, drama_id INTEGER NOT NULL, nickname TEXT NOT NULL, PRIMARY KEY (account, drama_id));
CREATE TABLE IF NOT EXISTS owned (
  account TEXT NOT NULL, product TEXT NOT NULL, count INTEGER NOT NULL, PRIMARY KEY (account, product));
CREATE TABLE IF NOT EXISTS chat (account TEXT PRIMARY KEY, turns INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS transactions (
  id TEXT PRIMARY KEY, account TEXT NOT NULL, product TEXT NOT NULL, currency_code TEXT NOT NULL,
  price TEXT NOT NULL, acknowledged INTEGER NOT NULL);
)";

// The length is given because the header's 16th byte is a NUL, at which a plain C string would
// end.
const std::string kSqliteMagic("SQLite format 3\0", 16);

// A stored text is UTF-8: anything else (a state edited by hand) gets replacement characters.
std::string Dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// A key that is missing or not an integer counts as 0: {"drama_id": 3, "episode_id": "7"} is
// stored under 3, 0, 0, 0. PutSlot and DeleteSlot both go through here, so they agree on the row.
int64_t Key(const json& slot, const char* key) {
    auto it = slot.find(key);
    return it != slot.end() && it->is_number_integer() ? it->get<int64_t>() : 0;
}

// A missing or non-text value becomes "", which keeps the NOT NULL columns satisfied.
std::string TextOf(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Compares the columns that PutUser writes. A new account column has to be added here as well as
// in FindUser, CreateUser and PutUser, or a change to it goes unnoticed by whoever relies on this
// comparison.
bool User::SameState(const User& o) const {
    return isNew == o.isNew && point == o.point && ticket == o.ticket && ruby == o.ruby && lang == o.lang &&
           freeTicketTimeStamp == o.freeTicketTimeStamp && videoBonusTimeStamp == o.videoBonusTimeStamp &&
           email == o.email && identifier == o.identifier;
}

// The mutex is taken before depth_ is read and stays held until End, so no other thread's
// statements can slip into the transaction. PutSlot called within Import, for example, finds
// depth_ at 1, begins nothing and raises it to 2.
StoryState::Change::Change(StoryState& state) : state_(&state), lock_(state.mutex_) {
    if (state.depth_ == 0) {
        // Deferred: what only reads goes on while another program holds the write lock.
        state.db_->Execute("BEGIN");
        outermost_ = true;
    }
    // Counted only after BEGIN has succeeded: if that throws, the destructor does not run, and
    // depth_ must still be 0 for the next change.
    ++state.depth_;
}

// The open change passes to the new object, so depth_ stays as it is. The source's null state_
// makes its destructor do nothing. The mutex belongs to the thread that locked it, so the change
// must also end on that thread.
StoryState::Change::Change(Change&& other) noexcept
    : state_(other.state_), lock_(std::move(other.lock_)), outermost_(other.outermost_) {
    other.state_ = nullptr;
}

// Only the outermost change rolls back. A joined one that is dropped without Commit just lowers
// depth_, and its writes are kept if the outermost change commits, so a failure inside must also
// keep the outer one from committing.
StoryState::Change::~Change() {
    if (!state_) return;
    if (outermost_) {
        try {
            state_->db_->Execute("ROLLBACK");
        } catch (const sql::Error&) {
            // SQLite has rolled back already (a failed commit of a full disk does).
        }
    }
    End();
}

void StoryState::Change::Commit() {
    if (!state_) return;
    // If COMMIT throws, End is not reached: state_ stays set, and the destructor then rolls back
    // and frees the lock. A joined change writes nothing to disk here.
    if (outermost_) state_->db_->Execute("COMMIT");
    End();
}

// The unlock comes last because depth_ is guarded by the mutex. For a joined change it gives back
// one level of the recursive lock, and the outer change still holds the rest.
void StoryState::Change::End() {
    --state_->depth_;
    state_ = nullptr;
    lock_.unlock();
}

StoryState::StoryState(const std::string& path) : path_(path) {
    try {
        std::error_code ec;
        // A missing or empty file skips the check and becomes a new database in Open.
        if (!path_.empty() && fs::is_regular_file(path_, ec) && fs::file_size(path_, ec) > 0) {
            std::ifstream in(path_, std::ios::binary);
            std::string head(kSqliteMagic.size(), '\0');
            in.read(head.data(), static_cast<std::streamsize>(head.size()));
            // A file shorter than 16 bytes fails the read and is taken for JSON as well, so a
            // state of just "{}" is imported.
            if (!in || head != kSqliteMagic) ImportJsonFile();
        }
        Open();
    } catch (const sql::Error& e) {
        throw sql::Error(std::string("the state ") + e.what(), e.code());
    } catch (const fs::filesystem_error& e) {
        throw std::runtime_error(std::string("the state ") + path_ + ": " + e.code().message());
    }
}

void StoryState::Open() {
    std::lock_guard lock(mutex_);
    db_ = std::make_unique<sql::Database>(path_.empty() ? ":memory:" : path_);
    // Set before the other statements, so that the switch to WAL and the schema write can already
    // wait for a lock.
    db_->Execute("PRAGMA busy_timeout = " + std::to_string(kBusyMilliseconds));
    if (db_->readOnly()) throw sql::Error(path_ + ": the state can only be read here", 8);
    if (!path_.empty()) {
        auto mode = db_->Query("PRAGMA journal_mode = WAL");
        if (!mode.Step() || mode.Text(0) != "wal")
            throw sql::Error(path_ + ": the state cannot be kept in WAL mode here", 1);
        db_->Execute("PRAGMA synchronous = FULL");
    }
    auto version = db_->Query("PRAGMA user_version");
    // A new database reports 0, so 0 and 1 go on and 2 is refused before anything is written to
    // the tables.
    int64_t found = version.Step() ? version.Integer(0) : 0;
    if (found > kSchemaVersion)
        throw sql::Error(path_ + ": the state was written by a later server (layout " + std::to_string(found) + ")", 1);
    // Written at every start, so that a state that cannot be written stops the start, not the first save.
    Change change(*this);
    db_->Execute(kSchema);
    db_->Execute("PRAGMA user_version = " + std::to_string(kSchemaVersion));
    change.Commit();
}

// Builds the database in a file beside the JSON and swaps it in at the end, so that a failure on
// the way leaves the JSON under its own name.
void StoryState::ImportJsonFile() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) throw std::runtime_error("cannot read the state " + path_);
    // With exceptions off, a text that does not parse gives a discarded value, which is no object
    // and is refused below.
    json players = json::parse(text.str(), nullptr, false);
    // Going on would lose what the file holds; it is left as it is.
    if (!players.is_object())
        throw std::runtime_error(path_ + " holds no players' state (neither a state database nor a JSON object)");
    const std::string importing = path_ + ".importing";
    // Clears what an interrupted import may have left, including the journal files, which SQLite
    // would otherwise take as belonging to the new database.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(importing + suffix);
    {
        // The path does not exist at this point, so this inner state goes straight to Open and
        // does not import in turn.
        StoryState fresh(importing);
        fresh.Import(players);
    }  // closed: the database is whole in its one file
    std::string backup = path_ + ".json-backup";
    // An earlier backup is never overwritten: the names tried are .json-backup, then
    // .json-backup-2, .json-backup-3 and so on.
    for (int n = 2; fs::exists(backup); ++n) backup = path_ + ".json-backup-" + std::to_string(n);
    std::error_code ec;
    // The link gives the JSON a second name, so the rename below replaces only the first one.
    // Where the file system has no hard links, a copy serves.
    fs::create_hard_link(path_, backup, ec);
    if (ec) fs::copy_file(path_, backup);
    fs::rename(importing, path_);  // the one step that replaces the JSON: a crash before it imports again
    importedBackup_ = backup;
}

void StoryState::Import(const json& players) {
    // One transaction for all players: a single bad entry abandons the whole import.
    Change change(*this);
    try {
        for (const auto& [name, p] : players.items()) {
            if (!p.is_object()) throw std::runtime_error("the player " + name + " is not a JSON object");
            User user;
            user.identifier = name;
            // The empty hash leaves the account for ClaimUser; the balances are the defaults of
            // User.
            CreateUser(name, user, "");
            const json slots = p.value("slots", json::array()), nicknames = p.value("nicknames", json::object()),
                       owned = p.value("owned", json::object()), transactions = p.value("transactions", json::object());
            // SIZE_MAX turns trimming off, and the array's order becomes the order of the rows.
            for (const auto& slot : slots) PutSlot(name, slot, SIZE_MAX);
            for (const auto& [drama, nick] : nicknames.items()) SetNickname(name, std::stoi(drama), nick.get<std::string>());
            for (const auto& [key, count] : owned.items()) SetOwned(name, key, count.get<int32_t>());
            // No row means no replies yet. With "chat": 3, the next TakeChatTurn raises the row to
            // 4 and returns 3.
            if (int32_t turns = p.value("chat", 0); turns > 0)
                db_->Run("INSERT INTO chat (account, turns) VALUES (?, ?)", name, turns);
            for (const auto& [id, record] : transactions.items()) PutTransaction(name, id, record);
        }
    } catch (const sql::Error&) {
        // Passed on unchanged, so that the constructor's handler still gets its code.
        throw;
    } catch (const std::exception& e) {
        throw std::runtime_error(path_ + ": the JSON state cannot be imported (" + e.what() + ")");
    }
    change.Commit();
}

std::optional<User> StoryState::FindUser(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto q = db_->Query(
        "SELECT is_new, point, ticket, ruby, lang, free_ticket_time_stamp, video_bonus_time_stamp, email, identifier "
        "FROM accounts WHERE name = ?",
        name);
    if (!q.Step()) return std::nullopt;
    User u;
    u.isNew = q.Integer(0) != 0;
    u.point = static_cast<int32_t>(q.Integer(1));
    u.ticket = static_cast<int32_t>(q.Integer(2));
    u.ruby = static_cast<int32_t>(q.Integer(3));
    u.lang = static_cast<int32_t>(q.Integer(4));
    u.freeTicketTimeStamp = static_cast<int32_t>(q.Integer(5));
    u.videoBonusTimeStamp = static_cast<int32_t>(q.Integer(6));
    u.email = q.Text(7);
    u.identifier = q.Text(8);
    return u;
}

std::optional<std::string> StoryState::PasswordHash(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto q = db_->Query("SELECT password_hash FROM accounts WHERE name = ?", name);
    if (!q.Step()) return std::nullopt;
    return q.Text(0);
}

bool StoryState::CreateUser(const std::string& name, const User& u, const std::string& passwordHash) {
    std::lock_guard lock(mutex_);
    // A taken name is ignored and not an error, and the count of changed rows tells the two apart.
    // That count belongs to the connection's last statement, so the lock must cover both calls.
    db_->Run("INSERT OR IGNORE INTO accounts (name, password_hash, is_new, point, ticket, ruby, lang, "
             "free_ticket_time_stamp, video_bonus_time_stamp, email, identifier) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             name, passwordHash, u.isNew ? 1 : 0, u.point, u.ticket, u.ruby, u.lang, u.freeTicketTimeStamp,
             u.videoBonusTimeStamp, u.email, u.identifier.empty() ? name : u.identifier);
    return db_->Changes() == 1;
}

void StoryState::SetPasswordHash(const std::string& name, const std::string& passwordHash) {
    std::lock_guard lock(mutex_);
    db_->Run("UPDATE accounts SET password_hash = ? WHERE name = ?", passwordHash, name);
}

bool StoryState::ClaimUser(const std::string& name, const std::string& passwordHash) {
    std::lock_guard lock(mutex_);
    // Test and write are one statement: of two first sign-ins, the second finds the hash no longer
    // empty, changes no row and gets false. An unknown name gives false too.
    db_->Run("UPDATE accounts SET password_hash = ? WHERE name = ? AND password_hash = ''", passwordHash, name);
    return db_->Changes() == 1;
}

// Leaves the password hash alone and makes no account for an unknown name. Unlike CreateUser, it
// stores an empty identifier as it is.
void StoryState::PutUser(const std::string& name, const User& u) {
    std::lock_guard lock(mutex_);
    db_->Run("UPDATE accounts SET is_new = ?, point = ?, ticket = ?, ruby = ?, lang = ?, free_ticket_time_stamp = ?, "
             "video_bonus_time_stamp = ?, email = ?, identifier = ? WHERE name = ?",
             u.isNew ? 1 : 0, u.point, u.ticket, u.ruby, u.lang, u.freeTicketTimeStamp, u.videoBonusTimeStamp, u.email,
             u.identifier, name);
}

int64_t StoryState::UserCount() {
    std::lock_guard lock(mutex_);
    auto q = db_->Query("SELECT count(*) FROM accounts");
    return q.Step() ? q.Integer(0) : 0;
}

void StoryState::PutSlot(const std::string& user, const json& slot, size_t kept) {
    // Makes the write and the trimming one transaction, or joins the caller's.
    Change change(*this);
    // A slot written again is a new row, so that the rows' order is the order of the last writes.
    db_->Run("INSERT OR REPLACE INTO slots (account, drama_id, episode_id, save_slot, language_id, record) "
             "VALUES (?, ?, ?, ?, ?, ?)",
             user, Key(slot, "drama_id"), Key(slot, "episode_id"), Key(slot, "save_slot"), Key(slot, "language_id"),
             Dump(slot));
    // With kept at 2 and slots A and B stored, writing A again gives the order B, A; writing C
    // then drops B. A kept of 0 would delete the new slot too.
    if (kept < SIZE_MAX)
        db_->Run("DELETE FROM slots WHERE account = ?1 AND rowid NOT IN "
                 "(SELECT rowid FROM slots WHERE account = ?1 ORDER BY rowid DESC LIMIT ?2)",
                 user, static_cast<int64_t>(kept));
    change.Commit();
}

void StoryState::DeleteSlot(const std::string& user, const json& key) {
    std::lock_guard lock(mutex_);
    db_->Run("DELETE FROM slots WHERE account = ? AND drama_id = ? AND episode_id = ? AND save_slot = ? AND "
             "language_id = ?",
             user, Key(key, "drama_id"), Key(key, "episode_id"), Key(key, "save_slot"), Key(key, "language_id"));
}

std::vector<json> StoryState::Slots(const std::string& user) {
    std::lock_guard lock(mutex_);
    std::vector<json> slots;
    auto q = db_->Query("SELECT record FROM slots WHERE account = ? ORDER BY rowid", user);
    while (q.Step()) {
        // A record that does not parse as an object is left out, so one damaged row does not hide
        // the others.
        json slot = json::parse(q.Text(0), nullptr, false);
        if (slot.is_object()) slots.push_back(std::move(slot));
    }
    return slots;
}

std::map<int32_t, std::string> StoryState::Nicknames(const std::string& user) {
    std::lock_guard lock(mutex_);
    std::map<int32_t, std::string> out;
    auto q = db_->Query("SELECT drama_id, nickname FROM nicknames WHERE account = ?", user);
    while (q.Step()) out[static_cast<int32_t>(q.Integer(0))] = q.Text(1);
    return out;
}

void StoryState::SetNickname(const std::string& user, int32_t drama, const std::string& nickname) {
    std::lock_guard lock(mutex_);
    db_->Run("INSERT OR REPLACE INTO nicknames (account, drama_id, nickname) VALUES (?, ?, ?)", user, drama, nickname);
}

int32_t StoryState::Owned(const std::string& user, const std::string& product) {
    std::lock_guard lock(mutex_);
    auto q = db_->Query("SELECT count FROM owned WHERE account = ? AND product = ?", user, product);
    return q.Step() ? static_cast<int32_t>(q.Integer(0)) : 0;
}

// Sets the count and does not add to it. A caller that reads Owned and writes a new count needs
// one Change around both, or another thread's write may be lost between them.
void StoryState::SetOwned(const std::string& user, const std::string& product, int32_t count) {
    std::lock_guard lock(mutex_);
    db_->Run("INSERT OR REPLACE INTO owned (account, product, count) VALUES (?, ?, ?)", user, product, count);
}

int32_t StoryState::TakeChatTurn(const std::string& user) {
    std::lock_guard lock(mutex_);
    // Adds and reads in one statement: the first call inserts 1 and returns 0, the second makes it
    // 2 and returns 1.
    auto q = db_->Query("INSERT INTO chat (account, turns) VALUES (?, 1) "
                        "ON CONFLICT (account) DO UPDATE SET turns = turns + 1 RETURNING turns",
                        user);
    int64_t turns = q.Step() ? q.Integer(0) : 1;
    // The RETURNING row arrives while the statement is still open, and outside a Change the write
    // commits only when the statement finishes.
    q.Run();
    return static_cast<int32_t>(turns - 1);
}

std::optional<std::pair<std::string, json>> StoryState::FindTransaction(const std::string& id) {
    std::lock_guard lock(mutex_);
    // Looked up by id across all accounts; the account in the result lets the caller see whose it
    // is.
    auto q = db_->Query("SELECT account, product, currency_code, price, acknowledged FROM transactions WHERE id = ?", id);
    if (!q.Step()) return std::nullopt;
    return std::pair<std::string, json>(q.Text(0), {{"product", q.Text(1)},
                                                    {"currency_code", q.Text(2)},
                                                    {"price", q.Text(3)},
                                                    {"acknowledged", q.Integer(4) != 0}});
}

void StoryState::PutTransaction(const std::string& user, const std::string& id, const json& record) {
    std::lock_guard lock(mutex_);
    // Only a JSON true counts as acknowledged; a 1 or a text is stored as 0. An id already stored
    // is replaced whole, its account included.
    auto acknowledged = record.find("acknowledged");
    db_->Run("INSERT OR REPLACE INTO transactions (id, account, product, currency_code, price, acknowledged) "
             "VALUES (?, ?, ?, ?, ?, ?)",
             id, user, TextOf(record, "product"), TextOf(record, "currency_code"), TextOf(record, "price"),
             acknowledged != record.end() && acknowledged->is_boolean() && acknowledged->get<bool>() ? 1 : 0);
}

void StoryState::Acknowledge(const std::string& user, const std::string& id) {
    std::lock_guard lock(mutex_);
    db_->Run("UPDATE transactions SET acknowledged = 1 WHERE id = ? AND account = ?", id, user);
}

json StoryState::Players() {
    std::lock_guard lock(mutex_);
    json out = json::object();
    // Makes an empty entry on first use, so an account without progress still appears, as do rows
    // whose name has no account.
    auto player = [&](const std::string& name) -> json& {
        if (!out.contains(name))
            out[name] = {{"slots", json::array()}, {"nicknames", json::object()}, {"owned", json::object()},
                         {"chat", 0}, {"transactions", json::object()}};
        return out[name];
    };
    for (auto q = db_->Query("SELECT name FROM accounts ORDER BY name"); q.Step();) player(q.Text(0));
    // In rowid order, so the list runs from the oldest write to the newest, as Import expects it.
    for (auto q = db_->Query("SELECT account, record FROM slots ORDER BY rowid"); q.Step();)
        player(q.Text(0))["slots"].push_back(json::parse(q.Text(1), nullptr, false));
    for (auto q = db_->Query("SELECT account, drama_id, nickname FROM nicknames"); q.Step();)
        player(q.Text(0))["nicknames"][std::to_string(q.Integer(1))] = q.Text(2);
    for (auto q = db_->Query("SELECT account, product, count FROM owned"); q.Step();)
        player(q.Text(0))["owned"][q.Text(1)] = q.Integer(2);
    for (auto q = db_->Query("SELECT account, turns FROM chat"); q.Step();) player(q.Text(0))["chat"] = q.Integer(1);
    for (auto q = db_->Query("SELECT id, account, product, currency_code, price, acknowledged FROM transactions");
         q.Step();)
        player(q.Text(1))["transactions"][q.Text(0)] = {{"product", q.Text(2)},
                                                         {"currency_code", q.Text(3)},
                                                         {"price", q.Text(4)},
                                                         {"acknowledged", q.Integer(5) != 0}};
    return out;
}

}  // namespace storyserver
