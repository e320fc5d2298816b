// The operation catalogue: one row per operation, complete, with its family's headers, and every row's
// builder against tests/peers/api_operations.py, which gives the requests and answers as the operations
// describe them.

#include "net/api/ApiOperations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "support/TestSupport.h"
#include "wire/WireToJsonText.h"
#include "wire/records/ApiRecordTestSupport.h"

namespace player::api_test {

// The "id" of every command of an encoded request, in order.
std::vector<std::string> Ids(const std::shared_ptr<Record>& request) {
    std::vector<std::string> ids;
    // The ids are read from the encoded bytes, not from the record's members, so they are what a
    // server would receive. Elements of the top-level list that are not objects or have no id are
    // passed over.
    WireBuffer bytes = EncodeNamed(request->recordInfo(), request);
    Json tree = Json::parse(WireToJsonText(bytes));
    for (auto& element : tree)
        if (element.is_object() && element.contains("id")) ids.push_back(element["id"].get<std::string>());
    return ids;
}

// Lists the result codes an answer record declares in its wire layout, whether or not an answer
// fills them. As a set it says nothing about their order.
std::set<std::string> AnswerKeys(const RecordInfo& response) {
    std::set<std::string> keys;
    for (auto& e : response.wire->entries) keys.insert(e.key);
    return keys;
}

TEST(ApiOperations, TheCatalogueHasOneRowPerGroupOfRecords) {
    const std::set<std::string> groups = {"AppApi",        "SaveApi", "060001/060002", "010003",
                                          "011003",        "011004",  "011005",        "011006/050004/050015",
                                          "012001",        "012002",  "012003",        "012004",
                                          "013001",        "013002",  "020001",        "020002",
                                          "020005",        "020007",  "050001",        "050005/050014",
                                          "050005/050017", "050006",  "050007",        "050008",
                                          "050011",        "050018",  "050019",        "060003",
                                          "060004",        "060005",  "060006",        "060008",
                                          "070001",        "070002",  "080001/080002", "090001"};
    // Together with the uniqueness checks in the loop and the set comparison after it, this means
    // each group has exactly one row. A missing, doubled or additional row fails at least one of
    // the three.
    ASSERT_EQ(ApiOperations::All().size(), 36u);
    std::set<std::string> seenGroups, seenNames;
    for (const ApiOperationRow* row : ApiOperations::All()) {
        // The second member of the result is false when the name was already in the set, which
        // exposes a duplicate.
        EXPECT_TRUE(seenGroups.insert(std::string(row->group)).second) << row->group;
        EXPECT_TRUE(seenNames.insert(std::string(row->name)).second) << row->name;
        EXPECT_EQ(row->name.substr(0, 4), "Send");
        // Compared by address: the lookup must return the row in the catalogue itself, not an
        // equal copy.
        EXPECT_EQ(ApiOperations::Find(row->name), row);
    }
    EXPECT_EQ(seenGroups, groups);

    // Every operation of the operation tables, by the first command its request sends.
    const std::vector<std::pair<const char*, const char*>> operations = {
        {"SendLogin", "010001"},
        {"SendUserStatus", "050001"},
        {"SendSetLanguage", "050007"},
        {"SendLanguageList", "070001"},
        {"SendI18N", "070002"},
        {"SendResourceList", "020002"},
        {"SendGameProgress", "050008"},
        {"SendJumpToChapter", "050019"},
        {"SendRestartChapter", "050009"},
        {"SendSaveProgress", "050004"},
        {"SendEndChapter", "050017"},
        {"SendProgressReset", "050006"},
        {"SendTicketRefill", "050011"},
        {"SendVideoBonus", "050018"},
        {"SendJackpotStart", "013001"},
        {"SendMinigameAdBonus", "013002"},
        {"SendPurchaseReceipt", "060006"},
        {"SendPurchaseComplete", "060008"},
        {"SendLocalPurchase", "080002"},
        {"SendExchange", "060004"},
        {"SendAIChat", "090001"},
        {"SendRequestErrorReport", "011004"},
        {"SendAppUrl", "010003"},
        {"SendShopCatalog", "060001"},
        {"SendManifestList", "020007"},
        {"SendAsset", "012003"},
        {"SendStoreReceipt", "060005"},
        {"SendCommand012001", "012001"},
        {"SendDramaInfo", "020001"},
        {"SendConditionReport", "011005"},
        {"SendDramaKeyword", "020005"},
        {"SendShopProduct", "060003"},
        {"SendStoryReport", "011003"},
        {"SendCall012002", "012002"},
        {"SendStringList", "012004"},
        {"SendLoadProgress", "050008"},
    };
    // The first command does not identify an operation: SendGameProgress and SendLoadProgress both
    // begin with 050008. The lookup therefore goes by name.
    for (auto& [name, first] : operations) {
        const ApiOperationRow* row = ApiOperations::Find(name);
        // Fatal, because the next line dereferences the row.
        ASSERT_TRUE(row) << name;
        EXPECT_EQ(row->codes.front(), first) << name;
    }
}

TEST(ApiOperations, RowsNameTheirRequestsCommandsAndAnswers) {
    // Has to come before the default resolver is dereferenced on the next line.
    EnsureResolverChain();
    const FormatterResolver& chain = *WireSerializer::DefaultResolver();
    // The results each operation lists.
    const std::map<std::string, std::vector<std::string>> answers = {
        {"SendLogin",
         {"010001", "010004", "020004", "020001", "010005", "010006", "013003", "010007", "010008", "070001",
          "060001", "060002", "050001", "011002"}},
        {"SendAppUrl", {"010003"}},
        {"SendCall012002", {"050001"}},
        {"SendAsset", {"050001"}},
        {"SendStringList", {"012004"}},
        {"SendJackpotStart", {"013001", "050001"}},
        {"SendMinigameAdBonus", {"013002", "050001"}},
        {"SendDramaInfo", {"020001"}},
        {"SendResourceList", {"020002"}},
        {"SendManifestList", {"020007"}},
        {"SendUserStatus", {"050001"}},
        {"SendGameProgress", {"050001", "050005", "050014", "080001", "040002"}},
        {"SendEndChapter", {"050001", "050017"}},
        {"SendSetLanguage", {"050001"}},
        {"SendLoadProgress", {"050001", "050005"}},
        {"SendRestartChapter", {"050001", "050005"}},
        {"SendTicketRefill", {"050011", "050001"}},
        {"SendVideoBonus", {"050018", "050001"}},
        {"SendJumpToChapter", {"050001", "050005"}},
        {"SendShopCatalog", {"060001", "060002"}},
        {"SendShopProduct", {"050001"}},
        {"SendExchange", {"050001"}},
        {"SendStoreReceipt", {"060005", "050001"}},
        {"SendPurchaseReceipt", {"060006", "050001"}},
        {"SendLanguageList", {"070001"}},
        {"SendI18N", {"070002"}},
        {"SendLocalPurchase", {"050001", "080001"}},
        {"SendAIChat", {"090001"}},
    };
    std::set<std::string> noBody, carriers;
    for (const ApiOperationRow* row : ApiOperations::All()) {
        SCOPED_TRACE(std::string(row->name));
        // The commands are the ids of the request as constructed, the analytics upload once attached.
        auto request = row->request.Create();
        // A record type that cannot be created ends the test here, before its ids are read.
        ASSERT_TRUE(request);
        // The cast gives null for requests that carry no analytics, and those are compared just as
        // constructed. The payload can be an empty object because only the command ids are looked
        // at.
        if (auto* carrier = dynamic_cast<AnalyticsCarrier*>(request.get())) carrier->AttachAnalytics("{}");
        std::vector<std::string> codes(row->codes.begin(), row->codes.end());
        // Compared as lists, so the row must name the commands in the order in which they are
        // encoded.
        EXPECT_EQ(Ids(request), codes);
        for (auto& code : codes) EXPECT_TRUE(ApiVocabulary::FindCode(code)) << code;

        auto it = answers.find(std::string(row->name));
        std::set<std::string> keys = AnswerKeys(row->response);
        // For a listed operation this checks one direction: each listed code must be a key of the
        // answer, and further keys are allowed. An operation missing from the table, such as
        // SendPurchaseComplete, must have an answer record without any keys.
        if (it != answers.end()) {
            for (auto& key : it->second) {
                EXPECT_TRUE(keys.count(key)) << key;
                EXPECT_TRUE(ApiVocabulary::FindCode(key)) << key;
            }
        } else {
            EXPECT_TRUE(keys.empty());  // an answer that carries nothing
        }
        // Both records need a formatter in the chain. Types are compared by address, so a
        // formatter that belongs to another type does not pass.
        for (const RecordInfo* type : {&row->request, &row->response})
            EXPECT_EQ(&FormatterLookup(chain, *type->wire->self).type(), type->wire->self);
        // Collected over all rows and compared after the loop, so a flag set on a row that should
        // not have it fails too.
        if (row->noBody) noBody.insert(std::string(row->codes.front()));
        if (row->analyticsCarrier) carriers.insert(std::string(row->name));
    }
    EXPECT_EQ(noBody, (std::set<std::string>{"011004", "011005", "060008"}));
    EXPECT_EQ(carriers, (std::set<std::string>{"SendLogin", "SendUserStatus"}));
}

TEST(ApiOperations, HeaderListsAreTheFamiliesLists) {
    using List = std::vector<std::string_view>;
    // Applies to each operation that has no entry in the table of families below.
    const List plain = {"X-adid", "X-analytics"};
    const List versioned = {"X-appVersion", "X-osType", "X-versionCheck", "X-adid", "X-analytics"};
    const List reports = {"X-ignoreError", "X-report", "X-adid", "X-analytics"};
    // Each family's list, in its order.
    const std::map<std::string, List> families = {
        {"SendLogin",
         {"X-versionCheck", "X-appVersion", "X-osType", "X-countryCode", "X-deviceName", "X-referrer",
          "X-appType", "X-packagename", "X-adid", "X-analytics"}},
        {"SendLanguageList", {"X-versionCheck", "X-appType", "X-packagename", "X-adid", "X-analytics"}},
        {"SendSetLanguage", {"X-appType", "X-adid", "X-analytics"}},
        {"SendGameProgress",
         {"X-appVersion", "X-osType", "X-referrer", "X-versionCheck", "X-adid", "X-analytics"}},
        {"SendJumpToChapter", {"X-adid", "X-analytics", "X-appVersion", "X-osType", "X-versionCheck"}},
        {"SendLoadProgress", versioned},
        {"SendStoreReceipt", versioned},
        {"SendPurchaseReceipt", versioned},
        {"SendSaveProgress", {"X-ignoreError", "X-adid", "X-analytics"}},
        {"SendResourceList", {"X-ignoreError", "X-adid", "X-analytics"}},
        {"SendRequestErrorReport", reports},
        {"SendConditionReport", reports},
        {"SendStringList", {}},
    };
    // The table of request headers every operation asks for, with "X-adid" and "X-analytics" added; the
    // two store receipts ask for the version check besides.
    const std::map<std::string, std::set<std::string_view>> vocabularyTable = {
        {"SendLogin",
         {"X-versionCheck", "X-appVersion", "X-osType", "X-countryCode", "X-deviceName", "X-referrer",
          "X-appType", "X-packagename"}},
        {"SendLanguageList", {"X-versionCheck", "X-appType", "X-packagename"}},
        {"SendSetLanguage", {"X-appType"}},
        {"SendGameProgress", {"X-appVersion", "X-osType", "X-referrer", "X-versionCheck"}},
        {"SendJumpToChapter", {"X-appVersion", "X-osType", "X-versionCheck"}},
        {"SendLoadProgress", {"X-appVersion", "X-osType", "X-versionCheck"}},
        {"SendSaveProgress", {"X-ignoreError"}},
        {"SendResourceList", {"X-ignoreError"}},
        {"SendRequestErrorReport", {"X-ignoreError", "X-report"}},
        {"SendConditionReport", {"X-ignoreError", "X-report"}},
    };
    for (const ApiOperationRow* row : ApiOperations::All()) {
        std::string name(row->name);
        SCOPED_TRACE(name);
        auto family = families.find(name);
        // Order counts here. SendJumpToChapter has the same five headers as the versioned list,
        // but with X-adid and X-analytics in front, so it needs an entry of its own.
        EXPECT_EQ(row->headers, family == families.end() ? plain : family->second);
        for (auto header : row->headers) EXPECT_TRUE(ApiVocabulary::FindHeader(header)) << header;

        // The second comparison ignores order and uses a separately written table, so a mistake in
        // one table is not confirmed by the other.
        std::set<std::string_view> asSet(row->headers.begin(), row->headers.end());
        // Handled apart because the two headers added to each expected set below would make this
        // one non-empty.
        if (name == "SendStringList") {
            EXPECT_TRUE(asSet.empty());  // "none at all"
            continue;
        }
        // These two have five headers but no entry in the second table, which would lead to an
        // expectation of only two. The ordered comparison above covers them.
        if (name == "SendStoreReceipt" || name == "SendPurchaseReceipt") continue;
        auto listed = vocabularyTable.find(name);
        // An operation that is not in the table asks for nothing of its own and ends up with just
        // the two common headers.
        std::set<std::string_view> expected =
            listed == vocabularyTable.end() ? std::set<std::string_view>{} : listed->second;
        expected.insert({"X-adid", "X-analytics"});
        EXPECT_EQ(asSet, expected);
    }

    // The vocabulary: kinds and fixed values.
    struct Case {
        const char* name;
        ApiHeaderKind kind;
        // Empty where the vocabulary gives no fixed value. The kind alone does not decide this:
        // X-osType and X-appType are both of kind Value, but only the first has one.
        const char* fixed;
    } vocabulary[] = {
        {"X-appVersion", ApiHeaderKind::Required, ""}, {"X-osType", ApiHeaderKind::Value, "2"},
        {"X-versionCheck", ApiHeaderKind::Flag, "1"},  {"X-countryCode", ApiHeaderKind::Required, ""},
        {"X-deviceName", ApiHeaderKind::Required, ""}, {"X-referrer", ApiHeaderKind::Optional, ""},
        {"X-appType", ApiHeaderKind::Value, ""},       {"X-packagename", ApiHeaderKind::Required, ""},
        {"X-ignoreError", ApiHeaderKind::Flag, "1"},   {"X-report", ApiHeaderKind::Flag, "1"},
        {"X-adid", ApiHeaderKind::Listed, ""},         {"X-analytics", ApiHeaderKind::Listed, ""},
    };
    // With equal sizes and each name found below, the vocabulary cannot hold a header that is
    // missing from this table.
    ASSERT_EQ(ApiVocabulary::Headers().size(), std::size(vocabulary));
    for (auto& c : vocabulary) {
        const ApiHeader* h = ApiVocabulary::FindHeader(c.name);
        // Fatal, because the kind and the value are read through this pointer next.
        ASSERT_TRUE(h) << c.name;
        EXPECT_EQ(h->kind, c.kind) << c.name;
        EXPECT_EQ(h->fixedValue, c.fixed) << c.name;
    }
    EXPECT_FALSE(ApiVocabulary::FindHeader("x-adid"));  // names are exact
    // Each code must begin with the text of its group; the comparison is cut to the group's own
    // length.
    for (auto& code : ApiVocabulary::Codes()) EXPECT_EQ(code.code.substr(0, code.group.size()), code.group);

    // What FillHeaders takes from the arguments.
    LoginParams login;
    // Only the fields that end up in headers are set; the others keep their defaults.
    login.package_name = "p";
    login.referrer = "r";
    login.device_name = "d";
    login.country_code = "c";
    auto args = ApiOperations::Login().HeaderArgs(login);
    EXPECT_EQ(args.referrer, "r");
    EXPECT_EQ(args.packageName, "p");
    EXPECT_EQ(args.deviceName, "d");
    EXPECT_EQ(args.countryCode, "c");
    auto languages = ApiOperations::LanguageList().HeaderArgs({"q", 1});
    EXPECT_EQ(languages.packageName, "q");
    // An operation without a referrer leaves it absent, which is not the same as passing an empty
    // one.
    EXPECT_FALSE(languages.referrer);
    EXPECT_FALSE(ApiOperations::GameProgress().HeaderArgs({}).referrer);
}

// ---- Against the peer
// --------------------------------------------------------------------------------------

int32_t I(const Json& p, const char* key) {
    return p[key].get<int32_t>();
}
std::string S(const Json& p, const char* key) {
    return p[key].get<std::string>();
}
// Keeps null and empty apart: a JSON null becomes a default-built text, while an empty string
// becomes a text with no characters.
ApiText T(const Json& p, const char* key) {
    return p[key].is_null() ? ApiText() : ApiText(p[key].get<std::string>());
}

// The values are matched to the fields by position. Six of them are integers, so swapping two
// would still compile and show only as wrong bytes in the comparison with the peer.
ProgressPoint PointOf(const Json& p) {
    return {I(p, "drama_id"),   I(p, "episode_id"), I(p, "story_id"), I(p, "chapter_id"),
            I(p, "command_id"), I(p, "save_slot"),  S(p, "data")};
}

// Leaves out the story, the command and the data that a progress point has; the operations on a
// whole chapter share these four numbers.
ChapterParams ChapterOf(const Json& p) {
    return {I(p, "drama_id"), I(p, "episode_id"), I(p, "chapter_id"), I(p, "save_slot")};
}

ReceiptParams ReceiptOf(const Json& p) {
    // The empty braces give the price its starting value, on which the digits are then built up.
    ReceiptParams params{T(p, "receipt"), T(p, "currency_code"), {}};
    params.price.negative = p["negative"].get<bool>();
    // The coefficient arrives as decimal text and is read digit by digit: "1299" passes through 1,
    // 12 and 129 to 1299. The characters must all be digits, as a sign or a point would be added
    // in like one; the sign and the scale come as separate parameters.
    for (char c : S(p, "coefficient")) params.price.coefficient = params.price.coefficient * 10 + (c - '0');
    params.price.scale = I(p, "scale");
    return params;
}

ApiTextList TextsOf(const Json& list) {
    // Starts as a list that is present but empty, so an empty JSON list is sent as an empty list
    // and not as a missing one. Null elements keep their place in it.
    ApiTextList out = std::vector<ApiText>{};
    for (auto& t : list) out->push_back(t.is_null() ? ApiText() : ApiText(t.get<std::string>()));
    return out;
}

std::shared_ptr<Record> AttachIfGiven(std::shared_ptr<Record> request, const Json& p) {
    // A missing key and an explicit null both leave the request as built. Otherwise the cast is to
    // a reference, so analytics given for a request that cannot carry them throws std::bad_cast
    // instead of being ignored.
    if (p.contains("analytics") && !p["analytics"].is_null())
        dynamic_cast<AnalyticsCarrier&>(*request).AttachAnalytics(p["analytics"].get<std::string>());
    return request;
}

// Each row's builder, from the peer's parameters.
const std::map<std::string, std::function<std::shared_ptr<Record>(const Json&)>>& Builders() {
    using Ops = ApiOperations;
    // Built on the first call and kept, so the returned reference stays valid. Each entry hides
    // its operation's own parameter type behind one signature, which lets the peer test call any
    // builder by name.
    static const std::map<std::string, std::function<std::shared_ptr<Record>(const Json&)>> builders = {
        {"SendLogin",
         [](const Json& p) {
             // Filled by position, with S for the fields that must hold a string and T for those
             // the peer may give as null.
             LoginParams params{S(p, "account_id"),        S(p, "package_name"), T(p, "referrer"),
                                S(p, "constants_version"), T(p, "device_name"),  T(p, "country_code"),
                                I(p, "app_type")};
             // Analytics are not among the login parameters; they are attached to the request once
             // it is built.
             return AttachIfGiven(Ops::Login().Build(params), p);
         }},
        {"SendAppUrl", [](const Json& p) { return Ops::AppUrl().Build({T(p, "package_name")}); }},
        {"SendStoryReport",
         [](const Json& p) {
             // The values begin as a map that is present but empty, so a case without pairs still
             // sends a map.
             StoryReportParams params{I(p, "drama_id"), I(p, "episode_id"), I(p, "chapter_id"), T(p, "desc"),
                                      OrderedMap<std::string, int32_t>{}};
             // Each pair is a two-element array of key and number. The encoded bytes are compared
             // later, so the pairs are inserted in the order in which the peer lists them.
             for (auto& pair : p["values"])
                 params.values->insert(pair[0].get<std::string>(), pair[1].get<int32_t>());
             return Ops::StoryReport().Build(params);
         }},
        {"SendRequestErrorReport",
         [](const Json& p) {
             return Ops::RequestErrorReport().Build({T(p, "request"), T(p, "response")});
         }},
        {"SendConditionReport",
         [](const Json& p) {
             return Ops::ConditionReport().Build({T(p, "condition"), T(p, "type"), T(p, "trace")});
         }},
        {"SendSaveProgress",
         [](const Json& p) {
             // The nickname is read as a plain string, so a null from the peer would throw here.
             // The volumes are taken as single-precision floats before they are encoded.
             return Ops::SaveProgress().Build({PointOf(p["progress"]), S(p, "nickname"),
                                               p["system_volume"].get<float>(),
                                               p["app_volume"].get<float>()});
         }},
        {"SendCommand012001", [](const Json&) { return Ops::Command012001().Build({}); }},
        {"SendCall012002", [](const Json&) { return Ops::Call012002().Build({}); }},
        {"SendAsset",
         [](const Json& p) {
             return Ops::Asset().Build({I(p, "asset_id"), I(p, "asset_num")});
         }},
        {"SendStringList", [](const Json&) { return Ops::StringList().Build({}); }},
        {"SendJackpotStart", [](const Json&) { return Ops::JackpotStart().Build({}); }},
        {"SendMinigameAdBonus", [](const Json&) { return Ops::MinigameAdBonus().Build({}); }},
        {"SendDramaInfo", [](const Json& p) { return Ops::DramaInfo().Build({I(p, "drama_id")}); }},
        {"SendResourceList",
         [](const Json& p) {
             // The list keeps its null elements, so a missing hash is not the same as an empty
             // one.
             return Ops::ResourceList().Build(
                 {I(p, "drama_id"), T(p, "package_name"), TextsOf(p["hash_list"])});
         }},
        {"SendDramaKeyword", [](const Json& p) { return Ops::DramaKeyword().Build({T(p, "keyword")}); }},
        {"SendManifestList",
         [](const Json& p) {
             return Ops::ManifestList().Build({I(p, "drama_id"), I(p, "serial")});
         }},
        {"SendUserStatus", [](const Json& p) { return AttachIfGiven(Ops::UserStatus().Build({}), p); }},
        {"SendGameProgress", [](const Json& p) { return Ops::GameProgress().Build(ChapterOf(p)); }},
        {"SendEndChapter", [](const Json& p) { return Ops::EndChapter().Build(PointOf(p)); }},
        {"SendProgressReset",
         [](const Json& p) {
             return Ops::ProgressReset().Build({I(p, "drama_id"), I(p, "episode_id"), I(p, "save_slot")});
         }},
        {"SendSetLanguage", [](const Json& p) { return Ops::SetLanguage().Build({I(p, "language_id")}); }},
        {"SendLoadProgress", [](const Json& p) { return Ops::LoadProgress().Build(ChapterOf(p)); }},
        {"SendRestartChapter", [](const Json& p) { return Ops::RestartChapter().Build(ChapterOf(p)); }},
        {"SendTicketRefill", [](const Json&) { return Ops::TicketRefill().Build({}); }},
        {"SendVideoBonus", [](const Json&) { return Ops::VideoBonus().Build({}); }},
        {"SendJumpToChapter", [](const Json& p) { return Ops::JumpToChapter().Build(ChapterOf(p)); }},
        {"SendShopCatalog", [](const Json&) { return Ops::ShopCatalog().Build({}); }},
        {"SendShopProduct",
         [](const Json& p) { return Ops::ShopProduct().Build({I(p, "shop_product_id")}); }},
        {"SendExchange",
         [](const Json& p) {
             return Ops::Exchange().Build({I(p, "asset_id"), I(p, "asset_num"),
                                           I(p, "exchange_asset_group_id"), I(p, "exchange_asset_num")});
         }},
        {"SendStoreReceipt", [](const Json& p) { return Ops::StoreReceipt().Build(ReceiptOf(p)); }},
        {"SendPurchaseReceipt", [](const Json& p) { return Ops::PurchaseReceipt().Build(ReceiptOf(p)); }},
        {"SendPurchaseComplete",
         [](const Json& p) { return Ops::PurchaseComplete().Build({TextsOf(p["transaction_ids"])}); }},
        {"SendLanguageList",
         [](const Json& p) {
             return Ops::LanguageList().Build({T(p, "package_name"), I(p, "app_type")});
         }},
        {"SendI18N", [](const Json& p) { return Ops::I18N().Build({I(p, "language_id")}); }},
        {"SendLocalPurchase",
         [](const Json& p) {
             return Ops::LocalPurchase().Build({S(p, "product_key"), I(p, "product_num"), I(p, "drama_id"),
                                                I(p, "episode_id"), I(p, "chapter_id")});
         }},
        {"SendAIChat",
         [](const Json& p) {
             // The chat type travels as a number and is cast without a range check, so the peer
             // decides which values are tried.
             return Ops::AIChat().Build({I(p, "drama_id"), T(p, "conversation_id"), T(p, "command_id"),
                                         T(p, "profile_id"), static_cast<AIChatType>(I(p, "type")),
                                         I(p, "affection"), T(p, "message")});
         }},
    };
    return builders;
}

const std::vector<Json>& PeerLines() {
    // The script runs once, on the first call, and its parsed lines are kept for later ones. If
    // the initialiser throws, the static stays uninitialised and the next call tries again.
    static const std::vector<Json> lines = [] {
        auto script = testsupport::SourceDir() / "tests/peers/api_operations.py";
        auto result = testsupport::Run({testsupport::kPython, script.string()});
        // Stops with an error at once, so a script that could not run is not mistaken for one that
        // printed no cases.
        if (result.exitCode != 0) throw std::runtime_error("the API operations peer failed");
        std::vector<Json> out;
        size_t start = 0;
        // Splits the output at newlines, one JSON document to a line. A last line without a
        // newline ends at the end of the text: for "a\nb" the pieces are 0 to 1 and 2 to 3. An
        // empty line in between would fail to parse.
        while (start < result.out.size()) {
            size_t end = result.out.find('\n', start);
            if (end == std::string::npos) end = result.out.size();
            out.push_back(Json::parse(result.out.substr(start, end - start)));
            start = end + 1;
        }
        return out;
    }();
    return lines;
}

// With PLAYER_FUZZ_SEEDS set to a folder, the peer's answers are written there as seeds of the API records
// fuzz target: the index of the answer's record among the API records by stored name, then its bytes.
void WriteAnswerSeed(const RecordInfo& response, const WireBuffer& bytes) {
    const char* folder = std::getenv("PLAYER_FUZZ_SEEDS");
    // An unset variable and an empty one both mean that no seeds are written, which is the case in
    // an ordinary test run.
    if (!folder || !*folder) return;
    std::vector<std::string> names;
    // Only records that have a wire layout and whose stored name starts with the API prefix are
    // counted, so other registered records do not shift the index.
    for (const RecordInfo* r : RecordRegistry::All())
        if (r->wire && r->storedName.rfind(kApiRecordPrefix, 0) == 0) names.push_back(r->storedName);
    // Sorting makes the index independent of the order in which the records were registered. A
    // reader of the seeds must build and sort the same list to find the same record.
    std::sort(names.begin(), names.end());
    auto index = std::find(names.begin(), names.end(), response.storedName) - names.begin();
    // The index takes exactly one byte in front of the answer, so it is unambiguous for up to 256
    // records.
    std::string seed(1, static_cast<char>(index));
    seed.append(bytes.begin(), bytes.end());
    testsupport::WriteFile(std::filesystem::path(folder) / (response.shortName + "-answer"), seed);
}

TEST(ApiOperationsPeer, EveryBuilderSendsWhatThePeerExpectsAndEveryAnswerDecodes) {
    // Gathers the operations the peer sent cases for; an operation may have several.
    std::set<std::string> covered;
    for (const Json& line : PeerLines()) {
        std::string name = line["operation"].get<std::string>();
        SCOPED_TRACE(name + " / " + line["case"].get<std::string>());
        const ApiOperationRow* row = ApiOperations::Find(name);
        ASSERT_TRUE(row);
        covered.insert(name);
        // The flag is stated independently by the peer, so the row cannot just agree with itself.
        EXPECT_EQ(row->noBody, line["no_body"].get<bool>());

        // A name without a builder throws here, so a new operation cannot slip through untested.
        auto request = Builders().at(name)(line["params"]);
        // Compared by address: the builder must return the very record type its row names, since
        // the row's layout is used to encode it on the next line.
        EXPECT_EQ(&request->recordInfo(), &row->request);
        WireBuffer sent = EncodeNamed(row->request, request);
        // The bytes are the strict check. The JSON text after it says the same in a form that
        // shows which field differs.
        EXPECT_EQ(ToHex(sent), line["request"].get<std::string>());
        EXPECT_EQ(WireToJsonText(sent), line["request_json"].get<std::string>());

        WireBuffer answer = FromHex(line["answer"].get<std::string>());
        // Checks the conversion to text on bytes that did not come from the project's own encoder.
        EXPECT_EQ(WireToJsonText(answer), line["answer_json"].get<std::string>());
        WriteAnswerSeed(row->response, answer);
        int32_t size = 0;
        auto decoded = DecodeNamed(row->response, answer, size);
        // The decoder reports how many bytes it consumed, and this must be the whole answer with
        // nothing left over.
        EXPECT_EQ(size, static_cast<int32_t>(answer.size()));
        // Fatal, because the members of the decoded record are read below.
        ASSERT_TRUE(decoded);
        // Each listed result reaches the member under its code: it encodes back to the peer's bytes.
        for (auto& [code, hex] : line["results"].items()) {
            // Searches the declared entries for the one whose key is the result's code. It stays
            // null if the answer record has no such entry.
            const WireEntry* entry = nullptr;
            for (auto& e : row->response.wire->entries)
                if (e.key == code) entry = &e;
            ASSERT_TRUE(entry) << code;
            // The formatters of the single members are looked up in this chain, so it must exist
            // before the next line dereferences it.
            EnsureResolverChain();
            const FormatterResolver& chain = *WireSerializer::DefaultResolver();
            WireBuffer member;
            // Encodes just this member, using the formatter for its declared type and its address
            // inside the decoded record. Writing starts at offset 0, and the return value is the
            // number of bytes written.
            int32_t n = FormatterLookup(chain, *entry->member->type)
                            .Serialize(member, 0, entry->member->Address(*decoded), chain);
            // The buffer may be longer than what was written, so it is cut to that length before
            // the comparison.
            member.resize(static_cast<size_t>(n));
            EXPECT_EQ(ToHex(member), hex.get<std::string>()) << code;
        }
    }
    // Each name was found in the catalogue before it was added, so equal counts mean that no
    // operation was left without a case.
    EXPECT_EQ(covered.size(), ApiOperations::All().size());
}

}  // namespace player::api_test
