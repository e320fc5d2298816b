// The store stand-in: the null back end sells nothing and fails every purchase at once; the fake sells its
// products, completes purchases with receipts whose signature Python's hmac agrees with, hands unconfirmed
// purchases over again until they are confirmed, and is read from its file.
#include "platform/services/StoreSdk.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/services/Guid.h"
#include "support/TestSupport.h"

namespace platform {
namespace {

// Records what the store reports, in order, with failures flattened to "product: reason" so that a
// test can compare whole lists.
class Listener final : public StoreListener {
public:
    void OnPurchased(const StorePurchase& purchase) override { purchased.push_back(purchase); }
    void OnPurchaseFailed(const std::string& productId, const std::string& reason) override {
        failed.push_back(productId + ": " + reason);
    }
    std::vector<StorePurchase> purchased;
    std::vector<std::string> failed;
};

// The localized price is display text and may hold a comma and a currency sign, while the last
// field is the plain number.
const std::vector<StoreProduct> kProducts = {{"gems.10", "$0.99", "USD", "0.99"}, {"gems.60", "4,99 €", "EUR", "4.99"}};

class StoreSdkTest : public ::testing::Test {
protected:
    // A seeded source makes the Guids drawn in a test the same on each run.
    void SetUp() override { Guid::SetSource(Guid::SeededSource(7)); }
    void TearDown() override {
        // Tests replace the process-wide current store. The null store test sets none and so
        // depends on this reset.
        ResetStoreSdk();
        Guid::Reset();
    }
    std::shared_ptr<Listener> listener = std::make_shared<Listener>();
};

TEST_F(StoreSdkTest, TheNullStoreSellsNothingAndFailsEveryPurchaseAtOnce) {
    // The optional tells a callback that delivered an empty list from one that never ran. It is
    // checked right after Initialize, so the answer must come before that call returns.
    std::optional<std::vector<StoreProduct>> sold;
    StoreSdk::Current().Initialize({"gems.10"}, listener, [&](std::vector<StoreProduct> p) { sold = p; });
    ASSERT_TRUE(sold);
    EXPECT_TRUE(sold->empty());
    StoreSdk::Current().Purchase("gems.10");
    EXPECT_EQ(listener->failed, std::vector<std::string>{"gems.10: not available"});
    EXPECT_TRUE(listener->purchased.empty());
}

TEST_F(StoreSdkTest, TheFakeSellsItsProductsAndSignsReceiptsAsPythonsHmacDoes) {
    auto store = std::make_shared<FakeStoreSdk>("shared secret", kProducts);
    StoreSdk::SetCurrent(store);
    std::vector<StoreProduct> sold;
    StoreSdk::Current().Initialize({"gems.60", "unknown", "gems.10"}, listener, [&](auto p) { sold = p; });
    ASSERT_EQ(sold.size(), 2u);  // in the order asked, the unknown one left out
    EXPECT_EQ(sold[0], kProducts[1]);
    EXPECT_EQ(sold[1], kProducts[0]);

    StoreSdk::Current().Purchase("gems.60");
    ASSERT_EQ(listener->purchased.size(), 1u);
    // A copy, since the second purchase below grows the vector and could leave a reference
    // dangling.
    const StorePurchase p = listener->purchased[0];
    EXPECT_EQ(p.productId, "gems.60");
    auto receipt = nlohmann::json::parse(p.receipt);
    EXPECT_EQ(receipt["store"], "fake");
    // The payload is a JSON text stored as a string inside the receipt. The signature covers
    // exactly those bytes, so they are passed on as they stand and not written out again from
    // parsed JSON.
    auto payload = nlohmann::json::parse(receipt["payload"].get<std::string>());
    EXPECT_EQ(payload["transaction_id"], p.transactionId);
    EXPECT_EQ(payload["product_id"], "gems.60");

    // The peer signs the payload's bytes with the same key.
    auto peer = testsupport::Run(
        {testsupport::kPython, "-c",
         "import hashlib, hmac, sys; print(hmac.new(sys.argv[1].encode(), sys.stdin.buffer.read(), hashlib.sha256).hexdigest())",
         "shared secret"},
        receipt["payload"].get<std::string>());
    ASSERT_EQ(peer.exitCode, 0);
    // Python's print ends its output with a newline, which the signature lacks.
    EXPECT_EQ(receipt["signature"].get<std::string>() + "\n", peer.out);
    EXPECT_EQ(FakeStoreSdk::Sign("shared secret", receipt["payload"].get<std::string>()), receipt["signature"]);
    EXPECT_NE(FakeStoreSdk::Sign("another secret", receipt["payload"].get<std::string>()), receipt["signature"]);

    // Every transaction is its own.
    StoreSdk::Current().Purchase("gems.60");
    ASSERT_EQ(listener->purchased.size(), 2u);
    EXPECT_NE(listener->purchased[1].transactionId, p.transactionId);
}

TEST_F(StoreSdkTest, UnconfirmedPurchasesComeBackUntilConfirmedAndFailuresSayWhy) {
    auto store = std::make_shared<FakeStoreSdk>("k", kProducts);
    StoreSdk::SetCurrent(store);
    store->Initialize({"gems.10"}, listener, nullptr);
    // Purchase now only queues, and the listener hears of it when CompletePurchases is called.
    store->completeAtOnce = false;
    store->Purchase("gems.10");
    EXPECT_TRUE(listener->purchased.empty());  // waits
    store->CompletePurchases();
    ASSERT_EQ(listener->purchased.size(), 1u);
    std::string first = listener->purchased[0].transactionId;

    // A restart: the store connects again and hands the purchase over once more.
    auto next = std::make_shared<Listener>();
    // Initializing again replaces the listener and delivers the unconfirmed purchase to the new
    // one, with the same transaction id and receipt.
    store->Initialize({"gems.10"}, next, nullptr);
    ASSERT_EQ(next->purchased.size(), 1u);
    EXPECT_EQ(next->purchased[0], listener->purchased[0]);
    store->Confirm(first);
    // An id the store never issued is noted among the calls but not added to the confirmed list.
    store->Confirm("never made");
    EXPECT_TRUE(store->unconfirmed().empty());
    EXPECT_EQ(store->confirmed, std::vector<std::string>{first});
    store->Redeliver();
    // Still the one purchase from the restart: after the confirmation there is nothing left to
    // hand over.
    EXPECT_EQ(next->purchased.size(), 1u);

    store->completeAtOnce = true;
    // Not among kProducts, so it fails by itself, before any failure reason has been set.
    store->Purchase("gems.999");
    store->failWith = "cancelled by the player";
    store->Purchase("gems.10");
    EXPECT_EQ(next->failed, (std::vector<std::string>{"gems.999: unknown product", "gems.10: cancelled by the player"}));
    // CompletePurchases and Redeliver steer the fake from the test and leave no entry here.
    EXPECT_EQ(store->calls, (std::vector<std::string>{"initialize", "purchase gems.10", "initialize", "confirm " + first,
                                                      "confirm never made", "purchase gems.999", "purchase gems.10"}));

    // A listener that went is not called.
    next.reset();
    store->failWith.reset();
    store->Purchase("gems.10");
    // The purchase goes through all the same and stays unconfirmed, ready for a later listener.
    EXPECT_EQ(store->unconfirmed().size(), 1u);
}

TEST_F(StoreSdkTest, TheFakeIsReadFromItsFile) {
    testsupport::TempDir dir;
    auto path = (dir.path() / "store.json").string();
    // Of the three entries only the first is usable. The one without an id and the bare number are
    // skipped without failing the whole file.
    testsupport::WriteFile(path, R"({"key": "k1", "products": [{"id": "a", "localized_price": "$1", "currency_code": "USD",
                                      "price": "1"}, {"localized_price": "no id"}, 7]})");
    std::string error;
    auto store = FakeStoreSdk::FromFile(path, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(store->products(), (std::vector<StoreProduct>{{"a", "$1", "USD", "1"}}));

    // Valid JSON that is not an object, an empty key and text that is not JSON all give the same
    // message.
    const std::pair<const char*, const char*> bad[] = {{"[]", "holds no store"}, {R"({"key": ""})", "holds no store"},
                                                       {"not json", "holds no store"}};
    for (auto [text, says] : bad) {
        testsupport::WriteFile(path, text);
        // Cleared so that a message from the previous case cannot satisfy the check.
        error.clear();
        EXPECT_FALSE(FakeStoreSdk::FromFile(path, error)) << text;
        EXPECT_NE(error.find(says), std::string::npos) << error;
    }
    error.clear();
    // A file that cannot be read gets a message of its own, apart from one with the wrong content.
    EXPECT_FALSE(FakeStoreSdk::FromFile((dir.path() / "missing.json").string(), error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

}  // namespace
}  // namespace platform
