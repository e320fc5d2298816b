#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/services/StoreSdk.h"
#include "progress/ProgressStore.h"
#include "progress/ProgressTypes.h"
#include "ui/shop/ShopProduct.h"

namespace player {

class MainMenuController;

// The shop's purchase handler: lists the currency products that the platform store sells in the shop's
// ruby and ticket tabs at its prices, buys one in the store when its row is tapped, and hands each
// completed purchase to the server. The purchase is confirmed to the store only once the server has
// answered for it, so one the server did not take is handed over again by the store later (also in a later
// run), while the server credits a receipt once. The loading indicator shows from the tap to the end; "PURCHASE_COMPLETE" or
// "PURCHASE_FAILED" tells how it went.
//
// The store's listener: made by the app controller with std::make_shared, which keeps it for the app's
// life; answers that arrive after it went find nobody. Main thread only.
class ShopPurchases final : public platform::StoreListener, public std::enable_shared_from_this<ShopPurchases> {
public:
    using StatusReceiver = std::function<void(const ProgressStore::StatusPtr& status)>;
    using MenuLookup = std::function<MainMenuController*()>;
    using EntriesReceiver = std::function<void(std::vector<ShopProduct> entries)>;

    ShopPurchases(std::shared_ptr<ProgressStore> progress, MenuLookup menu, StatusReceiver applyStatus);

    // Asks the store for the products' prices, then gives the shop's entries for the products the store
    // sells: rubies on the ruby tab, every other currency on the ticket tab, each for its amount and bonus, at
    // the store's price. Purchases the store still holds unconfirmed are handed to the server after.
    void Load(const std::vector<CurrencyProduct>& products, EntriesReceiver onEntries);
    // What a tap on a product's row does.
    void Buy(const CurrencyProduct& product);

    void OnPurchased(const platform::StorePurchase& purchase) override;
    void OnPurchaseFailed(const std::string& productId, const std::string& reason) override;

private:
    void Finish(bool complete);

    std::shared_ptr<ProgressStore> progress_;
    MenuLookup menu_;
    StatusReceiver applyStatus_;
    std::map<std::string, platform::StoreProduct> sold_;  // what the store sells, by product id
    std::set<std::string> sending_;                       // transactions with the server now
};

}  // namespace player
