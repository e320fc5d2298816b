// Chapter files from untrusted bytes, decoded and loaded through a provider: no crash, leak or hang, and
// the loader always answers exactly once. The first byte picks how the rest is used:
//   0: the whole file as given;  1: a payload in a container with the right checksum;  2: the same, zlib.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "content/ChapterLoader.h"
#include "platform/Log.h"
#include "storage/ZlibCodec.h"
#include "storage/resources/ResourceProvider.h"

namespace {

using platform::Bytes;
using namespace player;

// Serves one file from memory.
class MemoryProvider : public ResourceProvider {
public:
    Bytes file;

protected:
    using ResourceProvider::LoadDataImplementation;
    void LoadDataImplementation(const std::string&, DataCallback callback) override { callback(file); }
};

Bytes Wrap(const uint8_t* data, size_t size, bool compress) {
    Bytes out{0x54, 0x42, 0x53, 0x44, 2, static_cast<uint8_t>(compress ? 1 : 0)};
    auto put = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(static_cast<uint32_t>(size));
    put(zlibcodec::Crc32(data, size));
    if (compress) {
        auto z = zlibcodec::Compress(data, size, zlibcodec::Framing::Zlib, 1);
        if (z) out.insert(out.end(), z->begin(), z->end());
    } else {
        out.insert(out.end(), data, data + size);
    }
    return out;
}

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
