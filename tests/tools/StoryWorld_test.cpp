// The story's commands as a hostile client would send them, in MessagePack packed by nlohmann's own writer:
// texts that are not UTF-8, exchanges and purchases that would mint currency, requests whose answers would
// cost more than they bring; and what the server keeps of its players in its state over restarts, read
// back by Python's sqlite3 as a peer.

#include "StoryWorld.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/hmac.h>

#include <climits>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "StoryServer.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using storyserver::StoryServer;
using storyserver::StoryWorld;

// Receipt signs with this key and SetUp hands the same one to the server as options.storeKey; if
// the two differed, the receipts these tests expect to be credited would carry the wrong
// signature.
const std::string kStoreKey = "the-store-signs-with-this";

// The tests count on these numbers. The exchange gives 2 of group 3 (tickets) for 1 of group 2
// (rubies), a rose costs 3 rubies, and the shop product credits 10 plus a bonus of 2, so 12. The
// 2000-byte greeting makes a small text request bring a large answer, and the two chat messages
// let a test tell whether the chat went on or began again.
json Settings() {
    return {{"drama_id", 7},
            {"languages", {{{"id", 1}, {"title", "English"}, {"texts", {{"GREETING", std::string(2000, 'g')}}}}}},
            {"exchanges", {{{"asset_id", 11}, {"asset_group_id", 3}, {"asset_num", 2}, {"ex_asset_group_id", 2},
                            {"ex_asset_num", 1}, {"title", "Two tickets"}}}},
            {"products", {{{"product_key", "rose"}, {"ruby_price", 3}, {"ticket_price", 0}}}},
            {"shop_products", {{{"id", 1}, {"asset_group_id", 2}, {"store_product_id", "rubies.10"}, {"amount", 10},
                                {"bonus", 2}}}},
            {"chat", {{{"message", "one"}}, {{"message", "two"}}}}};
}

// A receipt as the stand-in store signs it.
json Receipt(const std::string& transaction, const std::string& currency = "USD") {
    // The payload is dumped once and travels inside the receipt as a string, so the bytes signed
    // below are the very bytes the server gets to check. Nested as an object it would be
    // serialized again with the receipt, and the signature would hang on both dumps agreeing.
    std::string payload = json{{"transaction_id", transaction}, {"product_id", "rubies.10"}}.dump();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), kStoreKey.data(), static_cast<int>(kStoreKey.size()),
         reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), digest, &size);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // HMAC sets size to the digest's true length, 32 bytes for SHA-256, which gives 64 hex
    // characters. The high half of a byte comes first: 0xAF gives 10, 'a', then 15, 'f'.
    for (unsigned int i = 0; i < size; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    std::string receipt = json{{"store", "fake"}, {"payload", payload}, {"signature", hex}}.dump();
    // The currency stays out of the dumped texts: dump() throws on a string that is not UTF-8,
    // while to_msgpack writes the bytes as they are. So a currency such as "US\xFF" can reach the
    // server.
    return {{"id", "060006"}, {"receipt", receipt}, {"currency_code", currency}, {"localized_price", "0.99"}};
}

