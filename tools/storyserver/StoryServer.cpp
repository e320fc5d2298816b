/*
 * Answers the token, API, document and control requests, and lends its faults and records to the
 * file routes. A POST to the API or for a token meets RefuseEarly before its body is read, then
 * the shared handler in Install, which builds a record, takes a fault, calls HandleApi or
 * HandleToken, applies the fault, and logs and keeps the record. mutex_ guards the tokens, faults,
 * commands, documents, records, events and reports. TakeFault, Log, Keep, AddEvent and AddReport
 * do not lock it themselves and need a caller that holds it.
 */
#include "StoryServer.h"

#include <httplib.h>

#include "Passwords.h"
#include "StoryFiles.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

namespace storyserver {

namespace {

using Json = nlohmann::json;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Compares header names, whose case carries no meaning; only ASCII letters are folded.
bool NamesEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

// Returns -1 for a character that is no digit, which FormDecode tests before it joins two digits.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// application/x-www-form-urlencoded: "+" is a space, %XX a byte.
std::string FormDecode(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            // "%2B" gives 2 * 16 + 11 = 43, a "+" that goes straight to the output and so is not
            // turned into a space. A "%" without two digits after it falls to the last branch and
            // stays as written.
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::string Base64(const Bytes& data) {
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        // Three bytes make 24 bits, read as four groups of six. The value stays below 2^24, so the
        // top group needs no mask.
        uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += table[v & 63];
    }
    // One byte is left over: "M" is 0x4D, shifted to 0x4D0000, whose top groups are 19 and 16,
    // giving "TQ==".
    if (i + 1 == data.size()) {
        uint32_t v = data[i] << 16;
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == data.size()) {
        uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
        out += table[v >> 18];
        out += table[(v >> 12) & 63];
        out += table[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Collects six bits a character and gives out a byte whenever eight are there; "TQ" is 19 * 64 +
// 16 = 1232, and 1232 >> 4 is 0x4D. Reading stops at the first "=", leftover bits are dropped, and
// a character outside the alphabet, a line break included, gives nullopt.
std::optional<Bytes> FromBase64(std::string_view text) {
    Bytes out;
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* at = std::strchr(table, c);
        // strchr also finds the table's closing zero, so a zero byte in the text has to be refused
        // by itself.
        if (!at || c == '\0') return std::nullopt;
        acc = (acc << 6) | static_cast<uint32_t>(at - table);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

// Gives two digits for each byte, so 24 bytes make a token of 48 characters. Each thread has its
// own device, so calls need no lock between them.
std::string RandomHex(size_t bytes) {
    static thread_local std::random_device device;
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        unsigned v = device() & 0xFF;
        out += hex[v >> 4];
        out += hex[v & 15];
    }
    return out;
}

bool IsLoopback(const std::string& address) {
    return address.rfind("127.", 0) == 0 || address == "::1" || address == "::ffff:127.0.0.1";
}

// Bytes that are no MessagePack value a reader can take: the never-used byte C1, then a truncated str 32.
const Bytes kGarbage = {0xC1, 0xDB, 0xFF, 0xFF, 0xFF, 0xFF, 'g', 'a', 'r', 'b', 'a', 'g', 'e'};

// Texts from outside go into the log and the control answers as UTF-8, with replacement characters.
std::string JsonText(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The start of a text, at most `bytes` long, cut before a UTF-8 sequence rather than inside one.
std::string Cut(std::string text, size_t bytes) {
    if (text.size() <= bytes) return text;
    // text[end] is the first byte to go. If it continues a sequence, the cut moves back to that
    // sequence's lead: "aé" is 61 C3 A9, and a limit of 2 leaves "a".
    size_t end = bytes;
    while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
    text.resize(end);
    text.shrink_to_fit();  // what is kept is the cut text, not the room the whole one took
    return text;
}

// Whether this thread's request was written to the log already (the server library's logger writes the
// others: answers of its own, refused heads, failed handlers).
thread_local bool requestLogged = false;
// Carries the failure's words from the exception handler to the logger, which run on the same
// thread for one request.
thread_local std::string handlerFailure;

// A password hash computed while it is held: a few at once, so that a burst of sign-ins cannot take every
// core, and none under the server's lock.
class Hashing {
public:
    // Blocks until a slot is free. The destructor gives the slot back on an early return or an
    // exception as well.
    explicit Hashing(std::counting_semaphore<>& slots) : slots_(slots) { slots_.acquire(); }
    ~Hashing() { slots_.release(); }

private:
    std::counting_semaphore<>& slots_;
};

}  // namespace

// The first header of that name wins if it was sent more than once.
std::optional<std::string> RequestRecord::Header(std::string_view name) const {
    for (const auto& [n, v] : headers)
        if (NamesEqual(n, name)) return v;
    return std::nullopt;
}

// Splits at "&" and the first "=" before decoding, so an encoded "%26" or "%3D" stays inside its
// value. "a=b=c&d" gives a with "b=c" and d with an empty value. Duplicates are kept in order; the
// caller chooses.
std::vector<std::pair<std::string, std::string>> RequestRecord::FormFields() const {
    std::vector<std::pair<std::string, std::string>> fields;
    std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
    while (!text.empty()) {
        size_t amp = text.find('&');
        std::string_view part = text.substr(0, amp);
        size_t eq = part.find('=');
        if (eq == std::string_view::npos)
            fields.emplace_back(FormDecode(part), "");
        else
            fields.emplace_back(FormDecode(part.substr(0, eq)), FormDecode(part.substr(eq + 1)));
        if (amp == std::string_view::npos) break;
        text = text.substr(amp + 1);
    }
    return fields;
}

// Fields left out keep the defaults of Fault. A field of the wrong type throws, which the control
// route answers with 400.
Fault Fault::FromJson(const nlohmann::json& j) {
    Fault f;
    if (j.contains("path")) f.path = j.at("path").get<std::string>();
    if (j.contains("command")) f.command = j.at("command").get<std::string>();
    if (j.contains("count")) f.count = j.at("count").get<int>();
    if (j.contains("handle")) f.handle = j.at("handle").get<bool>();
    if (j.contains("http_status")) f.httpStatus = j.at("http_status").get<int>();
    if (j.contains("x_status")) f.xStatus = j.at("x_status").get<std::string>();
    if (j.contains("drop_x_status")) f.dropXStatus = j.at("drop_x_status").get<bool>();
    if (j.contains("headers"))
        for (const auto& [k, v] : j.at("headers").items()) f.headers.emplace_back(k, v.get<std::string>());
    if (j.contains("body_base64")) {
        auto body = FromBase64(j.at("body_base64").get<std::string>());
        if (!body) throw std::invalid_argument("body_base64 is not Base64");
        f.body = *body;
    }
    if (j.contains("garbage")) f.garbage = j.at("garbage").get<bool>();
    if (j.contains("delay")) f.delaySeconds = j.at("delay").get<double>();
    if (j.contains("cut_after")) f.cutAfter = j.at("cut_after").get<size_t>();
    if (j.contains("flip_byte")) f.flipByte = j.at("flip_byte").get<size_t>();
    return f;
}

std::optional<std::string> CommandContext::Text(std::string_view key) const {
    if (command.type != msgpack::type::MAP) return std::nullopt;
    for (uint32_t i = 0; i < command.via.map.size; ++i) {
        const auto& kv = command.via.map.ptr[i];
        // The first entry with this key decides, even if its value is of a kind that yields
        // nullopt.
        if (kv.key.type != msgpack::type::STR || kv.key.as<std::string>() != key) continue;
        // Whole numbers are given as text, so a client may send 5 or "5" for the same field. Nil,
        // booleans, lists and maps count as absent.
        switch (kv.val.type) {
            case msgpack::type::STR: return kv.val.as<std::string>();
            case msgpack::type::POSITIVE_INTEGER: return std::to_string(kv.val.via.u64);
            case msgpack::type::NEGATIVE_INTEGER: return std::to_string(kv.val.via.i64);
            default: return std::nullopt;
        }
    }
    return std::nullopt;
}

// Works on what Text gives, so numbers and numeric texts are both taken. "12x" fails because not
// all of it was used; a text without digits or a value beyond int64_t makes stoll throw, and both
// end as nullopt.
std::optional<int64_t> CommandContext::Integer(std::string_view key) const {
    auto text = Text(key);
    if (!text || text->empty()) return std::nullopt;
    try {
        size_t used = 0;
        int64_t value = std::stoll(*text, &used);
        if (used != text->size()) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

// An absent key gives an empty text. The exception ends the command in HandleApi before its
// transaction commits, and the client gets X-Status 2.
std::string CommandContext::StoredText(std::string_view key) const {
    std::string text = Text(key).value_or("");
    if (!IsUtf8(text)) throw std::invalid_argument(std::string(key) + " is not UTF-8 text");
    return text;
}

// What HandleApi and HandleToken produce. It stays apart from the library's response so that a
// fault can still alter each piece.
struct StoryServer::Answer {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    Bytes body;
    std::string contentType = "application/x-msgpack";
};

StoryServer::StoryServer(Options options) : options_(std::move(options)) {
    // A state that cannot be opened or written stops the server before it listens.
    state_ = std::make_shared<StoryState>(options_.stateFile);
    // Four password hashes may run at once; further sign-ins wait in Hashing.
    hashing_ = std::make_unique<std::counting_semaphore<>>(4);
    // Kept-alive connections end soon after the player stops using them (limits.keepAliveSeconds), so a
    // stop does not wait long; a thread for every connection, so slow clients hold only their own.
    guard_ = std::make_shared<ConnectionGuard>(options_.limits);
    server_ = MakeGuardedServer(guard_, options_.certFile, options_.keyFile);
    // Refusals that need no body are answered before it is read.
    server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        return RefuseEarly(req, res) ? httplib::Server::HandlerResponse::Handled
                                     : httplib::Server::HandlerResponse::Unhandled;
    });
    // Keeps the failure's text for the logger, which runs later on this thread; the client sees
    // just the status 500.
    server_->set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& e) {
            handlerFailure = e.what();
        } catch (...) {
            handlerFailure = "an unknown failure";
        }
        res.status = 500;
    });
    // Runs after each answer. A kept-alive connection can bring several requests to one thread, so
    // both thread-local values are cleared for the next.
    server_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        if (!requestLogged) LogUnlogged(req, res);
        requestLogged = false;
        handlerFailure.clear();
    });
    // Has to come before Install, which adds the file routes only if files_ is set.
    if (!options_.storyDir.empty()) files_ = std::make_unique<StoryFiles>(options_.storyDir);
    RegisterStandardCommands(*this);
    Install();
}

