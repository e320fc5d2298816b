/*
 * Checks the binary record format from both ends: the exact bytes DataLoader writes, and what it
 * returns, reports or throws when it reads. The records defined first give the tests known types
 * and members, and MakeTree fills one of them with edge values for the round trips. Writer tests
 * compare hex of the payload, or of the root value alone. Many reader tests build a payload by
 * hand and wrap it with Container, so they can hold input the writer would not produce. A failed
 * call may report through onError and return an empty or default result, return nothing silently,
 * or throw Error.
 */
#include "storage/DataLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <utility>

#include "storage/PackedBytes.h"
#include "util/RecordJson.h"

namespace player::storage_records {

using platform::Bytes;
using storagetest::Container;
using storagetest::Hex;
using storagetest::Payload;

// The values leave a gap, so 3 is a number without a name, and Green with Blue combines to 1 + 4 =
// 5, which no single name covers. The reader tests use both.
enum class Color : int32_t { Red = 0, Green = 1, Blue = 4 };
// The parameter is unnamed because its value is never looked at; only its type selects this
// overload. The static table is built once and returned by reference.
const EnumInfo& DescribeEnum(Color) {
    static const EnumInfo info{"Color", "Test.Color", {{"Red", 0}, {"Green", 1}, {"Blue", 4}}};
    return info;
}

// Base of Leaf and Branch, so a pointer to Node can hold any of three run-time types. A read must
// restore the type that was written, not the one the pointer declares.
struct Node : Record {
    std::string name;
    int32_t weight = 0;
    PLAYER_RECORD(Node)
};
struct Leaf : Node {
    float size = 0;
    Color color = Color::Red;
    bool on = false;
    PLAYER_RECORD(Leaf)
};
struct Branch : Node {
    // Holds base pointers, and null is a legal element that keeps its position in the list.
    std::vector<std::shared_ptr<Node>> children;
    PLAYER_RECORD(Branch)
};
// Gathers the shapes of value under test: plain values, optionals, lists, nested lists, maps with
// text or integer keys, and records. Initial values that differ from zero, such as 7, Green and
// "default", make it visible when a read left a member alone.
struct Everything : Record {
    int32_t number = 7;
    bool flag = false;
    float ratio = 0;
    Color color = Color::Green;
    std::string text = "default";
    std::optional<std::string> maybe;
    std::optional<std::string> empty;
    std::vector<std::shared_ptr<Node>> nodes;
    OrderedMap<std::string, int32_t> ordered;
    std::map<int32_t, std::string> labels;
    OrderedMap<std::string, std::shared_ptr<Node>> byName;
    std::vector<std::vector<int32_t>> grid;
    std::vector<std::string> words;
    // An optional list has one state more than words: it can be absent. After a list that cannot
    // be created, words ends empty while this member ends absent, and the reader cases check both
    // outcomes.
    std::optional<std::vector<std::string>> tags;
    std::shared_ptr<Everything> child;
    std::vector<Color> colors;
    OrderedMap<std::string, bool> switches;
    // Registered with property() instead of field(), which moves it behind the fields in the
    // written member order.
    int32_t settable = 0;
    PLAYER_RECORD(Everything)
};
// All three members can be absent, so a fresh Holder is written as its type index followed by
// three null tags: 00 FF FF FF.
struct Holder : Record {
    std::shared_ptr<Node> node;
    std::optional<std::string> note;
    std::optional<std::vector<int32_t>> list;
    PLAYER_RECORD(Holder)
};
struct Unnamed : Record {
    int32_t x = 0;
    PLAYER_RECORD(Unnamed)
};

PLAYER_DEFINE_RECORD(Node, "Test.Storage.Node", Record) {
    r.field("name", &Node::name).field("weight", &Node::weight);
}
// Only the members Leaf adds are listed. Those of Node come in through the parent argument, so a
// written Leaf entry has five names: color, name, on, size, weight.
PLAYER_DEFINE_RECORD(Leaf, "Test.Storage.Leaf", Node) {
    r.field("size", &Leaf::size).field("color", &Leaf::color).field("on", &Leaf::on);
}
PLAYER_DEFINE_RECORD(Branch, "Test.Storage.Branch", Node) { r.field("children", &Branch::children); }
PLAYER_DEFINE_RECORD(Everything, "Test.Storage.Everything", Record) {
    // Declared first here, yet written last: the order of these calls does not set the order in
    // the file, because names are sorted and properties follow fields.
    r.property("settable", &Everything::settable)
        .field("number", &Everything::number)
        .field("flag", &Everything::flag)
        .field("ratio", &Everything::ratio)
        .field("color", &Everything::color)
        .field("text", &Everything::text)
        .field("maybe", &Everything::maybe)
        .field("empty", &Everything::empty)
        .field("nodes", &Everything::nodes)
        .field("ordered", &Everything::ordered)
        .field("labels", &Everything::labels)
        .field("byName", &Everything::byName)
        .field("grid", &Everything::grid)
        .field("words", &Everything::words)
        .field("tags", &Everything::tags)
        .field("child", &Everything::child)
        .field("colors", &Everything::colors)
        .field("switches", &Everything::switches);
}
PLAYER_DEFINE_RECORD(Holder, "Test.Storage.Holder", Record) {
    r.field("node", &Holder::node).field("note", &Holder::note).field("list", &Holder::list);
}
PLAYER_DEFINE_RECORD(Unnamed, "", Record) { r.field("x", &Unnamed::x); }

// ---- helpers ----

struct Errors {
    // Messages are kept in the order they arrive. Tests compare the whole vector, so a repeated or
    // additional message fails just as a missing one does.
    std::vector<std::string> messages;
    ReadOptions Options() {
        ReadOptions o;
        // The callback captures the address of this object, so an Errors must outlive the options
        // it hands out and must not be moved or copied away while they are in use.
        o.onError = [this](const std::string& m) { messages.push_back(m); };
        return o;
    }
};

// Drops the 14-byte version 2 header: 4 bytes of magic, 1 of version, 1 of compression, 4 of
// length and 4 of checksum. The container must have at least that many bytes. The result is
// readable as tags and values only when it was written with Compression::None.
Bytes PayloadOf(const Bytes& container) { return Bytes(container.begin() + 14, container.end()); }

// Names the compression explicitly. Tests that compare hex need None, because with the other two
// the payload bytes are a compressed stream.
WriteOptions With(Compression c, bool names = false) {
    WriteOptions o;
    o.compression = c;
    o.enumsAsNames = names;
    return o;
}

// Gives two trees a form that can be compared. Comparing the records' shared_ptr members directly
// would compare addresses, which differ after any round trip.
std::string JsonOf(const Record* r) {
    JsonWriteOptions o;
    o.typeMarker = true;
    return RecordToJsonText(r, o);
}

// Builds the tree for the round trips, and its uncompressed payload is also what the damage test
// cuts short. It mixes nulls, empty containers, extreme integers, shared records and repeated
// texts so that one comparison covers them together.
std::shared_ptr<Everything> MakeTree() {
    auto e = std::make_shared<Everything>();
    e->number = -123456;
    e->flag = true;
    e->ratio = 0.1f;
    e->color = Color::Blue;
    e->text = "repeated \xC3\xA9t\xC3\xA9";
    e->maybe = "";  // empty, not absent
    auto leaf = std::make_shared<Leaf>();
    // The same text as e->text, so it is used more than once and goes through the string pool
    // instead of being stored inline. The non-ASCII letters make its byte length larger than its
    // letter count.
    leaf->name = "repeated \xC3\xA9t\xC3\xA9";
    leaf->weight = 3;
    leaf->size = -2.5f;
    leaf->color = Color::Green;
    leaf->on = true;
    auto branch = std::make_shared<Branch>();
    // This text also appears as a key in ordered and as an element of words, so names, keys and
    // list elements all have to share one pool entry.
    branch->name = "branch";
    // A null between two records shows that reading goes on at the right byte after an empty slot.
    // The last element is a plain Node, whose type must not turn into one of the derived ones.
    branch->children = {std::make_shared<Leaf>(), nullptr, std::make_shared<Node>()};
    // The leaf is stored here and again under byName. The format has no notion of a shared record,
    // so it is written out in both places.
    e->nodes = {leaf, branch, nullptr, std::make_shared<Node>()};
    e->ordered.insert("zeta", 1);
    // Inserted after "zeta" on purpose of order: OrderedMap keeps insertion order, so sorting the
    // keys on the way would change the result.
    e->ordered.insert("alpha", 2);
    e->ordered.insert("branch", 3);
    e->labels = {{-1, "minus"}, {3, "three"}};
    e->byName.insert("leaf", leaf);
    e->byName.insert("none", nullptr);
    // An empty row between filled ones, then the two ends of the int32 range, which would show a
    // lost sign or a narrowed value.
    e->grid = {{1, 2}, {}, {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}};
    e->words = {"a", "b", "a", "", "branch"};
    e->tags = std::vector<std::string>{};
    e->child = std::make_shared<Everything>();
    e->child->text = "inner";
    // 99 has no name in Color. It must survive as a number and, when enumerations are written as
    // names, as the text of that number.
    e->colors = {Color::Red, Color::Blue, static_cast<Color>(99)};
    e->switches.insert("on", true);
    e->switches.insert("off", false);
    e->settable = 42;
    return e;
}

// ---- the container ----

TEST(DataLoaderWriter, ListOfTwoIntegersIsTheDocumented37Bytes) {
    // Traced through the 37 bytes: a 14-byte header, whose length field 17 00 00 00 is 23, then
    // the payload. That is two zero counts of 4 bytes for types and pool, tag FC with a 4-byte
    // count of 2, and two integers of 5 bytes each, tag F8 included: 8 + 5 + 10 = 23.
    auto bytes = DataLoader::Serialize(std::vector<int32_t>{1, 2}, With(Compression::None));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Hex(*bytes),
              "54 42 53 44 02 00 17 00 00 00 23 68 4D 58 "
              "00 00 00 00 00 00 00 00 FC 02 00 00 00 F8 01 00 00 00 F8 02 00 00 00");
    EXPECT_EQ(bytes->size(), 37u);
    EXPECT_EQ(DataLoader::Deserialize<std::vector<int32_t>>(*bytes), (std::vector<int32_t>{1, 2}));
}

