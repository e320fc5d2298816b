#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>

#include "platform/services/Files.h"
#include "storage/resources/ResourceProvider.h"
#include "util/OrderedMap.h"

struct zip;

namespace player {

// Serves the files of one zip archive, matched by name without regard to case; every operation completes
// inside the call. Entry names are read as UTF-8. Entries whose names would leave the archive's root
// ("../x", "/x") are left out, and entries that fail to extract (damaged data, a checksum error, a size
// that does not fit the data) read as missing, with an error in the log.
class ZipResourceProvider : public ResourceProvider {
public:
    explicit ZipResourceProvider(const std::string& path);
    explicit ZipResourceProvider(std::istream& stream);
    explicit ZipResourceProvider(platform::Bytes archive);
    ~ZipResourceProvider() override;

    bool IsOpen() const { return archive_ != nullptr; }

protected:
    using ResourceProvider::LoadDataImplementation;
    void LoadDataImplementation(const std::string& name, DataCallback callback) override;
    // Every key of the index when the sub-path is empty; else the keys that start with the lower-cased
    // sub-path, with it cut off. In archive order; an archive that failed to open lists nothing. True.
    bool ListImplementation(const std::string& subPath, ListCallback callback) override;

private:
    void OpenBuffer(const char* failurePrefix);
    void BuildIndex();
    std::optional<platform::Bytes> Extract(uint64_t entry, const std::string& name);

    platform::Bytes buffer_;  // the archive's bytes for the stream forms; outlives `archive_`
    uint64_t archiveSize_ = 0;
    struct zip* archive_ = nullptr;
    // Lower-cased name to entry number; files only, the first of equal names kept.
    OrderedMap<std::string, uint64_t> index_;
};

}  // namespace player
