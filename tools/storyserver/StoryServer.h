#pragma once

// The project's own story server: the peer of the player's server client in tests, and the server of
// `make play`. It speaks what the player speaks: an OAuth 2 password-grant token endpoint and a
// MessagePack command API behind a bearer token, with answers in the API records' wire form (maps with
// the records' text keys). It is written apart from the player's code (it packs and unpacks with
// msgpack-cxx), so it checks the player instead of agreeing with it.
//
// Requests are handled on the server library's threads, one at a time under one lock (a token request's
// slow password hash runs outside it). Each API command has one handler, found by its code in a table:
// later work registers more. The accounts and what the story keeps of its players are a StoryState (in
// SQLite): each command's change is one transaction, committed before the answer; a change that cannot be
// written is answered HTTP 503 with "X-Status: 2" and logged, and undoes nothing the account had.
//
// What one request may cost is bounded: its commands (Options::mostCommands), the size of its answer
// (Options::answerBytes), and what the server keeps of error reports and analytics events (the newest
// few, cut). Answers past a limit are "X-Status: 2".

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#define MSGPACK_NO_BOOST
#include <msgpack.hpp>
#include <nlohmann/json.hpp>

#include "GuardedHttp.h"
#include "StoryState.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace storyserver {

class StoryFiles;

using Bytes = std::vector<uint8_t>;

// One request as the server saw it, and what it answered.
struct RequestRecord {
    std::string method;
    std::string path;
    std::string remoteAddress;
    std::vector<std::pair<std::string, std::string>> headers;  // the server library drops empty values
    Bytes body;                         // in the request log, cut to Options::keptBodyBytes
    size_t bodySize = 0;                // the whole body's size
    std::vector<std::string> commands;  // an API request's command codes in order; "" for a nil slot
    std::string userName;               // whose bearer token it carried; empty when none matched
    int status = 0;                     // HTTP status answered
    std::optional<std::string> xStatus; // the "X-Status" answered
    std::string error;                  // why it was refused or failed, for the log; empty when it was not

    std::optional<std::string> Header(std::string_view name) const;  // case-insensitive
    // The form fields of a token request, in the order sent (percent-decoding applied).
    std::vector<std::pair<std::string, std::string>> FormFields() const;
};

// A scripted misbehaviour for the next `count` requests that match. Without any field set it changes
// nothing; fields combine.
struct Fault {
    std::string path = "/api";           // "/api", "/oauth/token", "*" for any; "/files/*" ends in "*": a prefix
    std::optional<std::string> command;  // only API requests that carry this command code
    int count = 1;
    bool handle = true;                  // run the handlers (false: the request changes nothing)
    std::optional<int> httpStatus;
    std::optional<std::string> xStatus;  // replaces "X-Status" (may be empty)
    bool dropXStatus = false;            // answer without "X-Status"
    std::vector<std::pair<std::string, std::string>> headers;  // added to the answer
    std::optional<Bytes> body;           // replaces the answer's body
    bool garbage = false;                // replaces the body by bytes that are no MessagePack value
    double delaySeconds = 0;             // before answering
    std::optional<size_t> cutAfter;      // the connection closes after this many body bytes
    std::optional<size_t> flipByte;      // this byte of the body is inverted

    static Fault FromJson(const nlohmann::json& json);  // the control endpoint's form
};

struct ErrorReport {
    std::string userName;
    std::string code;  // "011004" or "011005"
    std::map<std::string, std::string> fields;  // "request" and "response", or "condition", "type", "trace"
};

class StoryServer;

// What a command handler gets: the command (its bytes and its unpacked object), its account, the server,
// and the answer's headers to add to. The server's lock is held.
struct CommandContext {
    StoryServer& server;
    const std::string& userName;
    User& user;
    std::span<const uint8_t> bytes;
    const msgpack::object& command;
    std::vector<std::pair<std::string, std::string>>& answerHeaders;
    // Set by a command whose answer is not the map of command codes (the keyword search answers with a
    // bare array): the whole body of the answer.
    std::optional<Bytes>& wholeAnswer;

    // The command's text parameter (a text or an integer, as decimal text); none when missing.
    std::optional<std::string> Text(std::string_view key) const;
    std::optional<int64_t> Integer(std::string_view key) const;
    // A text parameter the state keeps ("" when missing): throws unless it is UTF-8, as a stored text must be.
    std::string StoredText(std::string_view key) const;
};

// Returns the packed value put under the command's code in the answer map, or none for no entry.
using CommandHandler = std::function<std::optional<Bytes>(CommandContext&)>;

class StoryServer {
public:
    struct Options {
        std::string host = "127.0.0.1";
        int port = 0;  // 0: any free port
        std::string clientId = "2";
        std::string clientSecret;
        std::string certFile, keyFile;  // both set: https
        bool control = false;           // the /control endpoints, for loopback peers only
        bool analyticsEnabled = true;   // false: answers carry "X-analytics: 0"
        std::string logFile;            // every request as a JSON line, secrets left out
        std::string storyDir;           // a story folder served at /files/<hash> (StoryFiles.h)
        // The request log (Requests(), /control/requests): the newest this many requests, each body cut to
        // keptBodyBytes. 0 keeps none. Tests keep it; the executable only with --control.
        size_t keptRequests = 10000;
        size_t keptBodyBytes = size_t{1} << 20;
        ConnectionLimits limits;        // sizes and times of requests, connections per address
        std::string storeKey;           // the key of the store's receipt signatures; empty: no receipt holds
        std::string stateFile;          // the accounts and progress (StoryState.h); empty: kept in memory
        size_t mostCommands = 64;       // commands in one API request; more are refused unread
        size_t answerBytes = size_t{32} << 20;  // an API answer past this is refused
        size_t keptReports = 100;       // error reports kept (the newest), each field cut to reportFieldBytes
        size_t reportFieldBytes = size_t{64} << 10;
        size_t keptEvents = 1000;       // analytics events kept (the newest, of all accounts)
        size_t eventBytes = size_t{4} << 10;  // an event larger than this is kept as its id alone
    };

