// The generic record formatters, driven by record declarations: nesting, zero values, gaps, written-only
// members, wide records, and untrusted input (truncation, depth, counts).

#include "wire/RecordFormatter.h"

#include <gtest/gtest.h>

#include "wire/ResolverChain.h"

namespace player::wire_records {

// Calm is the zero value, which a missing key must give, while Defaults starts at Angry so that
// the two can be told apart.
enum class Mood : int32_t { Calm = 0, Angry = 2 };
const EnumInfo& DescribeEnum(Mood) {
    static const EnumInfo info{"Mood", "Test.WireMood", {{"Calm", 0}, {"Angry", 2}}};
    return info;
}

// Nodes hold further nodes in three ways, through a list, a pointer and a map, so one type
// exercises every kind of nesting. A null pointer ends each branch.
struct Node : Record {
    int32_t value = 0;
    std::optional<std::string> name;
    std::vector<std::shared_ptr<Node>> children;
    std::shared_ptr<Node> next;
    OrderedMap<std::string, std::shared_ptr<Node>> named;
    float weight = 0;
    PLAYER_RECORD(Node)
};
PLAYER_DEFINE_RECORD(Node, "", Record) {
    // The record is written as a map from these texts to the member values. A reader finds members
    // by key and can tell which ones were missing.
    r.wireMap({{"value", &Node::value},
               {"name", &Node::name},
               {"children", &Node::children},
               {"next", &Node::next},
               {"named", &Node::named},
               {"weight", &Node::weight}});
}

// Each member starts with something other than its type's zero value, so a test can see whether
// the reader set it or left the constructor's value.
struct Defaults : Record {
    int32_t n = 5;
    bool b = true;
    std::string s = "x";
    std::vector<int32_t> list{1};
    float f = 2.5f;
    Mood mood = Mood::Angry;
    std::shared_ptr<Node> node = std::make_shared<Node>();
    std::optional<std::vector<std::string>> tags = std::vector<std::string>{"t"};
    int32_t notOnWire = 9;
    PLAYER_RECORD(Defaults)
};
PLAYER_DEFINE_RECORD(Defaults, "", Record) {
    // Declared as a member but given no wire entry, so reading leaves it at 9.
    r.field("notOnWire", &Defaults::notOnWire);
    r.wireMap({{"n", &Defaults::n},
               {"b", &Defaults::b},
               {"s", &Defaults::s},
               {"list", &Defaults::list},
               {"f", &Defaults::f},
               {"mood", &Defaults::mood},
               {"node", &Defaults::node},
               {"tags", &Defaults::tags}});
}

// Positions 0, 1 and 3: position 2 is a gap; the code at 1 is fixed by the constructor.
struct Gapped : Record {
    int32_t a = 0;
    // The reader drops whatever arrives at this position, so the value stays "C" on every decoded
    // record.
    std::optional<std::string> code = "C";
    int32_t c = 0;
    PLAYER_RECORD(Gapped)
};
PLAYER_DEFINE_RECORD(Gapped, "", Record) {
    // The number is the array position, and the entries need not be listed in that order. The
    // highest position is 3, so four elements are written, with nil at position 2.
    r.wireArray({{3, &Gapped::c}, {0, &Gapped::a}, {1, &Gapped::code, WireFlag::WriteOnly}});
}

struct Wide : Record {
    // Sixteen members, one more than the 15 entries that a one-byte MessagePack map header can
    // count.
    int32_t k0 = 0, k1 = 1, k2 = 2, k3 = 3, k4 = 4, k5 = 5, k6 = 6, k7 = 7, k8 = 8, k9 = 9, k10 = 10,
            k11 = 11, k12 = 12, k13 = 13, k14 = 14, k15 = 15;
    PLAYER_RECORD(Wide)
};
PLAYER_DEFINE_RECORD(Wide, "", Record) {
    r.wireMap({{"k0", &Wide::k0},
               {"k1", &Wide::k1},
               {"k2", &Wide::k2},
               {"k3", &Wide::k3},
               {"k4", &Wide::k4},
               {"k5", &Wide::k5},
               {"k6", &Wide::k6},
               {"k7", &Wide::k7},
               {"k8", &Wide::k8},
               {"k9", &Wide::k9},
               {"k10", &Wide::k10},
               {"k11", &Wide::k11},
               {"k12", &Wide::k12},
               {"k13", &Wide::k13},
               {"k14", &Wide::k14},
               {"k15", &Wide::k15}});
}

// A base record's member in a derived record's wire form.
struct Ack : Record {
    std::optional<std::vector<std::string>> deliveredIds;
    PLAYER_RECORD(Ack)
};
struct Answer : Ack {
    int32_t status = 0;
    PLAYER_RECORD(Answer)
};
PLAYER_DEFINE_RECORD(Ack, "", Record) {
    // This makes deliveredIds a known member but gives Ack no wire form; the derived record
    // decides how it is written.
    r.field("deliveredIds", &Ack::deliveredIds);
}
PLAYER_DEFINE_RECORD(Answer, "", Ack) {
    // &Answer::deliveredIds has the type of a pointer to a member of Ack, since that is where it
    // is declared, so wire entries must accept members of a base.
    r.wireMap({{"status", &Answer::status}, {"011002", &Answer::deliveredIds}});
}

// A wire record whose member type has no wire form.
struct NoWire : Record {
    int32_t x = 0;
    PLAYER_RECORD(NoWire)
};
struct Holder : Record {
    std::shared_ptr<NoWire> inner;
    PLAYER_RECORD(Holder)
};
PLAYER_DEFINE_RECORD(NoWire, "Test.NoWire", Record) {
    // With a field but no wireMap or wireArray, the record has no formatter, and that makes Holder
    // fail.
    r.field("x", &NoWire::x);
}
PLAYER_DEFINE_RECORD(Holder, "", Record) {
    r.wireArray({{0, &Holder::inner}});
}

template <class T>
WireBuffer Enc(const std::shared_ptr<T>& value) {
    return WireSerializer::Encode(value);
}
// T appears only in the return type, so callers must name it, as in Dec<Node>. If size is given,
// it receives the number of bytes read.
template <class T>
std::shared_ptr<T> Dec(const WireBuffer& bytes, int32_t* size = nullptr) {
    return WireSerializer::Decode<std::shared_ptr<T>>(bytes, size);
}

std::shared_ptr<Node> MakeTree() {
    auto root = std::make_shared<Node>();
    // Too small for 16 bits, whose minimum is -32768, so a wider integer form is needed.
    root->value = -70000;
    root->name = "root \xE2\x9C\x93";
    root->weight = 0.25f;
    // Odd children get names of 10, 30, 50 up to 190 bytes. MessagePack's one-byte text header
    // stops at 31, so both short and longer headers occur. Even children have no name at all.
    for (int i = 0; i < 20; ++i) {
        auto child = std::make_shared<Node>();
        child->value = i * 1000;
        if (i % 2) child->name = std::string(static_cast<size_t>(i) * 10, 'n');
        root->children.push_back(child);
    }
    // With this null the list has 21 elements, past the 15 that a one-byte array header can count.
    root->children.push_back(nullptr);
    root->next = std::make_shared<Node>();
    root->next->name = "";
    // "z" goes in before "a", so sorting would be noticed, and "a" holds a null that must survive
    // as an entry.
    root->named.insert("z", std::make_shared<Node>());
    root->named.insert("a", nullptr);
    return root;
}

TEST(RecordFormatter, NestedRecordsRoundTripIntoNewRecords) {
    auto tree = MakeTree();
    WireBuffer bytes = Enc(tree);
    int32_t size = 0;
    auto back = Dec<Node>(bytes, &size);
    // The reader must have used up the whole buffer, neither stopping early nor counting too far.
    EXPECT_EQ(size, static_cast<int32_t>(bytes.size()));
    ASSERT_TRUE(back);
    EXPECT_NE(back, tree);
    EXPECT_EQ(back->value, -70000);
    EXPECT_EQ(back->name, tree->name);
    EXPECT_EQ(back->weight, 0.25f);
    ASSERT_EQ(back->children.size(), 21u);
    EXPECT_EQ(back->children[19]->name, std::string(190, 'n'));
    EXPECT_FALSE(back->children[18]->name.has_value());
    EXPECT_EQ(back->children[20], nullptr);
    ASSERT_TRUE(back->next);
    EXPECT_EQ(back->next->name, "");  // empty, not absent
    ASSERT_EQ(back->named.size(), 2u);
    EXPECT_EQ(back->named.begin()->first, "z");
    EXPECT_EQ(back->named.at("a"), nullptr);
    // Equal bytes show that members not compared above, and the order of the map, came through as
    // well.
    EXPECT_EQ(Enc(back), bytes);
    EXPECT_NE(Dec<Node>(bytes), back);  // every read makes new records
}

TEST(RecordFormatter, MissingKeysGiveZeroValuesOverConstructorValues) {
    // 0x80 is a map with no entries. The result is still a record, with every wire member set to
    // zero or empty.
    auto empty = Dec<Defaults>(WireBuffer{0x80});
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->n, 0);
    EXPECT_FALSE(empty->b);
    EXPECT_EQ(empty->s, "");
    EXPECT_TRUE(empty->list.empty());
    EXPECT_EQ(empty->f, 0.0f);
    EXPECT_EQ(empty->mood, Mood::Calm);
    EXPECT_EQ(empty->node, nullptr);
    EXPECT_FALSE(empty->tags.has_value());
    EXPECT_EQ(empty->notOnWire, 9);  // not on the wire: the constructor's value stays

