// The shop's store purchases against the story server on loopback, through the menu as the app builds it:
// a purchase in the stand-in store is confirmed to the store only after the server answered and shows
// "PURCHASE_COMPLETE" with the new balance; a receipt the server refuses shows "PURCHASE_FAILED" and stays
// with the store; a receipt handed over again credits nothing; only what the store sells is offered, and a
// tab with nothing says so. The sample's products in their tabs are held against reviewed pictures.

#include <msgpack.hpp>

#include "app/services/AppMenuFixture.h"
#include "ui/shop/ShopHotDealUI.h"
#include "ui/shop/ShopItemUI.h"
#include "ui/shop/ShopUI.h"

namespace progresstest {
namespace {

using namespace player;

const char* kApp = "com.example.story";
const player::I18N::Table kTexts = {{"PURCHASE_COMPLETE", "Bought"}, {"PURCHASE_FAILED", "Not bought"}};
const std::vector<platform::StoreProduct> kStoreProducts = {{"gems.60", "$4.99", "USD", "4.99"},
                                                            {"tickets.3", "$1.99", "USD", "1.99"}};

class ShopPurchasesTest : public AppMenuTest {
protected:
    std::shared_ptr<platform::FakeStoreSdk> InstallStore(const std::string& key = kStoreKey) {
        auto store = std::make_shared<platform::FakeStoreSdk>(key, kStoreProducts);
        platform::StoreSdk::SetCurrent(store);
        return store;
    }
    std::vector<ShopItemUI*> Rows(ShopTab tab) {
        view->ShowShop(tab);
        testsupport::PumpFramesFor(0.1);
        return view->_shop->rows();
    }
    // Buys the first ruby offer by tapping its row, then waits until the loading indicator is gone.
    void BuyRubies() {
        auto rows = Rows(ShopTab::Rubies);
        ASSERT_FALSE(rows.empty());
        Tap(rows[0]);
        ASSERT_TRUE(testsupport::PumpFramesUntil([] { return !LoadingUI::busy(); }));
        testsupport::PumpFramesFor(0.1);
    }
    size_t Sent(const std::string& code) const {
        size_t n = 0;
        for (const auto& r : server->Requests("/api"))
            for (const auto& c : r.commands) n += c == code;
        return n;
    }
    std::vector<std::string> AcknowledgedIds() const {
        std::vector<std::string> ids;
        for (const auto& r : server->Requests("/api")) {
            if (r.commands != std::vector<std::string>{"060008"}) continue;
            auto handle = msgpack::unpack(reinterpret_cast<const char*>(r.body.data()), r.body.size());
            auto command = handle.get().via.array.ptr[0].as<std::map<std::string, msgpack::object>>();
            for (auto& id : command.at("transaction_ids").as<std::vector<std::string>>()) ids.push_back(id);
        }
        return ids;
    }
};

TEST_F(ShopPurchasesTest, APurchaseIsConfirmedToTheStoreOnlyOnceTheServerAnsweredAndShowsComplete) {
    auto store = InstallStore();
    store->completeAtOnce = false;
    StartMenu(kApp, kTexts);
    // The money tabs list the login's products at the store's prices, each for its amount and bonus.
    auto rows = Rows(ShopTab::Rubies);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]->_price->text(), "$4.99");
    EXPECT_EQ(rows[0]->_info->text(), "60 rubies");
    EXPECT_TRUE(view->_shop->_rubyHotDeal->object()->activeSelf());

    std::vector<std::string> seenAtConfirm;
    int32_t rubiesAtConfirm = -1;
    store->onConfirm = [&](const std::string&) {
        for (const auto& r : server->Requests("/api"))
            for (const auto& c : r.commands) seenAtConfirm.push_back(c);
        rubiesAtConfirm = Rubies();
    };
    Tap(rows[0]);
    EXPECT_TRUE(LoadingUI::busy());  // from the tap on, while the store works
    EXPECT_EQ(store->calls.back(), "purchase gems.60");
    store->CompletePurchases();
    ASSERT_TRUE(testsupport::PumpFramesUntil([] { return !LoadingUI::busy(); }));
    testsupport::PumpFramesFor(0.1);

    ASSERT_EQ(store->confirmed.size(), 1u);
    const std::string transaction = store->confirmed[0];
    EXPECT_TRUE(store->unconfirmed().empty());
    // Confirmed with the server's answer in, before the status was applied.
    EXPECT_NE(std::find(seenAtConfirm.begin(), seenAtConfirm.end(), "060006"), seenAtConfirm.end());
    EXPECT_EQ(rubiesAtConfirm, rubiesAtStart);
    EXPECT_EQ(Rubies(), rubiesAtStart + 60);
    EXPECT_EQ(view->_shopHeader->_ruby->text(), std::to_string(rubiesAtStart + 60));
    EXPECT_EQ(Message(), "Bought");
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return Sent("060008") == 1; }));
    EXPECT_EQ(AcknowledgedIds(), std::vector<std::string>{transaction});
    EXPECT_EQ((*world->Transaction(userName(), transaction))["acknowledged"], true);
}

