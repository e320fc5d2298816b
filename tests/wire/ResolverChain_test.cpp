// Finding formatters: the registry of declared records, the chain in force, its freezing and failures.

#include "wire/ResolverChain.h"

#include <gtest/gtest.h>

#include "wire/RecordFormatter.h"
#include "wire/RecordFormatterRegistry.h"
#include "wire/WireFormatters.h"

namespace player::wire_chain {

// No entry has the value 0, so a new Item, whose sex is value-initialized, starts with a number
// that has no name.
enum class Sex : int32_t { A = 1, B = 2, C = 3 };
const EnumInfo& DescribeEnum(Sex) {
    static const EnumInfo info{"Sex", "Test.Sex", {{"A", 1}, {"B", 2}, {"C", 3}}};
    return info;
}

// The member types contain one another, as an optional list contains a list, so declaring this one
// record brings several container formatters into the registry.
struct Item : Record {
    std::optional<std::vector<std::string>> tags;
    Sex sex{};
    std::optional<OrderedMap<std::string, int32_t>> counts;
    std::vector<OrderedMap<std::string, int32_t>> history;
    PLAYER_RECORD(Item)
};
struct SubItem : Item {
    PLAYER_RECORD(SubItem)
};
PLAYER_DEFINE_RECORD(Item, "Test.Item", Record) {
    r.wireMap(
        {{"tags", &Item::tags}, {"sex", &Item::sex}, {"counts", &Item::counts}, {"history", &Item::history}});
}
// The empty body is deliberate in effect: SubItem has Item's members but not its wire form, so
// looking up its formatter fails.
PLAYER_DEFINE_RECORD(SubItem, "Test.SubItem", Item) {}

class ChainTest : public ::testing::Test {
protected:
    // The default resolver is shared by the whole process. The reset must come first, since it
    // clears the resolver that EnsureResolverChain then installs; TearDown clears it again for the
    // next test.
    void SetUp() override {
        WireSerializer::ResetForTests();
        EnsureResolverChain();
    }
    void TearDown() override { WireSerializer::ResetForTests(); }
    // Relies on SetUp having installed a resolver; after a reset the pointer is null.
    const FormatterResolver& chain() { return *WireSerializer::DefaultResolver(); }
};

// Returns "found" when the lookup succeeds, so an unexpected success shows up as a text mismatch
// in the caller.
std::string NotRegisteredMessage(const FormatterResolver& resolver, const TypeDesc& type) {
    try {
        FormatterLookup(resolver, type);
    } catch (const FormatterNotRegistered& e) {
        return e.what();
    }
    return "found";
}

TEST_F(ChainTest, TheSameTypeAlwaysGetsTheSameFormatter) {
    auto& item = TypeOf<std::shared_ptr<Item>>();
    // Bound as a reference, so the checks below compare the address of the formatter itself and
    // not merely its type.
    const WireFormatterBase& first = FormatterLookup(chain(), item);
    EXPECT_EQ(&FormatterLookup(chain(), item), &first);
    EXPECT_EQ(&FormatterLookup<std::shared_ptr<Item>>(chain()).base(), &first);
    // Item is declared with wireMap, and that form is served by the map formatter.
    EXPECT_NE(dynamic_cast<const MapRecordFormatter*>(&first), nullptr);
}

TEST_F(ChainTest, RegistryServesDeclaredTypesAndStandardTypesComeAfterIt) {
    // The registry comes first: the list of text is its list formatter, though the standard resolver
    // knows that type too.
    auto& tags = TypeOf<std::optional<std::vector<std::string>>>();
    const WireFormatterBase* fromRegistry = RegistryResolver::Instance().GetFormatter(tags);
    ASSERT_NE(fromRegistry, nullptr);
    EXPECT_EQ(&FormatterLookup(chain(), tags), fromRegistry);
    // Both resolvers can serve this type, with different objects, so the address shows which one
    // the chain asked first.
    EXPECT_NE(StandardResolver::Instance().GetFormatter(tags), fromRegistry);
    // For plain values and text the registry returns null, and the chain goes on to the standard
    // resolver.
    for (const TypeDesc* t : {&TypeOf<std::string>(), &TypeOf<int32_t>(), &TypeOf<bool>(),
                              &TypeOf<std::optional<std::string>>()}) {
        EXPECT_EQ(RegistryResolver::Instance().GetFormatter(*t), nullptr) << TypeFullName(*t);
        EXPECT_EQ(&FormatterLookup(chain(), *t), StandardResolver::Instance().GetFormatter(*t))
            << TypeFullName(*t);
    }
    // What the declaration brings along: the record, its enumeration and its containers.
    for (const TypeDesc* t :
         {&TypeOf<std::shared_ptr<Item>>(), &TypeOf<Sex>(), &tags, &TypeOf<std::vector<std::string>>(),
          &TypeOf<std::optional<OrderedMap<std::string, int32_t>>>(),
          &TypeOf<OrderedMap<std::string, int32_t>>(),
          &TypeOf<std::vector<OrderedMap<std::string, int32_t>>>()})
        EXPECT_TRUE(RecordFormatterRegistry::Contains(*t)) << TypeFullName(*t);
    // Containers are registered as they occur in the declared members, not in every combination:
    // no member of Item is an optional Sex or a list of Item.
    for (const TypeDesc* t : {&TypeOf<std::shared_ptr<SubItem>>(), &TypeOf<std::optional<Sex>>(),
                              &TypeOf<std::string>(), &TypeOf<std::vector<std::shared_ptr<Item>>>()})
        EXPECT_FALSE(RecordFormatterRegistry::Contains(*t)) << TypeFullName(*t);
}

TEST_F(ChainTest, TypesNobodyServesFailWithTheirNameEveryTime) {
    const char* suffix = " is not registered in this resolver. resolver:player::ResolverChain";
    // The second round shows that a failed lookup is not remembered as something else: the same
    // type must fail again with the same text.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(NotRegisteredMessage(chain(), TypeOf<std::shared_ptr<SubItem>>()),
                  std::string("Test.SubItem") + suffix);
        EXPECT_EQ(NotRegisteredMessage(chain(), TypeOf<std::optional<Sex>>()),
                  std::string("System.Nullable`1[[Test.Sex]]") + suffix);
        EXPECT_EQ(NotRegisteredMessage(chain(), TypeOf<std::vector<std::shared_ptr<Item>>>()),
                  std::string("System.Collections.Generic.List`1[[Test.Item]]") + suffix);
    }
    // Encoding such a record fails before any byte is made.
    EXPECT_THROW(WireSerializer::Encode(std::make_shared<SubItem>()), FormatterNotRegistered);
}