TEST(DataLoaderWriter, NullRootIsAnEmptyTableAnEmptyPoolAndTagNull) {
    std::shared_ptr<Everything> none;
    auto bytes = DataLoader::Serialize(none, With(Compression::None));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(Hex(PayloadOf(*bytes)), "00 00 00 00 00 00 00 00 FF");
    Errors errors;
    EXPECT_EQ(DataLoader::Deserialize<Everything>(*bytes, errors.Options()), nullptr);
    // The untyped reading gives a null value here too. As a null root is valid data, neither
    // reading may report anything.
    EXPECT_TRUE(DataLoader::Deserialize(*bytes).IsNull());
    EXPECT_TRUE(errors.messages.empty());
}

TEST(DataLoaderWriter, TextUsedOnceIsInlineAndTextUsedTwiceIsPooledEverywhere) {
    // Both texts occur once, so the pool count stays 0 and each is stored as tag FA, a length and
    // its bytes: FA 01 61 for "a".
    auto once = DataLoader::Serialize(std::vector<std::string>{"a", "b"}, With(Compression::None));
    EXPECT_EQ(Hex(PayloadOf(*once)), "00 00 00 00 00 00 00 00 FC 02 00 00 00 FA 01 61 FA 01 62");
    // Now "b" occurs twice. The pool count is 1, its entry is 01 62, and both uses become FB 00, a
    // reference to index 0. The single "a" stays inline between them.
    auto twice = DataLoader::Serialize(std::vector<std::string>{"b", "a", "b"}, With(Compression::None));
    EXPECT_EQ(Hex(PayloadOf(*twice)), "00 00 00 00 01 00 00 00 01 62 FC 03 00 00 00 FB 00 FA 01 61 FB 00");
}

TEST(DataLoaderWriter, RecordsCarryTheirTypeEntryFieldsThenProperties) {
    auto branch = std::make_shared<Branch>();
    // The second Leaf adds no entry, since the table is per type and not per record. Four records
    // therefore give three entries, with the root's type first.
    branch->children = {std::make_shared<Leaf>(), std::make_shared<Leaf>(), std::make_shared<Node>()};
    auto bytes = DataLoader::Serialize(branch, With(Compression::None));
    auto stream = DataLoader::CreateReadStream(*bytes);
    ASSERT_TRUE(stream);
    auto types = DataLoader::ReadTypeTable(*stream);
    // One entry per run-time type, in the order first met; members sorted by name.
    ASSERT_EQ(types.size(), 3u);
    EXPECT_EQ(types[0].name, "Test.Storage.Branch");
    EXPECT_EQ(types[0].members, (std::vector<std::string>{"children", "name", "weight"}));
    EXPECT_EQ(types[1].name, "Test.Storage.Leaf");
    EXPECT_EQ(types[1].members, (std::vector<std::string>{"color", "name", "on", "size", "weight"}));
    EXPECT_EQ(types[2].name, "Test.Storage.Node");
    // The index is the position in the table, and the same number serves as the tag byte of a
    // record in the values.
    EXPECT_EQ(types[2].index, 2);

    // A fresh Everything has no nested records, so its table has a single entry. Sorting alone
    // would place "settable" before "switches", "tags", "text" and "words"; finding it at the back
    // proves that properties are ordered after fields.
    auto e = std::make_shared<Everything>();
    auto ebytes = DataLoader::Serialize(e, With(Compression::None));
    auto estream = DataLoader::CreateReadStream(*ebytes);
    auto etypes = DataLoader::ReadTypeTable(*estream);
    ASSERT_EQ(etypes.size(), 1u);
    EXPECT_EQ(etypes[0].members.front(), "byName");
    EXPECT_EQ(etypes[0].members.back(), "settable");  // the property comes after every field
}


// The bytes of the root value: what follows the type table and the pool.
std::string RootHex(const Bytes& container) {
    // The two reads below are made for their effect on the stream position. They must run in this
    // order, table before pool, because neither part can be skipped without decoding it; Rest()
    // then starts at the tag of the root value.
    auto stream = DataLoader::CreateReadStream(container);
    DataLoader::ReadTypeTable(*stream);
    DataLoader::ReadStringPool(*stream);
    auto rest = stream->Rest();
    return Hex(Bytes(rest.begin(), rest.end()));
}