    explicit StoryServer(Options options);
    ~StoryServer();
    StoryServer(const StoryServer&) = delete;
    StoryServer& operator=(const StoryServer&) = delete;

    // Binds and starts listening on a thread of its own; the port. Throws std::runtime_error when it cannot
    // ("port N is in use" for a port another program listens on: it is never shared).
    int Start();
    void Stop();
    // Blocks until Stop (the executable).
    void Wait();

    int port() const { return port_; }
    bool tls() const;
    std::string Url(const std::string& path) const;
    std::string ApiUrl() const { return Url("/api"); }
    std::string TokenUrl() const { return Url("/oauth/token"); }

    void RegisterCommand(std::string code, CommandHandler handler);  // replaces the code's handler
    void AddFault(Fault fault);
    void ClearFaults();
    void SetAnalyticsEnabled(bool enabled);

    // The request log, oldest first (see Options::keptRequests).
    std::vector<RequestRecord> Requests() const;
    std::vector<RequestRecord> Requests(const std::string& path) const;
    void ClearRequests();
    std::vector<ErrorReport> Reports() const;
    // An account as the state holds it (no password; its kept analytics events), and one set from outside:
    // SetUser makes the account when there is none, and stores the hash of a password it carries.
    std::optional<User> GetUser(const std::string& name) const;
    void SetUser(const std::string& name, User user);
    StoryState& state() const { return *state_; }
    std::shared_ptr<StoryState> sharedState() const;
    // Makes the accounts live in another state (a story's state file, StoryWorld.h): before any request.
    // Throws when the server keeps a state file of its own.
    void UseState(std::shared_ptr<StoryState> state);
    size_t tokensIssued() const;
    // The connections an address holds open now, and those refused since the start for being too many.
    int OpenConnections(const std::string& address) const { return guard_->Open(address); }
    size_t refusedConnections() const { return guard_->refused(); }
    // Requests slow to arrive that the server holds now, and those cut since the start for being too many.
    int slowRequests() const { return guard_->slow(); }
    size_t cutSlowRequests() const { return guard_->cutSlow(); }

    // Small documents made at run time (the story's manifest), served at GET /documents/<name>; looked up by
    // exact name, so no request reaches the disk. Replaces a document of the same name.
    void PutDocument(const std::string& name, Bytes bytes);
    std::string DocumentUrl(const std::string& name) const { return Url("/documents/" + name); }
    // The story's files; null without a story folder.
    StoryFiles* files() const { return files_.get(); }
    // For routes outside this file: the fault for a request (taken from the script), and the request log.
    std::optional<Fault> TakeFaultFor(const RequestRecord& record);
    void Record(const RequestRecord& record);

    // The error report list and analytics of the account, for handlers; both keep only the newest.
    void AddReport(ErrorReport report);
    void AddEvent(const std::string& userName, const std::string& id, const nlohmann::json& event);
    bool analyticsEnabled() const { return options_.analyticsEnabled; }
    // The secret that store receipts are signed with; never logged.
    const std::string& storeKey() const { return options_.storeKey; }

private:
    struct Answer;
    void Install();
    bool RefuseEarly(const httplib::Request& req, httplib::Response& res);
    void Keep(RequestRecord record);  // under the lock
    Answer HandleToken(RequestRecord& record);
    Answer HandleApi(RequestRecord& record);
    std::optional<Fault> TakeFault(const RequestRecord& record);
    void Log(const RequestRecord& record);  // under the lock
    void StateFailed(RequestRecord& record, const sql::Error& e);  // logs it
    void LogUnlogged(const httplib::Request& req, const httplib::Response& res);

    Options options_;
    std::unique_ptr<StoryFiles> files_;
    std::shared_ptr<ConnectionGuard> guard_;
    std::unique_ptr<httplib::Server> server_;
    std::unique_ptr<std::thread> thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::map<std::string, CommandHandler> commands_;
    std::vector<Fault> faults_;
    std::deque<RequestRecord> requests_;
    std::deque<ErrorReport> reports_;
    struct Event {
        std::string user, id;
        nlohmann::json event;
    };
    std::deque<Event> events_;
    std::shared_ptr<StoryState> state_;
    std::unique_ptr<std::counting_semaphore<>> hashing_;  // password hashes computed at once
    std::map<std::string, Bytes> documents_;
    std::map<std::string, std::string> tokens_;  // access token -> user name
    std::map<std::string, std::deque<std::string>> tokensOf_;  // user name -> its newest tokens, oldest first
    size_t tokensIssued_ = 0;
};

// The default command handlers ("050001" user status, "011002" analytics, "011004" and "011005" reports,
// "020005" keyword search, which finds nothing).
void RegisterStandardCommands(StoryServer& server);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF):
// what a stored text must be.
bool IsUtf8(std::string_view text);

// Packing helpers for handlers.
Bytes PackUserStatus(const User& user);
Bytes PackTexts(const std::vector<std::string>& texts);

}  // namespace storyserver
