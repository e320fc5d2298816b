// Store purchases against the story server: the login's currency products, a receipt the store signed
// credited once and its transactions acknowledged with the very ids the server answered, and receipts the
// server does not take.

#include <msgpack.hpp>

#include "ProgressFixture.h"
#include "platform/services/StoreSdk.h"

namespace progresstest {
namespace {

using namespace player;

// A receipt as the stand-in store writes it, signed with `key`.
std::string Receipt(const std::string& transaction, const std::string& product, const std::string& key = kStoreKey) {
    // The payload is turned into text first and that exact text is signed. It then goes into the
    // receipt as a string, not as a nested object, so writing the outer json cannot reorder or
    // reformat what the signature covers.
    std::string payload = json{{"transaction_id", transaction}, {"product_id", product}, {"purchase_time", 1}}.dump();
    return json{{"store", "fake"}, {"payload", payload}, {"signature", platform::FakeStoreSdk::Sign(key, payload)}}.dump();
}

class ProgressPurchaseTest : public ProgressTest {
protected:
    // The purchase's answer: the failure's message, or "" with the ids and the status.
    std::string Purchase(const std::string& receipt, std::vector<std::string>* ids = nullptr,
                         std::optional<PlayerStatus>* status = nullptr) {
        // Product, currency and price are fixed here, whatever the receipt says: a receipt for
        // "gems.9000" is still sent as a purchase of "gems.60". On failure the two outputs keep
        // their old values.
        return Run([&](auto done, auto fail) {
            store->RequestPurchase("gems.60", receipt, "USD", *ParseDecimal("4.99"),
                                   [&, done](std::vector<std::string> i, std::optional<PlayerStatus> s) {
                                       if (ids) *ids = i;
                                       if (status) *status = s;
                                       done();
                                   },
                                   fail);
        });
    }
    // Asks the server for the balance instead of reading the store's state, so it shows what was
    // really credited. Without a status it gives -1, which no balance should match. EXPECT is used
    // because ASSERT cannot return from a function with a value.
    int32_t Rubies() {
        std::optional<PlayerStatus> status;
        EXPECT_EQ(Run([&](auto done, auto fail) {
                      store->GetUserStatus([&, done](auto s) {
                          status = s;
                          done();
                      }, fail);
                  }),
                  "");
        return status ? status->rubies : -1;
    }
    // The transaction ids of each acknowledgement sent so far, as the server received them.
    std::vector<std::vector<std::string>> Acknowledged() const {
        std::vector<std::vector<std::string>> out;
        for (const auto& r : server->Requests("/api")) {
            // The whole list is compared, so a request counts if 060008 is its one command.
            if (r.commands != std::vector<std::string>{"060008"}) continue;
            // The handle owns the memory the unpacked objects point into, so it has to live until
            // the ids are copied out below.
            auto handle = msgpack::unpack(reinterpret_cast<const char*>(r.body.data()), r.body.size());
            // The body is an array of commands. With a single command in the request, the first
            // element is the map that holds its fields.
            auto command = handle.get().via.array.ptr[0].as<std::map<std::string, msgpack::object>>();
            out.push_back(command.at("transaction_ids").as<std::vector<std::string>>());
        }
        return out;
    }
};

TEST_F(ProgressPurchaseTest, TheCurrencyProductsComeWithTheLoginInTheServersOrder) {
    // There is no product list before the login, which is told apart from an empty one.
    EXPECT_FALSE(store->GetCurrencyProducts());
    SignIn();
    auto products = store->GetCurrencyProducts();
    ASSERT_TRUE(products);
    ASSERT_EQ(products->size(), 2u);
    const CurrencyProduct& rubies = (*products)[0];
    EXPECT_EQ(rubies.storeProductId, "gems.60");
    EXPECT_EQ(rubies.kind, CurrencyKind::Rubies);
    // Amount and bonus are kept apart, and a purchase credits both: 55 + 5 = 60 rubies.
    EXPECT_EQ(rubies.amount, 55);
    EXPECT_EQ(rubies.bonus, 5);
    EXPECT_EQ(rubies.title, "Rubies");
    EXPECT_EQ(rubies.desc, "a pouch");
    EXPECT_EQ(rubies.price, "4.99");
    EXPECT_TRUE(rubies.hotDeal);
    EXPECT_EQ((*products)[1].kind, CurrencyKind::Tickets);
    EXPECT_FALSE((*products)[1].hotDeal);
}

TEST_F(ProgressPurchaseTest, AReceiptTheStoreSignedIsCreditedOnceAndItsTransactionsAcknowledged) {
    SignIn();
    int32_t before = Rubies();
    // Cleared after the balance was read, so that Rubies' own request is not among the commands
    // compared below.
    server->ClearRequests();
    std::vector<std::string> ids;
    std::optional<PlayerStatus> status;
    ASSERT_EQ(Purchase(Receipt("tx-1", "gems.60"), &ids, &status), "");
    EXPECT_EQ(ids, std::vector<std::string>{"tx-1"});
    ASSERT_TRUE(status);
    EXPECT_EQ(status->rubies, before + 55 + 5);
    // The receipt with the status in one request, then the same ids back.
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return Acknowledged().size() == 1; }));
    EXPECT_EQ(ApiCommands(), (std::vector<std::string>{"060006,050001", "060008"}));
    EXPECT_EQ(Acknowledged()[0], ids);
    // The server's own record of the transaction, with the currency and the price as they were
    // passed to the store.
    auto record = world->Transaction(userName(), "tx-1");
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)["product"], "gems.60");
    EXPECT_EQ((*record)["currency_code"], "USD");
    EXPECT_EQ((*record)["price"], "4.99");
    EXPECT_EQ((*record)["acknowledged"], true);

    // Sent again (an answer that got lost): the same transaction, nothing more.
    ids.clear();
    ASSERT_EQ(Purchase(Receipt("tx-1", "gems.60"), &ids, &status), "");
    EXPECT_EQ(ids, std::vector<std::string>{"tx-1"});
    EXPECT_EQ(status->rubies, before + 60);
    EXPECT_EQ(Rubies(), before + 60);

    // Another player with the same receipt gets nothing, and the first keeps the transaction.
    MakeStore("com.example.story", "player-2");
    SignIn();
    // The second player has a balance of their own, so the refusal is measured against that and
    // not against `before`.
    int32_t theirs = Rubies();
    EXPECT_NE(Purchase(Receipt("tx-1", "gems.60")), "");
    EXPECT_EQ(Rubies(), theirs);
    EXPECT_FALSE(world->Transaction("player-2", "tx-1"));
    EXPECT_TRUE(world->Transaction(userName(), "tx-1"));
}

