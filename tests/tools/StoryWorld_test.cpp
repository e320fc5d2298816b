// The story's commands as a hostile client would send them, in MessagePack packed by nlohmann's own writer:
// texts that are not UTF-8, and exchanges and purchases that would mint currency.

#include "StoryWorld.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <string>

#include "StoryServer.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using storyserver::StoryServer;
using storyserver::StoryWorld;

json Settings() {
    return {{"drama_id", 7},
            {"languages", {{{"id", 1}, {"title", "English"}}}},
            {"exchanges", {{{"asset_id", 11}, {"asset_group_id", 3}, {"asset_num", 2}, {"ex_asset_group_id", 2},
                            {"ex_asset_num", 1}, {"title", "Two tickets"}}}},
            {"products", {{{"product_key", "rose"}, {"ruby_price", 3}, {"ticket_price", 0}}}}};
}

class StoryWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.path() / "story");
        testsupport::WriteFile(dir.path() / "story" / "a.txt", "a");
        state = (dir.path() / "state.json").string();
        Start();
    }
    void Start() {
        if (server) server->Stop();
        StoryServer::Options options;
        options.clientSecret = "world";
        options.storyDir = (dir.path() / "story").string();
        server = std::make_unique<StoryServer>(options);
        server->Start();
        world = std::make_shared<StoryWorld>(Settings(), state);
        world->Install(*server);
    }
    void TearDown() override { server->Stop(); }

    std::string Token(const std::string& user) {
        httplib::Client client("127.0.0.1", server->port());
        auto answer = client.Post("/oauth/token",
                                  "grant_type=password&client_id=2&client_secret=world&username=" + user + "&password=pw",
                                  "application/x-www-form-urlencoded");
        if (!answer || answer->status != 200) return {};
        return json::parse(answer->body).at("access_token").get<std::string>();
    }
    // The "X-Status" of one API request of these commands.
    std::string Api(const std::string& token, const json& commands) {
        httplib::Client client("127.0.0.1", server->port());
        std::vector<uint8_t> body = json::to_msgpack(commands);
        auto answer = client.Post("/api", {{"Authorization", "Bearer " + token}},
                                  std::string(body.begin(), body.end()), "application/x-msgpack");
        return answer ? answer->get_header_value("X-Status") : "no answer";
    }
    static json Save(const std::string& data) {
        return {{"id", "050004"}, {"drama_id", 7}, {"episode_id", 101}, {"save_slot", 1}, {"data", data}};
    }
    storyserver::User Balances(const std::string& user) const { return *server->GetUser(user); }

    testsupport::TempDir dir;
    std::string state;
    std::unique_ptr<StoryServer> server;
    std::shared_ptr<StoryWorld> world;
};

TEST_F(StoryWorldTest, TextsThatAreNotUtf8AreRefusedAndEveryOtherAccountStillSaves) {
    std::string mallory = Token("mallory"), reader = Token("reader");
    ASSERT_FALSE(mallory.empty());
    ASSERT_FALSE(reader.empty());
    const struct {
        const char* what;
        std::string bytes;
    } texts[] = {
        {"a byte no UTF-8 text holds", "Wren\xFF"},
        {"an overlong slash", "a\xC0\xAF"},
        {"a surrogate", "\xED\xA0\x80"},
        {"a cut sequence", "caf\xC3"},
        {"past U+10FFFF", "\xF4\x90\x80\x80"},
    };
    for (const auto& t : texts) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(Api(mallory, json::array({{{"id", "050015"}, {"drama_id", 7}, {"nickname", t.bytes}}})), "2");
        EXPECT_EQ(Api(mallory, json::array({Save(t.bytes)})), "2");
    }
    EXPECT_FALSE(world->Slot("mallory", 101, 1, 1)) << "nothing of a refused save is kept";
    EXPECT_EQ(Api(mallory, json::array({{{"id", "050015"}, {"drama_id", 7}, {"nickname", "Wrén"}}})), "1");

    // A bad text that got in all the same (a state file edited by hand) does not stop anyone's save.
    world->PutSlot("mallory", {{"drama_id", 7}, {"episode_id", 102}, {"save_slot", 1}, {"language_id", 1},
                               {"data", "bad\xFF"}});
    EXPECT_EQ(Api(reader, json::array({Save("the reader's place")})), "1");
    Start();  // the next start reads what was saved
    auto slot = world->Slot("reader", 101, 1, 1);
    ASSERT_TRUE(slot);
    EXPECT_EQ((*slot)["data"], "the reader's place");
    EXPECT_EQ((*world->Slot("mallory", 102, 1, 1))["data"], "bad\xEF\xBF\xBD") << "kept, with a replacement character";

    // An account name is stored text too.
    EXPECT_EQ(Token("r%FFader"), "");
}