// Runs a real server on a local port with a StoryWorld installed, both over one temporary
// directory. A test signs in with Token, sends commands through Call or Api, and checks the
// outcome in the answer, in the balances the server holds, or in the world itself. Calling Start
// again replaces server and world on the same state path, so what is seen afterwards has come from
// the file.
class StoryWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(dir.path() / "story");
        testsupport::WriteFile(dir.path() / "story" / "a.txt", "a");
        // Despite its name the file is an SQLite database once a world has opened it; a JSON text
        // found at this path is taken as the older form and imported.
        state = (dir.path() / "state.json").string();
        options.clientSecret = "world";
        options.storeKey = kStoreKey;
        options.storyDir = (dir.path() / "story").string();
        options.logFile = (dir.path() / "requests.log").string();
        Start();
    }
    // A server and its story on `state`: the next start of the same server.
    void Start() {
        // The order matters. The old server stops taking requests before its world is let go, and
        // assigning the new server destroys the old one before a second world opens the same state
        // file. Options are read here too, so a changed option counts only from the next Start.
        if (server) server->Stop();
        world.reset();
        server = std::make_unique<StoryServer>(options);
        server->Start();
        world = std::make_shared<StoryWorld>(Settings(), state);
        world->Install(*server);
    }
    // Some tests have already stopped the server themselves, so Stop has to bear a second call.
    void TearDown() override { server->Stop(); }

    // Signs in with the password grant and gives back the access token, or an empty string when
    // the server refuses or does not answer. A name the server does not know yet becomes an
    // account with this password, which is how the tests make their players.
    std::string Token(const std::string& user, const std::string& password = "pw") {
        httplib::Client client("127.0.0.1", server->port());
        // Name and password go into the form unescaped, so a test can write its own percent
        // escapes: "r%FFader" arrives as a name holding the byte 0xFF. A name with '&' or '+' in
        // it would be read as something else.
        auto answer = client.Post("/oauth/token",
                                  "grant_type=password&client_id=2&client_secret=world&username=" + user +
                                      "&password=" + password,
                                  "application/x-www-form-urlencoded");
        if (!answer || answer->status != 200) return {};
        return json::parse(answer->body).at("access_token").get<std::string>();
    }
    struct Answer {
        int status = 0;
        std::string xStatus, body;
    };
    Answer Post(const std::string& token, const std::string& body) {
        httplib::Client client("127.0.0.1", server->port());
        auto answer = client.Post("/api", {{"Authorization", "Bearer " + token}}, body, "application/x-msgpack");
        // With no answer at all the status is -1 and the X-Status is a text that equals neither
        // "1" nor "2", so an expectation of success or of refusal fails instead of passing by
        // accident.
        if (!answer) return {-1, "no answer", {}};
        return {answer->status, answer->get_header_value("X-Status"), answer->body};
    }
    // Packs an array of commands as one request. Post takes raw bytes, for the tests that build
    // the body themselves.
    Answer Call(const std::string& token, const json& commands) {
        std::vector<uint8_t> body = json::to_msgpack(commands);
        return Post(token, std::string(body.begin(), body.end()));
    }
    // The "X-Status" of one API request of these commands.
    std::string Api(const std::string& token, const json& commands) { return Call(token, commands).xStatus; }
    // No language is sent, yet the tests find the slot with Slot(user, 101, 1, 1), just as they
    // find one put with language_id 1. The default episode is the one most lookups name; another
    // episode makes another slot.
    static json Save(const std::string& data, int episode = 101) {
        return {{"id", "050004"}, {"drama_id", 7}, {"episode_id", episode}, {"save_slot", 1}, {"data", data}};
    }
    // Returns a copy, so a test can compare it with later values. The user must exist: the result
    // of GetUser is dereferenced without a check, so call this only after a successful Token.
    storyserver::User Balances(const std::string& user) const { return *server->GetUser(user); }

    // Declared first and so destroyed last: the state file and the log lie in this directory, and
    // the world and the server that use them go before it.
    testsupport::TempDir dir;
    std::string state;
    StoryServer::Options options;
    std::unique_ptr<StoryServer> server;
    std::shared_ptr<StoryWorld> world;
};

