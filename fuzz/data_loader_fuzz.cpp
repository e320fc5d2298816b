// Packed data and the stored-file envelope from untrusted bytes: no crash, leak, hang or huge allocation.
// The first byte picks how the rest is used, so that the fuzzer also gets past the container's checksum:
//   0: the whole container as given;  1: a payload wrapped in a container with the right checksum;
//   2: the same, zlib-compressed;     3: a local storage file.

#include <cstddef>
#include <cstdint>
#include <map>

#include "data/AnalyticsData.h"
#include "data/I18NData.h"
#include "data/LocalSaveData.h"
#include "storage/DataLoader.h"
#include "storage/LocalStorage.h"
#include "packed_fuzz_support.h"

namespace {

using platform::Bytes;
using namespace player;
using packedfuzz::Wrap;

enum class Shade : int32_t { Light = 1, Dark = 2 };
const EnumInfo& DescribeEnum(Shade) {
    static const EnumInfo info{"Shade", "Fuzz.Shade", {{"Light", 1}, {"Dark", 2}}};
    return info;
}

// One record with every member kind, so any payload has somewhere to go.
struct Everything : Record {
    int32_t i = 0;
    bool b = false;
    float f = 0;
    Shade e = Shade::Light;
    std::string s;
    std::optional<std::string> o;
    std::vector<std::shared_ptr<Record>> records;
    std::vector<std::vector<std::string>> nested;
    OrderedMap<std::string, std::shared_ptr<Everything>> children;
    std::map<int32_t, float> numbers;
    std::optional<std::vector<Shade>> shades;
    std::shared_ptr<LocalSaveData> save;
    PLAYER_RECORD(Everything)
};
PLAYER_DEFINE_RECORD(Everything, "E", Record) {
    r.field("i", &Everything::i)
        .field("b", &Everything::b)
        .field("f", &Everything::f)
        .field("e", &Everything::e)
        .field("s", &Everything::s)
        .field("o", &Everything::o)
        .field("r", &Everything::records)
        .field("n", &Everything::nested)
        .field("c", &Everything::children)
        .field("m", &Everything::numbers)
        .field("h", &Everything::shades)
        .property("v", &Everything::save);
}

template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const Error&) {
        // Damaged data ends a read with an error; that is the expected outcome.
    }
}

void ReadAllWays(const Bytes& bytes) {
    ReadOptions options;
    size_t messages = 0;
    options.onError = [&](const std::string&) { ++messages; };
    options.createInstance = [](const std::string& name) -> std::shared_ptr<Record> {
        return name.size() == 1 ? std::make_shared<Everything>() : nullptr;
    };
    Guarded([&] { DataLoader::Deserialize<Everything>(bytes, options); });
    Guarded([&] { DataLoader::Deserialize<LocalSaveData>(bytes, options); });
    Guarded([&] { DataLoader::Deserialize<AnalyticsQueue>(bytes); });
    Guarded([&] { DataLoader::Deserialize<OrderedMap<std::string, std::string>>(bytes); });
    Guarded([&] { DataLoader::Deserialize(bytes, options); });
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t* rest = data + 1;
    size_t n = size - 1;
    switch (data[0] % 4) {
        case 0:
            ReadAllWays(Bytes(rest, rest + n));
            break;
        case 1:
            ReadAllWays(Wrap(rest, n, false));
            break;
        case 2:
            ReadAllWays(Wrap(rest, n, true));
            break;
        case 3:
            LocalStorage::Decode(Bytes(rest, rest + n));
            break;
    }
    return 0;
}