TEST_F(ProgressPurchaseTest, ReceiptsTheStoreDidNotSignForAProductOfTheShopCreditNothing) {
    SignIn();
    int32_t before = Rubies();
    // Each altered receipt starts from this valid one and changes one thing, so that thing must be
    // what gets it refused.
    std::string good = Receipt("tx-2", "gems.60");
    auto tampered = json::parse(good);
    // The new payload keeps the old signature, which was made over the text naming "gems.60".
    tampered["payload"] = json{{"transaction_id", "tx-2"}, {"product_id", "tickets.3"}, {"purchase_time", 1}}.dump();
    auto unsigned_ = json::parse(good);
    unsigned_.erase("signature");
    auto otherStore = json::parse(good);
    otherStore["store"] = "elsewhere";
    // The unknown product and the empty transaction id are signed with the right key, so they pass
    // the signature and must be refused for their content.
    const std::pair<const char*, std::string> cases[] = {
        {"signed with another key", Receipt("tx-2", "gems.60", "not the key")},
        {"payload changed after signing", tampered.dump()},
        {"no signature", unsigned_.dump()},
        {"another store's", otherStore.dump()},
        {"a product the shop lacks", Receipt("tx-3", "gems.9000")},
        {"no transaction", Receipt("", "gems.60")},
        {"not a receipt", "{{{"},
        {"empty", ""},
    };
    for (const auto& [what, receipt] : cases) {
        SCOPED_TRACE(what);
        EXPECT_NE(Purchase(receipt), "");
        // Checked after each receipt, so the trace names the one that credited something.
        EXPECT_EQ(Rubies(), before);
    }
    EXPECT_FALSE(world->Transaction(userName(), "tx-2"));
    EXPECT_TRUE(Acknowledged().empty());  // nothing to acknowledge after a refusal
}

TEST_F(ProgressPurchaseTest, AFailedAcknowledgementIsOnlyLogged) {
    SignIn();
    storyserver::Fault fault;
    // The fault hits the acknowledgement alone. The purchase itself goes out as 060006 and is
    // answered normally.
    fault.command = "060008";
    fault.xStatus = "2";
    server->AddFault(fault);
    // Made before the purchase, so that it is already listening when the error is logged.
    platform::LogCapture log;
    std::vector<std::string> ids;
    ASSERT_EQ(Purchase(Receipt("tx-4", "gems.60"), &ids), "");
    EXPECT_EQ(ids, std::vector<std::string>{"tx-4"});
    // The purchase has succeeded by now. Its caller never hears of the failed acknowledgement, so
    // the log is the place to wait for it.
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return log.Contains("RequestPurchaseComplete Error "); }));
    // The error is logged without the receipt's text.
    EXPECT_FALSE(log.Contains(Receipt("tx-4", "gems.60")));
}

}  // namespace
}  // namespace progresstest