TEST_F(StoryWorldTest, TextsThatAreNotUtf8AreRefusedAndEveryOtherAccountStillSaves) {
    std::string mallory = Token("mallory"), reader = Token("reader");
    ASSERT_FALSE(mallory.empty());
    ASSERT_FALSE(reader.empty());
    // One case for each way UTF-8 goes wrong. 0xFF occurs in no sequence; C0 AF spells '/' (0x2F)
    // in two bytes where one is enough; ED A0 80 would be U+D800; C3 wants a continuation byte
    // that does not come; F4 90 80 80 would be U+110000, one past the last code point.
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
        // The same bytes go in through two doors, the nickname and the save's data, since each is
        // stored text of its own.
        EXPECT_EQ(Api(mallory, json::array({{{"id", "050015"}, {"drama_id", 7}, {"nickname", t.bytes}}})), "2");
        EXPECT_EQ(Api(mallory, json::array({Save(t.bytes)})), "2");
    }
    EXPECT_FALSE(world->Slot("mallory", 101, 1, 1)) << "nothing of a refused save is kept";
    // The é takes two bytes, so this shows that malformed text is refused and not merely text
    // beyond ASCII.
    EXPECT_EQ(Api(mallory, json::array({{{"id", "050015"}, {"drama_id", 7}, {"nickname", "Wrén"}}})), "1");

    // A bad text that got in all the same (a state file edited by hand) does not stop anyone's save.
    world->PutSlot("mallory", {{"drama_id", 7}, {"episode_id", 102}, {"save_slot", 1}, {"language_id", 1},
                               {"data", "bad\xFF"}});
    // The malformed slot put for mallory is in the state by now, and another player's save must
    // still be written.
    EXPECT_EQ(Api(reader, json::array({Save("the reader's place")})), "1");
    Start();  // the next start reads what was saved
    auto slot = world->Slot("reader", 101, 1, 1);
    ASSERT_TRUE(slot);
    EXPECT_EQ((*slot)["data"], "the reader's place");
    // Read after the restart, so this is what the file held: the lone byte 0xFF came back as EF BF
    // BD, the UTF-8 form of U+FFFD.
    EXPECT_EQ((*world->Slot("mallory", 102, 1, 1))["data"], "bad\xEF\xBF\xBD") << "kept, with a replacement character";

    // An account name is stored text too.
    EXPECT_EQ(Token("r%FFader"), "");
}

TEST_F(StoryWorldTest, AStateFileThatCannotBeReadStopsTheStartAndIsLeftAsItWas) {
    server->Stop();
    // JSON cut off inside an array: neither a database nor an older state that can be imported.
    testsupport::WriteFile(state, "{\"reader\": {\"slots\": [");
    // The type counts: nlohmann's parse error derives from std::exception and not from
    // std::runtime_error, so letting it escape from the constructor would fail here.
    EXPECT_THROW(StoryWorld(Settings(), state), std::runtime_error);
    EXPECT_EQ(testsupport::ReadFile(state), "{\"reader\": {\"slots\": [");
}

TEST_F(StoryWorldTest, ExchangesAndPurchasesArePricedByTheServerAndRefusedWholeWhenTheyCannotBe) {
    std::string token = Token("reader");
    ASSERT_FALSE(token.empty());
    // Builds an order that matches the offer exactly and then overwrites the fields given, so each
    // refused case differs from a good order in one thing. An empty object leaves the good order
    // as it is.
    auto exchange = [](json fields) {
        json order = {{"id", "060004"}, {"asset_id", 11}, {"asset_num", 2}, {"exchange_asset_group_id", 2},
                      {"exchange_asset_num", 1}};
        if (fields.is_object()) order.update(fields);
        return order;
    };
    // A null count leaves product_num out of the command altogether, which is how the default
    // count is tested.
    auto purchase = [](json count) {
        json order = {{"id", "080002"}, {"product_key", "rose"}, {"drama_id", 7}};
        if (!count.is_null()) order["product_num"] = count;
        return order;
    };
    // The numbers sit just past a limit. 715827883 roses at 3 rubies cost 2147483649, which in 32
    // bits would wrap to -2147483647 and pass for a price anyone can pay. 1001 roses cost 3003 and
    // the balance is 1000000, so only the limit on the count can refuse them. 4 roses cost 12
    // against 10 rubies. INT32_MAX - 1 tickets plus the 2 gained is one more than 32 bits hold.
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
        {"a receipt whose currency is no UTF-8 text", Receipt("tx-bad", "US\xFF"), 10, 5},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        // Starts from the stored user and changes the two balances only, so each case has its own
        // starting point whatever the one before it did.
        storyserver::User user = Balances("reader");
        user.ruby = r.ruby;
        user.ticket = r.ticket;
        server->SetUser("reader", user);
        // The second command is answered with "1" when sent alone, so a "2" here means that one
        // refused command fails the request as a whole.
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
    // One ruby for two tickets: 10 becomes 9 and 5 becomes 7. Then two roses take 6, leaving 3,
    // and a purchase without a count takes the last 3.
    EXPECT_EQ(Api(token, json::array({exchange(json::object())})), "1");
    EXPECT_EQ(Balances("reader").ruby, 9);
    EXPECT_EQ(Balances("reader").ticket, 7);
    EXPECT_EQ(Api(token, json::array({purchase(2)})), "1");
    EXPECT_EQ(Balances("reader").ruby, 3);
    EXPECT_EQ(Api(token, json::array({purchase(nullptr)})), "1") << "one by default";
    EXPECT_EQ(Balances("reader").ruby, 0);
}

}  // namespace

