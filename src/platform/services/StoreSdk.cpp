/*
 * Provides the current store behind one shared slot, with a store that sells nothing as the
 * fallback and a fake store that signs its own receipts. In the fake, Purchase queues a product,
 * CompletePurchases turns the queue into signed purchases and hands them to the listener, and
 * Confirm takes them off the unconfirmed list. A purchase stays on that list until a confirmation
 * gets through, and Initialize delivers the list again. Listeners are called directly from these
 * methods and may call back into the store, so the delivery loops run over lists of their own.
 */
#include "platform/services/StoreSdk.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/services/Clock.h"
#include "platform/services/Files.h"
#include "platform/services/Guid.h"
#include "platform/services/Log.h"

namespace platform {

namespace {

// The host has no store: nothing is sold, and every purchase fails at once.
class NullStoreSdk final : public StoreSdk {
public:
    // Calls the handler before returning, with an empty product list. The listener is kept so that
    // Purchase can report its failure.
    void Initialize(const std::vector<std::string>&, std::weak_ptr<StoreListener> listener,
                    ProductsHandler onProducts) override {
        Log::Info("Store: none on this platform; nothing can be bought");
        listener_ = std::move(listener);
        if (onProducts) onProducts({});
    }
    void Purchase(const std::string& productId) override {
        Log::Info("Store: asked to buy " + productId + "; " + kNotAvailable);
        // The store does not keep the listener alive; once it is gone, the failure is only logged.
        if (auto l = listener_.lock()) l->OnPurchaseFailed(productId, kNotAvailable);
    }
    void Confirm(const std::string&) override {}

private:
    std::weak_ptr<StoreListener> listener_;
};

// Returns the slot itself so that callers can replace or empty it. An empty slot is refilled with
// the null store on the next access, so setting a null store has the same effect as a reset.
std::shared_ptr<StoreSdk>& Installed() {
    static std::shared_ptr<StoreSdk> sdk;
    if (!sdk) sdk = std::make_shared<NullStoreSdk>();
    return sdk;
}

// A missing key and a value that is not text both give an empty string, so callers test only for
// empty.
std::string Text(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// The slot owns the store, so the reference may end with the next SetCurrent or ResetStoreSdk.
StoreSdk& StoreSdk::Current() { return *Installed(); }
void StoreSdk::SetCurrent(std::shared_ptr<StoreSdk> sdk) { Installed() = std::move(sdk); }
void ResetStoreSdk() { Installed().reset(); }

FakeStoreSdk::FakeStoreSdk(std::string key, std::vector<StoreProduct> products)
    : key_(std::move(key)), products_(std::move(products)) {}

std::shared_ptr<FakeStoreSdk> FakeStoreSdk::FromFile(const std::string& path, std::string& error) {
    std::optional<std::string> text = Files::ReadText(path);
    if (!text) {
        error = "cannot read " + path;
        return nullptr;
    }
    // With exceptions off, malformed JSON gives a discarded value, which fails the is_object test
    // below.
    nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object() || Text(json, "key").empty()) {
        error = path + " holds no store: a JSON object with a \"key\" text and \"products\" is expected";
        return nullptr;
    }
    std::vector<StoreProduct> products;
    // A missing list gives a store without products, and entries without an id are skipped;
    // neither is an error.
    if (auto list = json.find("products"); list != json.end() && list->is_array())
        for (const auto& p : *list)
            if (p.is_object() && !Text(p, "id").empty())
                products.push_back({Text(p, "id"), Text(p, "localized_price"), Text(p, "currency_code"), Text(p, "price")});
    return std::make_shared<FakeStoreSdk>(Text(json, "key"), std::move(products));
}

// HMAC-SHA256 over the payload, as lowercase hex: 32 bytes become 64 characters. Two hex digits
// per byte, high half first.
std::string FakeStoreSdk::Sign(const std::string& key, const std::string& payload) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(payload.data()),
         payload.size(), digest, &size);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < size; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

// Offers the requested products that the store has, in the order asked for; unknown ids are left
// out. The product handler runs before old purchases are delivered again, so the caller knows its
// products by then.
void FakeStoreSdk::Initialize(const std::vector<std::string>& productIds, std::weak_ptr<StoreListener> listener,
                              ProductsHandler onProducts) {
    calls.push_back("initialize");
    listener_ = std::move(listener);
    std::vector<StoreProduct> sold;
    for (const std::string& id : productIds) {
        auto it = std::find_if(products_.begin(), products_.end(), [&](const StoreProduct& p) { return p.id == id; });
        if (it != products_.end()) sold.push_back(*it);
    }
    if (onProducts) onProducts(std::move(sold));
    Redeliver();
}

void FakeStoreSdk::Purchase(const std::string& productId) {
    calls.push_back("purchase " + productId);
    auto fail = [&](const std::string& reason) {
        if (auto l = Listener()) l->OnPurchaseFailed(productId, reason);
    };
    // A set failure wins over the product check, and nothing is queued in either failing case.
    if (failWith) return fail(*failWith);
    bool sold = std::any_of(products_.begin(), products_.end(), [&](const StoreProduct& p) { return p.id == productId; });
    if (!sold) return fail("unknown product");
    waiting_.push_back(productId);
    // Otherwise the purchase waits in the queue until CompletePurchases is called.
    if (completeAtOnce) CompletePurchases();
}

void FakeStoreSdk::CompletePurchases() {
    // The queue is taken over first: a listener that buys again from OnPurchased adds to waiting_
    // without disturbing this loop. The clear() is needed because a moved-from vector has no
    // guaranteed content.
    std::vector<std::string> waiting = std::move(waiting_);
    waiting_.clear();
    for (const std::string& productId : waiting) {
        StorePurchase purchase = Complete(productId);
        if (auto l = Listener()) l->OnPurchased(purchase);
    }
}

StorePurchase FakeStoreSdk::Complete(const std::string& productId) {
    // The payload names the purchase; the signature over its exact bytes proves the store made it.
    StorePurchase purchase;
    purchase.productId = productId;
    purchase.transactionId = "fake." + Guid::NewGuid().ToCompactString();
    // The payload goes into the receipt as a text, not as a nested object, so parsing the receipt
    // gives back the very bytes that were signed.
    std::string payload = nlohmann::json{{"transaction_id", purchase.transactionId},
                                         {"product_id", productId},
                                         {"purchase_time", Clock::UtcNowMilliseconds()}}
                              .dump();
    purchase.receipt = nlohmann::json{{"store", "fake"}, {"payload", payload}, {"signature", Sign(key_, payload)}}.dump();
    // Listed before the listener hears of it, so a Confirm made from inside OnPurchased finds the
    // purchase.
    unconfirmed_.push_back(purchase);
    return purchase;
}

// Runs over a copy because a listener may confirm at once, which erases from unconfirmed_. The
// listener gets the same transaction id and receipt as before.
void FakeStoreSdk::Redeliver() {
    for (const StorePurchase& purchase : std::vector<StorePurchase>(unconfirmed_))
        if (auto l = Listener()) l->OnPurchased(purchase);
}

void FakeStoreSdk::Confirm(const std::string& transactionId) {
    calls.push_back("confirm " + transactionId);
    if (onConfirm) onConfirm(transactionId);
    // The call is recorded and the hook has run, but the purchase stays unconfirmed, so the next
    // Initialize delivers it again.
    if (loseConfirmations) return;
    auto it = std::find_if(unconfirmed_.begin(), unconfirmed_.end(),
                           [&](const StorePurchase& p) { return p.transactionId == transactionId; });
    // An unknown or already confirmed id changes nothing, so each purchase enters confirmed at
    // most once.
    if (it == unconfirmed_.end()) return;
    unconfirmed_.erase(it);
    confirmed.push_back(transactionId);
}

}  // namespace platform