TEST(DataLoaderWriter, ValueForms) {
    // Values follow the sorted member names, not the declaration order. For this leaf the root
    // reads: 00 the type index, F8 04 00 00 00 color, FA 01 78 name, F8 01 00 00 00 on, F9 with
    // four bytes size, F8 with four bytes weight.
    auto leaf = std::make_shared<Leaf>();
    leaf->on = true;
    leaf->color = Color::Blue;
    leaf->name = "x";
    auto unnamedValue = std::make_shared<Leaf>();
    // With names switched on, a number that Color does not name is written as its digits, so 9
    // becomes the text FA 01 39.
    unnamedValue->color = static_cast<Color>(9);
    struct Case {
        const char* what;
        std::optional<Bytes> bytes;
        const char* root;
    } cases[] = {
        {"booleans and enumerations as numbers", DataLoader::Serialize(leaf, With(Compression::None)),
         "00 F8 04 00 00 00 FA 01 78 F8 01 00 00 00 F9 00 00 00 00 F8 00 00 00 00"},
        {"enumerations as names", DataLoader::Serialize(leaf, With(Compression::None, true)),
         "00 FA 04 42 6C 75 65 FA 01 78 F8 01 00 00 00 F9 00 00 00 00 F8 00 00 00 00"},
        {"an unnamed enumeration value as its number text",
         DataLoader::Serialize(unnamedValue, With(Compression::None, true)),
         "00 FA 01 39 FA 00 F8 00 00 00 00 F9 00 00 00 00 F8 00 00 00 00"},
        {"a record whose members are all null", DataLoader::Serialize(std::make_shared<Holder>(), With(Compression::None)),
         "00 FF FF FF"},
        {"an empty map", DataLoader::Serialize(OrderedMap<std::string, int32_t>{}, With(Compression::None)),
         "FD 00 00 00 00"},
        {"a map in its own order",
         DataLoader::Serialize(OrderedMap<std::string, int32_t>{{"b", 1}, {"a", 2}}, With(Compression::None)),
         "FD 02 00 00 00 FA 01 62 F8 01 00 00 00 FA 01 61 F8 02 00 00 00"},
        {"a float", DataLoader::Serialize(std::vector<float>{1.5f}, With(Compression::None)),
         "FC 01 00 00 00 F9 00 00 C0 3F"},
    };
    for (auto& c : cases) {
        // Must come before the comparison, which dereferences the optional. ASSERT leaves the test
        // at once, where EXPECT would go on.
        ASSERT_TRUE(c.bytes) << c.what;
        EXPECT_EQ(RootHex(*c.bytes), c.root) << c.what;
    }

    // Enumeration names are counted for the pool like any text.
    auto twoBlue = std::make_shared<Branch>();
    // "Blue" is written for b1 and for b2. Two uses are enough to pool it, whereas the single Blue
    // in the table above was stored inline.
    auto b1 = std::make_shared<Leaf>(), b2 = std::make_shared<Leaf>();
    b1->color = b2->color = Color::Blue;
    twoBlue->children = {b1, b2};
    auto names = DataLoader::Serialize(twoBlue, With(Compression::None, true));
    auto stream = DataLoader::CreateReadStream(*names);
    DataLoader::ReadTypeTable(*stream);
    EXPECT_EQ(DataLoader::ReadStringPool(*stream), (std::vector<std::string>{"", "Blue"}));
}

TEST(DataLoaderWriter, RefusesWhatTheFormatCannotCarry) {
    // A record without a stored name could never be read back by name.
    auto unnamed = std::make_shared<Unnamed>();
    // The exception is caught by hand, not with EXPECT_THROW, because its text is checked as well.
    try {
        DataLoader::Serialize(unnamed);
        FAIL() << "no exception";
    } catch (const Error& e) {
        // rfind with start position 0 can match only at the front, so this is a "starts with"
        // check. The rest of the message is left open.
        EXPECT_EQ(std::string(e.what()).rfind("BinarySerializer: unsupported type Unnamed", 0), 0u) << e.what();
    }
    // A record that holds itself is not a tree.
    auto loop = std::make_shared<Everything>();
    // A shared_ptr to itself: following child would never end, so the writer has to notice the
    // cycle and throw.
    loop->child = loop;
    EXPECT_THROW(DataLoader::Serialize(loop), Error);
    // Breaks the cycle, which would otherwise keep the record alive for good. It also makes the
    // record writable again, so that the next check fails on the compression code alone.
    loop->child.reset();
    // An unknown compression code gives nothing.
    WriteOptions odd;
    odd.compression = static_cast<Compression>(7);
    EXPECT_FALSE(DataLoader::Serialize(loop, odd));
}

// ---- round trips ----

class DataLoaderRoundTrip : public ::testing::TestWithParam<Compression> {};

TEST_P(DataLoaderRoundTrip, EveryValueKindReadsBackEqual) {
    auto tree = MakeTree();
    // Both forms of enumerations must read back to the same tree, so the loop runs each
    // compression twice.
    for (bool names : {false, true}) {
        auto bytes = DataLoader::Serialize(tree, With(GetParam(), names));
        ASSERT_TRUE(bytes);
        // Offset 5 of the header holds the compression code. Without this check a writer that
        // ignored the option would still pass the round trip.
        EXPECT_EQ((*bytes)[5], static_cast<uint8_t>(GetParam()));
        Errors errors;
        auto back = DataLoader::Deserialize<Everything>(*bytes, errors.Options());
        ASSERT_TRUE(back);
        // The streamed front() is evaluated only when the expectation fails, that is, when there
        // is a message to show.
        EXPECT_TRUE(errors.messages.empty()) << errors.messages.front();
        EXPECT_EQ(JsonOf(back.get()), JsonOf(tree.get()));
        // Derived records come back as their own types through base pointers.
        ASSERT_EQ(back->nodes.size(), 4u);
        auto* leaf = dynamic_cast<Leaf*>(back->nodes[0].get());
        ASSERT_TRUE(leaf);
        EXPECT_EQ(leaf->size, -2.5f);
        EXPECT_EQ(leaf->color, Color::Green);
        auto* branch = dynamic_cast<Branch*>(back->nodes[1].get());
        ASSERT_TRUE(branch);
        EXPECT_TRUE(dynamic_cast<Leaf*>(branch->children[0].get()));
        EXPECT_EQ(branch->children[1], nullptr);
        // Compares addresses of type descriptions. This is stricter than a dynamic_cast to Node,
        // which a Leaf or a Branch would pass as well.
        EXPECT_EQ(&branch->children[2]->recordInfo(), &Node::Info());
        EXPECT_EQ(back->nodes[2], nullptr);
        // Empty and absent stay apart; a record reached twice comes back as two records.
        ASSERT_TRUE(back->maybe);
        EXPECT_EQ(*back->maybe, "");
        EXPECT_FALSE(back->empty);
        ASSERT_TRUE(back->tags);
        EXPECT_TRUE(back->tags->empty());
        EXPECT_NE(back->byName.at("leaf"), back->nodes[0]);
        EXPECT_EQ(back->byName.at("leaf")->name, leaf->name);
        // The cast goes through the underlying integer because 99 has no enumerator to compare
        // with.
        EXPECT_EQ(static_cast<int32_t>(back->colors[2]), 99);
        EXPECT_EQ(back->settable, 42);
    }
}

