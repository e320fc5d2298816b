#pragma once

// Stand-in for the phone's app store and its in-app purchases: the products the store sells with their
// prices as the store shows them, a purchase that completes with the store's receipt or fails, and the
// confirmation that ends it. The store hands every completed purchase to the app's listener until the app
// confirms it, also in a later run.
//
// On this host there is no store: the null back end (the default) sells nothing and answers every
// purchase with the failure "not available", at once. The fake back end plays a store for tests and the
// sample: it sells the products it was given and completes purchases with receipts signed with a key it
// shares with the story server (HMAC-SHA256), so the server can tell its receipts from forged ones.
//
// Listeners are held weakly: the store never calls an object that is gone. Events may arrive inside the
// call that causes them.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct StoreProduct {
    std::string id;
    std::string localizedPrice;  // as the store shows it, with its currency's sign: "$0.99"
    std::string currencyCode;    // ISO 4217: "USD"
    std::string price;           // the amount as invariant decimal text: "0.99"
    bool operator==(const StoreProduct&) const = default;
};

struct StorePurchase {
    std::string productId;
    std::string transactionId;
    std::string receipt;  // the store's proof of the purchase; a secret: never logged
    bool operator==(const StorePurchase&) const = default;
};

class StoreListener {
public:
    virtual ~StoreListener() = default;
    // A completed purchase that is not confirmed yet: a new one, or one left from an earlier run.
    virtual void OnPurchased(const StorePurchase& purchase) = 0;
    virtual void OnPurchaseFailed(const std::string& productId, const std::string& reason) = 0;
};

class StoreSdk {
public:
    using ProductsHandler = std::function<void(std::vector<StoreProduct> products)>;
    static constexpr const char* kNotAvailable = "not available";

    virtual ~StoreSdk() = default;
    // Connects the listener and asks for the products: the handler gets those of them the store sells, in
    // the order asked. Purchases not confirmed yet are handed to the listener afterwards.
    virtual void Initialize(const std::vector<std::string>& productIds, std::weak_ptr<StoreListener> listener,
                            ProductsHandler onProducts) = 0;
    // Buys one of the product; the listener hears how it ended.
    virtual void Purchase(const std::string& productId) = 0;
    // The app has delivered what the purchase bought: the store forgets it.
    virtual void Confirm(const std::string& transactionId) = 0;

    static StoreSdk& Current();                           // the null back end unless another was installed
    static void SetCurrent(std::shared_ptr<StoreSdk> sdk);  // none: the null back end
};

class FakeStoreSdk final : public StoreSdk {
public:
    // Signs receipts with `key`; sells `products`.
    explicit FakeStoreSdk(std::string key, std::vector<StoreProduct> products = {});
    // A store read from a JSON file: {"key": "...", "products": [{"id", "localized_price", "currency_code",
    // "price"}]}. None, with the reason, when the file cannot be read or holds no key.
    static std::shared_ptr<FakeStoreSdk> FromFile(const std::string& path, std::string& error);

    void Initialize(const std::vector<std::string>& productIds, std::weak_ptr<StoreListener> listener,
                    ProductsHandler onProducts) override;
    void Purchase(const std::string& productId) override;
    void Confirm(const std::string& transactionId) override;

    // The store's signature of a receipt's payload: the HMAC-SHA256 of the payload's bytes under `key`, as
    // 64 lower-case hexadecimal digits.
    static std::string Sign(const std::string& key, const std::string& payload);

    // Scripting. Purchases of a product the store does not sell fail with "unknown product".
    bool completeAtOnce = true;            // false: purchases wait for CompletePurchases
    std::optional<std::string> failWith;   // every purchase fails with this reason
    bool loseConfirmations = false;        // confirmations never arrive: purchases stay unconfirmed
    void CompletePurchases();              // the waiting purchases complete, in order
    void Redeliver();                      // every unconfirmed purchase to the listener again, as at a restart

    // What the store was asked, in order: "initialize", "purchase <product>", "confirm <transaction>".
    std::vector<std::string> calls;
    const std::vector<StoreProduct>& products() const { return products_; }
    std::vector<StorePurchase> unconfirmed() const { return unconfirmed_; }
    std::vector<std::string> confirmed;  // transaction ids, in order
    std::function<void(const std::string& transactionId)> onConfirm;  // hears each confirmation as it comes

private:
    StorePurchase Complete(const std::string& productId);
    std::shared_ptr<StoreListener> Listener() const { return listener_.lock(); }

    std::string key_;
    std::vector<StoreProduct> products_;
    std::weak_ptr<StoreListener> listener_;
    std::vector<std::string> waiting_;  // products bought, not completed yet
    std::vector<StorePurchase> unconfirmed_;
};

// Back to the null back end.
void ResetStoreSdk();

}  // namespace platform
