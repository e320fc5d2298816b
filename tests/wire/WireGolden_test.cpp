// Golden bytes of the wire form: what reaches the server, byte for byte, and what its answers read as.

#include <gtest/gtest.h>

#include <functional>

#include "util/RecordJson.h"
#include "wire/ResolverChain.h"

namespace player::wire_golden {

// No constant has the value 0, so a value-initialised AssetGroup holds a number that names none of
// them. Such numbers are still carried as they are: BytesRead expects 0 for an offer whose group
// keys are absent, and 7 for a product whose input says 7.
enum class AssetGroup : int32_t { None = 1, Ruby = 2, Ticket = 3, Point = 4 };
// The parameter has no name because only its type matters: it selects this overload for
// AssetGroup.
const EnumInfo& DescribeEnum(AssetGroup) {
    // The names and numbers repeat those of the enumeration by hand, so a new constant has to be
    // added in both places. The static is built on the first call and returned by reference, so
    // the reference stays valid between calls.
    static const EnumInfo info{
        "AssetGroup", "Test.AssetGroup", {{"None", 1}, {"Ruby", 2}, {"Ticket", 3}, {"Point", 4}}};
    return info;
}

// Calls whose API code is fixed by the constructor and never read back.
struct ProductListCall : Record {
    // The initialiser is what gets sent: a newly made call encodes as a map of one pair, "id" to
    // this code. Changing the text changes the bytes that the catalog request case expects.
    std::optional<std::string> apiCode = "060001";
    PLAYER_RECORD(ProductListCall)
};
struct ExchangeListCall : Record {
    // This must differ from the code in ProductListCall, since the tests feed that other code to
    // this record and check that "060002" is still there afterwards.
    std::optional<std::string> apiCode = "060002";
    PLAYER_RECORD(ExchangeListCall)
};
struct SetLanguageQuery : Record {
    // The default survives decoding, because the wire table marks this member as write-only. An
    // input without "id" therefore still reads as "050007", while languageId becomes null when its
    // key is absent.
    std::optional<std::string> id = "050007";
    std::optional<std::string> languageId;
    PLAYER_RECORD(SetLanguageQuery)
};
// A command whose "id" is taken from the input like any member.
struct SaveCommand : Record {
    // This default matters for writing only. Decoding an empty map (80) gives a null id and not
    // "050004", because a member that is read back takes null when its key is missing.
    std::optional<std::string> id = "050004";
    std::optional<std::string> dramaId;
    PLAYER_RECORD(SaveCommand)
};
// Holds two texts like SaveCommand but travels by position. Neither member has a default, so a new
// one encodes as 92 c0 c0: an array of two nils, with no key names.
struct SavePair : Record {
    std::optional<std::string> id;
    std::optional<std::string> dramaId;
    PLAYER_RECORD(SavePair)
};
// Combines a number and a boolean, which reject nil, with a text, which accepts it. That lets the
// reading cases put a wrong type into each position: 93 c0 c2 c0 fails at the number, 93 01 c0 c0
// at the flag and 93 01 c2 01 at the text.
struct Triple : Record {
    int32_t number = 0;
    bool flag = false;
    std::optional<std::string> text;
    PLAYER_RECORD(Triple)
};
struct ShopProduct : Record {
    int32_t shopProductId = 0;
    // The braces set this to 0 instead of leaving it indeterminate, so a record that nobody filled
    // in has definite bytes.
    AssetGroup assetGroupId{};
    // An unset text is written as nil and still takes up its array position. Without that nil,
    // every later member would move down one index.
    std::optional<std::string> title, desc, storeProductId, price;
    int32_t amount = 0, bonus = 0;
    bool hotDeal = false;
    PLAYER_RECORD(ShopProduct)
};
struct ExchangeOffer : Record {
    int32_t assetId = 0;
    AssetGroup assetGroupId{};
    int32_t assetNum = 0;
    AssetGroup exAssetGroupId{};
    int32_t exAssetNum = 0;
    std::optional<std::string> title, desc;
    PLAYER_RECORD(ExchangeOffer)
};
struct ShopCatalogRequest : Record {
    // Both calls exist from construction, so a default request is complete and encodes with both
    // codes. Decoding does not keep them: an empty array (90) gives null for both members.
    std::shared_ptr<ProductListCall> shopProducts = std::make_shared<ProductListCall>();
    std::shared_ptr<ExchangeListCall> exchanges = std::make_shared<ExchangeListCall>();
    PLAYER_RECORD(ShopCatalogRequest)
};
struct ShopCatalogResponse : Record {
    // The optional separates an absent list from an empty one. Unset is written as c0 and an empty
    // vector as 90, and reading keeps the two apart as null and [].
    std::optional<std::vector<std::shared_ptr<ShopProduct>>> products;
    std::optional<std::vector<std::shared_ptr<ExchangeOffer>>> exchangeOffers;
    PLAYER_RECORD(ShopCatalogResponse)
};
// Encodes as the empty map, 80. Decoding steps over whatever pairs the input has and still counts
// their bytes, so 82 a1 61 01 a1 62 92 c0 c0 is consumed to its full 9 bytes.
struct EmptyResult : Record {
    PLAYER_RECORD(EmptyResult)
};
struct Constants : Record {
    // Entries are written in the order they were inserted, not sorted by key. On reading, a
    // repeated key or a nil key is an error, whereas an empty text is accepted as a key.
    std::optional<OrderedMap<std::string, std::string>> constants;
    // Not optional, unlike constants, so it has no null state: when its key is missing from the
    // input, it reads as {}.
    OrderedMap<std::string, int32_t> counts;
    PLAYER_RECORD(Constants)
};

PLAYER_DEFINE_RECORD(ProductListCall, "", Record) {
    // The two tables serve different outputs. The names given to field appear in the JSON text
    // ("apiCode"), and the names in wireMap are the keys in the bytes ("id").
    r.field("apiCode", &ProductListCall::apiCode)
        .wireMap({{"id", &ProductListCall::apiCode, WireFlag::WriteOnly}});
}
PLAYER_DEFINE_RECORD(ExchangeListCall, "", Record) {
    // WriteOnly keeps the input from replacing the code, but the value under "id" is still read as
    // a text. A text or nil there is consumed and dropped; the integer 05 makes the whole decode
    // fail.
    r.field("apiCode", &ExchangeListCall::apiCode)
        .wireMap({{"id", &ExchangeListCall::apiCode, WireFlag::WriteOnly}});
}
PLAYER_DEFINE_RECORD(SetLanguageQuery, "", Record) {
    r.field("id", &SetLanguageQuery::id).field("languageId", &SetLanguageQuery::languageId);
    // Pairs are written in this order but matched by key when read, so the input may hold them the
    // other way round. A match needs the exact bytes: "Language_id", "language_ids" and "languag"
    // are all skipped as unknown keys.
    r.wireMap(
        {{"id", &SetLanguageQuery::id, WireFlag::WriteOnly}, {"language_id", &SetLanguageQuery::languageId}});
}
PLAYER_DEFINE_RECORD(SaveCommand, "", Record) {
    r.field("id", &SaveCommand::id).field("dramaId", &SaveCommand::dramaId);
    // The id carries no WriteOnly flag here, so input replaces the constructor's code: "050009" in
    // the bytes becomes the member's value.
    r.wireMap({{"id", &SaveCommand::id}, {"drama_id", &SaveCommand::dramaId}});
}
PLAYER_DEFINE_RECORD(SavePair, "", Record) {
    r.field("id", &SavePair::id).field("dramaId", &SavePair::dramaId);
    // The numbers are array positions and no key is written, so they are the only link between a
    // value and its member. Renumbering them changes the wire form even if the members keep their
    // names.
    r.wireArray({{0, &SavePair::id}, {1, &SavePair::dramaId}});
}
PLAYER_DEFINE_RECORD(Triple, "", Record) {
    r.field("number", &Triple::number).field("flag", &Triple::flag).field("text", &Triple::text);
    // An array record does not accept a map, not even an empty one: 80 fails for Triple. The
    // opposite is tolerated for map records, where the empty array 90 reads as an empty map.
    r.wireArray({{0, &Triple::number}, {1, &Triple::flag}, {2, &Triple::text}});
}
PLAYER_DEFINE_RECORD(ShopProduct, "", Record) {
    r.field("shopProductId", &ShopProduct::shopProductId)
        .field("assetGroupId", &ShopProduct::assetGroupId)
        .field("title", &ShopProduct::title)
        .field("desc", &ShopProduct::desc)
        .field("storeProductId", &ShopProduct::storeProductId)
        .field("price", &ShopProduct::price)
        .field("amount", &ShopProduct::amount)
        .field("bonus", &ShopProduct::bonus)
        .field("hotDeal", &ShopProduct::hotDeal);
    // Positions must stay without gaps and in step with kProductHex. Input may be shorter or
    // longer than nine elements: with six, amount, bonus and hotDeal become 0, 0 and false; with
    // ten, the extra element is stepped over and its bytes are counted.
    r.wireArray({{0, &ShopProduct::shopProductId},
                 {1, &ShopProduct::assetGroupId},
                 {2, &ShopProduct::title},
                 {3, &ShopProduct::desc},
                 {4, &ShopProduct::storeProductId},
                 {5, &ShopProduct::price},
                 {6, &ShopProduct::amount},
                 {7, &ShopProduct::bonus},
                 {8, &ShopProduct::hotDeal}});
}
PLAYER_DEFINE_RECORD(ExchangeOffer, "", Record) {
    r.field("assetId", &ExchangeOffer::assetId)
        .field("assetGroupId", &ExchangeOffer::assetGroupId)
        .field("assetNum", &ExchangeOffer::assetNum)
        .field("exAssetGroupId", &ExchangeOffer::exAssetGroupId)
        .field("exAssetNum", &ExchangeOffer::exAssetNum)
        .field("title", &ExchangeOffer::title)
        .field("desc", &ExchangeOffer::desc);
    // The order of this table is the order of the keys in the output, and BytesWritten checks it
    // through the length of each key. Moving an entry breaks that check even though reading would
    // still work.
    r.wireMap({{"asset_id", &ExchangeOffer::assetId},
               {"asset_group_id", &ExchangeOffer::assetGroupId},
               {"asset_num", &ExchangeOffer::assetNum},
               {"ex_asset_group_id", &ExchangeOffer::exAssetGroupId},
               {"ex_asset_num", &ExchangeOffer::exAssetNum},
               {"title", &ExchangeOffer::title},
               {"desc", &ExchangeOffer::desc}});
}
PLAYER_DEFINE_RECORD(ShopCatalogRequest, "", Record) {
    r.field("shopProducts", &ShopCatalogRequest::shopProducts)
        .field("exchanges", &ShopCatalogRequest::exchanges);
    // The request tells its two calls apart by position, while the response below uses their codes
    // as keys. Each element is itself a one-pair map, which gives 92, then 81 with "060001", then
    // 81 with "060002".
    r.wireArray({{0, &ShopCatalogRequest::shopProducts}, {1, &ShopCatalogRequest::exchanges}});
}
PLAYER_DEFINE_RECORD(ShopCatalogResponse, "", Record) {
    r.field("products", &ShopCatalogResponse::products)
        .field("exchangeOffers", &ShopCatalogResponse::exchangeOffers);
    // These keys repeat the codes that ProductListCall and ExchangeListCall send, so each answer
    // is found under the code of its call. A code changed in one place has to be changed in the
    // other.
    r.wireMap({{"060001", &ShopCatalogResponse::products}, {"060002", &ShopCatalogResponse::exchangeOffers}});
}
PLAYER_DEFINE_RECORD(EmptyResult, "", Record) {
    // The empty table is still needed, as it makes this a map-form record: that is why it writes
    // 80 and not the empty array 90.
    r.wireMap({});
}
PLAYER_DEFINE_RECORD(Constants, "", Record) {
    r.field("constants", &Constants::constants).field("counts", &Constants::counts);
    // One key is a numeric code and the other a plain name; both are ordinary text keys on the
    // wire. Either value may also arrive as the empty array 90, which reads as an empty map.
    r.wireMap({{"010006", &Constants::constants}, {"counts", &Constants::counts}});
}

// ---- Helpers ----

WireBuffer Hex(std::string_view hex) {
    WireBuffer out;
    std::string digits;
    // Spaces go first so that expected bytes can be written in groups, or glued to the unspaced
    // output of ToHex, as in "dc 00 10" followed by sixteen "a0".
    for (char c : hex)
        if (c != ' ') digits += c;
    // Takes two digits at a time, so "cd 01" becomes the bytes cd and 01. A lone last digit is
    // dropped without an error, because i + 1 would then be past the end. A pair that does not
    // start like a hex number makes std::stoi throw.
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Writes two lower-case digits per byte with no separator. Comparing this text instead of the raw
// buffers makes a failed expectation print readable bytes.
std::string ToHex(const WireBuffer& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        // The high half of the byte comes first: 0xcd gives index 12, 'c', and then index 13, 'd'.
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string HexOfText(std::string_view text) {
    // Copies the raw bytes of the text, without any length header, so each case has to spell out
    // the header it expects in front.
    return ToHex(WireBuffer(text.begin(), text.end()));
}

template <class T>
WireBuffer Enc(const T& value) {
    return WireSerializer::Encode(value);
}

template <class T>
WireBuffer Primitive(T value, int32_t (*write)(WireBuffer&, int32_t, T)) {
    // The writer starts at position 0 of an empty buffer, so it has to grow the buffer itself. The
    // count it returns must equal the resulting size, since callers add that count to their
    // position to place the next value.
    WireBuffer out;
    int32_t n = write(out, 0, value);
    EXPECT_EQ(static_cast<size_t>(n), out.size());
    return out;
}

// Leaves desc and price unset on purpose to the result: they are the two nils at positions 3 and 5
// of kProductHex. The reading test expects the same product back, so a change here must also be
// made in the hex and in productJson.
std::shared_ptr<ShopProduct> SampleProduct() {
    auto p = std::make_shared<ShopProduct>();
    p->shopProductId = 7;
    p->assetGroupId = AssetGroup::Ruby;
    p->title = "T";
    p->storeProductId = "p1";
    p->amount = 100;
    p->bonus = 20;
    p->hotDeal = true;
    return p;
}

// 99 opens an array of nine; then come 7, group 2, "T" (a1 54), nil, "p1" (a2 70 31), nil, 100
// (64), 20 (14) and true (c3). That is 13 bytes, the size the reading case expects.
const std::string kProductHex = "99 07 02 a1 54 c0 a2 70 31 c0 64 14 c3";

// Decodes the bytes as T and describes the result as JSON text, with the bytes read; or the failure.
template <class T>
std::function<std::string(WireBytes)> Dec() {
    // Nothing is captured, so one result can be stored in a table and run later. The wrapper turns
    // every kind of outcome into a single text, which lets records, plain numbers and failures
    // share one table.
    return [](WireBytes bytes) -> std::string {
        try {
            int32_t size = 0;
            // The size comes back through the pointer and is appended after " /". This catches a
            // decoder that returns the right value but stops early or runs too far.
            T value = WireSerializer::Decode<T>(bytes, &size);
            return DumpJson(ValueToJson(&value, TypeOf<T>())) + " /" + std::to_string(size);
        } catch (const Error& e) {
            // Only exceptions derived from Error become text that a case can expect. Another
            // exception type leaves the function and fails the test itself.
            return std::string("error: ") + e.what();
        }
    };
}

// ---- Writing ----

TEST(WireGolden, BytesWritten) {
    auto language = std::make_shared<SetLanguageQuery>();
    language->languageId = "3";
    auto triple = std::make_shared<Triple>();
    // 300 does not fit in one byte, so it takes the three-byte form cd 01 2c (1 * 256 + 44). The
    // flag and the text keep their defaults and give c2 and c0.
    triple->number = 300;
    auto catalog = std::make_shared<ShopCatalogResponse>();
    catalog->products = std::vector{SampleProduct()};
    // Set to an empty list instead of being left unset, so the case expects 90 after the key
    // "060002"; an unset member would give c0.
    catalog->exchangeOffers = std::vector<std::shared_ptr<ExchangeOffer>>{};
    auto save = std::make_shared<SaveCommand>();
    auto pair = std::make_shared<SavePair>();
    // The lengths sit on both sides of each change of text header: up to 31 bytes the length is
    // part of the header byte, up to 255 it follows in one byte, up to 65535 in two, and above
    // that in four.
    std::string text31(31, 'a'), text32(32, 'a'), text255(255, 'a'), text256(256, 'a'), text65535(65535, 'a'),
        text65536(65536, 'a');
    std::string twenty;  // 20 characters, 40 UTF-8 bytes
    // Each pass adds one character made of two bytes. The header must count the 40 bytes (d9 28);
    // counting the 20 characters would wrongly choose the one-byte header, which ends at 31.
    for (int i = 0; i < 20; ++i) twenty += "\xC3\xA9";
    // Sixteen is the first count that no longer fits the one-byte array header, so the case
    // expects dc 00 10 and then one a0 for each empty text.
    std::vector<std::string> sixteen(16, "");
    auto constants = std::make_shared<Constants>();
    // "b" is inserted before "a" so that a writer that sorts its keys would fail the case.
    constants->constants = OrderedMap<std::string, std::string>{{"b", "1"}, {"a", "2"}};
    constants->counts.insert("x", -1);

    // Each case keeps its encoding as a function that runs in the loop below, not while the table
    // is built. The lambdas that capture by reference use the locals above, which outlive the
    // table.
    struct Case {
        const char* name;
        std::function<WireBuffer()> encode;
        std::string hex;
    } cases[] = {
        // The call record of one key, the array record of three members and the absent record.
        {"call record as constructed", [] { return Enc(std::make_shared<ExchangeListCall>()); },
         "81 a2 69 64 a6 30 36 30 30 30 32"},
        {"array record 300 false absent", [&] { return Enc(triple); }, "93 cd 01 2c c2 c0"},
        {"absent map-form record", [] { return Enc(std::shared_ptr<ExchangeListCall>()); }, "c0"},
        {"absent array-form record", [] { return Enc(std::shared_ptr<Triple>()); }, "c0"},
        {"set-language query", [&] { return Enc(language); },
         "82 a2 69 64 a6 30 35 30 30 30 37 ab 6c 61 6e 67 75 61 67 65 5f 69 64 a1 33"},
        {"key id", [] { return WireWriter::EncodeKeyBytes("id"); }, "a2 69 64"},
        {"key drama_id", [] { return WireWriter::EncodeKeyBytes("drama_id"); }, "a8 64 72 61 6d 61 5f 69 64"},
        {"key 050001", [] { return WireWriter::EncodeKeyBytes("050001"); }, "a6 30 35 30 30 30 31"},
        {"map record of 2 begins 82", [&] { return Enc(save); },
         "82 a2 69 64 a6 30 35 30 30 30 34 a8 64 72 61 6d 61 5f 69 64 c0"},
        {"array record of 2 begins 92", [&] { return Enc(pair); }, "92 c0 c0"},
        {"result without members", [] { return Enc(std::make_shared<EmptyResult>()); }, "80"},
        {"shop catalog request", [] { return Enc(std::make_shared<ShopCatalogRequest>()); },
         "92 81 a2 69 64 a6 30 36 30 30 30 31 81 a2 69 64 a6 30 36 30 30 30 32"},
        {"shop product", [] { return Enc(SampleProduct()); }, kProductHex},
        {"shop catalog with one product and no offers", [&] { return Enc(catalog); },
         "82 a6 30 36 30 30 30 31 91 " + kProductHex + " a6 30 36 30 30 30 32 90"},
        {"text-keyed maps in their own order", [&] { return Enc(constants); },
         "82 a6 30 31 30 30 30 36 82 a1 62 a1 31 a1 61 a1 32 a6 63 6f 75 6e 74 73 81 a1 78 ff"},
        // Lists.
        {"empty list",
         [] { return Enc(std::optional<std::vector<std::string>>(std::vector<std::string>{})); }, "90"},
        {"absent list", [] { return Enc(std::optional<std::vector<std::string>>()); }, "c0"},
        {"list of 16", [&] { return Enc(sixteen); }, "dc 00 10" + ToHex(WireBuffer(16, 0xa0))},
        {"list of 15", [] { return Enc(std::vector<int32_t>(15, 1)); }, "9f" + ToHex(WireBuffer(15, 0x01))},
        // Texts, counted in UTF-8 bytes.
        {"null text", [] { return Enc(std::optional<std::string>()); }, "c0"},
        {"empty text", [] { return Enc(std::string()); }, "a0"},
        {"text of 31 bytes", [&] { return Enc(text31); }, "bf" + HexOfText(text31)},
        {"text of 32 bytes", [&] { return Enc(text32); }, "d9 20" + HexOfText(text32)},
        {"text of 255 bytes", [&] { return Enc(text255); }, "d9 ff" + HexOfText(text255)},
        {"text of 256 bytes", [&] { return Enc(text256); }, "da 01 00" + HexOfText(text256)},
        {"text of 65535 bytes", [&] { return Enc(text65535); }, "da ff ff" + HexOfText(text65535)},
        {"text of 65536 bytes", [&] { return Enc(text65536); }, "db 00 01 00 00" + HexOfText(text65536)},
        {"20 characters in 40 bytes", [&] { return Enc(twenty); }, "d9 28" + HexOfText(twenty)},
        // int32 forms.
        {"0", [] { return Primitive(0, WireWriter::WriteInt32); }, "00"},
        {"127", [] { return Primitive(127, WireWriter::WriteInt32); }, "7f"},
        {"128", [] { return Primitive(128, WireWriter::WriteInt32); }, "cc 80"},
        {"200 unsigned", [] { return Primitive(200, WireWriter::WriteInt32); }, "cc c8"},
        {"255", [] { return Primitive(255, WireWriter::WriteInt32); }, "cc ff"},
        {"256", [] { return Primitive(256, WireWriter::WriteInt32); }, "cd 01 00"},
        {"65535", [] { return Primitive(65535, WireWriter::WriteInt32); }, "cd ff ff"},
        {"65536", [] { return Primitive(65536, WireWriter::WriteInt32); }, "ce 00 01 00 00"},
        {"2147483647", [] { return Primitive(2147483647, WireWriter::WriteInt32); }, "ce 7f ff ff ff"},
        {"-1", [] { return Primitive(-1, WireWriter::WriteInt32); }, "ff"},
        {"-32", [] { return Primitive(-32, WireWriter::WriteInt32); }, "e0"},
        {"-33", [] { return Primitive(-33, WireWriter::WriteInt32); }, "d0 df"},
        {"-128", [] { return Primitive(-128, WireWriter::WriteInt32); }, "d0 80"},
        {"-129", [] { return Primitive(-129, WireWriter::WriteInt32); }, "d1 ff 7f"},
        {"-32768", [] { return Primitive(-32768, WireWriter::WriteInt32); }, "d1 80 00"},
        {"-32769", [] { return Primitive(-32769, WireWriter::WriteInt32); }, "d2 ff ff 7f ff"},
        {"-2147483648", [] { return Primitive(-2147483647 - 1, WireWriter::WriteInt32); }, "d2 80 00 00 00"},
        // Booleans, nil and headers.
        {"true", [] { return Primitive(true, WireWriter::WriteBoolean); }, "c3"},
        {"false", [] { return Primitive(false, WireWriter::WriteBoolean); }, "c2"},
        {"map header 15", [] { return Primitive<size_t>(15, WireWriter::WriteMapHeader); }, "8f"},
        {"map header 16", [] { return Primitive<size_t>(16, WireWriter::WriteMapHeader); }, "de 00 10"},
        {"map header 65536", [] { return Primitive<size_t>(65536, WireWriter::WriteMapHeader); },
         "df 00 01 00 00"},
        {"array header 65535", [] { return Primitive<size_t>(65535, WireWriter::WriteArrayHeader); },
         "dc ff ff"},
        {"array header 65536", [] { return Primitive<size_t>(65536, WireWriter::WriteArrayHeader); },
         "dd 00 01 00 00"},
        {"fix map header 14", [] { return Primitive<int32_t>(14, WireWriter::WriteFixMapHeader); }, "8e"},
        {"fix array header 0", [] { return Primitive<int32_t>(0, WireWriter::WriteFixArrayHeader); }, "90"},
    };
    // The expected text passes through Hex and back so that its spaces do not count. EXPECT_EQ
    // lets the loop go on after a mismatch, and the case name tells which entry failed.
    for (auto& c : cases) EXPECT_EQ(ToHex(c.encode()), ToHex(Hex(c.hex))) << c.name;

    // An exchange offer starts with its first key; its keys' headers in table order.
    WireBuffer offer = Enc(std::make_shared<ExchangeOffer>());
    // Ten bytes cover the map header for seven pairs (87), the header of an eight-byte text (a8)
    // and the eight letters of "asset_id".
    EXPECT_EQ(ToHex(WireBuffer(offer.begin(), offer.begin() + 10)), "87a861737365745f6964");
    std::vector<uint8_t> headers;
    // Starts at 1 because the map header is a single byte for seven pairs. Each pass notes the
    // first byte of a key and then steps over the key and its value; skipping only one of them
    // would make values look like keys.
    for (size_t i = 1; i < offer.size();) {
        headers.push_back(offer[i]);
        i += static_cast<size_t>(WireWriter::SkipValue(offer, static_cast<int32_t>(i)));  // key
        i += static_cast<size_t>(WireWriter::SkipValue(offer, static_cast<int32_t>(i)));  // value
    }
    // A short text's header is a0 plus its length, so the bytes stand for lengths 8, 14, 9, 17,
    // 12, 5 and 4: asset_id, asset_group_id, asset_num, ex_asset_group_id, ex_asset_num, title and
    // desc.
    EXPECT_EQ(ToHex(headers), "a8aea9b1aca5a4");
}

// ---- Reading ----

TEST(WireGolden, BytesRead) {
    // The enumeration is shown as its number, unset texts as null, and the members in the order of
    // the field calls. Three cases reuse this text, one of them inside a list.
    const std::string productJson =
        R"({"shopProductId":7,"assetGroupId":2,"title":"T","desc":null,"storeProductId":"p1","price":null,"amount":100,"bonus":20,"hotDeal":true})";
    // The expected text ends in the number of bytes consumed, as in "null /1", or starts with
    // "error: ". The codes in the error texts are decimal: code 207 is the byte cf, and code 192
    // is c0.
    struct Case {
        const char* name;
        std::string hex;
        std::function<std::string(WireBytes)> decode;
        std::string expected;
    } cases[] = {
        {"nil map-form record", "c0", Dec<std::shared_ptr<ExchangeListCall>>(), "null /1"},
        {"nil array-form record", "c0", Dec<std::shared_ptr<Triple>>(), "null /1"},
        {"array record", "93 cd 01 2c c2 c0", Dec<std::shared_ptr<Triple>>(),
         R"({"number":300,"flag":false,"text":null} /6)"},
        {"set-language pairs in the opposite order",
         "82 ab 6c 61 6e 67 75 61 67 65 5f 69 64 a1 33 a2 69 64 a6 30 35 30 30 30 37",
         Dec<std::shared_ptr<SetLanguageQuery>>(), R"({"id":"050007","languageId":"3"} /25)"},
        // The fixed code stays whatever the input holds under "id"; a non-text there fails.
        {"fixed id keeps its code", "81 a2 69 64 a6 30 36 30 30 30 31",
         Dec<std::shared_ptr<ExchangeListCall>>(), R"({"apiCode":"060002"} /11)"},
        {"fixed id under nil", "81 a2 69 64 c0", Dec<std::shared_ptr<ExchangeListCall>>(),
         R"({"apiCode":"060002"} /5)"},
        {"fixed id under an integer", "81 a2 69 64 05", Dec<std::shared_ptr<ExchangeListCall>>(),
         "error: code is invalid. code:5 format:positive fixint"},
        {"read-back id takes the input", "81 a2 69 64 a6 30 35 30 30 30 39",
         Dec<std::shared_ptr<SaveCommand>>(), R"({"id":"050009","dramaId":null} /11)"},
        {"read-back id absent gives null", "80", Dec<std::shared_ptr<SaveCommand>>(),
         R"({"id":null,"dramaId":null} /1)"},
        // int32 members: every integer form that fits, and floats truncated toward zero.
        {"float 2.5", "93 ca 40 20 00 00 c2 c0", Dec<std::shared_ptr<Triple>>(),
         R"({"number":2,"flag":false,"text":null} /8)"},
        {"double -1.5", "93 cb bf f8 00 00 00 00 00 00 c2 c0", Dec<std::shared_ptr<Triple>>(),
         R"({"number":-1,"flag":false,"text":null} /12)"},
        {"double 2.9", "cb 40 07 33 33 33 33 33 33", Dec<int32_t>(), "2 /9"},
        {"double -2.9", "cb c0 07 33 33 33 33 33 33", Dec<int32_t>(), "-2 /9"},
        {"uint 8", "cc 05", Dec<int32_t>(), "5 /2"},
        {"int 16", "d1 ff fe", Dec<int32_t>(), "-2 /3"},
        {"uint 32 beyond int32", "ce 80 00 00 00", Dec<int32_t>(),
         "error: Arithmetic operation resulted in an overflow."},
        {"uint 64 always fails", "cf 00 00 00 00 00 00 00 05", Dec<int32_t>(),
         "error: code is invalid. code:207 format:uint 64"},
        {"int 64 always fails", "d3 00 00 00 00 00 00 00 05", Dec<int32_t>(),
         "error: code is invalid. code:211 format:int 64"},
        {"nil is no integer", "93 c0 c2 c0", Dec<std::shared_ptr<Triple>>(),
         "error: code is invalid. code:192 format:nil"},
        {"text is no integer", "93 a1 31 c2 c0", Dec<std::shared_ptr<Triple>>(),
         "error: code is invalid. code:161 format:fixstr"},
        {"nil is no boolean", "93 01 c0 c0", Dec<std::shared_ptr<Triple>>(), "error: code is invalid."},
        {"an integer is no text", "93 01 c2 01", Dec<std::shared_ptr<Triple>>(),
         "error: code is invalid. code:1 format:positive fixint"},
        // Map headers: the empty array reads as an empty map; 16- and 32-bit forms like the one-byte form.
        {"empty array as map-form record", "90", Dec<std::shared_ptr<SetLanguageQuery>>(),
         R"({"id":"050007","languageId":null} /1)"},
        {"non-empty array as map-form record", "91 c0", Dec<std::shared_ptr<SetLanguageQuery>>(),
         "error: code is invalid. code:145 format:fixarray"},
        {"empty map as array-form record", "80", Dec<std::shared_ptr<Triple>>(),
         "error: code is invalid. code:128 format:fixmap"},
        {"map 16 header", "de 00 01 ab 6c 61 6e 67 75 61 67 65 5f 69 64 a1 33",
         Dec<std::shared_ptr<SetLanguageQuery>>(), R"({"id":"050007","languageId":"3"} /17)"},
        {"map 32 header", "df 00 00 00 01 ab 6c 61 6e 67 75 61 67 65 5f 69 64 a1 33",
         Dec<std::shared_ptr<SetLanguageQuery>>(), R"({"id":"050007","languageId":"3"} /19)"},
        {"empty array as a map member", "82 a6 30 31 30 30 30 36 90 a6 63 6f 75 6e 74 73 90",
         Dec<std::shared_ptr<Constants>>(), R"({"constants":{},"counts":{}} /17)"},
        {"repeated key in a text map fails",
         "82 a6 30 31 30 30 30 36 82 a1 61 a0 a1 61 a0 a6 63 6f 75 6e 74 73 80",
         Dec<std::shared_ptr<Constants>>(),
         "error: An item with the same key has already been added. Key: a"},
        {"nil key in a text map fails", "82 a6 30 31 30 30 30 36 81 c0 a0 a6 63 6f 75 6e 74 73 80",
         Dec<std::shared_ptr<Constants>>(), "error: A map key cannot be nil."},
        {"empty key in a text map is a key", "81 a6 30 31 30 30 30 36 81 a0 a1 78",
         Dec<std::shared_ptr<Constants>>(), R"({"constants":{"":"x"},"counts":{}} /12)"},
        // Keys.
        {"nil key is skipped", "82 c0 81 a1 61 91 01 ab 6c 61 6e 67 75 61 67 65 5f 69 64 a1 33",
         Dec<std::shared_ptr<SetLanguageQuery>>(), R"({"id":"050007","languageId":"3"} /21)"},
        {"integer key fails", "81 01 a1 33", Dec<std::shared_ptr<SetLanguageQuery>>(),
         "error: code is invalid. code:1 format:positive fixint"},
        {"key differing in case is skipped", "81 ab 4c 61 6e 67 75 61 67 65 5f 69 64 a1 33",
         Dec<std::shared_ptr<SetLanguageQuery>>(), R"({"id":"050007","languageId":null} /15)"},
        {"key one letter longer is skipped", "81 ac 6c 61 6e 67 75 61 67 65 5f 69 64 73 a1 33",
         Dec<std::shared_ptr<SetLanguageQuery>>(), R"({"id":"050007","languageId":null} /16)"},
        {"prefix of a key is skipped", "81 a8 6c 61 6e 67 75 61 67 a1 33",
         Dec<std::shared_ptr<SetLanguageQuery>>(), R"({"id":"050007","languageId":null} /11)"},
        {"repeated key leaves the later value",
         "82 ab 6c 61 6e 67 75 61 67 65 5f 69 64 a1 33 ab 6c 61 6e 67 75 61 67 65 5f 69 64 a1 34",
         Dec<std::shared_ptr<SetLanguageQuery>>(), R"({"id":"050007","languageId":"4"} /29)"},
        {"unknown key with nested maps is stepped over",
         "82 a1 78 92 81 a1 61 81 a1 62 93 01 02 03 80 ab 6c 61 6e 67 75 61 67 65 5f 69 64 a1 33",
         Dec<std::shared_ptr<SetLanguageQuery>>(), R"({"id":"050007","languageId":"3"} /29)"},
        // Texts.
        {"empty text", "a0", Dec<std::optional<std::string>>(), R"("" /1)"},
        {"nil text", "c0", Dec<std::optional<std::string>>(), "null /1"},
        // Arrays: short, long and constructor-made members.
        {"shop product", kProductHex, Dec<std::shared_ptr<ShopProduct>>(), productJson + " /13"},
        {"shop product of 6 elements", "96 07 02 a1 54 c0 a2 70 31 c0", Dec<std::shared_ptr<ShopProduct>>(),
         R"({"shopProductId":7,"assetGroupId":2,"title":"T","desc":null,"storeProductId":"p1","price":null,"amount":0,"bonus":0,"hotDeal":false} /10)"},
        {"shop product of 10 elements", "9a 07 02 a1 54 c0 a2 70 31 c0 64 14 c3 81 a1 61 92 01 02",
         Dec<std::shared_ptr<ShopProduct>>(), productJson + " /19"},
        {"enumeration value that names no constant", "99 07 07 c0 c0 c0 c0 00 00 c2",
         Dec<std::shared_ptr<ShopProduct>>(),
         R"({"shopProductId":7,"assetGroupId":7,"title":null,"desc":null,"storeProductId":null,"price":null,"amount":0,"bonus":0,"hotDeal":false} /10)"},
        {"request from an empty array", "90", Dec<std::shared_ptr<ShopCatalogRequest>>(),
         R"({"shopProducts":null,"exchanges":null} /1)"},
        {"catalog with nil products", "81 a6 30 36 30 30 30 31 c0",
         Dec<std::shared_ptr<ShopCatalogResponse>>(), R"({"products":null,"exchangeOffers":null} /9)"},
        {"catalog with one product", "82 a6 30 36 30 30 30 31 91 " + kProductHex + " a6 30 36 30 30 30 32 90",
         Dec<std::shared_ptr<ShopCatalogResponse>>(),
         R"({"products":[)" + productJson + R"(],"exchangeOffers":[]} /30)"},
        {"offer without texts, with an extra key",
         "82 a8 61 73 73 65 74 5f 69 64 05 a5 69 6d 61 67 65 a3 75 72 6c",
         Dec<std::shared_ptr<ExchangeOffer>>(),
         R"({"assetId":5,"assetGroupId":0,"assetNum":0,"exAssetGroupId":0,"exAssetNum":0,"title":null,"desc":null} /21)"},
        {"result without members skips all", "82 a1 61 01 a1 62 92 c0 c0",
         Dec<std::shared_ptr<EmptyResult>>(), "{} /9"},
    };
    for (auto& c : cases) {
        WireBuffer bytes = Hex(c.hex);
        // One comparison covers the value, the consumed size and the error message together, so a
        // changed message wording fails here as well.
        EXPECT_EQ(c.decode(bytes), c.expected) << c.name;
    }
}

}  // namespace player::wire_golden