namespace {

// The messages of one answer, by command code.
json Messages(const std::string& body) { return json::from_msgpack(body, true, false); }

TEST_F(StoryWorldTest, ARestartKeepsEveryAccountWithItsBalancesProgressAndPurchases) {
    // Long and unusual, so that finding it in the state's bytes further down could not be chance.
    const std::string password = "horse-battery-77";
    std::string token = Token("reader", password);
    ASSERT_FALSE(token.empty());
    // Five commands in one request, each leaving something different to keep: a slot, a nickname,
    // an owned product, a transaction and the place in the chat.
    ASSERT_EQ(Api(token, json::array({Save("the reader's place"), {{"id", "050015"}, {"drama_id", 7}, {"nickname", "Wren"}},
                                      {{"id", "080002"}, {"product_key", "rose"}}, Receipt("tx-1"), {{"id", "090001"}}})),
              "1");
    const storyserver::User before = Balances("reader");
    // A new account starts with 10 rubies; the rose takes 3 and the receipt adds 10 and its bonus
    // of 2, which makes 19.
    EXPECT_EQ(before.ruby, 10 - 3 + 12);

    Start();
    EXPECT_EQ(Token("reader", "another-password"), "") << "a stored name signs in with its own password only";
    token = Token("reader", password);
    ASSERT_FALSE(token.empty());
    EXPECT_TRUE(Balances("reader").SameState(before));
    // The transaction id is looked for in what the file kept, so a receipt credited before the
    // restart must still be known after it.
    EXPECT_EQ(Api(token, json::array({Receipt("tx-1")})), "1") << "the same receipt again is the same purchase";
    EXPECT_EQ(Balances("reader").ruby, before.ruby) << "and credits nothing more";
    json reader = world->Players()["reader"];
    EXPECT_EQ(reader["nicknames"]["7"], "Wren");
    EXPECT_EQ(reader["owned"]["rose"], 1);
    EXPECT_EQ(reader["chat"], 1);
    EXPECT_EQ((*world->Slot("reader", 101, 1, 1))["data"], "the reader's place");
    EXPECT_EQ((*world->Transaction("reader", "tx-1"))["product"], "rubies.10");

    // What another program reads of the file: the account's salted hash and balance, nowhere the password.
    auto peer = testsupport::Run({testsupport::kPython, "-c",
                                  "import sqlite3, sys\n"
                                  "row = sqlite3.connect(sys.argv[1]).execute(\n"
                                  "    \"SELECT password_hash, ruby FROM accounts WHERE name = 'reader'\").fetchone()\n"
                                  "print(row[0].split('$')[:2], row[1])\n",
                                  state});
    // Only the first two fields of the hash are printed, the scheme and its rounds, as the rest
    // differs with the salt. The 19 is the balance worked out above.
    EXPECT_EQ(peer.out, "['pbkdf2-sha256', '600000'] 19\n");
    // SQLite may hold recent commits in the "-wal" file before they reach the main one, so looking
    // in the main file alone could miss a password. That file need not exist, hence the check.
    for (const char* file : {"", "-wal"}) {
        if (fs::exists(state + file)) {
            EXPECT_EQ(testsupport::ReadFile(state + file).find(password), std::string::npos) << state + file;
        }
    }
}

TEST_F(StoryWorldTest, AJsonStateOfTheOlderFormIsImportedOnceAndKeptBeside) {
    // As the older server wrote its state file: the players' progress, and no account.
    const std::string older = R"({
 "reader": {
  "chat": 1,
  "nicknames": {"7": "Wren"},
  "owned": {"rose": 2},
  "slots": [{"chapter_id": 2, "command_id": 30, "data": "{\"commandId\":\"30\"}", "drama_id": 7, "episode_id": 101,
             "language_id": 1, "last_played_at": "2026-01-01 00:00:00", "point": 1, "save_slot": 1, "serial": 1,
             "story_id": 1, "version": "1"}],
  "transactions": {"tx-9": {"acknowledged": true, "currency_code": "USD", "price": "0.99", "product": "rubies.10"}}
 }
})";
    server->Stop();
    // The path must change before Start, which opens whatever state names. The world made in SetUp
    // stays on its own file and is let go there.
    state = (dir.path() / "older.json").string();
    testsupport::WriteFile(state, older);
    Start();
    // An SQLite file begins with these 15 characters and a zero byte. The length is passed because
    // a string made from the literal alone would end before the zero and never equal the 16 bytes
    // read.
    EXPECT_EQ(testsupport::ReadFile(state).substr(0, 16), std::string("SQLite format 3\0", 16));
    EXPECT_EQ(testsupport::ReadFile(state + ".json-backup"), older);
    json reader = world->Players()["reader"];
    // Whole slots are compared, so a field lost or changed in type by the import shows up here.
    EXPECT_EQ(reader["slots"], json::parse(older)["reader"]["slots"]);
    EXPECT_EQ(reader["nicknames"]["7"], "Wren");
    EXPECT_EQ(reader["owned"]["rose"], 2);
    EXPECT_EQ(reader["transactions"]["tx-9"], json::parse(older)["reader"]["transactions"]["tx-9"]);

    // The file kept no password: the first sign-in claims the name, and from then on only its password does.
    std::string token = Token("reader", "the-first-to-come");
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(Token("reader", "anyone-else"), "");
    Answer chat = Call(token, json::array({{{"id", "090001"}}}));
    ASSERT_EQ(chat.xStatus, "1");
    // The imported count of 1 means one message has been given, so the second is next; a chat
    // begun afresh would say "one".
    EXPECT_EQ(Messages(chat.body)["090001"]["message"], "two") << "the chat goes on where it was";

    Start();  // a database now: nothing is imported again
    // A second import would have had to set the file aside again; neither a new backup nor a
    // changed first one may appear.
    EXPECT_FALSE(fs::exists(state + ".json-backup-2"));
    EXPECT_EQ(testsupport::ReadFile(state + ".json-backup"), older);
    EXPECT_FALSE(Token("reader", "the-first-to-come").empty());
}