INSTANTIATE_TEST_SUITE_P(Compressions, DataLoaderRoundTrip,
                         ::testing::Values(Compression::None, Compression::Zlib, Compression::Deflate),
                         [](const auto& info) {
                             // Supplies the suffix of the test names in place of a running index.
                             // GoogleTest requires these names to be unique and to hold only
                             // letters and digits.
                             switch (info.param) {
                                 case Compression::None: return std::string("None");
                                 case Compression::Zlib: return std::string("Zlib");
                                 default: return std::string("Deflate");
                             }
                         });

TEST(DataLoaderRoundTrip, ListsAndMapsAsRoots) {
    // The value "12" is used twice, so it is pooled and both entries have to resolve to the same
    // text. The root is a map here, with no record and hence no type entry needed.
    OrderedMap<std::string, std::string> constants{{"constants_version", "12"}, {"a", "12"}};
    auto bytes = DataLoader::Serialize(constants, With(Compression::Deflate));
    auto back = DataLoader::Deserialize<OrderedMap<std::string, std::string>>(*bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, constants);
    // Integer keys must come back as integers. std::map sorts them, so the order in the
    // initializer plays no part.
    std::map<int32_t, std::string> table{{5, "cmd-5"}, {1, "cmd-1"}};
    auto t = DataLoader::Deserialize<std::map<int32_t, std::string>>(*DataLoader::Serialize(table));
    EXPECT_EQ(*t, table);
    std::vector<std::vector<int32_t>> nested{{1}, {2, 3}, {}};
    EXPECT_EQ(*DataLoader::Deserialize<std::vector<std::vector<int32_t>>>(*DataLoader::Serialize(nested)), nested);
}

TEST(DataLoaderRoundTrip, PoolReferenceWidthFollowsThePoolSize) {
    struct Case {
        // The cases sit on both sides of each step: 255 pooled texts need references of 1 byte,
        // 256 need 2, 65535 still 2, and 65536 need 4. The size of the pool decides the width, not
        // the value of the single index.
        size_t texts;
        size_t width;
    } cases[] = {{255, 1}, {256, 2}, {65535, 2}, {65536, 4}};
    for (auto c : cases) {
        // Every text twice, so all of them are pooled.
        std::vector<std::string> words;
        for (size_t i = 0; i < c.texts; ++i) words.push_back("w" + std::to_string(i));
        for (size_t i = 0; i < c.texts; ++i) words.push_back("w" + std::to_string(i));
        // No compression, so that the remaining byte count can be predicted. With 255 texts there
        // are 510 words of 2 bytes, plus 5 for the list's tag and count, which makes 1025; with
        // 256 texts it is 512 words of 3 bytes plus 5, or 1541.
        auto bytes = DataLoader::Serialize(words, With(Compression::None));
        ASSERT_TRUE(bytes);
        auto stream = DataLoader::CreateReadStream(*bytes);
        DataLoader::ReadTypeTable(*stream);
        ASSERT_EQ(DataLoader::ReadStringPool(*stream).size(), c.texts);
        // The list's tag and count, then one tag and one reference per word.
        EXPECT_EQ(stream->Remaining(), 5 + words.size() * (1 + c.width)) << c.texts;
        auto back = DataLoader::Deserialize<std::vector<std::string>>(*bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, words) << c.texts;
    }
}

// 126 numbered record types plus the holder make 127; one more makes 128.
template <int N>
struct Numbered : Record {
    int32_t n = N;
    // Each N gets its own function-local static, built on first use and kept at one address from
    // then on. The address therefore identifies the type, and the test below compares it.
    static const RecordInfo& Info() {
        static const RecordInfo* info = detail::MakeRecordInfo<Numbered<N>>(
            "Test.Storage.Numbered" + std::to_string(N), "Numbered", Record::Info(),
            [](RecordBuilder<Numbered<N>>& r) { r.field("n", &Numbered<N>::n); });
        return *info;
    }
    // Answers with the run-time type when asked through a Record pointer, which is all that the
    // list in Many offers.
    const RecordInfo& recordInfo() const override { return Info(); }
};
struct Many : Record {
    std::vector<std::shared_ptr<Record>> items;
    PLAYER_RECORD(Many)
};
PLAYER_DEFINE_RECORD(Many, "Test.Storage.Many", Record) { r.field("items", &Many::items); }

template <int... N>
std::shared_ptr<Many> MakeMany(std::integer_sequence<int, N...>) {
    // The first fold registers the types, so that names in a file can be resolved to them; the
    // second appends one record per type. A fold over the comma operator runs left to right, so
    // the element at index i is a Numbered<i>.
    auto m = std::make_shared<Many>();
    (RecordRegistry::Register(Numbered<N>::Info()), ...);
    (m->items.push_back(std::make_shared<Numbered<N>>()), ...);
    return m;
}

TEST(DataLoaderTypes, AtMost127RecordTypesAreWrittenAndRead) {
    // The sequence runs from 0 to 125, so there are 126 record types, and Many itself is the
    // 127th.
    auto m127 = MakeMany(std::make_integer_sequence<int, 126>());
    auto bytes = DataLoader::Serialize(m127, With(Compression::Deflate));
    ASSERT_TRUE(bytes);
    Errors errors;
    auto back = DataLoader::Deserialize<Many>(*bytes, errors.Options());
    ASSERT_TRUE(back);
    EXPECT_TRUE(errors.messages.empty());
    ASSERT_EQ(back->items.size(), 126u);
    // The static_cast relies on the order that MakeMany keeps. The next line confirms that the
    // element really has that type.
    EXPECT_EQ(static_cast<Numbered<125>*>(back->items[125].get())->n, 125);
    EXPECT_EQ(&back->items[125]->recordInfo(), &Numbered<125>::Info());

    // One type more makes 128, and the writer returns an empty result. It does not throw here,
    // unlike for a record without a stored name or a cycle.
    auto m128 = MakeMany(std::make_integer_sequence<int, 127>());
    EXPECT_FALSE(DataLoader::Serialize(m128));

    // A file whose table holds 128 entries is refused before anything else is read.
    Payload p;
    // The count is followed by 128 complete entries, an empty pool and a null root. Apart from its
    // number of types the payload is well formed, so the limit alone causes the refusal.
    p.I32(128);
    for (int i = 0; i < 128; ++i) p.Type("Test.Storage.Numbered" + std::to_string(i), {"n"});
    p.I32(0).Null();
    Errors refused;
    EXPECT_EQ(DataLoader::Deserialize<Many>(Container(p.bytes), refused.Options()), nullptr);
    EXPECT_EQ(refused.messages, (std::vector<std::string>{"unimplemented extended types 128 > 127\n"}));
    // The untyped reading keeps the same limit: with 250 entries the tags of the value kinds (248 and up)
    // would name records, and an int32 of 5 would come back as one.
    for (int count : {128, 250}) {
        Payload q;
        // With 250 entries the tag F8, which is 248, would also be a valid type index, so Int(5)
        // could be taken for a record of entry 248. A limit of 127 keeps type indexes and value
        // tags apart.
        q.I32(count);
        for (int i = 0; i < count; ++i) q.Type("Test.Storage.Numbered" + std::to_string(i), {"n"});
        q.I32(0).Int(5);
        Errors untyped;
        EXPECT_TRUE(DataLoader::Deserialize(Container(q.bytes), untyped.Options()).IsNull()) << count;
        EXPECT_EQ(untyped.messages,
                  (std::vector<std::string>{"unimplemented extended types " + std::to_string(count) + " > 127\n"}));
    }
    // 127 entries still read untyped, the last one included.
    Payload q;
    q.I32(127);
    for (int i = 0; i < 127; ++i) q.Type("Test.Storage.Numbered" + std::to_string(i), {"n"});
    // The root is tag 126, the highest index in a table of 127 entries, and the integer after it
    // is that record's only member.
    q.I32(0).U8(126).Int(5);
    auto loose = DataLoader::Deserialize(Container(q.bytes));
    ASSERT_TRUE(loose.Find("$type"));
    EXPECT_EQ(*loose.Find("$type")->AsString(), "Test.Storage.Numbered126");
    EXPECT_EQ(*loose.Find("n")->AsInt(), 5);
}