TEST_F(ChainTest, EnumerationValuesPassUnchecked) {
    auto f = FormatterLookup<Sex>(chain());
    // 7 is not among the declared values, yet it is written as the single byte 0x07 and read back
    // as 7. Serialize returns the number of bytes written, here 1.
    WireBuffer out;
    EXPECT_EQ(f.Serialize(out, 0, static_cast<Sex>(7), chain()), 1);
    EXPECT_EQ(out, WireBuffer{0x07});
    int32_t size = 0;
    EXPECT_EQ(static_cast<int32_t>(f.Deserialize(out, 0, chain(), size)), 7);
    EXPECT_THROW(f.Deserialize(WireBuffer{0xC0}, 0, chain(), size), WireFormatError);  // no nil case
}

// A resolver whose preparation of every type fails with a cause wrapped twice.
class FailingResolver final : public FormatterResolver {
public:
    const WireFormatterBase* GetFormatter(const TypeDesc& type) const override {
        // The function passed in is what prepares a formatter for the type. It throws, and the
        // test below expects that error to reach the caller without a wrapper.
        return slots_.Get(type,
                          [](const TypeDesc&) -> const WireFormatterBase* { throw Error("inner cause"); });
    }
    std::string_view Name() const override { return "FailingResolver"; }

private:
    FormatterSlots slots_;
};

TEST(ResolverChain, APreparationThatFailsRaisesItsInnermostCause) {
    // The chain is given the resolver's address. Declared before the chain, the resolver is
    // destroyed after it.
    FailingResolver failing;
    ResolverChain chain;
    chain.Register({&failing});
    // The second attempt meets a type whose preparation has already failed and must raise the same
    // cause again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            FormatterLookup(chain, TypeOf<int32_t>());
            FAIL();
        } catch (const FormatterInitError&) {
            FAIL() << "the wrapper escaped";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "inner cause");
        }
    }
    // Other failures of a resolver pass unchanged.
    class Throwing final : public FormatterResolver {
        // Throws directly, without slots in between, so there is no wrapper to remove.
        const WireFormatterBase* GetFormatter(const TypeDesc&) const override { throw Error("plain"); }
        std::string_view Name() const override { return "Throwing"; }
    } throwing;
    // EXPECT_THROW sees only the type, so the inner handler checks the message and then throws the
    // same error on.
    EXPECT_THROW(
        try { FormatterLookup(throwing, TypeOf<int32_t>()); } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "plain");
            throw;
        },
        Error);
}

