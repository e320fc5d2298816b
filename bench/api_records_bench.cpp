// Decoding the largest answers of the server API (the login and the game progress) into their records,
// against msgpack-cxx unpacking the same bytes into its generic object tree, in the same run. The ratio of
// the two times is the figure to watch: decoding into records should not be slower than msgpack-cxx's generic
// unpack.

#include <benchmark/benchmark.h>

#define MSGPACK_NO_BOOST
#include <msgpack.hpp>

#include "wire/ResolverChain.h"
#include "wire/records/AppApi.h"
#include "wire/records/GameProgressApi.h"

namespace api_records_bench {

using namespace player;

// Builds two large made-up answers as record trees, encodes each once, and times decoding the
// bytes into records beside msgpack-cxx unpacking them. The encoded bytes sit in function-local
// statics: the first caller pays for building and encoding before its timed loop starts, and both
// benchmarks of a pair read the same buffer. The values come from loop indexes and fixed texts, so
// the input does not change from run to run.
std::string Text(const char* stem, int i, size_t pad = 0) {
    std::string s = stem + std::to_string(i);
    // Fills up with dots and never cuts: stem "h", number 12 and pad 16 give "h12" and 13 dots,
    // while the default pad of 0 leaves the text as it is.
    if (s.size() < pad) s.append(pad - s.size(), '.');
    return s;
}

// One drama with 20 episodes and 3 manifest entries, numbered from d so that dramas differ from
// each other.
std::shared_ptr<DramaInfo> MakeDrama(int d) {
    auto drama = std::make_shared<DramaInfo>();
    drama->dramaId = 1000 + d;
    drama->version = "1.0." + std::to_string(d);
    drama->serial = 70000 + d;
    drama->title = Text("Drama number ", d);
    drama->packageName = Text("com.example.story", d);
    drama->comment = Text("comment ", d);
    drama->desc = Text("description ", d, 60);
    drama->dramaTypeId = d % 3;
    drama->sex = DramaSex::Male;
    // The list field starts without a list; emplace puts an empty one there, which the push_back
    // calls through the arrow need. The other list fields below are filled the same way.
    drama->episodeList.emplace();
    for (int e = 0; e < 20; ++e) {
        auto ep = std::make_shared<EpisodeInfo>();
        // With 20 episodes the ids of two dramas cannot meet: drama 7 has 700 to 719 and drama 8
        // starts at 800.
        ep->episodeId = d * 100 + e;
        ep->key = Text("ep", e);
        ep->title = Text("Episode ", e);
        ep->storyId = e + 1;
        ep->episodeType = 1;
        ep->chapterNum = 12;
        ep->dramaId = drama->dramaId;
        drama->episodeList->push_back(ep);
    }
    drama->manifestList.emplace();
    for (int m = 0; m < 3; ++m) {
        auto entry = std::make_shared<ManifestEntry>();
        entry->dramaId = drama->dramaId;
        // Three entries to a step of ten keep the addresses and hashes distinct: drama 12 uses 120
        // to 122, drama 13 starts at 130.
        entry->url = Text("https://cdn.example.com/m/", d * 10 + m);
        entry->hash = Text("h", d * 10 + m, 16);
        entry->key = "";
        entry->version = Text("v", m);
        entry->serial = m;
        drama->manifestList->push_back(entry);
    }
    return drama;
}

// A login answer of about 200 KB.
std::shared_ptr<LoginResponse> MakeLoginAnswer() {
    auto r = std::make_shared<LoginResponse>();
    r->dramaCatalog = std::make_shared<DramaGroupResponse>();
    r->dramaCatalog->dmdList.emplace();
    // The bulk of the answer: 100 dramas with 20 episodes each make 2000 episode records and 300
    // manifest entries.
    for (int d = 0; d < 100; ++d) r->dramaCatalog->dmdList->push_back(MakeDrama(d));
    // Equal in content to the catalog's second drama, but a tree of its own.
    r->dramaDetails = MakeDrama(1);
    r->dramaLinks = std::make_shared<DramaListResponse>();
    r->dramaLinks->dramas.emplace();
    for (int b = 0; b < 100; ++b) {
        auto banner = std::make_shared<DramaBanner>();
        banner->url = Text("https://store.example.com/app/", b);
        banner->image = Text("https://cdn.example.com/banner/", b);
        banner->packageName = Text("com.example.other", b);
        banner->weight = b % 7;
        // Three short texts for each banner, 300 in all, so the answer has many tiny strings
        // beside the long ones.
        banner->at = std::vector<ApiText>{"launch", "menu", "slot"};
        r->dramaLinks->dramas->push_back(banner);
    }
    r->popups.emplace();
    for (int a = 0; a < 30; ++a) {
        auto ann = std::make_shared<Announcement>();
        ann->id = a;
        ann->titleKey = Text("ANN_TITLE_", a);
        ann->textKey = Text("ANN_TEXT_", a);
        ann->imageUrl = Text("https://cdn.example.com/ann/", a);
        ann->triggerType = a % 2 ? "once" : "always";
        r->popups->push_back(ann);
    }
    r->languages.emplace();
    for (int l = 0; l < 20; ++l) {
        auto lang = std::make_shared<LanguageEntry>();
        lang->id = l;
        lang->title = Text("Language ", l);
        lang->version = Text("", l * 3);
        lang->iso = "xx";
        r->languages->push_back(lang);
    }
    r->constants.emplace();
    // Keys are distinct, so all 300 entries stay in the map; the values are numbers as text, up to
    // "11063" for the last (299 * 37).
    for (int c = 0; c < 300; ++c) r->constants->insert(Text("CONSTANT_", c), Text("", c * 37));
    r->shopProducts.emplace();
    r->exchangeOffers.emplace();
    for (int p = 0; p < 50; ++p) {
        auto product = std::make_shared<ShopProductData>();
        product->shopProductId = p;
        product->assetGroupId = AssetGroup::Ruby;
        product->title = Text("Product ", p);
        product->desc = Text("product description ", p, 40);
        product->storeProductId = Text("com.example.ruby", p);
        product->price = "4.99";
        product->amount = p * 10;
        product->bonus = p;
        product->hotDeal = p == 3;
        r->shopProducts->push_back(product);
        auto offer = std::make_shared<ExchangeOffer>();
        offer->assetId = p;
        offer->assetGroupId = AssetGroup::Ticket;
        offer->assetNum = p;
        offer->exAssetGroupId = AssetGroup::Ruby;
        offer->exAssetNum = p * 2;
        offer->title = Text("Offer ", p);
        offer->desc = Text("offer description ", p, 40);
        r->exchangeOffers->push_back(offer);
    }
    r->userStatus = std::make_shared<UserStatus>();
    r->userStatus->point = 1234;
    r->userStatus->identifier = "user-identifier";
    r->deliveredIds.emplace();
    // Each text is 33 to 35 characters long: the same 32 in front, then the index, so they differ
    // only at the end.
    for (int i = 0; i < 200; ++i) r->deliveredIds->push_back(Text("0123456789abcdef0123456789abcdef", i));
    return r;
}

const WireBuffer& LoginAnswerBytes() {
    // The record tree is a temporary here; the benchmarks keep and share just the encoded bytes.
    static const WireBuffer bytes = WireSerializer::Encode(MakeLoginAnswer());
    return bytes;
}

void BM_LoginAnswerIntoRecords(benchmark::State& state) {
    const WireBuffer& bytes = LoginAnswerBytes();
    for (auto _ : state) {
        // The records are freed at the end of each pass, so the time covers releasing them as well
        // as decoding.
        auto r = WireSerializer::Decode<std::shared_ptr<LoginResponse>>(bytes);
        benchmark::DoNotOptimize(r.get());
    }
    // Both benchmarks of the pair count the same number of bytes, so their rates can be compared
    // directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_LoginAnswerMsgpackCxxUnpack(benchmark::State& state) {
    const WireBuffer& bytes = LoginAnswerBytes();
    for (auto _ : state) {
        // The handle owns the memory of the object tree and releases it at the end of the pass, so
        // this side pays for freeing too.
        msgpack::object_handle handle =
            msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        benchmark::DoNotOptimize(handle.get().type);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// A game progress answer: 200 saves whose "data" is 2 KB of JSON text, 50 nicknames and 100 products.
std::shared_ptr<GameProgressResponse> MakeProgressAnswer() {
    auto r = std::make_shared<GameProgressResponse>();
    r->userStatus = std::make_shared<UserStatus>();
    r->saves.emplace();
    for (int i = 0; i < 200; ++i) {
        auto save = std::make_shared<SavedProgress>();
        // The saves are spread over seven dramas while the episode id stays unique: save 25 gets
        // drama 1004, episode 25, story 6 and chapter 2.
        save->drama_id = 1000 + i % 7;
        save->episode_id = i;
        save->story_id = i % 20 + 1;
        save->language_id = 1;
        save->chapter_id = i % 12 + 1;
        save->command_id = i * 3;
        save->save_slot = 1;
        save->point = i % 12;
        save->last_played_at = "2024-01-01 12:00:00";
        save->serial = i;
        save->version = "3";
        // The opening is 31 characters, and each variable is named after the length reached so
        // far: "v31", then "v41" and so on. The text grows with every entry, so no name occurs
        // twice.
        std::string data = "{\"nickName\":\"Ann\",\"variables\":{";
        while (data.size() < 2040) data += "\"v" + std::to_string(data.size()) + "\":\"1\",";
        // Every entry above ends in a comma, so this last one without a comma keeps the JSON
        // valid. The loop stops at 2047 characters and this adds 11, which makes 2058 for each
        // save.
        data += "\"end\":\"1\"}}";
        save->data = data;
        r->saves->push_back(save);
    }
    r->nicknames.emplace();
    for (int i = 0; i < 50; ++i) {
        auto nickname = std::make_shared<DramaNickname>();
        nickname->drama_id = 1000 + i;
        nickname->nickname = Text("Player ", i);
        nickname->version = "1";
        r->nicknames->push_back(nickname);
    }
    r->ownedProducts.emplace();
    for (int i = 0; i < 100; ++i) {
        auto product = std::make_shared<LocalProduct>();
        product->id = i;
        product->productKey = Text("item_", i);
        product->dramaId = 1000;
        // Quotient and remainder give each product its own place: product 47 is in episode 4,
        // chapter 7.
        product->episodeId = i / 10;
        product->chapterId = i % 10;
        product->rubyPrice = 30;
        product->ticketPrice = 0;
        product->ownedCount = i % 2;
        r->ownedProducts->push_back(product);
    }
    r->rubyBonus = std::make_shared<RubyBonusState>();
    return r;
}

const WireBuffer& ProgressAnswerBytes() {
    static const WireBuffer bytes = WireSerializer::Encode(MakeProgressAnswer());
    return bytes;
}

void BM_ProgressAnswerIntoRecords(benchmark::State& state) {
    const WireBuffer& bytes = ProgressAnswerBytes();
    for (auto _ : state) {
        // Most of these bytes are the long "data" texts, so this case leans on copying strings,
        // where the login answer leans on many small records.
        auto r = WireSerializer::Decode<std::shared_ptr<GameProgressResponse>>(bytes);
        benchmark::DoNotOptimize(r.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

void BM_ProgressAnswerMsgpackCxxUnpack(benchmark::State& state) {
    const WireBuffer& bytes = ProgressAnswerBytes();
    for (auto _ : state) {
        msgpack::object_handle handle =
            msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        benchmark::DoNotOptimize(handle.get().type);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// Registered in pairs, records first and msgpack-cxx second, so the two times that make up a ratio
// stand next to each other in the output.
BENCHMARK(BM_LoginAnswerIntoRecords);
BENCHMARK(BM_LoginAnswerMsgpackCxxUnpack);
BENCHMARK(BM_ProgressAnswerIntoRecords);
BENCHMARK(BM_ProgressAnswerMsgpackCxxUnpack);

}  // namespace api_records_bench
