/*
 * Loads a whole story folder into memory once and answers file requests from that table, counting
 * them and letting tests delay or distort the answers. The constructor fills files_ and its two
 * index maps, then applies server.json; lookups read them without a lock, since nothing changes
 * them afterwards. A request goes through Begin, a wait while files are held, the server's fault,
 * the lookup and key check, the fault's edits and the range, in that order, and End runs as the
 * handler leaves. countsMutex_ guards perHash_ and held_; the other counters are atomic.
 */
#include "StoryFiles.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "StoryServer.h"

namespace storyserver {

namespace fs = std::filesystem;

namespace {

constexpr const char* kServerSettings = "server.json";
constexpr const char* kCustomHashHeader = "x-amz-meta-customhash";

// Writes the high half of each byte first, so 0x3F becomes "3f" or "3F" and the 16 bytes of an MD5
// become 32 digits.
std::string Hex(const unsigned char* data, size_t size, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

// Folds ASCII letters alone, whatever the locale. Hashes are stored in lower case, so lookups and
// counters lower the client's spelling before they compare.
std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw std::runtime_error("cannot read " + path.string());
    return text.str();
}

// What a "Range" header asks of a file of `size` bytes: one range [first, last] (clipped to the file), one that
// starts past its end, or the whole file. More than one range gets the whole file, as a server may answer:
// a request of overlapping ranges must never cost more than the file.
struct RangeAsked {
    enum Kind { Whole, Part, PastTheEnd } kind = Whole;
    // Both ends are inclusive and count for Part alone.
    size_t first = 0, last = 0;
};

// A header that does not parse is ignored rather than refused: another unit, a stray character or
// a reversed range such as "5-2" yields Whole. For a file of 200 bytes "bytes=150-" gives 150 to
// 199, and "bytes=200-" starts past the end.
RangeAsked ParseRange(std::string_view header, size_t size) {
    constexpr std::string_view unit = "bytes=";
    if (!header.starts_with(unit)) return {};
    std::string_view spec = header.substr(unit.size());
    size_t dash = spec.find('-');
    if (spec.find(',') != std::string_view::npos || dash == std::string_view::npos) return {};
    // from_chars leaves the value untouched on overflow, so a number too big for 64 bits becomes
    // the maximum: as a start it lies past the file's end, as an end it is clipped. Signs, spaces
    // and an empty text are refused.
    auto number = [](std::string_view digits, uint64_t& value) {
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return false;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec == std::errc::result_out_of_range) value = UINT64_MAX;
        return true;
    };
    std::string_view from = spec.substr(0, dash), to = spec.substr(dash + 1);
    uint64_t first = 0, last = UINT64_MAX;
    if (from.empty()) {  // the last N bytes
        uint64_t suffix = 0;
        if (!number(to, suffix)) return {};
        if (suffix == 0 || size == 0) return {RangeAsked::PastTheEnd};
        // A suffix longer than the file means all of it: the last 500 bytes of 200 give 200 - 200
        // = 0 as the first byte and 199 as the last.
        return {RangeAsked::Part, static_cast<size_t>(size - std::min<uint64_t>(suffix, size)), size - 1};
    }
    if (!number(from, first) || (!to.empty() && !number(to, last)) || last < first) return {};
    if (first >= size) return {RangeAsked::PastTheEnd};
    return {RangeAsked::Part, static_cast<size_t>(first), static_cast<size_t>(std::min<uint64_t>(last, size - 1))};
}

// An absent header stays distinct from an empty one. An empty optional is unequal to every text,
// so the key check refuses a request that leaves one of its headers out.
std::optional<std::string> HeaderOf(const httplib::Request& req, const char* name) {
    // The server library keeps header names case-insensitively.
    if (!req.has_header(name)) return std::nullopt;
    return req.get_header_value(name);
}

}  // namespace