TEST_F(StoryWorldTest, AChangeTheStateCannotTakeIsAnsweredAsAFailureAndLogged) {
    std::string token = Token("reader");
    ASSERT_EQ(Api(token, json::array({Save("kept")})), "1");
    {
        // Another program holds the state's write lock, as a copy made with sqlite3 would.
        testsupport::Process holder({.argv = {testsupport::kPython, "-c",
                                              "import sqlite3, sys, time\n"
                                              "db = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                              "db.execute('BEGIN EXCLUSIVE')\n"
                                              "print('locked', file=sys.stderr, flush=True)\n"
                                              "time.sleep(3600)\n",
                                              state},
                                     .input = "",
                                     .env = {},
                                     .captureErr = false});
        // The line is printed only after BEGIN EXCLUSIVE has succeeded, so the save below is sure
        // to meet the lock. Without the wait it could be written first.
        ASSERT_TRUE(holder.WaitForLine("locked"));
        Answer save = Call(token, json::array({Save("lost")}));
        // A 503 tells this failure of the state from a refused command, which shares the X-Status
        // "2".
        EXPECT_EQ(save.status, 503);
        EXPECT_EQ(save.xStatus, "2");
        EXPECT_EQ(Token("newcomer"), "") << "nor is an account made";
        EXPECT_EQ(Api(token, json::array({{{"id", "050001"}}})), "1") << "what is only read is answered";
    }
    // The holder ended with the block above and its lock with it. The world itself must still say
    // "kept": a save that was not written may not linger in what it answers from.
    EXPECT_EQ((*world->Slot("reader", 101, 1, 1))["data"], "kept");
    EXPECT_EQ(Api(token, json::array({Save("written")})), "1") << "once the lock is gone";
    EXPECT_EQ((*world->Slot("reader", 101, 1, 1))["data"], "written");

    size_t failures = 0;
    std::istringstream log(testsupport::ReadFile(options.logFile));
    for (std::string line; std::getline(log, line);) {
        json entry = json::parse(line);
        // The log has one JSON object a line. Requests with another status, or none, are passed
        // over, so the count below covers just the two failed writes.
        if (entry.value("status", 0) != 503) continue;
        ++failures;
        EXPECT_NE(entry.value("error", "").find("the state cannot be kept"), std::string::npos) << line;
    }
    EXPECT_EQ(failures, 2u) << "the save and the new account";
}