TEST_F(StoryWorldTest, AStateFileThatCannotBeReadStopsTheStartAndIsLeftAsItWas) {
    server->Stop();
    testsupport::WriteFile(state, "{\"reader\": {\"slots\": [");
    EXPECT_THROW(StoryWorld(Settings(), state), std::runtime_error);
    EXPECT_EQ(testsupport::ReadFile(state), "{\"reader\": {\"slots\": [");
}

TEST_F(StoryWorldTest, ExchangesAndPurchasesArePricedByTheServerAndRefusedWholeWhenTheyCannotBe) {
    std::string token = Token("reader");
    ASSERT_FALSE(token.empty());
    auto exchange = [](json fields) {
        json order = {{"id", "060004"}, {"asset_id", 11}, {"asset_num", 2}, {"exchange_asset_group_id", 2},
                      {"exchange_asset_num", 1}};
        if (fields.is_object()) order.update(fields);
        return order;
    };
    auto purchase = [](json count) {
        json order = {{"id", "080002"}, {"product_key", "rose"}, {"drama_id", 7}};
        if (!count.is_null()) order["product_num"] = count;
        return order;
    };
    const struct {
        const char* what;
        json command;
        int32_t ruby, ticket;  // the balances before
    } refused[] = {
        {"a negative price", exchange({{"exchange_asset_num", -5}}), 10, 5},
        {"a price below the offer's", exchange({{"exchange_asset_num", 0}}), 10, 5},
        {"another currency", exchange({{"exchange_asset_group_id", 3}}), 10, 5},
        {"an offer the server has not", exchange({{"asset_id", 99}}), 10, 5},
        {"a price it cannot pay", exchange(json::object()), 0, 5},
        {"a gain past 32 bits", exchange(json::object()), 10, INT32_MAX - 1},
        {"a negative count", purchase(-3), 10, 5},
        {"a count of none", purchase(0), 10, 5},
        {"a count whose price passes 32 bits", purchase(715827883), 10, 5},
        {"a count past the limit", purchase(1001), 1000000, 5},
        {"a count that is no number", purchase("two"), 10, 5},
        {"a purchase it cannot pay", purchase(4), 10, 5},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        storyserver::User user = Balances("reader");
        user.ruby = r.ruby;
        user.ticket = r.ticket;
        server->SetUser("reader", user);
        EXPECT_EQ(Api(token, json::array({r.command, {{"id", "050001"}}})), "2");
        EXPECT_EQ(Balances("reader").ruby, r.ruby);
        EXPECT_EQ(Balances("reader").ticket, r.ticket);
        EXPECT_EQ(Balances("reader").point, 0);
    }

    // What the offers say, and nothing else.
    storyserver::User user = Balances("reader");
    user.ruby = 10;
    user.ticket = 5;
    server->SetUser("reader", user);
    EXPECT_EQ(Api(token, json::array({exchange(json::object())})), "1");
    EXPECT_EQ(Balances("reader").ruby, 9);
    EXPECT_EQ(Balances("reader").ticket, 7);
    EXPECT_EQ(Api(token, json::array({purchase(2)})), "1");
    EXPECT_EQ(Balances("reader").ruby, 3);
    EXPECT_EQ(Api(token, json::array({purchase(nullptr)})), "1") << "one by default";
    EXPECT_EQ(Balances("reader").ruby, 0);
}

}  // namespace