// Returns the 16 raw bytes, not digits: the customer-key header needs the Base64 of exactly these,
// and Hex makes the readable form.
std::string Md5Bytes(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available");
    return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string Base64Text(std::string_view bytes) {
    // EVP_EncodeBlock also writes a closing zero byte, hence the extra one. For 16 bytes that is 4
    // * 6 + 1 = 25, of which the 24 characters counted by n remain after the resize.
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return out;
}

StoryFiles::StoryFiles(const std::string& folder) : folder_(folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw std::runtime_error("no story folder at " + folder);
    std::vector<fs::path> paths;
    // The walk reports errors through ec instead of throwing. A failed increment ends the loop, so
    // ec has to be looked at after it, or a partly listed folder would pass for a whole one.
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        paths.push_back(it->path());
    }
    if (ec) throw std::runtime_error("cannot list the story folder " + folder + ": " + ec.message());
    // Directory order is unspecified; sorting makes files() the same on each start and settles
    // which of several equal files a hash finds.
    std::sort(paths.begin(), paths.end());
    nlohmann::json settings = nlohmann::json::object();
    for (const auto& path : paths) {
        std::string name = fs::relative(path, folder).generic_string();
        // The name is relative to the folder, so only a server.json at its top is read as
        // settings.
        if (name == kServerSettings) {
            settings = nlohmann::json::parse(ReadAll(path), nullptr, false);
            if (settings.is_discarded() || !settings.is_object())
                throw std::runtime_error(path.string() + " is not a JSON object");
            continue;
        }
        if (!name.empty() && name.front() == '.') continue;  // build stamps and the like
        // The bytes sit behind a shared pointer so that an answer can hold on to them without
        // copying the file.
        auto bytes = std::make_shared<const std::string>(ReadAll(path));
        std::string md5 = Md5Bytes(*bytes);
        StoryFile file{name, Hex(reinterpret_cast<const unsigned char*>(md5.data()), md5.size(), false),
                       bytes->size(), std::nullopt, bytes};
        files_.push_back(std::move(file));
    }
    // The maps hold positions in files_, which is complete by now. emplace keeps the first entry,
    // so a hash shared by equal files leads to the first in sorted order.
    for (size_t i = 0; i < files_.size(); ++i) {
        byName_.emplace(files_[i].name, i);
        byHash_.emplace(files_[i].hash, i);  // equal files share a hash and an answer
    }
    // Keys wait until here because server.json may sort before the files it names. Without that
    // file the settings are an empty object and both blocks are skipped.
    if (settings.contains("keys")) {
        const auto& keys = settings.at("keys");
        if (!keys.is_object()) throw std::runtime_error("server.json: \"keys\" is not an object");
        for (const auto& [name, key] : keys.items()) {
            auto it = byName_.find(name);
            if (it == byName_.end()) throw std::runtime_error("server.json names a file the story lacks: " + name);
            if (!key.is_string() || key.get<std::string>().empty())
                throw std::runtime_error("server.json: the key of " + name + " is not a text");
            files_[it->second].key = key.get<std::string>();
        }
    }
    if (settings.contains("customhash")) {
        // A value that is no string turns into an empty text, which matches no mode and ends in
        // the error below.
        std::string mode = settings.at("customhash").is_string() ? settings.at("customhash").get<std::string>() : "";
        if (mode == "lower")
            customHash_ = CustomHash::Lower;
        else if (mode == "upper")
            customHash_ = CustomHash::Upper;
        else if (mode == "none")
            customHash_ = CustomHash::None;
        else
            throw std::runtime_error("server.json: \"customhash\" is none of lower, upper, none");
    }
}

// The pointer stays valid as long as this object, because files_ does not change after
// construction; nullptr means no such file.
const StoryFile* StoryFiles::FindByHash(std::string_view hash) const {
    auto it = byHash_.find(Lowered(hash));
    return it == byHash_.end() ? nullptr : &files_[it->second];
}

const StoryFile* StoryFiles::FindByName(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &files_[it->second];
}