    // Types without an absent state read nil as empty.
    auto nils = Dec<Defaults>(WireBuffer{0x82, 0xA1, 's', 0xC0, 0xA4, 'l', 'i', 's', 't', 0xC0});
    // The bytes spell {"s": nil, "list": nil}: 0x82 opens a map of two entries and 0xC0 is nil.
    EXPECT_EQ(nils->s, "");
    EXPECT_TRUE(nils->list.empty());

    // A record as constructed round-trips its constructor's values.
    auto made = std::make_shared<Defaults>();
    auto back = Dec<Defaults>(Enc(made));
    EXPECT_EQ(back->n, 5);
    EXPECT_TRUE(back->b);
    EXPECT_EQ(back->s, "x");
    EXPECT_EQ(back->list, std::vector<int32_t>{1});
    EXPECT_EQ(back->f, 2.5f);
    EXPECT_EQ(back->mood, Mood::Angry);
    EXPECT_TRUE(back->node);
    EXPECT_EQ(back->tags, std::vector<std::string>{"t"});
}

TEST(RecordFormatter, ArrayGapsAndWrittenOnlyPositions) {
    auto g = std::make_shared<Gapped>();
    g->a = 1;
    g->c = 3;
    // 0x94 opens an array of four: 1, the text "C", nil for the gap and 3.
    EXPECT_EQ(Enc(g), (WireBuffer{0x94, 0x01, 0xA1, 'C', 0xC0, 0x03}));
    // The gap's value, whatever it is, is skipped; the fixed code is decoded and dropped.
    auto back = Dec<Gapped>(WireBuffer{0x95, 0x05, 0xA1, 'Z', 0x92, 0x01, 0x81, 0xA0, 0xC0, 0x07, 0xC3});
    // The input reads [5, "Z", [1, {"": nil}], 7, true]. The nested value must be skipped whole
    // for 7 to land in c, and the fifth element, past the last position, is skipped too.
    EXPECT_EQ(back->a, 5);
    EXPECT_EQ(back->code, "C");
    EXPECT_EQ(back->c, 7);
    // A write-only position is still decoded as its declared type, so a number where the text
    // belongs is an error even though the value would be dropped.
    EXPECT_THROW(Dec<Gapped>(WireBuffer{0x92, 0x05, 0x01}), WireFormatError);
    // An array may end early: positions it does not reach get their zero value.
    auto shorter = Dec<Gapped>(WireBuffer{0x91, 0x05});
    EXPECT_EQ(shorter->c, 0);
}