TEST_F(ShopPurchasesTest, AReceiptTheServerRefusesShowsFailedAndStaysWithTheStore) {
    auto store = InstallStore("a key the server does not know");
    StartMenu(kApp, kTexts);
    BuyRubies();
    EXPECT_EQ(Message(), "Not bought");
    EXPECT_EQ(Sent("060006"), 1u);
    EXPECT_TRUE(store->confirmed.empty());
    EXPECT_EQ(store->unconfirmed().size(), 1u);  // handed over again another time
    EXPECT_EQ(Rubies(), rubiesAtStart);
    EXPECT_EQ(Sent("060008"), 0u);
}

TEST_F(ShopPurchasesTest, APurchaseHandedOverAgainCreditsNothingMore) {
    auto store = InstallStore();
    store->loseConfirmations = true;  // the app stops before the store hears of the confirmation
    StartMenu(kApp, kTexts);
    BuyRubies();
    EXPECT_EQ(Message(), "Bought");
    EXPECT_EQ(Rubies(), rubiesAtStart + 60);
    modal()->CloseAllModals();
    ASSERT_EQ(store->unconfirmed().size(), 1u);

    // The next start: the store hands the purchase over once more.
    store->loseConfirmations = false;
    store->Redeliver();
    ASSERT_TRUE(testsupport::PumpFramesUntil([&] { return Sent("060006") == 2 && !LoadingUI::busy(); }));
    testsupport::PumpFramesFor(0.1);
    EXPECT_EQ(Rubies(), rubiesAtStart + 60);
    EXPECT_TRUE(store->unconfirmed().empty());
    EXPECT_EQ(store->confirmed.size(), 1u);
}

// The money tabs offer only what the store sells, at its price: a product of the server that the store
// does not sell is not listed, and a tab left with nothing says so in words; with no store at all (this
// host) both do. The exchange tab keeps the server's offers.
TEST_F(ShopPurchasesTest, TheMoneyTabsOfferOnlyWhatTheStoreSellsAndSayWhenThatIsNothing) {
    struct Case {
        std::string name;
        std::vector<platform::StoreProduct> sold;  // none: no store
        std::vector<std::string> rubyPrices, ticketPrices;
    };
    const Case cases[] = {
        {"no store", {}, {}, {}},
        {"rubies only", {kStoreProducts[0]}, {"$4.99"}, {}},
        {"both", kStoreProducts, {"$4.99"}, {"$1.99"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::StoreSdk::SetCurrent(c.sold.empty() ? nullptr
                                                      : std::make_shared<platform::FakeStoreSdk>(kStoreKey, c.sold));
        StartMenu(kApp, kTexts);
        for (auto [tab, prices] : {std::pair{ShopTab::Rubies, &c.rubyPrices}, std::pair{ShopTab::Tickets, &c.ticketPrices}}) {
            std::vector<std::string> listed;
            for (ShopItemUI* row : Rows(tab)) listed.push_back(row->_price->text());
            EXPECT_EQ(listed, *prices);
            platform::ui::Text* empty = view->_shop->_empty.get();
            EXPECT_EQ(empty->object()->activeInHierarchy(), prices->empty());
            EXPECT_EQ(empty->text(), "Nothing on offer here right now.");
        }
        EXPECT_EQ(Rows(ShopTab::Exchange).size(), 2u);
        EXPECT_FALSE(view->_shop->_empty->object()->activeInHierarchy());
        view->Hide();
        testsupport::PumpFramesFor(0.1);
    }
}

// The sample's products in their tabs, at the sample store's prices, in the sample's own texts.
TEST_F(ShopPurchasesTest, TheSampleProductsFillTheRubyAndTicketTabs) {
    UseSampleStory();
    platform::StoreSdk::SetCurrent(SampleStore());
    StartMenu(kApp);
    auto rubies = Rows(ShopTab::Rubies);
    ASSERT_EQ(rubies.size(), 3u);
    EXPECT_EQ(rubies[1]->_price->text(), "$4.99");
    EXPECT_EQ(rubies[1]->_info->text(), "60 rubies");
    EXPECT_EQ(view->_shop->_rubyHotDeal->_price->text(), "$4.99");
    EXPECT_FALSE(view->_shop->_empty->object()->activeSelf());
    testsupport::PumpFramesFor(0.2);
    EXPECT_TRUE(testsupport::MatchesGolden(*Draw(), "shop_sample_rubies", {3, 0.005}));

    Tap(view->_shop->_ticketsTab.get());
    testsupport::PumpFramesFor(0.2);
    auto tickets = view->_shop->rows();
    ASSERT_EQ(tickets.size(), 2u);
    EXPECT_EQ(tickets[1]->_info->text(), "8 tickets");
    EXPECT_TRUE(testsupport::MatchesGolden(*Draw(), "shop_sample_tickets", {3, 0.005}));
}

}  // namespace
}  // namespace progresstest