// Counts requests as they arrive, so a hash that no file has can have a count too.
size_t StoryFiles::requestCount(std::string_view hash) const {
    std::lock_guard lock(countsMutex_);
    auto it = perHash_.find(Lowered(hash));
    return it == perHash_.end() ? 0 : it->second;
}

void StoryFiles::ResetCounters() {
    std::lock_guard lock(countsMutex_);
    perHash_.clear();
    requests_ = 0;
    // Requests still being handled go on counting: with three in flight the new peak starts at 3.
    // inFlight_ itself is left alone, since each of them will still call End.
    peak_ = inFlight_.load();
}

void StoryFiles::Begin(const std::string& hash) {
    {
        std::lock_guard lock(countsMutex_);
        ++perHash_[Lowered(hash)];
    }
    ++requests_;
    int now = ++inFlight_;
    int seen = peak_.load();
    // A failed exchange reloads seen, so the loop ends once this thread has stored its count or
    // another has stored one at least as high.
    while (now > seen && !peak_.compare_exchange_weak(seen, now)) {
    }
}

void StoryFiles::End() { --inFlight_; }

void StoryFiles::Hold() {
    std::lock_guard lock(countsMutex_);
    held_ = true;
}

void StoryFiles::Release() {
    {
        std::lock_guard lock(countsMutex_);
        // Changed under the mutex, so that a request between testing held_ and falling asleep
        // cannot miss the wake-up that follows.
        held_ = false;
    }
    released_.notify_all();
}