// ---- the reader ----

// A file with one type entry for Everything naming `members`, an empty pool and the values that follow.
Bytes EverythingFile(std::initializer_list<std::string_view> members, const Payload& values) {
    // I32 writes a bare number, as used for the counts, while Int writes a tagged value. The final
    // U8(0) is the tag of the root record, which refers to the one type entry.
    Payload p;
    p.I32(1).Type("Test.Storage.Everything", members).I32(0).U8(0);
    // Appended without any separator: the values must match the members in number and order,
    // because the reader pairs them by position.
    p.bytes.insert(p.bytes.end(), values.bytes.begin(), values.bytes.end());
    return Container(p.bytes);
}

TEST(DataLoaderReader, MembersByNameExtraOnesSkippedMissingOnesKeepTheirDefaults) {
    Payload v;
    // Read against the four names: Int(1) belongs to "retired", the lists {{1}, {}} to "grid",
    // "hello" to "text" and the map to "gone". Values of unknown members still have to be decoded
    // in full, as nothing else tells where the next one starts.
    v.Int(1).List(2).List(1).Int(1).List(0).Str("hello").Map(1).Str("k").Int(2);
    Errors errors;
    auto e = DataLoader::Deserialize<Everything>(EverythingFile({"retired", "grid", "text", "gone"}, v),
                                                errors.Options());
    ASSERT_TRUE(e);
    EXPECT_TRUE(errors.messages.empty());
    EXPECT_EQ(e->text, "hello");
    EXPECT_EQ(e->number, 7);  // the constructor's value
    EXPECT_EQ(e->grid, (std::vector<std::vector<int32_t>>{{1}, {}}));
    // Bytes after the root are ignored.
    Payload more = v;
    more.Int(99).Str("trailing");
    EXPECT_TRUE(DataLoader::Deserialize<Everything>(EverythingFile({"retired", "grid", "text", "gone"}, more)));
}

TEST(DataLoaderReader, ValuesFitTheirMembers) {
    // Converting a float to an integer cuts toward zero, so 2.9 gives 2 and -2.9 gives -2. Large
    // finite values stop at the ends of the range: 3e9 gives INT32_MAX and -3e9 gives INT32_MIN.
    // Infinity gives INT32_MIN even though it is positive, and NaN gives 0.
    const float inf = std::numeric_limits<float>::infinity();
    // A row states what one value does to one member and which message it causes. A refused value
    // leaves the old one in place, as number staying 7 shows, while a null text is accepted and
    // clears the default.
    struct Case {
        const char* member;
        // Record tags are checked against the table, which has one entry in these files. So 1 and
        // 200 name no type, and like 254 they give a null child without a message. Tag 0 starts a
        // nested Everything that needs its own two members, here a null child and an empty list of
        // colors.
        Payload value;
        // In maps the first value of a repeated key wins: "k" with 1 and then 2 keeps 1. A pair
        // with a null key is dropped, and later pairs are still read. Both cases report "Int32 to
        // Int32", although the value's type is not the problem.
        std::function<bool(const Everything&)> check;
        const char* error;  // "" for none
    } cases[] = {
        {"flag", Payload().Int(5), [](auto& e) { return e.flag; }, ""},
        {"flag", Payload().Int(0), [](auto& e) { return !e.flag; }, ""},
        {"flag", Payload().Int(-3), [](auto& e) { return !e.flag; }, ""},
        {"flag", Payload().Float(1), [](auto& e) { return !e.flag; }, "Invalid cast: Single to Boolean in flag"},
        {"number", Payload().Float(2.9f), [](auto& e) { return e.number == 2; }, ""},
        {"number", Payload().Float(-2.9f), [](auto& e) { return e.number == -2; }, ""},
        {"number", Payload().Float(3e9f), [](auto& e) { return e.number == INT32_MAX; }, ""},
        {"number", Payload().Float(-3e9f), [](auto& e) { return e.number == INT32_MIN; }, ""},
        {"number", Payload().Float(inf), [](auto& e) { return e.number == INT32_MIN; }, ""},
        {"number", Payload().Float(std::nanf("")), [](auto& e) { return e.number == 0; }, ""},
        {"number", Payload().Str("12"), [](auto& e) { return e.number == 7; }, "Invalid cast: String to Int32 in number"},
        {"number", Payload().Null(), [](auto& e) { return e.number == 7; }, "Invalid cast:  to Int32 in number"},
        {"ratio", Payload().Int(3), [](auto& e) { return e.ratio == 3.0f; }, ""},
        {"color", Payload().Int(4), [](auto& e) { return e.color == Color::Blue; }, ""},
        {"color", Payload().Int(3), [](auto& e) { return static_cast<int32_t>(e.color) == 3; }, ""},
        {"color", Payload().Str("blue"), [](auto& e) { return e.color == Color::Blue; }, ""},
        {"color", Payload().Str("RED"), [](auto& e) { return e.color == Color::Red; }, ""},
        {"color", Payload().Str("Green, Blue"), [](auto& e) { return static_cast<int32_t>(e.color) == 5; }, ""},
        {"color", Payload().Str("4"), [](auto& e) { return e.color == Color::Blue; }, ""},
        {"text", Payload().Null(), [](auto& e) { return e.text.empty(); }, ""},
        {"text", Payload().Int(1), [](auto& e) { return e.text == "default"; }, "Invalid cast: Int32 to String in text"},
        {"maybe", Payload().Str("x"), [](auto& e) { return e.maybe == "x"; }, ""},
        {"child", Payload().U8(254), [](auto& e) { return !e.child; }, ""},
        {"child", Payload().U8(200), [](auto& e) { return !e.child; }, ""},
        {"child", Payload().U8(1), [](auto& e) { return !e.child; }, ""},
        {"child", Payload().U8(0).Null().List(0), [](auto& e) { return e.child && e.child->colors.empty(); }, ""},
        {"words", Payload().List(3).Str("a").Int(1).Null(),
         [](auto& e) { return e.words == std::vector<std::string>{"a", "", ""}; }, "Invalid cast: Int32 to String in list"},
        {"words", Payload().List(-1),
         [](auto& e) { return e.words.empty(); }, "Unable to instantiate array of type System.String"},
        {"words", Payload().List(0), [](auto& e) { return e.words.empty(); }, ""},
        {"tags", Payload().List(-1), [](auto& e) { return !e.tags; }, "Unable to instantiate array of type System.String"},
        {"tags", Payload().List(0), [](auto& e) { return e.tags && e.tags->empty(); }, ""},
        {"child", Payload().List(1).Int(1),
         [](auto& e) { return !e.child; }, "Array deserialisation failed: Everything is not an array nor list"},
        {"ordered", Payload().List(1).Str("k"),
         [](auto& e) { return e.ordered.empty(); }, "Unable to instantiate array of type System.String"},
        {"words", Payload().Map(1).Str("k").Int(1),
         [](auto& e) { return e.words.empty(); }, "Dictionary deserialisation failed: List`1 is not a dictionary"},
        {"ordered", Payload().Map(2).Str("k").Int(1).Str("k").Int(2),
         [](auto& e) { return e.ordered.size() == 1 && e.ordered.at("k") == 1; },
         "Invalid cast: Int32 to Int32 in dictionary"},
        {"ordered", Payload().Map(2).Null().Int(1).Str("j").Int(2),
         [](auto& e) { return e.ordered.size() == 1 && e.ordered.at("j") == 2; },
         "Invalid cast: Int32 to Int32 in dictionary"},
        {"ordered", Payload().Map(1).Str("k").Str("v"),
         [](auto& e) { return e.ordered.empty(); }, "Invalid cast: String to Int32 in dictionary"},
        {"ordered", Payload().Map(-4), [](auto& e) { return e.ordered.empty(); }, ""},
        {"switches", Payload().Map(2).Str("a").Int(1).Str("b").Int(0),
         [](auto& e) { return e.switches.at("a") && !e.switches.at("b"); }, ""},
        {"settable", Payload().Int(9), [](auto& e) { return e.settable == 9; }, ""},
    };
    for (auto& c : cases) {
        // The member is followed by another, which must still decode.
        Payload values = c.value;
        // A list holding 4 is read into colors as Blue. If a refused value were left partly
        // unread, this read would start at the wrong byte, so the check on colors covers the
        // stream position after each case.
        values.List(1).Int(4);
        Errors errors;
        auto e = DataLoader::Deserialize<Everything>(EverythingFile({c.member, "colors"}, values), errors.Options());
        // The member name and the hex of its value identify the row in a failure, since several
        // rows use the same member.
        std::string what = std::string(c.member) + " " + Hex(c.value.bytes);
        ASSERT_TRUE(e) << what;
        EXPECT_TRUE(c.check(*e)) << what;
        EXPECT_EQ(e->colors, std::vector<Color>{Color::Blue}) << what;
        // Tests the first character, so an empty C string takes the other branch and requires
        // silence.
        if (*c.error) {
            EXPECT_EQ(errors.messages, (std::vector<std::string>{c.error})) << what;
        } else {
            EXPECT_TRUE(errors.messages.empty()) << what << ": " << errors.messages.front();
        }
    }
}

