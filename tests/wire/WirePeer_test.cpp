// Our MessagePack against peers nobody here wrote: python3-msgpack packs a corpus
// (tests/wire/msgpack_peer.py) and msgpack-cxx packs in process. Our writer must match them byte for byte on
// what it writes; our reader and SkipValue must consume every value with its exact size.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#define MSGPACK_NO_BOOST
#include <msgpack.hpp>
#include <nlohmann/json.hpp>

#include "support/TestSupport.h"
#include "wire/WireToJsonText.h"
#include "wire/WireWriter.h"

namespace player::wire_peer {

using Json = nlohmann::ordered_json;  // keeps the peer's map order

// Expects digits without spaces, two per byte, so "c0ff" gives two bytes. The size is halved with
// rounding down, which ignores a lone last digit.
WireBuffer FromHex(const std::string& hex) {
    WireBuffer out(hex.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return out;
}

// One line of the peer's output. The fields "kind" and "hex" are read for every item; others, such
// as "value", "count", "single", "trunc" and "json", depend on the kind, so they are looked up
// only after checking it.
struct Item {
    Json fields;
    WireBuffer bytes;
};

const std::vector<Item>& Corpus() {
    // The static runs the script once per process, and the tests share the result. If the lambda
    // throws, the static stays uninitialised and the next call runs the script again.
    static const std::vector<Item> items = [] {
        auto script = testsupport::SourceDir() / "tests/wire/msgpack_peer.py";
        auto result = testsupport::Run({testsupport::kPython, script.string()});
        if (result.exitCode != 0) throw std::runtime_error("the msgpack peer failed");
        std::vector<Item> out;
        size_t start = 0;
        while (start < result.out.size()) {
            size_t end = result.out.find('\n', start);
            // The last line may lack a newline. Then end becomes the size of the output, start
            // moves one past it and the loop stops. An empty line in between would make
            // Json::parse throw.
            if (end == std::string::npos) end = result.out.size();
            Json fields = Json::parse(result.out.substr(start, end - start));
            // The hex has to be decoded before the next statement, which moves fields away.
            WireBuffer bytes = FromHex(fields["hex"].get<std::string>());
            out.push_back({std::move(fields), std::move(bytes)});
            start = end + 1;
        }
        return out;
    }();
    return items;
}

bool IsInt32(const Json& v) {
    // Unsigned values must be tested first, because the library also counts them as integers. Read
    // as int64_t, 18446744073709551615 would turn into -1 and pass the range check below.
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= 2147483647u;
    if (!v.is_number_integer()) return false;
    int64_t x = v.get<int64_t>();
    return x >= INT32_MIN && x <= INT32_MAX;
}

// Writes a tree of nil, booleans, int32, texts, arrays and text-keyed maps with our primitives.
int32_t WriteTree(WireBuffer& out, int32_t pos, const Json& v) {
    // Returns the number of bytes written from pos, not the new position, in the same way as the
    // WireWriter functions, so callers add the result to their own position.
    switch (v.type()) {
        case Json::value_t::null:
            return WireWriter::WriteNil(out, pos);
        case Json::value_t::boolean:
            return WireWriter::WriteBoolean(out, pos, v.get<bool>());
        // The parser stores non-negative numbers as unsigned and negative ones as signed, so both
        // labels are needed. The conversion to int32_t does not check the range; the tree must
        // hold only values that fit.
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return WireWriter::WriteInt32(out, pos, v.get<int32_t>());
        case Json::value_t::string:
            return WireWriter::WriteString(out, pos, v.get<std::string>());
        case Json::value_t::array: {
            // Keeps the starting position so that the total can be returned. For [1, true] written
            // at 5, the header and the two elements move pos to 8, and the result is 3.
            int32_t start = pos;
            pos += WireWriter::WriteArrayHeader(out, pos, v.size());
            for (auto& e : v) pos += WriteTree(out, pos, e);
            return pos - start;
        }
        case Json::value_t::object: {
            int32_t start = pos;
            pos += WireWriter::WriteMapHeader(out, pos, v.size());
            // The entries come in the order of the peer's output, thanks to ordered_json. A
            // container that sorts its keys would write the same map with different bytes.
            for (auto& [k, e] : v.items()) {
                pos += WireWriter::WriteString(out, pos, k);
                pos += WriteTree(out, pos, e);
            }
            return pos - start;
        }
        default:
            // Floats end up here, as there is no case for them; the exception fails the test
            // instead of leaving a gap in the bytes.
            throw std::runtime_error("not a writer type");
    }
}

std::string Hex(const WireBuffer& b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (uint8_t x : b) {
        s += d[x >> 4];
        s += d[x & 15];
    }
    return s;
}

TEST(WirePeer, WriterMatchesPythonByteForByte) {
    // Counts the items that were really compared. Without the check at the end, an empty corpus or
    // renamed kinds would let the test pass without comparing anything.
    size_t compared = 0;
    for (auto& item : Corpus()) {
        const std::string& kind = item.fields["kind"].get_ref<const std::string&>();
        // The presence check is needed because looking up a missing key in a const object is not
        // allowed. The conditional yields a temporary, which the const reference keeps alive for
        // the rest of the pass.
        const Json& value = item.fields.contains("value") ? item.fields["value"] : Json();
        WireBuffer ours;
        // An integer outside int32 matches none of the later branches either, so it ends at the
        // continue and is not counted.
        if (kind == "int" && IsInt32(value)) {
            WireWriter::WriteInt32(ours, 0, value.get<int32_t>());
        } else if (kind == "str") {
            WireWriter::WriteString(ours, 0, value.get<std::string>());
        } else if (kind == "float" && item.fields["single"].get<bool>()) {
            // The number arrives as a text, and strtod also understands spellings such as "inf"
            // and "nan", which JSON numbers cannot express.
            float f = static_cast<float>(std::strtod(value.get<std::string>().c_str(), nullptr));
            if (std::isnan(f)) continue;  // NaN payloads are the packer's own choice
            WireWriter::WriteSingle(ours, 0, f);
        } else if (kind == "array") {
            int32_t pos = WireWriter::WriteArrayHeader(ours, 0, item.fields["count"].get<size_t>());
            for (size_t i = 0; i < item.fields["count"].get<size_t>(); ++i)
                pos += WireWriter::WriteNil(ours, pos);
        } else if (kind == "map") {
            // The keys k0, k1 and so on must be the ones the peer packs. A count of 2 gives 82,
            // then a2 6b 30 c0, then a2 6b 31 c0.
            size_t count = item.fields["count"].get<size_t>();
            int32_t pos = WireWriter::WriteMapHeader(ours, 0, count);
            for (size_t i = 0; i < count; ++i) {
                pos += WireWriter::WriteString(ours, pos, "k" + std::to_string(i));
                pos += WireWriter::WriteNil(ours, pos);
            }
        } else if (kind == "wtree") {
            WriteTree(ours, 0, value);
        } else {
            continue;
        }
        ++compared;
        ASSERT_EQ(Hex(ours), Hex(item.bytes)) << item.fields.dump().substr(0, 300);
    }
    EXPECT_GT(compared, 600u);
}

TEST(WirePeer, ReaderAndSkipConsumeEveryValueExactly) {
    // Every value alone, and all of them one after another in one input.
    WireBuffer stream;
    // Records where each value begins in the joined input. The loop below can then check that
    // skipping from one value lands exactly on the next, at offsets other than 0.
    std::vector<size_t> starts;
    for (auto& item : Corpus()) {
        ASSERT_EQ(WireWriter::SkipValue(item.bytes, 0), static_cast<int32_t>(item.bytes.size()))
            << item.fields["hex"];
        starts.push_back(stream.size());
        stream.insert(stream.end(), item.bytes.begin(), item.bytes.end());
    }
    for (size_t i = 0, pos = 0; i < starts.size(); ++i) {
        ASSERT_EQ(pos, starts[i]);
        pos += static_cast<size_t>(WireWriter::SkipValue(stream, static_cast<int32_t>(pos)));
    }

    for (auto& item : Corpus()) {
        const std::string& kind = item.fields["kind"].get_ref<const std::string&>();
        const int32_t whole = static_cast<int32_t>(item.bytes.size());
        // Starts at -1, which is no possible length, so a reader that forgets to set the size
        // cannot pass by chance.
        int32_t size = -1;
        SCOPED_TRACE(item.fields.dump().substr(0, 300));
        if (kind == "int") {
            const Json& v = item.fields["value"];
            if (IsInt32(v)) {
                EXPECT_EQ(WireWriter::ReadInt32(item.bytes, 0, size), v.get<int32_t>());
                EXPECT_EQ(size, whole);
            } else if (item.bytes[0] == 0xCE) {
                EXPECT_THROW(WireWriter::ReadInt32(item.bytes, 0, size), WireOverflowError);
            } else {
                EXPECT_THROW(WireWriter::ReadInt32(item.bytes, 0, size), WireFormatError);
            }
        } else if (kind == "float") {
            const Json& trunc = item.fields["trunc"];
            // A null "trunc" marks a float with no int32 result, for which an overflow error is
            // expected. Otherwise it holds the number cut toward zero, so 2.9 goes with 2.
            if (trunc.is_null()) {
                EXPECT_THROW(WireWriter::ReadInt32(item.bytes, 0, size), WireOverflowError);
            } else {
                EXPECT_EQ(WireWriter::ReadInt32(item.bytes, 0, size), trunc.get<int32_t>());
                EXPECT_EQ(size, whole);
            }
        } else if (kind == "str") {
            EXPECT_EQ(WireWriter::ReadString(item.bytes, 0, size), item.fields["value"].get<std::string>());
            EXPECT_EQ(size, whole);
            ByteSegment s = WireWriter::ReadStringSegment(item.bytes, 0, size);
            // The segment must end where the value ends. For a2 69 64 the offset is 1 and the
            // length 2, which makes 3.
            EXPECT_EQ(s.offset + s.length, whole);
        } else if (kind == "array") {
            EXPECT_EQ(WireWriter::ReadArrayHeader(item.bytes, 0, size), item.fields["count"].get<int32_t>());
            // Here size covers the header only. Each nil is one byte, so an array of 16 has a
            // 3-byte header and 19 bytes in all.
            EXPECT_EQ(size + item.fields["count"].get<int32_t>(), whole);  // the elements are nils
        } else if (kind == "map") {
            EXPECT_EQ(WireWriter::ReadMapHeader(item.bytes, 0, size), item.fields["count"].get<int32_t>());
        }
    }
}

TEST(WirePeer, JsonTextMatchesPython) {
    size_t compared = 0;
    for (auto& item : Corpus()) {
        const std::string& kind = item.fields["kind"].get_ref<const std::string&>();
        if (kind != "tree" && kind != "timestamp") continue;
        std::string ours = WireToJsonText(item.bytes);
        // Items with a "json" field must match that text exactly.
        if (item.fields.contains("json")) {
            ++compared;
            EXPECT_EQ(ours, item.fields["json"].get<std::string>()) << item.fields["hex"];
        } else {
            EXPECT_TRUE(Json::accept(ours)) << ours;  // trees with floats: still valid JSON
        }
    }
    EXPECT_GT(compared, 150u);
}

// msgpack-cxx, in process: integers, texts and headers of every width.
TEST(WirePeer, WriterMatchesMsgpackCxx) {
    std::mt19937 rng(1);
    // The values on either side of each change of integer form, together with both ends of the
    // int32 range.
    std::vector<int32_t> ints = {0,  127, 128, 255,  256,  65535,  65536,  INT32_MAX,
                                 -1, -32, -33, -128, -129, -32768, -32769, INT32_MIN};
    // The shift by 0 to 31 bits spreads the values over all sizes. Without it, nearly every random
    // number would need the five-byte form. The fixed seed repeats the same values on each run.
    for (int i = 0; i < 2000; ++i) ints.push_back(static_cast<int32_t>(rng()) >> (rng() % 32));
    for (int32_t v : ints) {
        msgpack::sbuffer theirs;
        msgpack::packer<msgpack::sbuffer>(theirs).pack_int32(v);
        WireBuffer ours;
        WireWriter::WriteInt32(ours, 0, v);
        ASSERT_EQ(Hex(ours), Hex(WireBuffer(theirs.data(), theirs.data() + theirs.size()))) << v;
    }
    // The sizes surround the limits of the headers: 15 and 16 for arrays and maps, 31, 32, 255 and
    // 256 for texts, and 65535 and 65536 for all three.
    for (size_t n : {0u, 1u, 15u, 16u, 31u, 32u, 255u, 256u, 65535u, 65536u, 100000u}) {
        msgpack::sbuffer theirs;
        msgpack::packer<msgpack::sbuffer> p(theirs);
        // Only the headers are packed, with no elements after them, so this buffer is not a
        // complete message. It serves for comparing bytes and cannot be stepped over with
        // SkipValue.
        p.pack_array(static_cast<uint32_t>(n));
        p.pack_map(static_cast<uint32_t>(n));
        std::string text(n, 'q');
        p.pack(text);
        WireBuffer ours;
        int32_t pos = WireWriter::WriteArrayHeader(ours, 0, n);
        pos += WireWriter::WriteMapHeader(ours, pos, n);
        WireWriter::WriteString(ours, pos, text);
        ASSERT_EQ(Hex(ours), Hex(WireBuffer(theirs.data(), theirs.data() + theirs.size()))) << n;
    }
    // And what msgpack-cxx packs from its own objects, we step over exactly.
    msgpack::sbuffer theirs;
    // The tuple is packed as an array and the vector of char as binary data, so the tree brings in
    // binary, double and 64-bit forms that the writer comparison above does not touch.
    std::map<std::string, std::tuple<int64_t, uint64_t, double, float, std::string, std::vector<char>>> tree;
    tree["a"] = {-5, uint64_t{1} << 40, 2.5, 1.25f, "x", std::vector<char>(300, 'b')};
    tree["b"] = {INT64_MIN, UINT64_MAX, -0.0, 0.0f, std::string(70000, 'c'), {}};
    msgpack::pack(theirs, tree);
    // A second value follows so that the first skip has to stop at the right place instead of
    // merely reaching the end of the input.
    msgpack::pack(theirs, std::vector<int>{1, 2, 3});
    WireBuffer bytes(theirs.data(), theirs.data() + theirs.size());
    int32_t first = WireWriter::SkipValue(bytes, 0);
    EXPECT_EQ(first + WireWriter::SkipValue(bytes, first), static_cast<int32_t>(bytes.size()));
}

}  // namespace player::wire_peer