StoryServer::~StoryServer() { Stop(); }

// Both files are needed; with one of them missing, addresses are plain http.
bool StoryServer::tls() const { return !options_.certFile.empty() && !options_.keyFile.empty(); }

std::string StoryServer::Url(const std::string& path) const {
    std::string host = options_.host == "0.0.0.0" ? "127.0.0.1" : options_.host;
    return std::string(tls() ? "https" : "http") + "://" + host + ":" + std::to_string(port_) + path;
}

// Binds on the caller's thread, so a port in use throws here and not in the background. Port 0
// asks for any free one, and the port really bound is returned.
int StoryServer::Start() {
    if (!server_->is_valid()) throw std::runtime_error("the server cannot start (a certificate or key that does not load?)");
    if (options_.port == 0)
        port_ = server_->bind_to_any_port(options_.host);
    else
        port_ = server_->bind_to_port(options_.host, options_.port) ? options_.port : -1;
    if (port_ <= 0) throw std::runtime_error(WhyNotListening(options_.host, options_.port));
    // The loop after this line waits until the server runs, so that a Stop right after Start finds
    // something to stop.
    thread_ = std::make_unique<std::thread>([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return port_;
}

// May be called more than once: the first call joins and drops the thread, later ones find none.
// The destructor relies on this.
void StoryServer::Stop() {
    if (files_) files_->Release();  // a held file request must not keep its thread from the stop
    if (thread_ && thread_->joinable()) {
        server_->stop();
        thread_->join();
    }
    thread_.reset();
}

void StoryServer::Wait() {
    if (thread_ && thread_->joinable()) thread_->join();
}

void StoryServer::RegisterCommand(std::string code, CommandHandler handler) {
    std::lock_guard lock(mutex_);
    // A later handler for the same code replaces the earlier one, so a standard command can be
    // overridden. An empty handler makes HandleApi treat the code as unknown.
    commands_[std::move(code)] = std::move(handler);
}

void StoryServer::AddFault(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
}

void StoryServer::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

void StoryServer::SetAnalyticsEnabled(bool enabled) {
    std::lock_guard lock(mutex_);
    options_.analyticsEnabled = enabled;
}

// Hands out a copy made under the lock, so the caller can read it while new requests arrive.
std::vector<RequestRecord> StoryServer::Requests() const {
    std::lock_guard lock(mutex_);
    return std::vector<RequestRecord>(requests_.begin(), requests_.end());
}

std::vector<RequestRecord> StoryServer::Requests(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<RequestRecord> out;
    for (const auto& r : requests_)
        if (r.path == path) out.push_back(r);
    return out;
}

void StoryServer::ClearRequests() {
    std::lock_guard lock(mutex_);
    requests_.clear();
}

std::vector<ErrorReport> StoryServer::Reports() const {
    std::lock_guard lock(mutex_);
    return std::vector<ErrorReport>(reports_.begin(), reports_.end());
}

std::optional<User> StoryServer::GetUser(const std::string& name) const {
    std::optional<User> user = state_->FindUser(name);
    if (!user) return std::nullopt;
    // Events are held in memory beside the stored account, so they are joined to the user here, by
    // id.
    std::lock_guard lock(mutex_);
    for (const auto& e : events_)
        if (e.user == name) user->analytics[e.id] = e.event;
    return user;
}

// Hashes first, so that the slow part does not keep the transaction open. An existing account is
// overwritten instead of created, and an empty password leaves its stored hash as it was.
void StoryServer::SetUser(const std::string& name, User user) {
    std::string hash = user.password.empty() ? std::string() : HashPassword(user.password);
    auto change = state_->Begin();
    if (!state_->CreateUser(name, user, hash)) {
        state_->PutUser(name, user);
        if (!hash.empty()) state_->SetPasswordHash(name, hash);
    }
    change.Commit();
}

std::shared_ptr<StoryState> StoryServer::sharedState() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void StoryServer::UseState(std::shared_ptr<StoryState> state) {
    std::lock_guard lock(mutex_);
    // Handing over the state already in use changes nothing, even for a server with a state file;
    // another state is refused there.
    if (state == state_) return;
    if (!options_.stateFile.empty())
        throw std::runtime_error("the server keeps its state in " + options_.stateFile + " already");
    state_ = std::move(state);
}

size_t StoryServer::tokensIssued() const {
    std::lock_guard lock(mutex_);
    return tokensIssued_;
}

void StoryServer::AddReport(ErrorReport report) {  // under the lock
    if (options_.keptReports == 0) return;
    // Fields are cut before the report is stored, so memory is bounded by the number of reports
    // and the bytes of each field.
    for (auto& [key, text] : report.fields) text = Cut(std::move(text), options_.reportFieldBytes);
    reports_.push_back(std::move(report));
    while (reports_.size() > options_.keptReports) reports_.pop_front();
}

void StoryServer::AddEvent(const std::string& userName, const std::string& id, const Json& event) {  // under the lock
    if (options_.keptEvents == 0) return;
    // An event sent again under the same id replaces the old one and becomes the newest, so a user
    // has one event for each id.
    std::erase_if(events_, [&](const Event& e) { return e.user == userName && e.id == id; });
    // An event too long as JSON is reduced to its id, which still shows that it arrived.
    Json kept = JsonText(event).size() <= options_.eventBytes ? event : Json{{"id", id}};
    events_.push_back({userName, id, std::move(kept)});
    while (events_.size() > options_.keptEvents) events_.pop_front();
}

// The locking way in for callers that do not hold mutex_, such as the file routes; TakeFault does
// the matching.
std::optional<Fault> StoryServer::TakeFaultFor(const RequestRecord& record) {
    std::lock_guard lock(mutex_);
    return TakeFault(record);
}

void StoryServer::Record(const RequestRecord& record) {
    std::lock_guard lock(mutex_);
    Log(record);
    Keep(record);
}

void StoryServer::Keep(RequestRecord record) {
    if (options_.keptRequests == 0) return;
    // Shortens the kept copy only. bodySize was set earlier and still tells how much the client
    // sent.
    if (record.body.size() > options_.keptBodyBytes) {
        record.body.resize(options_.keptBodyBytes);
        record.body.shrink_to_fit();
    }
    requests_.push_back(std::move(record));
    while (requests_.size() > options_.keptRequests) requests_.pop_front();
}

namespace {

// A token form is a few hundred bytes.
constexpr size_t kTokenBodyBytes = size_t{64} << 10;

// An account's newest tokens stay valid; older ones end, so that logins do not pile up for ever.
constexpr size_t kTokensPerAccount = 16;

}  // namespace

// Returns true when the answer is complete and the body is to stay unread, false to let the
// request go on to its route.
bool StoryServer::RefuseEarly(const httplib::Request& req, httplib::Response& res) {
    // Starts each request as not yet logged; Log sets the flag.
    requestLogged = false;
    bool api = req.path == "/api", token = req.path == "/oauth/token";
    if (req.method != "POST" || (!api && !token)) return false;
    // A token form is read up to its limit however it is sent (a chunked one declares no length).
    if (token) LimitThisBody(kTokenBodyBytes);
    RequestRecord record;
    record.method = req.method;
    record.path = req.path;
    record.remoteAddress = req.remote_addr;
    for (const auto& [n, v] : req.headers)
        if (n != "REMOTE_ADDR" && n != "REMOTE_PORT" && n != "LOCAL_ADDR" && n != "LOCAL_PORT")
            record.headers.emplace_back(n, v);
    std::string declared = req.get_header_value("Content-Length");
    // A missing length, as with a chunked body, or one that is no number counts as 0 and passes
    // this test. A number too big for the type becomes its maximum and is refused.
    record.bodySize = declared.empty() ? 0 : std::strtoull(declared.c_str(), nullptr, 10);
    if (record.bodySize > (api ? options_.limits.bodyBytes : kTokenBodyBytes)) {
        res.status = 413;
        record.error = "a body past its limit";
    } else if (api) {
        // An API body is read only for a token this server gave.
        std::string authorization = record.Header("Authorization").value_or("");
        // This lock ends with its block, before the one further down is taken. "Bearer " has 7
        // characters, so the token starts at position 7. HandleApi looks it up again, since newer
        // sign-ins may push the token out while the body is read.
        std::lock_guard lock(mutex_);
        if (authorization.rfind("Bearer ", 0) == 0 && tokens_.count(authorization.substr(7))) return false;
        res.status = 200;
        res.set_header("X-Status", "4");
        record.xStatus = "4";
        record.error = "no token this server gave";
        res.set_content("", "application/x-msgpack");
    } else {
        return false;
    }
    // The refused body may still be on its way, so the connection ends here; kept open, those
    // bytes would be read as the next request.
    res.set_header("Connection", "close");
    CloseAfterThisAnswer();
    record.status = res.status;
    std::lock_guard lock(mutex_);
    Log(record);
    Keep(std::move(record));
    return true;
}

std::optional<Fault> StoryServer::TakeFault(const RequestRecord& record) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        bool prefix = !it->path.empty() && it->path.back() == '*' &&
                      record.path.compare(0, it->path.size() - 1, it->path, 0, it->path.size() - 1) == 0;
        if (!prefix && it->path != record.path) continue;
        // One matching command anywhere in the request is enough. Token and file requests carry no
        // commands, so such a fault passes them by.
        if (it->command &&
            std::find(record.commands.begin(), record.commands.end(), *it->command) == record.commands.end())
            continue;
        // Copied before the entry may be erased. A count of 2 serves two requests; 1 or less
        // serves one.
        Fault f = *it;
        if (--it->count <= 0) faults_.erase(it);
        return f;
    }
    return std::nullopt;
}

