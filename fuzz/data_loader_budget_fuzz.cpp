// Packed data read under a small allocation budget and payload limit, so that the budget's checks (counts
// charged before containers are made, records, texts and pooled copies charged as they are made) are
// reached on every input: no crash, leak or hang, and a read over the budget ends with an error. The first
// byte picks how the rest is used, as in data_loader_fuzz (so its seeds serve here too):
//   0: the whole container as given;  1: a payload wrapped in a container with the right checksum;
//   2: the same, zlib-compressed.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "content/ChapterLoader.h"
#include "data/DramaData.h"
#include "data/LocalSaveData.h"
#include "packed_fuzz_support.h"
#include "storage/DataLoader.h"

namespace {

using platform::Bytes;
using namespace player;
using packedfuzz::Wrap;

constexpr size_t kBudget = size_t{64} << 10;
constexpr size_t kPayloadLimit = size_t{256} << 10;

template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const Error&) {
        // Damaged data and reads past the budget end with an error; that is the expected outcome.
    }
}

void ReadUnderBudget(const Bytes& bytes) {
    ReadOptions options;
    options.allocationBudget = kBudget;
    options.maxPayloadSize = kPayloadLimit;
    options.onError = [](const std::string&) {};
    ReadOptions chapter = options;
    chapter.createInstance = ChapterLoader::ChapterTypeFactory;
    Guarded([&] { DataLoader::Deserialize<Chapter>(bytes, chapter); });
    Guarded([&] { DataLoader::Deserialize<DramaData>(bytes, options); });
    Guarded([&] { DataLoader::Deserialize<LocalSaveData>(bytes, options); });
    Guarded([&] { DataLoader::Deserialize<std::vector<std::vector<std::string>>>(bytes, options); });
    Guarded([&] { DataLoader::Deserialize<OrderedMap<std::string, std::string>>(bytes, options); });
    Guarded([&] { DataLoader::Deserialize(bytes, options); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* rest = data + 1;
    size_t n = size - 1;
    switch (data[0] % 4) {
        case 0: ReadUnderBudget(Bytes(rest, rest + n)); break;
        case 1: ReadUnderBudget(Wrap(rest, n, false)); break;
        default: ReadUnderBudget(Wrap(rest, n, true)); break;
    }
    return 0;
}