TEST_F(StoryWorldTest, APlayerKeepsItsNewestSlotsEachWithinItsSize) {
    std::string token = Token("reader");
    // Six more than fit: episodes 1000 to 1005 must give way and 1006 becomes the oldest kept.
    // Saving 1010 again moves it to the end without adding a slot, so the number stays at the
    // limit.
    const int saves = static_cast<int>(StoryWorld::kSlotsPerPlayer) + 6;
    for (int e = 0; e < saves; ++e) ASSERT_EQ(Api(token, json::array({Save("place", 1000 + e)})), "1");
    ASSERT_EQ(Api(token, json::array({Save("again", 1010)})), "1");  // saved again: the newest
    json slots = world->Players()["reader"]["slots"];
    ASSERT_EQ(slots.size(), StoryWorld::kSlotsPerPlayer);
    EXPECT_EQ(slots.front()["episode_id"], 1006) << "the six oldest went";
    EXPECT_EQ(slots.back()["episode_id"], 1010);

    // Both sides of the limit: one byte more is refused and stores nothing, and exactly the limit
    // is taken. Episode 101 was not saved before in this test, so the lookup between the two can
    // find only what the refused save left.
    EXPECT_EQ(Api(token, json::array({Save(std::string(StoryWorld::kSlotDataBytes + 1, 's'))})), "2");
    EXPECT_FALSE(world->Slot("reader", 101, 1, 1));
    EXPECT_EQ(Api(token, json::array({Save(std::string(StoryWorld::kSlotDataBytes, 's'))})), "1");
}

TEST_F(StoryWorldTest, ARequestPastItsCommandsOrItsAnswersSizeIsRefusedUnanswered) {
    std::string token = Token("reader");
    const json texts = {{"id", "070002"}, {"language_id", 1}};
    auto many = [&](size_t n) { return json(std::vector<json>(n, texts)); };
    Answer most = Call(token, many(options.mostCommands));
    EXPECT_EQ(most.xStatus, "1");
    // Each command is answered with its own copy of the 2000-byte greeting, so this shows the
    // answers were really given and not folded into one.
    EXPECT_GT(most.body.size(), options.mostCommands * 2000);
    // The body that once brought a 122 MB answer: a mebibyte of the same command.
    std::vector<uint8_t> one = json::to_msgpack(texts);
    // One command packs into 24 bytes, so a mebibyte holds 43690 of them, and the greetings alone
    // would come to over 87 million bytes.
    std::vector<uint8_t> bomb = json::to_msgpack(many((size_t{1} << 20) / one.size()));
    const struct {
        const char* what;
        std::string body;
    } refused[] = {
        {"one command past the most", [&] {
             auto b = json::to_msgpack(many(options.mostCommands + 1));
             return std::string(b.begin(), b.end());
         }()},
        {"a mebibyte of commands", std::string(bomb.begin(), bomb.end())},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        Answer a = Post(token, r.body);
        EXPECT_EQ(a.xStatus, "2");
        EXPECT_EQ(a.body, "") << "nothing is answered";
    }

    // 64 KiB is 65536 bytes. Sixteen answers carry some 32000 bytes of greeting and fit. The
    // larger request has a count that was accepted above, so here it is the size of its answer
    // that refuses it.
    options.answerBytes = 64 << 10;
    Start();
    token = Token("reader");
    EXPECT_EQ(Api(token, many(16)), "1");
    Answer past = Call(token, many(options.mostCommands));
    EXPECT_EQ(past.xStatus, "2");
    // The answer stays empty: nothing of what was gathered before the limit was met is sent.
    EXPECT_EQ(past.body, "");
}

}  // namespace
