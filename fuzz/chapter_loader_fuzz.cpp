// Chapter files from untrusted bytes, decoded and loaded through a provider: no crash, leak or hang, and
// the loader always answers exactly once. The first byte picks how the rest is used:
//   0: the whole file as given;  1: a payload in a container with the right checksum;  2: the same, zlib.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "content/ChapterLoader.h"
#include "platform/services/Log.h"
#include "packed_fuzz_support.h"
#include "storage/resources/ResourceProvider.h"

namespace {

using platform::Bytes;
using namespace player;
using packedfuzz::Wrap;

// Serves one file from memory.
class MemoryProvider : public ResourceProvider {
public:
    Bytes file;

protected:
    using ResourceProvider::LoadDataImplementation;
    void LoadDataImplementation(const std::string&, DataCallback callback) override { callback(file); }
};


}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetQuiet(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* rest = data + 1;
    size_t n = size - 1;
    auto provider = std::make_shared<MemoryProvider>();
    switch (data[0] % 3) {
        case 0: provider->file.assign(rest, rest + n); break;
        case 1: provider->file = Wrap(rest, n, false); break;
        default: provider->file = Wrap(rest, n, true); break;
    }
    try {
        ChapterLoader::DecodeChapter(provider->file);
    } catch (const Error&) {
        // Damaged data ends a decode with an error; the loader below turns it into nothing.
    }
    ResourceProvider::provider = provider;
    int answers = 0;
    ChapterLoader::LoadChapter("chapter.bin", [&](std::shared_ptr<Chapter>) { ++answers; });
    ChapterLoader::LoadScene2DData("scene.bin", [&](std::shared_ptr<Record>) { ++answers; });
    ResourceProvider::provider = nullptr;
    if (answers != 2) std::abort();
    return 0;
}