TEST(ResolverChain, RegistrationOnlyBeforeTheFirstLookup) {
    ResolverChain chain;
    // An empty list is accepted and does not freeze the chain; only a lookup does that.
    chain.Register({});
    chain.Register({&StandardResolver::Instance()});  // replaces the list
    EXPECT_FALSE(chain.frozen());
    const WireFormatterBase& text = FormatterLookup(chain, TypeOf<std::string>());
    EXPECT_TRUE(chain.frozen());
    try {
        chain.Register({});
        FAIL();
    } catch (const InvalidOperationError& e) {
        EXPECT_STREQ(e.what(), "Register must call on startup(before use GetFormatter<T>).");
    }
    // The refused call must leave the chain as it was, so the same formatter is still found.
    EXPECT_EQ(&FormatterLookup(chain, TypeOf<std::string>()), &text);
    EXPECT_EQ(&FormatterLookup(chain, TypeOf<int32_t>()),
              StandardResolver::Instance().GetFormatter(TypeOf<int32_t>()));
    // This chain holds just the standard resolver, which does not know declared records, so Item
    // is not found here although the registry has it.
    EXPECT_EQ(NotRegisteredMessage(chain, TypeOf<std::shared_ptr<Item>>()),
              "Test.Item is not registered in this resolver. resolver:player::ResolverChain");
}

TEST(ResolverChain, SingleFormattersComeBeforeMemberResolvers) {
    // A second formatter for int32_t, distinct from the standard one, so its address tells which
    // was chosen. It has to outlive the chain, which is given its address.
    Int32Formatter own;
    ResolverChain chain;
    chain.Register({&StandardResolver::Instance()}, {&own});
    EXPECT_EQ(&FormatterLookup(chain, TypeOf<int32_t>()), &own);
    // The single formatter covers only its own type; others still go to the resolvers.
    EXPECT_EQ(&FormatterLookup(chain, TypeOf<bool>()),
              StandardResolver::Instance().GetFormatter(TypeOf<bool>()));
}

TEST(ResolverChain, EnsureInstallsTheChainOnce) {
    // This test does not use the fixture, so it clears the default resolver itself, here and at
    // the end.
    WireSerializer::ResetForTests();
    EXPECT_EQ(WireSerializer::DefaultResolver(), nullptr);
    EnsureResolverChain();
    ASSERT_EQ(WireSerializer::DefaultResolver(), &ResolverChain::Instance());
    // Installing the chain does not freeze it. The lookup that follows does, and that matters for
    // the calls after it.
    EXPECT_FALSE(ResolverChain::Instance().frozen());
    const WireFormatterBase& first =
        FormatterLookup(ResolverChain::Instance(), TypeOf<std::shared_ptr<Item>>());
    // A repeated call on a chain already frozen neither throws nor changes it, whereas registering
    // directly, as below, is refused.
    EnsureResolverChain();
    EXPECT_EQ(WireSerializer::DefaultResolver(), &ResolverChain::Instance());
    EXPECT_EQ(&FormatterLookup(ResolverChain::Instance(), TypeOf<std::shared_ptr<Item>>()), &first);
    EXPECT_THROW(ResolverChain::Instance().Register({}), InvalidOperationError);
    // Encoding and decoding run through it.
    auto item = std::make_shared<Item>();
    item->sex = Sex::C;
    // The braces make one map with the single entry "a" to 1, so history has one element.
    item->history.push_back({{"a", 1}});
    auto back = WireSerializer::Decode<std::shared_ptr<Item>>(WireSerializer::Encode(item));
    EXPECT_EQ(back->sex, Sex::C);
    EXPECT_EQ(back->history.at(0).at("a"), 1);
    // Leaves no default resolver behind for tests that run later in the same process.
    WireSerializer::ResetForTests();
}

}  // namespace player::wire_chain