TEST(RecordFormatter, RecordsOfMoreThanFifteenMembersTakeTheLongerHeader) {
    WireBuffer bytes = Enc(std::make_shared<Wide>());
    ASSERT_GE(bytes.size(), 3u);
    // 0xDE announces a 16-bit count, high byte first, so 0x00 0x10 stands for 16 entries.
    EXPECT_EQ(WireBuffer(bytes.begin(), bytes.begin() + 3), (WireBuffer{0xDE, 0x00, 0x10}));
    auto back = Dec<Wide>(bytes);
    EXPECT_EQ(back->k15, 15);
    EXPECT_EQ(back->k0, 0);
}

TEST(RecordFormatter, InheritedMembersTakePartInTheWireForm) {
    auto a = std::make_shared<Answer>();
    a->status = 1;
    a->deliveredIds = std::vector<std::string>{"e1", "e2"};
    WireBuffer bytes = Enc(a);
    // A map of two entries: the record's own status and the member inherited from Ack.
    EXPECT_EQ(bytes[0], 0x82);
    auto back = Dec<Answer>(bytes);
    EXPECT_EQ(back->deliveredIds, (std::vector<std::string>{"e1", "e2"}));
}

TEST(RecordFormatter, AMemberTypeWithoutFormatterFailsByName) {
    // A plain try block is used because the message is checked as well as the type; FAIL() reports
    // the case where nothing is thrown.
    try {
        // The inner pointer is null here and encoding still fails, so the member's formatter is
        // needed whatever the value. Decoding a nil inner below fails likewise.
        Enc(std::make_shared<Holder>());
        FAIL();
    } catch (const FormatterNotRegistered& e) {
        EXPECT_STREQ(e.what(),
                     "Test.NoWire is not registered in this resolver. resolver:player::ResolverChain");
    }
    EXPECT_THROW(Dec<Holder>(WireBuffer{0x91, 0xC0}), FormatterNotRegistered);
}