TEST(DataLoaderReader, RecordsOfWrongTypesAreRefusedWhereTheyStand) {
    Payload p;
    p.I32(2).Type("Test.Storage.Everything", {"child", "nodes"}).Type("Test.Storage.Node", {"name"}).I32(0);
    // The tree in full: the root's child is a Node named "n", which does not fit, and nodes holds
    // an Everything with two null members, which does not fit either, followed by a Node named
    // "m". Refused records are consumed with their members, and that is why "m" is still found.
    p.U8(0).U8(1).Str("n").List(2).U8(0).Null().Null().U8(1).Str("m");
    Errors errors;
    auto e = DataLoader::Deserialize<Everything>(Container(p.bytes), errors.Options());
    ASSERT_TRUE(e);
    EXPECT_FALSE(e->child);
    ASSERT_EQ(e->nodes.size(), 2u);
    EXPECT_EQ(e->nodes[0], nullptr);
    EXPECT_EQ(e->nodes[1]->name, "m");
    EXPECT_EQ(errors.messages, (std::vector<std::string>{"Invalid cast: Node to Everything in child",
                                                         "Invalid cast: Everything to Node in list"}));
    // A root of another type.
    Errors root;
    // At the root a misfit leaves the whole result empty, and the message has no "in ..." part
    // because there is no member or list to name.
    EXPECT_FALSE(DataLoader::Deserialize<Leaf>(*DataLoader::Serialize(std::make_shared<Node>()), root.Options()));
    EXPECT_EQ(root.messages, (std::vector<std::string>{"Invalid cast: Node to Leaf"}));
    Errors number;
    EXPECT_FALSE(DataLoader::Deserialize<Node>(*DataLoader::Serialize(int32_t{5}), number.Options()));
    EXPECT_EQ(number.messages, (std::vector<std::string>{"Invalid cast: Int32 to Node"}));
    // A derived record is a base record.
    EXPECT_TRUE(DataLoader::Deserialize<Node>(*DataLoader::Serialize(std::make_shared<Leaf>())));
}

TEST(DataLoaderReader, TypesAreFoundOnlyInTheRegistryThenThroughTheFactory) {
    Payload p;
    // A name that no record here is registered under, with the member names of Node, so a record
    // supplied by the factory can take the values directly.
    p.I32(1).Type("Old.Names.Node", {"name", "weight"}).I32(0).U8(0).Str("n").Int(3);
    Bytes file = Container(p.bytes);

    Errors unknown;
    EXPECT_FALSE(DataLoader::Deserialize<Node>(file, unknown.Options()));
    EXPECT_EQ(unknown.messages, (std::vector<std::string>{"type not found: Old.Names.Node"}));

    Errors mapped;
    auto options = mapped.Options();
    std::vector<std::string> asked;
    // Notes the names it is asked for. The later comparison with a single element shows that one
    // record leads to one call.
    options.createInstance = [&](const std::string& name) -> std::shared_ptr<Record> {
        asked.push_back(name);
        return std::make_shared<Node>();
    };
    auto node = DataLoader::Deserialize<Node>(file, options);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->name, "n");
    EXPECT_EQ(node->weight, 3);
    EXPECT_EQ(asked, (std::vector<std::string>{"Old.Names.Node"}));
    EXPECT_TRUE(mapped.messages.empty());

    Errors skipped;
    // Assigning new options also discards the previous factory, so the next one starts with its
    // own message list.
    options = skipped.Options();
    // A null from the factory means "leave this out": the result is empty, as for an unknown type,
    // but nothing is reported.
    options.createInstance = [](const std::string&) { return nullptr; };
    EXPECT_FALSE(DataLoader::Deserialize<Node>(file, options));
    EXPECT_TRUE(skipped.messages.empty());

    // A factory's failure ends the read.
    options.createInstance = [](const std::string&) -> std::shared_ptr<Record> { throw Error("factory broke"); };
    EXPECT_THROW(DataLoader::Deserialize<Node>(file, options), Error);

    // A registered record that cannot be created (an abstract one) is not found either.
    Payload a;
    a.I32(1).Type("Data.AnalyticsData", {"id"}).I32(0).U8(0).Str("x");
    Errors abstract;
    EXPECT_FALSE(DataLoader::Deserialize<Record>(Container(a.bytes), abstract.Options()));
    EXPECT_EQ(abstract.messages, (std::vector<std::string>{"type not found: Data.AnalyticsData"}));
}

