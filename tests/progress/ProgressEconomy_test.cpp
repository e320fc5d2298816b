// Rewards, the exchange, in-story products, texts and the lists the login keeps.

#include <msgpack.hpp>

#include "ProgressFixture.h"
#include "storage/LocalStorage.h"

namespace progresstest {
namespace {

using namespace player;

// Each test under this name gets a new fixture object with its own server, store and temporary
// folder, so tickets, rubies and cached files from one test don't reach the next. The fixture is
// used unchanged; the derived class only gives the tests their suite name.
class ProgressEconomyTest : public ProgressTest {};

TEST_F(ProgressEconomyTest, ExchangeIdsOutsideTheOfferListFailAndAPurchaseReplacesTheProducts) {
    SignIn();
    // An exchange id is the offer's position in the list. DefaultSettings has two exchanges, so
    // "0" and "1" exist and "2" is the first past the end. "1x" has to fail as a whole: read as a
    // number up to its first bad character, it would buy offer 1.
    for (std::string id : {"abc", "-1", "2", "", "1x"}) {
        EXPECT_EQ(Run([&](auto done, auto fail) { store->RequestExchange(id, [done](auto) { done(); }, fail); }),
                  "Product with id " + id + " not Found");
    }
    std::optional<PlayerStatus> status;
    ASSERT_EQ(Run([&](auto done, auto fail) {
                  store->RequestExchange("0", [&, done](auto s) {
                      status = s;
                      done();
                  }, fail);
              }),
              "");
    // The login bonus is 1 ticket and 2 rubies, and the first exchange gives 2 tickets for 1 ruby.
    // Tickets therefore go 5, 6, 8 and rubies 10, 12, 11; the purchase further down starts from
    // those 11.
    EXPECT_EQ(status->tickets, 5 + 1 + 2);  // five to start, the login bonus, the exchange
    EXPECT_EQ(status->rubies, 10 + 2 - 1);

    // In-story products arrive with an episode's progress. Before Load("e1") the store has no list
    // to hand out; after it, the purchases below get as far as their own checks.
    EXPECT_EQ(Run([&](auto done, auto fail) { store->GetLocalProducts([done](auto) { done(); }, fail); }),
              "Unable to get local products");
    Load("e1");
    // A key holding no value and a key that is not in the list are told apart by their messages.
    EXPECT_EQ(Run([&](auto done, auto fail) {
                  store->RequestLocalPurchase(ProtectedValue<std::string>(), 1, [done](auto, auto) { done(); }, fail);
              }),
              "Invalid local product");
    EXPECT_EQ(Run([&](auto done, auto fail) {
                  store->RequestLocalPurchase(ProtectedValue<std::string>(std::string("tulip")), 1, [done](auto, auto) { done(); }, fail);
              }),
              "Local product not found");
    LocalProductViews views;
    ASSERT_EQ(Run([&](auto done, auto fail) {
                  store->RequestLocalPurchase(ProtectedValue<std::string>(std::string("rose")), 1, [&, done](auto v, auto s) {
                      views = std::move(v);
                      status = s;
                      done();
                  }, fail);
              }),
              "");
    ASSERT_TRUE(views);
    // The callback gets the whole list, "rose" and "letter", and not just the product bought.
    ASSERT_EQ(views->size(), 2u);
    EXPECT_EQ((*views)[0].key.Get(), "rose");
    EXPECT_EQ((*views)[0].timesBought.Get(), 1);
    EXPECT_EQ((*views)[0].rubyPrice.Get(), 3);
    EXPECT_EQ(status->rubies, 11 - 3);
    // The count has to reach the list the store keeps, not only the views handed to the callback.
    EXPECT_EQ(store->state().localProducts->front().timesBought.Get(), 1);
}

TEST_F(ProgressEconomyTest, MinigameRewardsAndChat) {
    SignIn();
    MinigameStart start;
    ASSERT_EQ(Run([&](auto done, auto fail) {
                  store->RequestMinigameStart([&, done](MinigameStart m, auto) {
                      start = m;
                      done();
                  }, fail);
              }),
              "");
    // The spin in the settings carries -5 points, which come out as 0. Its prize 5 becomes
    // "seven", the one symbol the table below allows for that prize.
    EXPECT_EQ(start.points, 0);  // "point" -5
    EXPECT_EQ(start.symbol, "seven");
    EXPECT_EQ(start.adNetwork, "rewarded-video");

    // The fixed seed makes the draws the same on each run.
    platform::Random random(7);
    const std::vector<std::pair<int32_t, std::vector<std::string>>> prizes = {
        {1, {"cherry", "heart"}}, {2, {"lemon", "rabbit"}}, {3, {"Sagewell"}}, {4, {"kun", "chan"}}, {5, {"seven"}},
        {0, {}},                  {9, {}},                  {-1, {}}};
    for (const auto& [prize, symbols] : prizes) {
        std::set<std::string> seen;
        for (int i = 0; i < 40; ++i)
            if (auto s = ProgressStore::PrizeSymbol(prize, random)) seen.insert(*s);
        // Comparing whole sets checks both directions: no symbol outside the row turned up, and
        // each one in the row did within 40 draws. Prizes 0, 9 and -1 have no symbol, so
        // PrizeSymbol returns an empty optional and the set stays empty.
        EXPECT_EQ(seen, std::set<std::string>(symbols.begin(), symbols.end())) << prize;
    }

    bool refilled = false, granted = false;
    ASSERT_EQ(Run([&](auto done, auto fail) {
                  store->RequestTicketRefill([&, done](bool r, auto) {
                      refilled = r;
                      done();
                  }, fail);
              }),
              "");
    ASSERT_EQ(Run([&](auto done, auto fail) {
                  store->RequestVideoBonus([&, done](bool g, auto) {
                      granted = g;
                      done();
                  }, fail);
              }),
              "");
    // Both flags start as false, so a true here can only have come from the callbacks.
    EXPECT_TRUE(refilled && granted);
    ChatReply reply;
    ASSERT_EQ(Run([&](auto done, auto fail) {
                  store->RequestAIChat("conv-1", "cmd-9", "kai", ChatMessageType::Chat, 3, "hi", [&, done](ChatReply r) {
                      reply = r;
                      done();
                  }, fail);
              }),
              "");
    // The placeholder "[MC]" is still in the text: the reply carries the message as the server's
    // settings have it, with no name filled in.
    EXPECT_EQ(reply.message, "Hello, [MC].");
    EXPECT_EQ(reply.emotion, "smile");
    EXPECT_TRUE(reply.finished);
}

TEST_F(ProgressEconomyTest, AStatusLanguageOutsideTheListHasNoTitle) {
    SignIn();
    auto status = std::make_shared<UserStatus>();
    // The list SignIn downloads has the ids 1 and 2. An unknown id costs only the title; the
    // conversion still succeeds and carries the rubies over.
    status->lang = 42;
    status->ruby = 4;
    status->identifier = "id-1";
    auto converted = store->ConvertUserStatus(status);
    ASSERT_TRUE(converted);
    EXPECT_FALSE(converted->languageTitle);
    EXPECT_EQ(converted->rubies, 4);
    status->lang = 2;
    EXPECT_EQ(store->ConvertUserStatus(status)->languageTitle, "Deutsch");
    // A null status gives an empty result, so a caller has to test it before reading a field.
    EXPECT_FALSE(store->ConvertUserStatus(nullptr));
}

TEST_F(ProgressEconomyTest, TextsComeFromLangDatWhileTheVersionHolds) {
    // No language chosen: language 1 is set on the server and its texts fetched.
    ProgressStore::TextMap texts;
    // Run returns only after a callback ran or the wait gave up, so on success `texts` is already
    // filled when fetch returns.
    auto fetch = [&] {
        return Run([&](auto done, auto fail) {
            store->DownloadI18N([&, done](ProgressStore::TextMap t) {
                texts = std::move(t);
                done();
            }, fail);
        });
    };
    ASSERT_EQ(fetch(), "");
    // The first request carries two commands and the second one. Once a language is chosen, the
    // last fetch of this test sends "070002" alone.
    EXPECT_EQ(ApiCommands(), (std::vector<std::string>{"050007,050001", "070002"}));
    EXPECT_EQ(texts.at("DEFAULT_MALE_NAME"), "Leo");
    EXPECT_TRUE(platform::Files::Exists(LocalStorage::FullPath("lang.dat")));

    // A new store with the language chosen and the same version: "lang.dat" answers, nothing is sent.
    SignIn();
    // MakeStore drops what the old store held in memory but touches neither the disk nor the
    // server, so "lang.dat" is what carries over.
    MakeStore();
    store->state().language = "English";
    // The new store has not downloaded a language list, so one is built by hand. The version in
    // its entry, "3", matches the one saved with the texts, and that match lets the file answer.
    store->state().languages = ApiList<LanguageEntry>(std::vector<std::shared_ptr<LanguageEntry>>{});
    auto english = std::make_shared<LanguageEntry>();
    english->id = 1;
    english->title = "English";
    english->version = "3";
    store->state().languages->push_back(english);
    // The log still holds the requests of the first fetch and of SignIn, which would make the
    // check for no commands fail.
    server->ClearRequests();
    ASSERT_EQ(fetch(), "");
    EXPECT_TRUE(ApiCommands().empty());
    EXPECT_EQ(texts.at("DEFAULT_FEMALE_NAME"), "Mia");

    // Another version is fetched and written.
    for (const char* name : {"lang.dat", "lang.dat.backup"}) platform::Files::Delete(LocalStorage::FullPath(name));
    // The store's list shares this entry through the pointer, so the change reaches the store. The
    // server's own settings still say "3", which is why the record written next holds "3" and not
    // "4". With both files deleted above, that record can only come from this fetch.
    english->version = "4";
    ASSERT_EQ(fetch(), "");
    EXPECT_EQ(ApiCommands(), (std::vector<std::string>{"070002"}));
    auto cached = LocalStorage::ReadRecord<I18NData>("lang.dat");
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->version, "3");  // as the server answered
    EXPECT_EQ(cached->data.at("DEFAULT_MALE_NAME"), "Leo");
    // The list holds English alone. A title that is not found must leave the earlier choice in
    // place, as the next check shows.
    EXPECT_EQ(Run([&](auto done, auto fail) { store->SetLanguage("Klingon", done, fail); }),
              "Language not found: Klingon");
    EXPECT_EQ(store->state().language, "English");
}

TEST_F(ProgressEconomyTest, TheResourceListAsksForEachHashOnce) {
    SignIn();  // the login's download filled the list; choosing the language again clears it
    ASSERT_TRUE(store->state().resources);
    ASSERT_EQ(Run([&](auto done, auto fail) { store->SetLanguage("English", done, fail); }), "");
    // Choosing the language that is already set clears the list too, so the download below has to
    // ask the server again.
    EXPECT_FALSE(store->state().resources);
    server->ClearRequests();
    std::vector<ResourceEntry> entries;
    ASSERT_EQ(Run([&](auto done, auto fail) {
                  store->DownloadResourcesList([&, done](std::vector<ResourceEntry> e) {
                      entries = std::move(e);
                      done();
                  }, fail);
              }),
              "");
    auto requests = server->Requests("/api");
    ASSERT_EQ(requests.size(), 1u);
    // The body is a msgpack array of commands, each a map. The handle owns the unpacked objects,
    // so it has to live as long as `command`, which refers into it.
    auto handle = msgpack::unpack(reinterpret_cast<const char*>(requests[0].body.data()), requests[0].body.size());
    std::vector<std::string> hashes;
    const auto& command = handle.get().via.array.ptr[0];
    for (uint32_t i = 0; i < command.via.map.size; ++i)
        if (command.via.map.ptr[i].key.as<std::string>() == "hash_list")
            hashes = command.via.map.ptr[i].val.as<std::vector<std::string>>();
    EXPECT_EQ(hashes.size(), files.size() - 1);  // a.png and b.png share one
    EXPECT_EQ(std::set<std::string>(hashes.begin(), hashes.end()).size(), hashes.size());
    // The answer is spread back over the names: five hashes asked for, six entries returned,
    // because a.png and b.png each get their own.
    EXPECT_EQ(entries.size(), files.size());
    for (const auto& e : entries) {
        // The expected hash is computed from the fixture's own bytes. A name the fixture did not
        // create makes files.at throw, which fails the test.
        EXPECT_EQ(e.hash, storyserver::StoryWorld::Md5Hex(files.at(e.name))) << e.name;
        EXPECT_EQ(e.url, storyserver::FileUrl(*server, *server->files()->FindByHash(e.hash)));
    }
    // Kept until the language changes.
    ASSERT_EQ(Run([&](auto done, auto fail) { store->DownloadResourcesList([done](auto) { done(); }, fail); }), "");
    EXPECT_EQ(server->Requests("/api").size(), 1u);
}

TEST_F(ProgressEconomyTest, BannersOffersAndSocialLinks) {
    SignIn();
    auto banners = store->GetAdBanners();
    ASSERT_TRUE(banners);
    ASSERT_EQ(banners->size(), 1u);  // the running app never promotes itself
    // The settings place this banner at "start", "popup" and "slot". "popup" yields no position
    // here, and the other two keep their order.
    EXPECT_EQ((*banners)[0].positions, (std::vector<BannerPosition>{BannerPosition::Start, BannerPosition::Slot}));

    auto offers = store->GetShopProducts();
    ASSERT_TRUE(offers);
    // These are the "exchanges" of the settings, not the "shop_products". Asset group 3 becomes
    // Tickets, 2 Rubies and 4 Points; group 1 becomes None, and its offer stays in the list.
    ASSERT_EQ(offers->size(), 2u);
    EXPECT_EQ((*offers)[0].id, "0");
    EXPECT_EQ((*offers)[0].kind, CurrencyKind::Tickets);
    EXPECT_EQ((*offers)[0].costKind, CurrencyKind::Rubies);
    EXPECT_EQ((*offers)[1].kind, CurrencyKind::None);
    EXPECT_EQ((*offers)[1].costKind, CurrencyKind::Points);

    // The maker's pages are build settings; without them, no links but the app list.
    ProgressStore::socialSettings = {};
    ASSERT_EQ(Run([&](auto done, auto fail) { store->DownloadI18N([done](auto) { done(); }, fail); }), "");
    auto urls = store->GetSocialUrls();
    EXPECT_FALSE(urls.facebookUrl);
    EXPECT_FALSE(urls.mainPageUrl);
    EXPECT_FALSE(urls.storeUrl);
    // The base is the text "APP_LIST_FEMALE_URL". It already has a query, "?x=1", so the further
    // pairs are joined with "&".
    EXPECT_EQ(urls.appListUrl, "https://apps.example/list?x=1&appname=com.example.story&userid=" +
                                   UrlQueryBuilder::Escape(*store->state().userId) + "&lang=1");
    // Without a user id the whole "userid" pair is left out, rather than sent empty.
    store->state().userId.reset();
    EXPECT_EQ(store->GetSocialUrls().appListUrl, "https://apps.example/list?x=1&appname=com.example.story&lang=1");

    // The values are set by position: the first becomes mainPageUrl, and the second, "123", ends
    // up in the app link.
    ProgressStore::socialSettings.general = {"https://fb.example/maker", "123", "https://ig.example/maker", "maker",
                                             "https://tw.example/maker", "maker"};
    ProgressStore::socialSettings.bl = {"https://fb.example/bl", "456", "", "", "", ""};
    ProgressStore::socialSettings.storeHost = "https://store.example";
    urls = store->GetSocialUrls();
    EXPECT_EQ(urls.mainPageUrl, "https://fb.example/maker");
    EXPECT_EQ(urls.facebookAppUrl, "fb://page/123");
    EXPECT_FALSE(urls.instagramAppUrl);  // only the male variant links the apps
    EXPECT_EQ(urls.storeUrl, "https://store.example/store/apps/details?id=com.example.story");
    store->state().packageName = "yaoi.example";
    store->state().audience = 2;
    urls = store->GetSocialUrls();
    // With this package and audience 2 the links come from the bl set instead of the general one.
    // The app link stays empty although that set has the id "456".
    EXPECT_EQ(urls.facebookUrl, "https://fb.example/bl");
    EXPECT_FALSE(urls.facebookAppUrl);
    EXPECT_FALSE(urls.appListUrl);  // the texts have no "APP_LIST_BL_URL"
}

TEST(UrlQueryBuilder, AppendsEscapedPairsAndSkipsMissingOnes) {
    UrlQueryBuilder b("https://x.example/?a=1");
    // A missing key or a missing value drops the pair, while an empty value stays as "e=". The ü
    // is escaped byte by byte from its UTF-8 form, giving "%C3%BC".
    b.Add("q", "a b&c/ü").Add(std::nullopt, "v").Add("k", std::nullopt).Add("e", "");
    EXPECT_EQ(b.Text(), "https://x.example/?a=1&q=a%20b%26c%2F%C3%BC&e=");
}

}  // namespace
}  // namespace progresstest
