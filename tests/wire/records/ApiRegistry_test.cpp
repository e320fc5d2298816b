// The API records in the record formatter registry: every record by its stored name and group, the one
// C++ type of each container and enumeration their members use, and the types the registry refuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "support/TestSupport.h"
#include "wire/RecordFormatterRegistry.h"
#include "wire/records/ApiRecordTestSupport.h"
#include "wire/records/AppApi.h"
#include "wire/records/DramaKeywordApi.h"
#include "wire/records/GameProgressApi.h"
#include "wire/records/I18NApi.h"
#include "wire/records/LocalPurchaseApi.h"
#include "wire/records/ResourcesListApi.h"
#include "wire/records/SaveApi.h"

namespace player::api_test {

// The groups of API records, each named by the codes its calls carry, with the number of records it
// holds and its records.
struct Group {
    // Serves as the trace label that a failing check prints; nothing compares it with the records
    // of the group.
    const char* codes;
    // Written apart from the list so that a lost name shows up: a group with a count of 4 and
    // three names is no longer complete, and the totals in the first test drop.
    size_t count;
    // Short names; the first test puts kApiRecordPrefix in front of each to get the stored name.
    std::vector<const char*> records;
};

// Built on the first call and kept for the rest of the run, so the reference stays valid. A new
// record needs its name and its group's count changed here, and also the totals: 37 and 155 in the
// first test, 155 and 175 in the second.
const std::vector<Group>& Groups() {
    static const std::vector<Group> groups = {
        {"AppApi", 22, {"AccountRequest",   "DramaInfoCall",          "DramaListRequest",
                        "ConstantsRequest", "MinigameStatusRequest",  "NoticeRequest",
                        "AdBonusRequest",   "AnnouncementRequest",    "DramaGroupRequest",
                        "LoginRequest",     "LoginResponse",          "AccountResponse",
                        "LoginBonus",       "DramaListResponse",      "DramaBanner",
                        "DramaGroup",       "DramaGroupResponse",     "NoticeResponse",
                        "Announcement",     "MinigameStatusResponse", "AdBonusResponse",
                        "DramaEpisodeEntry"}},
        {"SaveApi", 3, {"RestartChapterCall", "RestartChapterRequest", "RestartChapterResponse"}},
        {"060001/060002",
         6,
         {"ShopProductsQuery", "ExchangeListRequest", "ShopCatalogRequest", "ShopCatalogResponse",
          "ShopProductData", "ExchangeOffer"}},
        {"010003", 4, {"AppUrlQuery", "AppUrlRequest", "AppUrlData", "AppUrlResponse"}},
        {"011002", 2, {"AnalyticsAck", "AnalyticsUpload"}},
        {"011003", 2, {"StoryReportRequest", "StoryReportResult"}},
        {"011004", 3, {"RequestErrorReportCommand", "RequestErrorReportRequest", "RequestErrorReportResult"}},
        {"011005", 3, {"ConditionReportQuery", "ConditionReportRequest", "ConditionReportResponse"}},
        {"011006/050004/050015",
         6,
         {"SaveProgressCommand", "NicknameCommand", "VolumeReportCommand", "SaveProgressRequest",
          "SaveProgressResult", "SavedProgress"}},
        {"012001", 3, {"Command012001", "Command012001Request", "Command012001Result"}},
        {"012002", 3, {"Call012002Query", "Call012002Request", "Call012002Response"}},
        {"012003", 3, {"AssetCommand", "AssetRequest", "AssetResult"}},
        {"012004", 3, {"StringListCommand", "StringListRequest", "StringListResult"}},
        {"013001", 4, {"JackpotStartQuery", "JackpotStartRequest", "JackpotResult", "JackpotStartResponse"}},
        {"013002",
         4,
         {"MinigameAdBonusCommand", "MinigameAdBonusRequest", "MinigameAdBonusPoints",
          "MinigameAdBonusResult"}},
        {"020001",
         5,
         {"DramaInfoRequest", "DramaInfoQuery", "DramaInfoResponse", "DramaInfo", "EpisodeInfo"}},
        {"020002",
         4,
         {"ResourceListCommand", "ResourcesListRequest", "ResourceInfoData", "ResourcesListResponse"}},
        {"020005", 4, {"DramaKeywordQuery", "DramaKeywordRequest", "DramaKeywordResponse", "DramaListEntry"}},
        {"020007", 4, {"ManifestEntry", "ManifestListCommand", "ManifestListRequest", "ManifestListResult"}},
        {"050001", 4, {"UserStatusQuery", "UserStatusRequest", "UserStatusResponse", "UserStatus"}},
        {"050005/050014",
         6,
         {"DramaSavesQuery", "NicknameListQuery", "GameProgressRequest", "GameProgressResponse",
          "DramaNickname", "RubyBonusState"}},
        {"050005/050017",
         6,
         {"EndChapterQuery", "EpisodeSavesQuery", "EndChapterRequest", "EndChapterResponse",
          "EndChapterResult", "ChapterBonus"}},
        {"050006", 3, {"ProgressResetCommand", "ProgressResetRequest", "ProgressResetResult"}},
        {"050007", 3, {"SetLanguageQuery", "SetLanguageRequest", "SetLanguageResponse"}},
        {"050008", 3, {"OpenChapterQuery", "OpenChapterRequest", "LoadProgressResult"}},
        {"050011", 3, {"TicketRefillQuery", "TicketRefillRequest", "TicketRefillResponse"}},
        {"050018", 3, {"VideoBonusQuery", "VideoBonusRequest", "VideoBonusResponse"}},
        {"050019", 3, {"JumpToChapterCommand", "JumpToChapterRequest", "JumpToChapterResult"}},
        {"060003", 3, {"ShopProductCommand", "ShopProductRequest", "ShopProductResult"}},
        {"060004", 3, {"ExchangeOrder", "ExchangeRequest", "ExchangeResponse"}},
        {"060005", 3, {"StoreReceiptCommand", "StoreReceiptRequest", "StoreReceiptResult"}},
        {"060006", 3, {"PurchaseReceiptCommand", "PurchaseReceiptRequest", "PurchaseReceiptResult"}},
        {"060008", 3, {"PurchaseCompleteCommand", "PurchaseCompleteRequest", "PurchaseCompleteResult"}},
        {"070001", 4, {"LanguageListCommand", "LanguageListRequest", "LanguageEntry", "LanguageListResult"}},
        {"070002", 5, {"I18NQuery", "I18NRequest", "I18NEntry", "I18NTextSet", "I18NResponse"}},
        {"080001/080002",
         5,
         {"LocalPurchaseOrder", "LocalProductListQuery", "LocalPurchaseRequest", "LocalProduct",
          "LocalPurchaseResponse"}},
        {"090001", 4, {"AIChatCommand", "AIChatRequest", "AIChatReply", "AIChatResult"}},
    };
    return groups;
}

// The container types, one per kind, and the enumerations.
std::set<const TypeDesc*> ContainerRows() {
    // The rows are addresses, so comparing them relies on TypeOf giving one descriptor per type.
    // Two aliases of the same type would fall together in the set and leave it with fewer than 18
    // rows.
    return {&TypeOf<ApiTextList>(),
            &TypeOf<ApiList<DramaInfo>>(),
            &TypeOf<ApiList<EpisodeInfo>>(),
            &TypeOf<ApiList<ManifestEntry>>(),
            &TypeOf<ApiList<SavedProgress>>(),
            &TypeOf<ApiList<LanguageEntry>>(),
            &TypeOf<ApiList<ShopProductData>>(),
            &TypeOf<ApiList<ExchangeOffer>>(),
            &TypeOf<ApiList<DramaBanner>>(),
            &TypeOf<ApiList<DramaGroup>>(),
            &TypeOf<ApiList<Announcement>>(),
            &TypeOf<ApiList<LocalProduct>>(),
            &TypeOf<ApiList<ResourceInfoData>>(),
            &TypeOf<ApiList<I18NEntry>>(),
            &TypeOf<ApiList<DramaNickname>>(),
            &TypeOf<ApiTextMap>(),
            &TypeOf<ApiCountMap>(),
            &TypeOf<ApiCountMapList>()};
}

// The wire check comes first because Reached::Record() reads info.wire without testing it. The
// rfind() call with position 0 looks only at the start of the name, so a prefix further in does
// not count.
bool IsApiRecord(const RecordInfo& info) {
    return info.wire && info.storedName.rfind(kApiRecordPrefix, 0) == 0;
}

// The registry's entries that the API records reach, an absent-able container counted with its container.
struct Reached {
    // All three sets hold addresses, so a type met through several members counts once.
    std::set<const RecordInfo*> records;
    std::set<const TypeDesc*> containers;
    std::set<const TypeDesc*> enums;