// Two records that a factory may give for one retired name; their members lie at different places.
struct SmallThing : Record {
    std::shared_ptr<Record> child;
    std::string text;
    PLAYER_RECORD(SmallThing)
};
struct BigThing : Record {
    std::shared_ptr<Record> child;
    // Pushes text to a different offset than in SmallThing. Member positions remembered for one
    // type and then used on the other would read or write the wrong memory.
    char padding[512] = {};
    std::string text;
    PLAYER_RECORD(BigThing)
};
PLAYER_DEFINE_RECORD(SmallThing, "Test.Storage.SmallThing", Record) {
    r.field("child", &SmallThing::child).field("text", &SmallThing::text);
}
PLAYER_DEFINE_RECORD(BigThing, "Test.Storage.BigThing", Record) {
    r.field("child", &BigThing::child).field("text", &BigThing::text);
}

TEST(DataLoaderReader, AFactoryMayGiveRecordsOfSeveralTypesForOneName) {
    // The outer record and the one nested in it share a type entry; the factory makes them of two types.
    Payload p;
    p.I32(1).Type("Old.Thing", {"child", "text"}).I32(0);
    // The nesting in bytes: tag 0 opens the outer record, whose child is again tag 0 with a null
    // child and the text "inner"; "outer" is then the outer record's own text. The outer record's
    // reading is thus interrupted by one of another type and has to resume with its own members.
    p.U8(0).U8(0).Null().Str("inner").Str("outer");
    ReadOptions options;
    int made = 0;
    options.createInstance = [&](const std::string&) -> std::shared_ptr<Record> {
        // The counter shows the order of creation: the outer record is asked for first, before its
        // members are read, so it becomes the SmallThing and the nested one the BigThing.
        if (made++ == 0) return std::make_shared<SmallThing>();
        return std::make_shared<BigThing>();
    };
    auto outer = DataLoader::Deserialize<SmallThing>(Container(p.bytes), options);
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->text, "outer");
    auto* inner = dynamic_cast<BigThing*>(outer->child.get());
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->text, "inner");
}

TEST(DataLoaderReader, EnumerationNamesReadBackInAnyLetterCase) {
    auto leaf = std::make_shared<Leaf>();
    leaf->color = Color::Blue;
    auto bytes = DataLoader::Serialize(leaf, With(Compression::Zlib, true));
    EXPECT_EQ(DataLoader::Deserialize<Leaf>(*bytes)->color, Color::Blue);
    // The last spelling has a space on both sides, which the reader trims off before it compares.
    for (const char* text : {"blue", "BLUE", "bLuE", " Blue "}) {
        Payload p;
        p.I32(1).Type("Test.Storage.Leaf", {"color"}).I32(0).U8(0).Str(text);
        EXPECT_EQ(DataLoader::Deserialize<Leaf>(Container(p.bytes))->color, Color::Blue) << text;
    }
    // A name the enumeration lacks ends the whole read.
    Payload bad;
    // Compare the refused values above, which cost one member and a message: an unknown
    // enumeration name throws, and no partly filled Leaf is returned.
    bad.I32(1).Type("Test.Storage.Leaf", {"color"}).I32(0).U8(0).Str("Purple");
    EXPECT_THROW(DataLoader::Deserialize<Leaf>(Container(bad.bytes)), Error);
}

TEST(DataLoaderReader, HeaderProblemsGiveNothingAndSayWhy) {
    Bytes good = *DataLoader::Serialize(std::vector<int32_t>{1}, With(Compression::None));
    // Returns a changed copy and leaves good as it is, so each row differs from a valid file in
    // one byte. Offset 0 lies in the magic, 4 is the version and 5 the compression code.
    auto with = [&](size_t at, uint8_t value) {
        Bytes b = good;
        b[at] = value;
        return b;
    };
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    } cases[] = {
        {"empty", {}, "unsupported format"},
        {"seven bytes", Bytes(good.begin(), good.begin() + 7), "unsupported format"},
        {"another magic", with(0, 'X'), "unsupported format"},
        {"version 0", with(4, 0), "unsupported version 0"},
        {"version 3", with(4, 3), "unsupported version 3"},
        {"compression 7", with(5, 7), "unsupported compression 7"},
    };
    for (auto& c : cases) {
        Errors errors;
        EXPECT_FALSE(DataLoader::Deserialize<std::vector<int32_t>>(c.bytes, errors.Options())) << c.what;
        EXPECT_EQ(errors.messages, (std::vector<std::string>{c.message})) << c.what;
        Errors loose;
        // The untyped reading has to give the same message, and its sign of failure is a null
        // value where the typed one returns an empty result.
        EXPECT_TRUE(DataLoader::Deserialize(c.bytes, loose.Options()).IsNull()) << c.what;
        EXPECT_EQ(loose.messages, (std::vector<std::string>{c.message})) << c.what;
    }
    // Absent bytes are no error.
    Errors none;
    EXPECT_FALSE(DataLoader::Deserialize<std::vector<int32_t>>(std::nullopt, none.Options()));
    EXPECT_TRUE(none.messages.empty());
    // Without onError the results are the same, silently.
    EXPECT_FALSE(DataLoader::Deserialize<std::vector<int32_t>>(with(4, 3)));
    // A version-2 header cut short is damage.
    EXPECT_THROW(DataLoader::Deserialize<std::vector<int32_t>>(Bytes(good.begin(), good.begin() + 10)), Error);
    // Version 1: the payload right after the version byte.
    auto v1 = storagetest::VersionOne(PayloadOf(good));
    EXPECT_EQ(*DataLoader::Deserialize<std::vector<int32_t>>(v1), std::vector<int32_t>{1});
}

TEST(DataLoaderReader, APayloadMustMatchItsDeclaredLengthAndChecksum) {
    Payload p;
    // This payload has 28 bytes: 8 for the two counts, 5 for the list's tag and count, and 15 for
    // three integers.
    p.I32(0).I32(0).List(3).Int(1).Int(2).Int(3);
    for (uint8_t compression : {0, 1, 2}) {
        Bytes good = Container(p.bytes, compression);
        // Proves the undamaged file readable first, so that the failures below come from the
        // damage. The cast to int makes the stream print a number where a uint8_t would print a
        // character.
        ASSERT_TRUE(DataLoader::Deserialize<std::vector<int32_t>>(good)) << int(compression);
        auto changed = [&](size_t at, int delta) {
            Bytes b = good;
            // The cast wraps at 256, so adding 1 to FF gives 00. The byte differs from the
            // original for either delta used.
            b[at] = static_cast<uint8_t>(b[at] + delta);
            return b;
        };
        Bytes cut(good.begin(), good.end() - 3);
        Bytes huge = good;
        // The length field is little-endian at offsets 6 to 9, so these bytes give 0x7FFFFFFF, or
        // 2147483647. The reader has to turn this down as an ordinary mismatch.
        huge[6] = 0xFF, huge[7] = 0xFF, huge[8] = 0xFF, huge[9] = 0x7F;
        Bytes negative = good;
        // Sets the highest byte of the length, and with it the sign bit of a 32-bit number.
        negative[9] = 0x80;
        std::vector<std::pair<const char*, Bytes>> damaged = {
            {"checksum", changed(10, 1)},     {"length plus one", changed(6, 1)}, {"length minus one", changed(6, -1)},
            {"last byte", changed(good.size() - 1, 1)}, {"cut", cut}, {"huge length", huge},
            {"negative length", negative},
        };
        for (auto& [what, bytes] : damaged) {
            Errors errors;
            EXPECT_FALSE(DataLoader::Deserialize<std::vector<int32_t>>(bytes, errors.Options()))
                << what << " " << int(compression);
            EXPECT_EQ(errors.messages, (std::vector<std::string>{"unable to decompress data"}))
                << what << " " << int(compression);
        }
        // What follows the stream is not part of it.
        Bytes longer = good;
        longer.push_back(0x42);
        EXPECT_TRUE(DataLoader::Deserialize<std::vector<int32_t>>(longer)) << int(compression);
    }
    // A stream that inflates past its declared length is refused without inflating it all.
    Bytes zeros(1 << 20, 0);
    // One MiB of zeros packs into a small stream. The header is then changed to declare 16 bytes,
    // 10 00 00 00, so the output exceeds the declared length almost at once.
    Bytes bomb = Container(zeros, 1);
    bomb[6] = 0x10, bomb[7] = 0x00, bomb[8] = 0x00, bomb[9] = 0x00;
    Errors errors;
    EXPECT_FALSE(DataLoader::Deserialize<std::vector<int32_t>>(bomb, errors.Options()));
    EXPECT_EQ(errors.messages, (std::vector<std::string>{"unable to decompress data"}));
}