TEST(RecordFormatter, TruncatedInputNeverGivesARecord) {
    WireBuffer bytes = Enc(MakeTree());
    // Tries every proper prefix, from no bytes to all but the last. Each must raise the
    // end-of-input error and not some other failure or a partial record.
    for (size_t n = 0; n < bytes.size(); ++n) {
        WireBuffer cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
        EXPECT_THROW(Dec<Node>(cut), WireEndOfInputError) << n;
    }
}

// {"next": {"next": ... nil}} nested `levels` deep.
WireBuffer Chain(int levels) {
    WireBuffer out;
    // Six bytes a level: 0x81 for a map of one entry, 0xA4 for a text of four bytes, then "next".
    // The nil added last closes the innermost level, so Chain(1) is {"next": nil}.
    for (int i = 0; i < levels; ++i) out.insert(out.end(), {0x81, 0xA4, 'n', 'e', 'x', 't'});
    out.push_back(0xC0);
    return out;
}

TEST(RecordFormatter, NestingIsFollowedOnlySoDeep) {
    auto fine = Dec<Node>(Chain(WireWriter::kMaxDepth));
    int depth = 0;
    // The final nil becomes a null pointer, so Chain(n) yields n nodes and the deepest accepted
    // chain has exactly kMaxDepth.
    for (auto n = fine; n; n = n->next) ++depth;
    EXPECT_EQ(depth, WireWriter::kMaxDepth);
    EXPECT_THROW(Dec<Node>(Chain(WireWriter::kMaxDepth + 1)), WireDepthError);
    // The reader has to stop at the limit; following all these levels by recursion could exhaust
    // the stack.
    EXPECT_THROW(Dec<Node>(Chain(100000)), WireDepthError);
    // Lists of lists count too; and a cycle in memory cannot be written.
    WireBuffer lists;
    for (int i = 0; i < 2 * WireWriter::kMaxDepth; ++i)
        lists.insert(lists.end(), {0x81, 0xA8, 'c', 'h', 'i', 'l', 'd', 'r', 'e', 'n', 0x91});
    // Each turn above opened a record and a one-element list inside it; this nil is the element of
    // the innermost list.
    lists.push_back(0xC0);
    EXPECT_THROW(Dec<Node>(lists), WireDepthError);
    auto loop = std::make_shared<Node>();
    loop->next = loop;
    EXPECT_THROW(Enc(loop), WireDepthError);
    // The node owns itself through next. Without this reset its count would never reach zero and
    // it would not be freed.
    loop->next.reset();
}