StoryServer::Answer StoryServer::HandleToken(RequestRecord& record) {
    Answer a;
    a.contentType = "application/json";
    std::map<std::string, std::string> form;
    // emplace keeps the first value of a field that was sent twice.
    for (auto& [k, v] : record.FormFields()) form.emplace(k, v);
    auto field = [&](const char* k) {
        auto it = form.find(k);
        return it == form.end() ? std::string() : it->second;
    };
    // Sets the same short error in the record and in the JSON answer, and returns a copy for the
    // caller to pass on.
    auto refuse = [&](int status, const char* error) {
        a.status = status;
        record.error = error;
        std::string text = Json{{"error", error}}.dump();
        a.body.assign(text.begin(), text.end());
        return a;
    };
    if (field("grant_type") != "password") return refuse(400, "unsupported_grant_type");
    // Without a configured secret every sign-in is refused, so an empty client_secret field cannot
    // match an empty setting.
    if (field("client_id") != options_.clientId || options_.clientSecret.empty() ||
        field("client_secret") != options_.clientSecret)
        return refuse(401, "invalid_client");
    std::string name = field("username"), password = field("password");
    // The name keys the account's stored state, which is UTF-8 text.
    if (name.empty() || password.empty() || !IsUtf8(name)) return refuse(400, "invalid_request");
    // A name that exists signs in with its password only; a new one becomes an account with it. The slow
    // hash runs outside the server's lock.
    bool created = false;
    try {
        bool signedIn = false;
        // Twice at most: another request may make the same account between the look and the making.
        for (int attempt = 0; attempt < 2 && !signedIn; ++attempt) {
            // There are three cases: nullopt is no account, an empty hash is an account without a
            // password yet, and anything else has to match the password given.
            std::optional<std::string> stored = state_->PasswordHash(name);
            if (stored && !stored->empty()) {
                Hashing slot(*hashing_);
                if (!VerifyPassword(password, *stored)) return refuse(400, "invalid_grant");
                signedIn = true;
                continue;
            }
            std::string hash;
            {
                // The slot is given back at the end of this block, before the account is written.
                Hashing slot(*hashing_);
                hash = HashPassword(password);
            }
            if (!stored) {
                User u;
                u.identifier = name;
                // False means another request made the account first. The second round then finds
                // that account's hash and checks the password against it. ClaimUser below is
                // retried in the same way.
                signedIn = created = state_->CreateUser(name, u, hash);
            } else {
                signedIn = state_->ClaimUser(name, hash);  // an account none has claimed: its progress came in a JSON state
            }
        }
        if (!signedIn) return refuse(400, "invalid_grant");
    } catch (const sql::Error& e) {
        // refuse comes first because it sets record.error, which StateFailed then replaces with
        // the full cause. The client gets the short error only.
        Answer unavailable = refuse(503, "temporarily_unavailable");
        StateFailed(record, e);
        return unavailable;
    }
    std::lock_guard lock(mutex_);
    std::string token = RandomHex(24);
    tokens_[token] = name;
    // tokens_ finds the account of a token, and tokensOf_ remembers their age for each account.
    // Both change together: a 17th sign-in removes the oldest token from each.
    auto& newest = tokensOf_[name];
    newest.push_back(token);
    while (newest.size() > kTokensPerAccount) {
        tokens_.erase(newest.front());
        newest.pop_front();
    }
    ++tokensIssued_;
    // is_init is "1" just for the sign-in that created the account; claiming an existing one gives
    // "0".
    Json answer = {{"is_init", created ? "1" : "0"},
                   {"token_type", "Bearer"},
                   {"expires_in", "3600"},
                   {"access_token", token},
                   {"refresh_token", RandomHex(24)}};
    std::string text = answer.dump();
    a.body.assign(text.begin(), text.end());
    return a;
}