TEST(DataLoaderReader, DamagedPayloadsEndTheCallWithAnError) {
    auto tree = MakeTree();
    // Taken uncompressed, so that a cut removes values and does not merely damage a compressed
    // stream.
    Bytes whole = PayloadOf(*DataLoader::Serialize(tree, With(Compression::None)));
    std::vector<std::pair<std::string, Bytes>> cases;
    // Cut at every length: each must fail cleanly or (never) decode.
    for (size_t n : {size_t{0}, size_t{3}, size_t{4}, whole.size() / 3, whole.size() / 2, whole.size() - 1})
        cases.push_back({"cut at " + std::to_string(n), Bytes(whole.begin(), whole.begin() + static_cast<long>(n))});
    cases.push_back({"negative type count", Payload().I32(-1).bytes});
    cases.push_back({"negative pool count", Payload().I32(0).I32(-5).Null().bytes});
    cases.push_back({"huge pool count", Payload().I32(0).I32(INT32_MAX).Null().bytes});
    // The pool holds one text, so 0 is the only valid index. Tag 251 refers to the pool, and the 1
    // after it is one past the end.
    cases.push_back({"pool index past the pool", Payload().I32(0).I32(1).Text("a").U8(251).U8(1).bytes});
    cases.push_back({"malformed text length",
                     Payload().I32(0).I32(0).U8(250).U8(0x80).U8(0x80).U8(0x80).U8(0x80).U8(0x80).U8(1).bytes});
    // Claims 127 bytes of text where only one follows.
    cases.push_back({"text longer than the data", Payload().I32(0).I32(0).U8(250).U8(0x7F).U8('a').bytes});
    // The count promises over two billion elements and the data holds one, so the count cannot be
    // relied on when reserving memory.
    cases.push_back({"huge list", Payload().I32(0).I32(0).List(INT32_MAX).Int(1).bytes});
    cases.push_back({"huge map", Payload().I32(0).I32(0).Map(INT32_MAX).Int(1).Int(1).bytes});
    Payload deep;
    deep.I32(0).I32(0);
    // Apart from its depth this input is well formed. Decoding follows the nesting, so without a
    // limit on depth the input would decide how much stack is used.
    for (int i = 0; i < 5000; ++i) deep.List(1);
    deep.Int(1);
    cases.push_back({"lists nested 5000 deep", deep.bytes});
    Payload deepRecords;
    deepRecords.I32(1).Type("Test.Storage.Everything", {"child"}).I32(0);
    // Each 0 opens an Everything whose only listed member is child, so the chain continues until
    // the null at its end. Records need the depth limit just as lists do.
    for (int i = 0; i < 5000; ++i) deepRecords.U8(0);
    deepRecords.Null();
    cases.push_back({"records nested 5000 deep", deepRecords.bytes});
    for (auto& [what, payload] : cases) {
        // Container writes a header that matches the damaged payload. The length and checksum
        // tests therefore pass, and the decoder itself has to find the fault.
        Bytes file = Container(payload);
        // These are thrown even with no onError set, unlike header problems, which return an empty
        // result.
        EXPECT_THROW(DataLoader::Deserialize<Everything>(file), Error) << what;
        EXPECT_THROW(DataLoader::Deserialize(file), Error) << what;
    }
    // A type count past the limit is refused before the table is read, by both readings.
    Bytes huge = Container(Payload().I32(INT32_MAX).I32(0).bytes);
    Errors typed, untyped;
    EXPECT_FALSE(DataLoader::Deserialize<Everything>(huge, typed.Options()));
    EXPECT_TRUE(DataLoader::Deserialize(huge, untyped.Options()).IsNull());
    EXPECT_EQ(typed.messages, (std::vector<std::string>{"unimplemented extended types 2147483647 > 127\n"}));
    EXPECT_EQ(untyped.messages, typed.messages);
}

TEST(DataLoaderReader, TheUntypedReadingGivesMapsListsAndPlainValues) {
    auto leaf = std::make_shared<Leaf>();
    leaf->name = "x";
    leaf->size = 1.5f;
    auto branch = std::make_shared<Branch>();
    branch->children = {leaf, nullptr};
    branch->weight = -4;
    auto value = DataLoader::Deserialize(*DataLoader::Serialize(branch, With(Compression::Deflate, true)));
    auto* map = value.AsMap();
    ASSERT_TRUE(map);
    // The type name comes first in the map under "$type", ahead of the members, so it can be read
    // without a search.
    EXPECT_EQ(*map->front().key.AsString(), "$type");
    EXPECT_EQ(*map->front().value.AsString(), "Test.Storage.Branch");
    EXPECT_EQ(*value.Find("weight")->AsInt(), -4);
    auto* children = value.Find("children")->AsList();
    ASSERT_EQ(children->size(), 2u);
    // The file was written with names, so the color is text here. The untyped reading has no
    // member type that could turn it back into a number.
    EXPECT_EQ(*(*children)[0].Find("color")->AsString(), "Red");
    EXPECT_EQ(*(*children)[0].Find("size")->AsFloat(), 1.5f);
    EXPECT_TRUE((*children)[1].IsNull());
    auto labels = DataLoader::Deserialize(*DataLoader::Serialize(std::map<int32_t, std::string>{{2, "b"}}));
    ASSERT_TRUE(labels.AsMap());
    // Keys keep their kind: an integer key stays an integer and does not become text, as it would
    // in JSON.
    EXPECT_EQ(*labels.AsMap()->front().key.AsInt(), 2);
    EXPECT_EQ(*labels.AsMap()->front().value.AsString(), "b");
}

TEST(DataLoaderReader, IllFormedUtf8InTextsIsReplaced) {
    Payload p;
    // The literal is split because a hex escape takes in all hex digits that follow, and "b" is
    // one; "\xFFb" would be a single escape. FF cannot occur in UTF-8.
    p.I32(0).I32(0).List(1).Str("a\xFF" "b");
    auto words = DataLoader::Deserialize<std::vector<std::string>>(Container(p.bytes));
    ASSERT_TRUE(words);
    // The one bad byte becomes U+FFFD, encoded as EF BF BD, and the letters on both sides stay.
    // The text grows from 3 bytes to 5, so its length in memory need not match the length in the
    // file.
    EXPECT_EQ((*words)[0], "a\xEF\xBF\xBD" "b");
}

}  // namespace player::storage_records
