// Untrusted MessagePack into nested records and into JSON text: only project errors, never a crash, leak or
// hang. A record that decodes writes and reads back to the same bytes; JSON text that comes out is valid.

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "wire/ResolverChain.h"
#include "wire/WireToJsonText.h"

namespace fuzz_records {

using namespace player;

enum class Kind : int32_t { A = 1, B = 2 };
const EnumInfo& DescribeEnum(Kind) {
    static const EnumInfo info{"Kind", "Fuzz.Kind", {{"A", 1}, {"B", 2}}};
    return info;
}

struct Row : Record {
    int32_t id = 0;
    Kind kind{};
    std::optional<std::string> title;
    bool flag = false;
    float weight = 0;
    PLAYER_RECORD(Row)
};
// No field claims index 3, so the array layout has a gap between title at 2 and flag at 4.
PLAYER_DEFINE_RECORD(Row, "", Record) {
    r.wireArray({{0, &Row::id}, {1, &Row::kind}, {2, &Row::title}, {4, &Row::flag}, {5, &Row::weight}});
}

// Children and next make the type recursive, so the nesting of a decoded tree follows the input
// rather than the type.
struct Node : Record {
    std::optional<std::string> code = "000001";
    int32_t value = 0;
    std::optional<std::vector<std::shared_ptr<Node>>> children;
    std::shared_ptr<Node> next;
    std::vector<std::shared_ptr<Row>> rows;
    std::optional<OrderedMap<std::string, std::string>> texts;
    std::map<std::string, int32_t> counts;
    std::vector<std::string> tags;
    std::vector<std::vector<int32_t>> grid;
    PLAYER_RECORD(Node)
};
PLAYER_DEFINE_RECORD(Node, "", Record) {
    r.wireMap({{"id", &Node::code, WireFlag::WriteOnly},
               {"value", &Node::value},
               {"children", &Node::children},
               {"next", &Node::next},
               {"rows", &Node::rows},
               {"texts", &Node::texts},
               {"counts", &Node::counts},
               {"tags", &Node::tags},
               {"grid", &Node::grid}});
}

// T is a shared pointer to a record. Only the first decode may throw an Error; one thrown while
// reading back our own output escapes and counts as a finding.
template <class T>
void RoundTrip(WireBytes bytes) {
    int32_t readSize = 0;
    T record;
    try {
        record = WireSerializer::Decode<T>(bytes, &readSize);
    } catch (const Error&) {
        return;
    }
    // What decoded is one complete value of exactly that size.
    if (readSize <= 0 || static_cast<size_t>(readSize) > bytes.size()) std::abort();
    // SkipValue measures the value without building a record, so the two readers must agree on
    // where it ends.
    if (WireWriter::SkipValue(bytes, 0) != readSize) std::abort();
    WireBuffer once = WireSerializer::Encode(record);
    T back = WireSerializer::Decode<T>(once);
    // Compares two encodings, not the input: MessagePack can write 5 in one byte or in several, so
    // input bytes may differ legitimately. Bytes also compare well where a NaN weight would not
    // equal itself.
    if (WireSerializer::Encode(back) != once) std::abort();
}

}  // namespace fuzz_records

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    player::WireBytes bytes(data, size);
    try {
        std::string text = player::WireToJsonText(bytes);
        // Empty text is let through first because accept() rejects it as JSON.
        if (!text.empty() && !nlohmann::json::accept(text)) std::abort();
    } catch (const player::Error&) {
    }
    // Both record types get the same bytes, even after the JSON conversion threw.
    fuzz_records::RoundTrip<std::shared_ptr<fuzz_records::Node>>(bytes);
    fuzz_records::RoundTrip<std::shared_ptr<fuzz_records::Row>>(bytes);
    return 0;
}