void StoryServer::StateFailed(RequestRecord& record, const sql::Error& e) {
    record.error = std::string("the state cannot be kept: ") + e.what();
    // The path goes through JsonText so that control characters or broken UTF-8 from the client
    // cannot garble the error output.
    std::fprintf(stderr, "storyserver: error: %s (%s %s answered as a failure)\n", record.error.c_str(),
                 record.method.c_str(), JsonText(record.path).c_str());
}

// Runs the commands of one request in order against one copy of the account. The lock is held from
// start to end, so commands of different requests do not interleave, and handlers may call
// AddEvent and AddReport, which need it.
StoryServer::Answer StoryServer::HandleApi(RequestRecord& record) {
    Answer a;
    std::lock_guard lock(mutex_);
    // A refused request keeps HTTP status 200 and tells its failure in X-Status. Clearing the body
    // drops whatever had been gathered.
    auto fail = [&](const char* xStatus, std::string why = {}) {
        a.headers.emplace_back("X-Status", xStatus);
        a.body.clear();
        record.error = std::move(why);
        return a;
    };
    // A change that could not be written: nothing of the command is kept, and the answer says so.
    auto stateFailed = [&](const sql::Error& e) {
        fail("2");
        a.status = 503;
        StateFailed(record, e);
        return a;
    };
    std::string authorization = record.Header("Authorization").value_or("");
    auto token = tokens_.end();
    if (authorization.rfind("Bearer ", 0) == 0) token = tokens_.find(authorization.substr(7));
    if (token == tokens_.end()) return fail("4", "no token this server gave");
    // Copied, not referenced, because the name is handed on to the handlers' context and the
    // state.
    const std::string name = token->second;
    record.userName = name;

    msgpack::object_handle handle;
    try {
        // handle owns the memory that request and its commands point into, so it has to outlive
        // the loop.
        handle = msgpack::unpack(reinterpret_cast<const char*>(record.body.data()), record.body.size());
    } catch (...) {
        return fail("2", "the body is no MessagePack value");
    }
    const msgpack::object& request = handle.get();
    if (request.type != msgpack::type::ARRAY) return fail("2", "the body is no list of commands");
    if (request.via.array.size > options_.mostCommands)
        return fail("2", "more than " + std::to_string(options_.mostCommands) + " commands");
    std::optional<User> account;
    try {
        // Loaded once for the request, so a later command sees the balances an earlier one
        // changed.
        account = state_->FindUser(name);
    } catch (const sql::Error& e) {
        return stateFailed(e);
    }
    if (!account) return fail("4", "the token's account is gone");
    User& user = *account;

    msgpack::sbuffer answer;
    msgpack::packer<msgpack::sbuffer> packer(answer);
    // Values are gathered first because a MessagePack map starts with its number of entries, which
    // is known only after the last command.
    std::vector<std::pair<std::string, Bytes>> entries;
    std::optional<Bytes> wholeAnswer;
    size_t answerSize = 0;
    const std::string tooLong = "an answer past " + std::to_string(options_.answerBytes) + " bytes";
    for (uint32_t i = 0; i < request.via.array.size; ++i) {
        const msgpack::object& command = request.via.array.ptr[i];
        if (command.type == msgpack::type::NIL) continue;
        if (command.type != msgpack::type::MAP) return fail("2", "a command that is no map");
        std::optional<std::string> code;
        for (uint32_t k = 0; k < command.via.map.size; ++k) {
            const auto& kv = command.via.map.ptr[k];
            // If a command repeats "id", the last text value counts; Install reads the codes for
            // the log the same way.
            if (kv.key.type == msgpack::type::STR && kv.key.as<std::string>() == "id" &&
                kv.val.type == msgpack::type::STR)
                code = kv.val.as<std::string>();
        }
        if (!code) return fail("2", "a command without its id");
        auto handler = commands_.find(*code);
        // An unknown command is skipped and has no entry in the answer; the others still run.
        if (handler == commands_.end() || !handler->second) continue;  // a command this server does not know
        msgpack::sbuffer packed;
        // Packs the command again to give the handler its raw bytes. The context's span points
        // into this buffer, so a handler must not keep it beyond its call.
        msgpack::pack(packed, command);
        CommandContext context{*this, name, user,
                               std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(packed.data()), packed.size()),
                               command, a.headers, wholeAnswer};
        // The state as it was before this command, so that an account the command left alone is
        // not written again.
        const User before = user;
        try {
            // The command's change, the account's balances with it, in one transaction.
            auto change = state_->Begin();
            auto value = handler->second(context);
            // Has to stand before Commit, so that balances and the handler's own changes are
            // stored together. Each command commits by itself: if a later one fails, the request
            // answers with a failure, but the earlier changes remain.
            if (!user.SameState(before)) state_->PutUser(name, user);
            change.Commit();
            if (value) {
                answerSize += code->size() + value->size();
                if (answerSize > options_.answerBytes) return fail("2", tooLong);
                entries.emplace_back(*code, std::move(*value));
            }
        } catch (const sql::Error& e) {
            return stateFailed(e);
        } catch (const std::exception& e) {
            return fail("2", *code + ": " + e.what());
        } catch (...) {
            return fail("2", *code + ": an unknown failure");
        }
    }
    // A whole answer takes the place of the map and is not part of answerSize, so it is measured
    // by itself.
    if (wholeAnswer && wholeAnswer->size() > options_.answerBytes) return fail("2", tooLong);
    // Cleared after the loop, so every command of the account's first request still sees it as
    // new.
    if (user.isNew) {
        user.isNew = false;
        try {
            state_->PutUser(name, user);
        } catch (const sql::Error& e) {
            return stateFailed(e);
        }
    }
    packer.pack_map(static_cast<uint32_t>(entries.size()));
    for (auto& [code, value] : entries) {
        packer.pack(code);
        // The value is MessagePack already and is written as it is; packing it again would wrap it
        // as binary. One entry for "050001" gives 0x81, then 0xA6 and the six characters, then the
        // value's bytes.
        answer.write(reinterpret_cast<const char*>(value.data()), value.size());
    }
    if (wholeAnswer)
        a.body = std::move(*wholeAnswer);
    else
        a.body.assign(answer.data(), answer.data() + answer.size());
    // X-Status is added here for the first time on the way to success, so an answer from fail
    // holds one status and not two.
    a.headers.emplace(a.headers.begin(), "X-Status", "1");
    if (!options_.analyticsEnabled) a.headers.emplace_back("X-analytics", "0");
    return a;
}