TEST(RecordFormatter, CountsBeyondTheInputFailAtOnce) {
    // A list claiming 2^31-1 elements in a few bytes, a map claiming 2^31-1 entries.
    WireBuffer list = {0x81, 0xA8, 'c',  'h',  'i',  'l',  'd',  'r',
                       'e',  'n',  0xDD, 0x7F, 0xFF, 0xFF, 0xFF, 0xC0};
    // An element takes at least one byte, and a single byte follows the header, so the count
    // cannot be met.
    EXPECT_THROW(Dec<Node>(list), WireEndOfInputError);
    WireBuffer map = {0x81, 0xA5, 'n', 'a', 'm', 'e', 'd', 0xDF, 0x7F, 0xFF, 0xFF, 0xFF, 0xA0, 0xC0};
    EXPECT_THROW(Dec<Node>(map), WireEndOfInputError);
    // The same holds for the record's own header, not just for containers inside it.
    EXPECT_THROW(Dec<Node>(WireBuffer{0xDF, 0x7F, 0xFF, 0xFF, 0xFF}), WireEndOfInputError);
    // 0x80000000 is 2^31, one more than an int32_t can hold, so this is an overflow and not merely
    // missing input.
    EXPECT_THROW(Dec<Gapped>(WireBuffer{0xDD, 0x80, 0x00, 0x00, 0x00}), WireOverflowError);
}

TEST(RecordFormatter, DeclarationMistakesAreRefused) {
    // The builder works on a local info, so these attempts leave Node's real declaration alone.
    RecordInfo info;
    info.shortName = "Scratch";
    RecordBuilder<Node> b(info);
    // The four attempts are a repeated key, an empty key, a repeated position and a negative one.
    // None leaves a wire form behind, or the valid wireArray after them would be refused as a
    // second one.
    EXPECT_THROW(b.wireMap({{"a", &Node::value}, {"a", &Node::name}}), Error);
    EXPECT_THROW(b.wireMap({{"", &Node::value}}), Error);
    EXPECT_THROW(b.wireArray({{0, &Node::value}, {0, &Node::name}}), Error);
    EXPECT_THROW(b.wireArray({{-1, &Node::value}}), Error);
    b.wireArray({{2, &Node::value}});
    // The count is the highest position plus one: position 2 gives 3, with 0 and 1 as gaps.
    EXPECT_EQ(info.wire->count, 3);
    EXPECT_EQ(info.wire->self, &TypeOf<std::shared_ptr<Node>>());
    EXPECT_THROW(b.wireArray({{0, &Node::value}}), Error);  // one wire form per record

    // A member named in its wire entry keeps that name; naming a declared member otherwise is a mistake.
    RecordInfo named;
    named.shortName = "Named";
    RecordBuilder<Node> n(named);
    n.field("value", &Node::value);
    n.wireMap({{"v", "value", &Node::value}, {"nm", "name", &Node::name}});
    // The entry for "value" refers to the member declared just before and adds nothing; the one
    // for "name" declares a new member, which makes two.
    ASSERT_EQ(named.own.size(), 2u);
    EXPECT_EQ(named.own[1]->name, "name");
    EXPECT_EQ(named.wire->entries[1].key, "nm");
    RecordInfo renamed;
    renamed.shortName = "Renamed";
    RecordBuilder<Node> m(renamed);
    m.field("value", &Node::value);
    EXPECT_THROW(m.wireArray({{0, "number", &Node::value}}), Error);
}

}  // namespace player::wire_records