    void Record(const RecordInfo& info) {
        // The insertion doubles as the visited mark. Without this return, records whose members
        // lead back to each other would recurse without end.
        if (!records.insert(&info).second) return;
        // Needs info.wire. Nested records come here straight from a member's type, without passing
        // IsApiRecord(), so one outside the prefix would be counted as well and push the total
        // above 155.
        for (auto& e : info.wire->entries) Member(*e.member->type);
    }
    // Sorts a member's type into the sets and follows it to further records. Each static_cast
    // rests on the kind tested just before it.
    void Member(const TypeDesc& type) {
        switch (type.kind) {
            case ValueKind::Record:
                Record(static_cast<const RecordType&>(type).Declared());
                break;
            case ValueKind::Enum:
                enums.insert(&type);
                break;
            case ValueKind::Optional:
                // An optional around anything but a list or a map is dropped without a look
                // inside. An enumeration used only in optional form would therefore not appear in
                // enums.
                if (auto& inner = static_cast<const OptionalType&>(type).inner;
                    inner.kind == ValueKind::List || inner.kind == ValueKind::Map) {
                    // The row is the optional's own descriptor, not that of the container inside
                    // it; ContainerRows() has to list the same form.
                    containers.insert(&type);
                    Inner(inner);
                }
                break;
            case ValueKind::List:
            case ValueKind::Map:
                // It goes into the same set as the optionals, where the second test tells it apart
                // by its kind.
                containers.insert(&type);  // a bare container is a kind of its own: it must not occur
                Inner(type);
                break;
            default:
                break;
        }
    }
    // Sends what the container holds back through Member(), so nesting is followed to any depth: a
    // list of optional maps adds one row for the list and one for the map. Map keys are not looked
    // at.
    void Inner(const TypeDesc& type) {
        if (type.kind == ValueKind::List) Member(static_cast<const ListType&>(type).element);
        if (type.kind == ValueKind::Map) Member(static_cast<const MapType&>(type).value);
    }
};

// Compares the table with the registry in both directions: each listed name must resolve to a
// record and a formatter, and each registered API record must be listed.
TEST(ApiRegistry, EveryRecordResolvesByItsStoredNameAndCompleteGroupsHaveTheirCounts) {
    // Comes before DefaultResolver() is dereferenced, so that the lookups below go through the
    // chain.
    EnsureResolverChain();
    const FormatterResolver& chain = *WireSerializer::DefaultResolver();
    std::set<std::string> listed;
    size_t complete = 0, recordsOfComplete = 0;
    for (auto& group : Groups()) {
        SCOPED_TRACE(group.codes);
        // More names than the count fail here, while fewer pass; the totals after the loop catch
        // those.
        EXPECT_LE(group.records.size(), group.count);
        if (group.records.size() == group.count) {
            ++complete;
            recordsOfComplete += group.count;
        }
        for (const char* name : group.records) {
            std::string stored = std::string(kApiRecordPrefix) + name;
            // The set lives outside the loop over the groups, so a name repeated in another group
            // fails too.
            EXPECT_TRUE(listed.insert(stored).second) << stored << " is listed twice";
            const RecordInfo* info = RecordRegistry::Find(stored);
            // ASSERT rather than EXPECT, because the pointer is dereferenced next. A failure ends
            // the whole test, and the groups after this one stay unchecked.
            ASSERT_TRUE(info) << stored;
            ASSERT_TRUE(info->wire) << stored;
            EXPECT_EQ(info->shortName, name);
            const WireFormatterBase& f = FormatterLookup(chain, *info->wire->self);
            // Compares addresses: the formatter must serve this very descriptor, not one that
            // merely describes a similar type.
            EXPECT_EQ(&f.type(), info->wire->self);
            EXPECT_EQ(&FormatterLookup(chain, *info->wire->self), &f);  // one formatter per type
            // Asked of the registry itself, since a lookup through the chain does not tell which
            // resolver gave the answer.
            EXPECT_TRUE(RecordFormatterRegistry::Contains(*info->wire->self));
        }
    }
    // Together the three totals force each group to be complete. Taking one name out of 020001
    // leaves 4 of 5: the groups still number 37, but only 36 are complete and their records add up
    // to 150.
    EXPECT_EQ(Groups().size(), 37u);
    EXPECT_EQ(complete, 37u);
    EXPECT_EQ(recordsOfComplete, 155u);

    // No API record is registered outside the table.
    for (const RecordInfo* info : RecordRegistry::All()) {
        if (IsApiRecord(*info)) {
            EXPECT_TRUE(listed.count(info->storedName)) << info->storedName;
        }
    }
    EXPECT_EQ(listed.size(), 155u);
}

// Walks the member types of the API records and compares the containers and enumerations found
// with the expected ones, by address.
TEST(ApiRegistry, TheTableHasOneTypePerContainerAndEnumeration) {
    Reached reached;
    // The walk starts from each API record, not only from requests or responses, so a record that
    // no other one refers to still has its members visited.
    for (const RecordInfo* info : RecordRegistry::All())
        if (IsApiRecord(*info)) reached.Record(*info);
    std::set<const TypeDesc*> rows;
    // A bare container is reported by name here, and it also stays in rows, so the comparison with
    // ContainerRows() fails as well.
    for (const TypeDesc* t : reached.containers) {
        EXPECT_EQ(t->kind, ValueKind::Optional)
            << TypeFullName(*t) << " is a container that cannot be absent";
        rows.insert(t);
    }
    // Equality works both ways: a container that a record begins to use needs a row, and a row
    // that no record uses any longer has to go.
    EXPECT_EQ(rows, ContainerRows());
    EXPECT_EQ(reached.enums, (std::set<const TypeDesc*>{&TypeOf<AssetGroup>(), &TypeOf<DramaSex>()}));
    // The whole table: 155 records, 18 containers and 2 enumerations.
    EXPECT_EQ(reached.records.size(), 155u);
    EXPECT_EQ(rows.size(), 18u);
    // 155 + 18 + 2 = 175, counting an optional container and the container inside it as one.
    EXPECT_EQ(reached.records.size() + rows.size() + reached.enums.size(), 175u);
    for (const TypeDesc* t : rows) {
        EXPECT_TRUE(RecordFormatterRegistry::Contains(*t)) << TypeFullName(*t);
        // The container inside the optional needs an entry of its own, so the 18 rows stand for 36
        // checks of the registry.
        EXPECT_TRUE(RecordFormatterRegistry::Contains(static_cast<const OptionalType*>(t)->inner))
            << TypeFullName(*t);
    }
    for (const TypeDesc* t : reached.enums) EXPECT_TRUE(RecordFormatterRegistry::Contains(*t));
}

// Adds no fields to UserStatus, which is in the table. Only the type differs, so a lookup that
// fell back on the base record's formatter would be noticed.
struct DerivedStatus : UserStatus {
    PLAYER_RECORD(DerivedStatus)
};
PLAYER_DEFINE_RECORD(DerivedStatus, "", UserStatus) {}

// Checks that a lookup outside the table throws, with a message that names the type and the
// resolver.
TEST(ApiRegistry, TypesOutsideTheTableFailByNameEveryTime) {
    EnsureResolverChain();
    const FormatterResolver& chain = *WireSerializer::DefaultResolver();
    // Each case lies close to a registered type: a record derived from a listed one, an optional
    // around a listed enumeration, and a list of lists of a listed record. None may borrow the
    // entry of its relative.
    struct Case {
        const TypeDesc& type;
        std::string message;
    } cases[] = {
        {TypeOf<std::shared_ptr<DerivedStatus>>(),
         "DerivedStatus is not registered in this resolver. resolver:player::ResolverChain"},
        {TypeOf<std::optional<AssetGroup>>(),
         "System.Nullable`1[[Api.AssetGroup]] is not registered in this resolver. "
         "resolver:player::ResolverChain"},
        {TypeOf<std::vector<std::vector<std::shared_ptr<DramaInfo>>>>(),
         "System.Collections.Generic.List`1[[System.Collections.Generic.List`1[[Api.DramaInfo]]]] is not "
         "registered "
         "in this resolver. resolver:player::ResolverChain"},
    };
    for (auto& c : cases) {
        // The second attempt shows that the first failure leaves nothing behind that would change
        // the result, such as a remembered empty entry.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                FormatterLookup(chain, c.type);
                // Reached only if the lookup returned. An exception of another type is not caught
                // here and fails the test through the test framework.
                ADD_FAILURE() << c.message;
            } catch (const FormatterNotRegistered& e) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
        }
    }
}

// Searches the source text instead of the registry, so a formatter is found even if it was never
// registered.
TEST(ApiRegistry, NoFormatterIsWrittenOutsideTheWireCore) {
    namespace fs = std::filesystem;
    fs::path src = testsupport::SourceDir() / "src";
    for (auto& entry : fs::recursive_directory_iterator(src)) {
        // Only files lying directly in src/wire are exempt, because the parent folder must match
        // exactly: src/wire/records/AppApi.h is still searched.
        if (!entry.is_regular_file() || entry.path().parent_path() == src / "wire") continue;
        std::string text = testsupport::ReadFile(entry.path());
        // A plain text search: the name in a comment or a forward declaration fails the test just
        // as a class derived from it does.
        EXPECT_EQ(text.find("WireFormatterBase"), std::string::npos) << entry.path();
    }
}

}  // namespace player::api_test