// A document of the same name is replaced. It is served from this map, not from the disk.
void StoryServer::PutDocument(const std::string& name, Bytes bytes) {
    std::lock_guard lock(mutex_);
    documents_[name] = std::move(bytes);
}

void StoryServer::Install() {
    // Serves both POST routes; api chooses the handler and whether command codes are read. Each
    // route keeps its own copy of this closure.
    auto serve = [this](const httplib::Request& req, httplib::Response& res, bool api) {
        RequestRecord record;
        record.method = req.method;
        record.path = req.path;
        record.remoteAddress = req.remote_addr;
        for (const auto& [n, v] : req.headers)
            if (n != "REMOTE_ADDR" && n != "REMOTE_PORT" && n != "LOCAL_ADDR" && n != "LOCAL_PORT")
                record.headers.emplace_back(n, v);
        record.body.assign(req.body.begin(), req.body.end());
        record.bodySize = record.body.size();
        if (api) {
            // The command codes, for the log and for faults that pick requests by command.
            try {
                // The codes are needed before HandleApi runs, since a fault may pick by command. A
                // body that does not unpack leaves the list empty, and HandleApi then reports the
                // error.
                auto h = msgpack::unpack(req.body.data(), req.body.size());
                const auto& o = h.get();
                if (o.type == msgpack::type::ARRAY)
                    for (uint32_t i = 0; i < o.via.array.size; ++i) {
                        std::string code;
                        const auto& c = o.via.array.ptr[i];
                        if (c.type == msgpack::type::MAP)
                            for (uint32_t k = 0; k < c.via.map.size; ++k)
                                if (c.via.map.ptr[k].key.type == msgpack::type::STR &&
                                    c.via.map.ptr[k].key.as<std::string>() == "id" &&
                                    c.via.map.ptr[k].val.type == msgpack::type::STR)
                                    code = c.via.map.ptr[k].val.as<std::string>();
                        // One entry for each element, empty for one without a code, so the list
                        // keeps the positions of the request.
                        record.commands.push_back(code);
                    }
            } catch (...) {
            }
        }
        std::optional<Fault> fault;
        {
            // The lock covers the choice of the fault only. The delay after it would otherwise
            // hold up every other request.
            std::lock_guard lock(mutex_);
            fault = TakeFault(record);
        }
        if (fault && fault->delaySeconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(fault->delaySeconds));
        Answer answer;
        if (!fault || fault->handle)
            answer = api ? HandleApi(record) : HandleToken(record);
        else if (api)
            answer.headers.emplace_back("X-Status", "1");
        // The order decides what wins: dropXStatus over xStatus, garbage over body, and the
        // flipped byte last, so it also hits a replaced body. Old X-Status headers are erased
        // first, as a second one would only be added beside them.
        if (fault) {
            if (fault->httpStatus) answer.status = *fault->httpStatus;
            if (fault->dropXStatus || fault->xStatus)
                std::erase_if(answer.headers, [](const auto& h) { return NamesEqual(h.first, "X-Status"); });
            if (fault->xStatus && !fault->dropXStatus) answer.headers.emplace_back("X-Status", *fault->xStatus);
            for (const auto& h : fault->headers) answer.headers.push_back(h);
            if (fault->body) answer.body = *fault->body;
            if (fault->garbage) answer.body = kGarbage;
            if (fault->flipByte && *fault->flipByte < answer.body.size()) answer.body[*fault->flipByte] ^= 0xFF;
        }
        res.status = answer.status;
        for (const auto& [n, v] : answer.headers) res.set_header(n, v);
        // Read back after the fault's changes, so the record shows the status the client was sent;
        // with several, the last counts.
        for (const auto& [n, v] : answer.headers)
            if (NamesEqual(n, "X-Status")) record.xStatus = v;
        record.status = answer.status;
        {
            std::lock_guard lock(mutex_);
            Log(record);
            Keep(record);
        }
        if (fault && fault->cutAfter) {
            // The answer announces its whole length and the connection closes part way.
            auto body = std::make_shared<Bytes>(std::move(answer.body));
            // A body of 10 bytes cut after 4 announces 10, sends 4 and closes. A cut past the end
            // sends the whole body, and the connection still closes.
            size_t cut = std::min(*fault->cutAfter, body->size());
            // An empty answer announces one byte, so that there is something to cut.
            res.set_content_provider(std::max<size_t>(body->size(), 1), answer.contentType,
                                     [body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                         if (offset < cut)
                                             sink.write(reinterpret_cast<const char*>(body->data()) + offset, cut - offset);
                                         return false;  // closes the connection
                                     });
            return;
        }
        res.set_content(std::string(answer.body.begin(), answer.body.end()), answer.contentType);
    };
    server_->Post("/api", [serve](const httplib::Request& req, httplib::Response& res) { serve(req, res, true); });
    server_->Post("/oauth/token",
                  [serve](const httplib::Request& req, httplib::Response& res) { serve(req, res, false); });
    // Left out without a story folder, so file addresses then find no route.
    if (files_) files_->Install(*server_, *this);

    server_->Get("/documents/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
        RequestRecord record;
        record.method = req.method;
        record.path = req.path;
        record.remoteAddress = req.remote_addr;
        // Held while the document is copied into the answer, so that PutDocument cannot replace it
        // halfway.
        std::lock_guard lock(mutex_);
        auto file = documents_.find(req.matches[1].str());
        if (file == documents_.end()) {
            res.status = 404;
        } else {
            // The whole document, whatever range was asked for: the server library never cuts an answer.
            res.status = 200;
            res.set_content(std::string(file->second.begin(), file->second.end()), "application/octet-stream");
        }
        record.status = res.status;
        Log(record);
        Keep(std::move(record));
    });

    // Without this option the control routes do not exist at all.
    if (!options_.control) return;
    // Returns true to go on; otherwise it has set 403 and the route just returns.
    auto loopbackOnly = [](const httplib::Request& req, httplib::Response& res) {
        if (IsLoopback(req.remote_addr)) return true;
        res.status = 403;
        return false;
    };
    server_->Post("/control/fault", [this, loopbackOnly](const httplib::Request& req, httplib::Response& res) {
        if (!loopbackOnly(req, res)) return;
        try {
            Json j = Json::parse(req.body);
            // Faults of a list are added one by one: if the third is malformed, the answer is 400
            // and the first two stay in place.
            if (j.is_array())
                for (const auto& f : j) AddFault(Fault::FromJson(f));
            else
                AddFault(Fault::FromJson(j));
            res.set_content("{}", "application/json");
        } catch (const std::exception& e) {
            res.status = 400;
            res.set_content(Json{{"error", e.what()}}.dump(), "application/json");
        }
    });
    server_->Post("/control/clear", [this, loopbackOnly](const httplib::Request& req, httplib::Response& res) {
        if (!loopbackOnly(req, res)) return;
        ClearFaults();
        ClearRequests();
        res.set_content("{}", "application/json");
    });
    server_->Get("/control/requests", [this, loopbackOnly](const httplib::Request& req, httplib::Response& res) {
        if (!loopbackOnly(req, res)) return;
        Json list = Json::array();
        // Works on a copy, so the lock is not held while the JSON is built.
        for (const auto& r : Requests()) {
            Json headers = Json::object();
            for (const auto& [n, v] : r.headers)
                headers[n] = NamesEqual(n, "Authorization") ||
                                     NamesEqual(n, "x-amz-server-side-encryption-customer-key")
                                 ? "<redacted>"
                                 : v;
            // A token form holds a password and the client's secret, so its body is left empty, as
            // the two secret headers are masked above.
            list.push_back({{"method", r.method},
                            {"path", r.path},
                            {"headers", headers},
                            {"body_base64", r.path == "/oauth/token" ? "" : Base64(r.body)},
                            {"commands", r.commands},
                            {"status", r.status},
                            {"x_status", r.xStatus ? Json(*r.xStatus) : Json()}});
        }
        // A path or header may hold bytes that are no UTF-8; a plain dump would throw on them.
        res.set_content(JsonText(list), "application/json");
    });
}

