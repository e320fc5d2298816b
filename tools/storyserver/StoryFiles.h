#pragma once

// The story server's file side: every file of a story folder, read at start with its MD5 and size, served
// by hash alone at GET /files/<hash> as an object store would serve it. No part of the request reaches the
// file system: the hash is looked up in the table made at start.
//
// A story folder may hold "server.json":
//   {"keys": {"images/secret.png": "<32 characters>"}, "customhash": "lower" | "upper" | "none"}
// A keyed file is only given to a request with the three customer-key headers holding "AES256", the
// key's Base64 and the Base64 of the key's MD5 (else 400). Every answer carries the file's MD5 in
// "x-amz-meta-customhash": lower case unless the story or a test asks for upper case or none.
// One range of a file ("Range: bytes=A-B", "A-", "-N") is answered 206 with its part, one past the end 416;
// more than one gets the whole file.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace httplib {
class Server;
}

namespace storyserver {

class StoryServer;

struct StoryFile {
    std::string name;  // the path below the story folder, with "/"
    std::string hash;  // MD5, 32 lower-case hexadecimal digits
    size_t size = 0;   // bytes
    std::optional<std::string> key;  // the customer key from server.json
    std::shared_ptr<const std::string> bytes;

    int32_t sizeKb() const { return static_cast<int32_t>((size + 1023) / 1024); }
};

enum class CustomHash { Lower, Upper, None };

class StoryFiles {
public:
    // Reads the folder; throws std::runtime_error for a folder that cannot be read or a bad server.json.
    explicit StoryFiles(const std::string& folder);

    const std::string& folder() const { return folder_; }
    const std::vector<StoryFile>& files() const { return files_; }  // by name
    const StoryFile* FindByHash(std::string_view hash) const;
    const StoryFile* FindByName(std::string_view name) const;

    void SetCustomHash(CustomHash mode) { customHash_ = mode; }
    CustomHash customHash() const { return customHash_; }

    // Counts of file requests since the start or the last reset: all, by hash, and the most handled at
    // once (from arrival until the answer is ready, a fault's delay included).
    size_t requestCount() const { return requests_; }
    size_t requestCount(std::string_view hash) const;
    int peakInFlight() const { return peak_; }
    int inFlight() const { return inFlight_; }
    void ResetCounters();

    // While held, file requests wait in the server and count as in flight: a test can see how many a
    // client keeps open at once, however slow the machine, then let them go. A stop of the server lets
    // them go too; a forgotten hold ends after minutes.
    void Hold();
    void Release();

    // The server's file routes (called by the server when it has a story).
    void Install(httplib::Server& http, StoryServer& server);

private:
    void Begin(const std::string& hash);
    void End();

    std::string folder_;
    std::vector<StoryFile> files_;
    std::map<std::string, size_t, std::less<>> byHash_, byName_;
    std::atomic<CustomHash> customHash_{CustomHash::Lower};
    std::atomic<size_t> requests_{0};
    std::atomic<int> inFlight_{0}, peak_{0};
    mutable std::mutex countsMutex_;
    std::map<std::string, size_t, std::less<>> perHash_;
    std::condition_variable released_;
    bool held_ = false;  // under countsMutex_
};

// The address of a file on a running server.
std::string FileUrl(const StoryServer& server, const StoryFile& file);

// The Base64 and MD5 the customer-key headers carry, computed by OpenSSL.
std::string Base64Text(std::string_view bytes);
std::string Md5Bytes(std::string_view bytes);

}  // namespace storyserver
