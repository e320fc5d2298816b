/*
 * Connects the shop's rows, the platform store and the server. Load fills sold_ and builds rows
 * that call Buy; the store reports the outcome through OnPurchased or OnPurchaseFailed, and a
 * completed purchase goes on to the server before Finish tells the player. The callbacks hold weak
 * pointers, so neither a waiting request nor a row keeps the handler alive. The object has to be
 * owned by a shared pointer before Load or OnPurchased is called.
 */
#include "app/services/ShopPurchases.h"

#include <utility>

#include "platform/services/Log.h"
#include "progress/menu/MainMenuController.h"
#include "text/I18N.h"
#include "ui/loading/LoadingUI.h"

namespace player {

ShopPurchases::ShopPurchases(std::shared_ptr<ProgressStore> progress, MenuLookup menu, StatusReceiver applyStatus)
    : progress_(std::move(progress)), menu_(std::move(menu)), applyStatus_(std::move(applyStatus)) {}

void ShopPurchases::Load(const std::vector<CurrencyProduct>& products, EntriesReceiver onEntries) {
    std::vector<std::string> ids;
    for (const CurrencyProduct& p : products) ids.push_back(p.storeProductId);
    std::weak_ptr<ShopPurchases> weak = weak_from_this();
    platform::StoreSdk::Current().Initialize(
        ids, weak, [weak, products, onEntries](std::vector<platform::StoreProduct> sold) {
            auto self = weak.lock();
            if (!self) return;
            // Each answer replaces the earlier list, so a product the store has stopped selling
            // does not linger.
            self->sold_.clear();
            for (auto& s : sold) self->sold_[s.id] = s;
            std::vector<ShopProduct> entries;
            // Follows the caller's list, which keeps its order and leaves out store products it
            // does not name.
            for (const CurrencyProduct& p : products) {
                // What the store does not sell cannot be bought: it is not offered.
                auto it = self->sold_.find(p.storeProductId);
                if (it == self->sold_.end()) continue;
                ShopProduct entry;
                bool ruby = p.kind == CurrencyKind::Rubies;
                entry.tab = ruby ? ShopTab::Rubies : ShopTab::Tickets;
                entry.currency = ruby ? ShopCurrency::Ruby : ShopCurrency::Ticket;
                entry.price = it->second.localizedPrice;
                // The row shows the total: an amount of 100 with a bonus of 20 is listed as 120.
                entry.amount = p.amount + p.bonus;
                entry.hotDeal = p.hotDeal;
                entry.onBuy = [weak, p] {
                    if (auto s = weak.lock()) s->Buy(p);
                };
                entries.push_back(std::move(entry));
            }
            if (onEntries) onEntries(std::move(entries));
        });
}

void ShopPurchases::Buy(const CurrencyProduct& product) {
    // Turned off again in Finish, whichever way the purchase ends.
    LoadingUI::SetBusy(true);
    platform::StoreSdk::Current().Purchase(product.storeProductId);
}

void ShopPurchases::OnPurchased(const platform::StorePurchase& purchase) {
    // The store may hand a purchase over again (at a restart) while it is still with the server.
    if (!sending_.insert(purchase.transactionId).second) return;
    // Needed although Buy sets it too, because a purchase handed over again did not come from a
    // tap.
    LoadingUI::SetBusy(true);
    std::string currency;
    Decimal price;
    // A product missing from the list, or one with an unreadable price, is still sent: the receipt
    // matters more than the price, which then keeps its default value.
    if (auto it = sold_.find(purchase.productId); it != sold_.end()) {
        currency = it->second.currencyCode;
        if (auto read = ParseDecimal(it->second.price))
            price = *read;
        else
            platform::Log::Warning("Store: the price of " + purchase.productId + " is no decimal: " + it->second.price);
    }
    std::weak_ptr<ShopPurchases> weak = weak_from_this();
    const std::string transaction = purchase.transactionId;
    progress_->RequestPurchase(
        purchase.productId, purchase.receipt, currency, price,
        [weak, transaction](std::vector<std::string>, ProgressStore::StatusPtr status) {
            auto self = weak.lock();
            // With the handler gone the purchase stays unconfirmed, so the store can hand it over
            // again.
            if (!self) return;
            self->sending_.erase(transaction);
            // Only now, with the server's answer in: a purchase confirmed before it could be lost.
            platform::StoreSdk::Current().Confirm(transaction);
            if (self->applyStatus_) self->applyStatus_(status);
            self->Finish(true);
        },
        [weak, transaction](const std::string& message) {
            auto self = weak.lock();
            if (!self) return;
            // Taken out without confirming, so the same transaction passes the check at the top
            // when the store brings it back.
            self->sending_.erase(transaction);
            platform::Log::Error("Store: the server did not take the purchase: " + message);
            self->Finish(false);
        });
}

void ShopPurchases::OnPurchaseFailed(const std::string& productId, const std::string& reason) {
    platform::Log::Warning("Store: the purchase of " + productId + " failed: " + reason);
    Finish(false);
}

void ShopPurchases::Finish(bool complete) {
    LoadingUI::SetBusy(false);
    std::string text = I18N::GetText(I18N(complete ? "PURCHASE_COMPLETE" : "PURCHASE_FAILED"));
    // The lookup may be empty or find no menu; then the message is skipped, but the busy indicator
    // is already off.
    if (MainMenuController* menu = menu_ ? menu_() : nullptr) menu->ShowMessage(std::nullopt, text, nullptr);
}

}  // namespace player