void StoryServer::Log(const RequestRecord& r) {
    // Set even without a log file, so that the library's logger does not treat this request as one
    // nobody recorded.
    requestLogged = true;
    if (options_.logFile.empty()) return;
    // Secrets stay out: the token form and the bearer token are not written.
    Json line = {{"method", r.method}, {"path", r.path}, {"status", r.status}, {"commands", r.commands},
                 {"user", r.userName}, {"bytes", r.bodySize}};
    if (r.xStatus) line["x_status"] = *r.xStatus;
    if (!r.error.empty()) line["error"] = r.error;
    // Opened to append for each line; the caller's lock keeps lines of different threads apart.
    std::ofstream out(options_.logFile, std::ios::app);
    out << JsonText(line) << "\n";
}

// Covers requests that did not reach Log, such as an unknown path or a handler that threw. They go
// to the log but not among the kept requests.
void StoryServer::LogUnlogged(const httplib::Request& req, const httplib::Response& res) {
    RequestRecord record;
    record.method = req.method;
    record.path = req.path;
    record.remoteAddress = req.remote_addr;
    record.bodySize = req.body.size();
    record.status = res.status;
    record.error = handlerFailure;
    // Failures of the server also go to stderr, where they show without a log file.
    if (res.status >= 500)
        std::fprintf(stderr, "storyserver: error: %s %s answered %d: %s\n", req.method.c_str(), JsonText(req.path).c_str(),
                     res.status, handlerFailure.empty() ? "a failure of its own" : handlerFailure.c_str());
    std::lock_guard lock(mutex_);
    Log(record);
}