void StoryFiles::Install(httplib::Server& http, StoryServer& server) {
    // The group ends at the first dot, so "/files/ab12.png" looks up "ab12" and the extension
    // plays no part.
    http.Get(R"(/files/([^/.]*)(?:\.[^/]*)?)", [this, &server](const httplib::Request& req, httplib::Response& res) {
        const std::string hash = req.matches[1];
        Begin(hash);
        // Calls End on every way out, exceptions included. The handler returns before the body is
        // sent, so sending is not part of the time in flight.
        struct Leave {
            StoryFiles& files;
            ~Leave() { files.End(); }
        } leave{*this};

        RequestRecord record;
        record.method = req.method;
        record.path = req.path;
        record.remoteAddress = req.remote_addr;
        // These four entries are put among the headers by the server library; the client did not
        // send them.
        for (const auto& [n, v] : req.headers)
            if (n != "REMOTE_ADDR" && n != "REMOTE_PORT" && n != "LOCAL_ADDR" && n != "LOCAL_PORT")
                record.headers.emplace_back(n, v);
        {
            // Waiting lets go of the mutex, so Release and the counters stay reachable. After five
            // minutes the request goes on even if files are still held.
            std::unique_lock lock(countsMutex_);
            released_.wait_for(lock, std::chrono::minutes(5), [this] { return !held_; });
        }
        // Taken after the wait, so faults are used up in the order requests are let go. The delay
        // runs under no lock.
        std::optional<Fault> fault = server.TakeFaultFor(record);
        if (fault && fault->delaySeconds > 0)
            std::this_thread::sleep_for(std::chrono::duration<double>(fault->delaySeconds));

        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
        std::shared_ptr<const std::string> body = std::make_shared<const std::string>();
        std::string contentType = "application/octet-stream";
        // A fault with handle off skips the lookup and starts from an empty 200, which its own
        // fields then shape.
        if (!fault || fault->handle) {
            const StoryFile* file = FindByHash(hash);
            if (!file) {
                status = 404;
            } else if (file->key &&
                       (HeaderOf(req, "x-amz-server-side-encryption-customer-algorithm") != "AES256" ||
                        HeaderOf(req, "x-amz-server-side-encryption-customer-key") != Base64Text(*file->key) ||
                        HeaderOf(req, "x-amz-server-side-encryption-customer-key-MD5") !=
                            Base64Text(Md5Bytes(*file->key)))) {
                status = 400;  // as the object store refuses a keyed object without its key
            } else {
                body = file->bytes;
                // Read once, because a test may change the mode while requests run.
                CustomHash mode = customHash_;
                if (mode != CustomHash::None) {
                    std::string md5 = Md5Bytes(*file->bytes);
                    headers.emplace_back(kCustomHashHeader,
                                         Hex(reinterpret_cast<const unsigned char*>(md5.data()), md5.size(),
                                             mode == CustomHash::Upper));
                }
            }
        }
        // The custom hash was computed before these edits, so a flipped byte no longer matches the
        // announced MD5. The flip comes after a replaced body and counts from the start of the
        // whole file, not of a range. It works on a copy, as the original bytes are shared with
        // other requests.
        if (fault) {
            if (fault->httpStatus) status = *fault->httpStatus;
            for (const auto& h : fault->headers) headers.push_back(h);
            if (fault->body) body = std::make_shared<const std::string>(fault->body->begin(), fault->body->end());
            if (fault->flipByte && *fault->flipByte < body->size()) {
                auto flipped = std::make_shared<std::string>(*body);
                (*flipped)[*fault->flipByte] = static_cast<char>(~(*flipped)[*fault->flipByte]);
                body = flipped;
            }
        }
        // One range of a file, as a download that resumes asks for it.
        size_t base = 0, length = body->size();
        // A 404, a 400 or a fault's own status is left as it is; a range applies to a 200 alone.
        if (status == 200) {
            headers.emplace_back("Accept-Ranges", "bytes");
            RangeAsked range = req.has_header("Range") ? ParseRange(req.get_header_value("Range"), length) : RangeAsked{};
            if (range.kind == RangeAsked::PastTheEnd) {
                status = 416;
                headers.emplace_back("Content-Range", "bytes */" + std::to_string(length));
                body = std::make_shared<const std::string>();
                length = 0;
            } else if (range.kind == RangeAsked::Part) {
                status = 206;
                // The total has to be written before length shrinks to the part. "bytes=200-299"
                // of 1000 bytes gives "bytes 200-299/1000", base 200 and length 100.
                headers.emplace_back("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                          std::to_string(range.last) + "/" + std::to_string(length));
                base = range.first;
                length = range.last - range.first + 1;
            }
        }
        res.status = status;
        for (const auto& [n, v] : headers) res.set_header(n, v);
        record.status = status;
        server.Record(record);

        // Served from the table's own copy; a cut announces the whole length and closes part way.
        size_t cut = fault && fault->cutAfter ? std::min(*fault->cutAfter, length) : length;
        // An empty body needs no provider, unless a cut is asked for: then one byte is announced
        // and none sent.
        if (length == 0 && !(fault && fault->cutAfter)) {
            res.set_content("", contentType);
            return;
        }
        // This runs after the handler has returned, so it captures body to keep the bytes alive.
        // With length 100 and a cut at 40 it announces 100, writes 40 and returns false, which
        // closes the connection; a cut at or past the end gives the full answer.
        res.set_content_provider(std::max<size_t>(length, 1), contentType,
                                 [body, base, length, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset < cut) sink.write(body->data() + base + offset, cut - offset);
                                     return offset < cut && cut == length;
                                 });
    });
}

// The file's extension follows its hash, as object stores keep it, so clients that tell a format by the
// address (sounds) see what the file is.
std::string FileUrl(const StoryServer& server, const StoryFile& file) {
    // The folder part is dropped before the dot is sought, so a dot in a folder's name is not
    // taken for an extension.
    std::string_view name = file.name;
    size_t slash = name.rfind('/');
    std::string_view base = name.substr(slash == std::string_view::npos ? 0 : slash + 1);
    size_t dot = base.rfind('.');
    return server.Url("/files/" + file.hash + std::string(dot == std::string_view::npos ? "" : base.substr(dot)));
}

}  // namespace storyserver