// Accepts exactly the well-formed sequences; an empty text passes. StoredText and the sign-in use
// it before a text goes into the state.
bool IsUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
        uint8_t lead = byte(i);
        // The lead byte gives the length. A continuation byte in the lead's place or 0xF8 and
        // above gives 0 and is refused, as is a sequence that the text's end cuts short.
        size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + length > text.size()) return false;
        // Shifting the mask by the length leaves the lead's own bits: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
        uint32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t k = 1; k < length; ++k) {
            if ((byte(i + k) & 0xC0) != 0x80) return false;
            code = (code << 6) | (byte(i + k) & 0x3F);
        }
        static const uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // Refuses a code written longer than needed: C0 AF decodes to 0x2F, below the 0x80 that
        // two bytes must reach. Surrogates and codes past 0x10FFFF are no characters either.
        if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

Bytes PackUserStatus(const User& u) {
    msgpack::sbuffer b;
    msgpack::packer<msgpack::sbuffer> p(b);
    // The count has to match the key and value pairs below; a new field needs it raised, or the
    // reader takes the rest for something else.
    p.pack_map(8);
    p.pack(std::string("point"));
    p.pack(u.point);
    p.pack(std::string("ticket"));
    p.pack(u.ticket);
    p.pack(std::string("ruby"));
    p.pack(u.ruby);
    p.pack(std::string("lang"));
    p.pack(u.lang);
    p.pack(std::string("free_ticket_time_stamp"));
    p.pack(u.freeTicketTimeStamp);
    p.pack(std::string("video_bonus_time_stamp"));
    p.pack(u.videoBonusTimeStamp);
    p.pack(std::string("email"));
    p.pack(u.email);
    p.pack(std::string("identifier"));
    p.pack(u.identifier);
    return Bytes(b.data(), b.data() + b.size());
}

// An empty list is still a value, the single byte 0x90, unlike a handler's nullopt, which adds no
// entry to the answer.
Bytes PackTexts(const std::vector<std::string>& texts) {
    msgpack::sbuffer b;
    msgpack::pack(b, texts);
    return Bytes(b.data(), b.data() + b.size());
}

}  // namespace storyserver
