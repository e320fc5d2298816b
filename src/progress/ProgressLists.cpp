// Languages, translations and the lists around the story: downloadable files, banners, exchange offers,
// currency products and the social links.

#include <map>
#include <set>

#include "progress/ProgressStore.h"
#include "storage/LocalStorage.h"
#include "util/Numbers.h"

namespace player {

// A missing key or value skips the whole pair. Pairs open with "&", the first one too, so the
// starting text must already contain a "?" query. The key goes in unescaped and has to be fit for
// a URL as it is.
UrlQueryBuilder& UrlQueryBuilder::Add(const std::optional<std::string>& key, const std::optional<std::string>& value) {
    if (key && value) text_ += "&" + *key + "=" + Escape(*value);
    return *this;
}

// Escapes the UTF-8 bytes one by one: "a/b c" becomes "a%2Fb%20c".
std::string UrlQueryBuilder::Escape(std::string_view value) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.' || c == '~';
        if (unreserved) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The pointer leads into `state_.languages` and is good only until that list is replaced, so use
// it at once and do not store it. An entry without a title matches nothing, not even an empty
// title; of two equal titles the first wins.
const LanguageEntry* ProgressStore::FindLanguage(const std::string& title) const {
    if (!state_.languages) return nullptr;
    for (const auto& l : *state_.languages)
        if (l && l->title == title) return l.get();
    return nullptr;
}

void ProgressStore::DownloadLanguageList(Done<std::vector<std::string>> onFinished, Failure onFailure) {
    auto titles = [](const ApiList<LanguageEntry>& list) {
        std::vector<std::string> out;
        if (list)
            for (const auto& l : *list)
                if (l) out.push_back(l->title.value_or(""));
        return out;
    };
    // A loaded list is answered inside this very call, so callers must be ready for `onFinished`
    // to run before it returns. An empty list does not count as loaded and is requested again.
    if (state_.languages && !state_.languages->empty()) return onFinished(titles(state_.languages));
    LanguageListParams params;
    params.package_name = state_.packageName;
    auto self = shared_from_this();
    api_->SendLanguageList(
        params,
        [self, titles, onFinished](std::shared_ptr<LanguageListResult> r) {
            // Replaces the list, which ends the life of pointers FindLanguage gave out earlier. An
            // answer without a list yields no titles.
            self->state_.languages = r->languages;
            onFinished(titles(self->state_.languages));
        },
        onFailure);
}

void ProgressStore::SetLanguage(const std::optional<std::string>& title, Done<> onFinished, Failure onFailure) {
    const LanguageEntry* entry = title ? FindLanguage(*title) : nullptr;
    // Without a loaded language list no title is found, so DownloadLanguageList has to finish
    // before this can succeed.
    if (!entry) return onFailure("Language not found: " + title.value_or(""));
    state_.language = title;
    // Makes the next DownloadResourcesList ask the server again instead of answering with the list
    // fetched under the previous language.
    state_.resources.reset();
    api_->SendSetLanguage(
        LanguageParams{entry->id}, [onFinished](std::shared_ptr<SetLanguageResponse>) { onFinished(); }, onFailure);
}

namespace {

// A file that cannot be read gives null, which callers treat like having no translations yet.
std::shared_ptr<I18NData> ReadTranslations() {
    try {
        return LocalStorage::ReadRecord<I18NData>(ProgressStore::langFile);
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace

void ProgressStore::DownloadI18N(Done<TextMap> onFinished, Failure onFailure) {
    // A chosen title that is not in the loaded list, or a list not loaded yet, takes the same path
    // as no choice at all.
    const LanguageEntry* entry = state_.language ? FindLanguage(*state_.language) : nullptr;
    if (entry) return RequestI18N(entry->id, std::move(onFinished), std::move(onFailure));
    // No language chosen yet: the server's first language.
    auto self = shared_from_this();
    api_->SendSetLanguage(
        LanguageParams{1},
        [self, onFinished, onFailure](std::shared_ptr<SetLanguageResponse>) { self->RequestI18N(1, onFinished, onFailure); },
        onFailure);
}

void ProgressStore::RequestI18N(int32_t languageId, Done<TextMap> onFinished, Failure onFailure) {
    auto& s = state_;
    if (!s.translations) s.translations = ReadTranslations();
    const LanguageEntry* language = s.language ? FindLanguage(*s.language) : nullptr;
    // The stored texts serve only if both language and version match the language list: stored
    // version "7" against "8" in the list means a new download. Without a known current language
    // there is no version to compare, so the texts are requested. A missing version counts as ""
    // on both sides.
    if (s.translations && s.translations->languageId == languageId && language &&
        s.translations->version == language->version.value_or(""))
        return onFinished(s.translations->data);
    auto self = shared_from_this();
    api_->SendI18N(
        LanguageParams{languageId},
        [self, onFinished, onFailure](std::shared_ptr<I18NResponse> r) {
            if (!r->textSet || !r->textSet->i18n) return onFailure("invalid response data");
            auto texts = std::make_shared<I18NData>();
            texts->languageId = r->textSet->language_id;
            texts->version = r->textSet->version.value_or("");
            // A repeated key keeps its last text, and an entry without a key is filed under "".
            for (const auto& e : *r->textSet->i18n)
                if (e) texts->data.insert_or_assign(e->textKey.value_or(""), e->text.value_or(""));
            self->state_.translations = texts;
            LocalStorage::WriteRecord(langFile, *texts, Compression::Deflate);
            onFinished(texts->data);
        },
        onFailure);
}

// Answers from memory or the stored file and never asks the server. Language and version are not
// compared here, so the texts are those last stored, whichever language they belong to.
std::optional<ProgressStore::TextMap> ProgressStore::GetTranslations() {
    if (!state_.translations) state_.translations = ReadTranslations();
    if (!state_.translations) return std::nullopt;
    return state_.translations->data;
}

void ProgressStore::DownloadResourcesList(Done<std::vector<ResourceEntry>> onFinished, Failure onFailure) {
    auto& s = state_;
    // Even an empty list counts as loaded here, unlike in DownloadLanguageList; SetLanguage clears
    // it.
    if (s.resources) return onFinished(*s.resources);
    if (!s.dramaData || !s.dramaData->assets)
        return onFailure("Unable to download resources list: drama data is not loaded");
    ResourceListParams params;
    params.drama_id = s.dramaId;
    params.package_name = s.packageName;
    params.hash_list.emplace();
    // Several paths may share a hash. With a.png and b.png both on h1, the request names h1 once,
    // and the answer is spread over both paths again below.
    std::set<std::string> seen;
    for (const auto& [path, hash] : *s.dramaData->assets)
        if (seen.insert(hash).second) params.hash_list->push_back(hash);
    auto self = shared_from_this();
    auto assets = s.dramaData->assets;  // the map the request was made from
    api_->SendResourceList(
        params,
        [self, assets, onFinished](std::shared_ptr<ResourcesListResponse> r) {
            std::map<std::string, std::shared_ptr<ResourceInfoData>> byHash;
            if (r->resources)
                for (const auto& info : *r->resources)
                    if (info && info->hash) byHash.emplace(*info->hash, info);  // the first of a repeated hash
            std::vector<ResourceEntry> entries;
            for (const auto& [path, hash] : *assets) {
                auto it = byHash.find(hash);
                // A path whose hash the server did not describe is left out, so the result can be
                // shorter than the asset map.
                if (it == byHash.end()) continue;
                const auto& info = *it->second;
                entries.push_back({path, hash, info.url.value_or(""), info.key.value_or(""), info.sizeKb});
            }
            self->state_.resources = entries;
            onFinished(entries);
        },
        onFailure);
}

// The match is exact, case included. Other text gives Unknown, which GetAdBanners drops.
BannerPosition ProgressStore::ToBannerPosition(const std::string& placement) {
    static const std::map<std::string, BannerPosition> names = {{"launch", BannerPosition::Launch},
                                                                {"start", BannerPosition::Start},
                                                                {"menu", BannerPosition::Menu},
                                                                {"back", BannerPosition::Back},
                                                                {"slot", BannerPosition::Slot}};
    auto it = names.find(placement);
    return it == names.end() ? BannerPosition::Unknown : it->second;
}

// No value means the banners were not loaded; an empty vector means there are none to show.
std::optional<std::vector<AdBanner>> ProgressStore::GetAdBanners() const {
    if (!state_.banners) return std::nullopt;
    std::vector<AdBanner> out;
    for (const auto& b : *state_.banners) {
        if (!b || b->packageName == state_.packageName) continue;  // the running app never promotes itself
        AdBanner banner{b->url.value_or(""), b->image.value_or(""), b->packageName.value_or(""), b->weight, std::nullopt};
        // Without `at` the positions stay unset, while an `at` with no known name gives an empty
        // list. {"menu", "foo"} becomes just Menu.
        if (b->at) {
            banner.positions.emplace();
            for (const auto& at : *b->at) {
                auto position = ToBannerPosition(at.value_or(""));
                if (position != BannerPosition::Unknown) banner.positions->push_back(position);
            }
        }
        out.push_back(std::move(banner));
    }
    return out;
}

// Groups 2, 3 and 4 become the CurrencyKind values 0, 1 and 2, so the order of that enum must
// follow the group numbers. Group 3 gives value 1; 1 and 5 give None.
CurrencyKind ProgressStore::ToCurrencyKind(AssetGroup group) {
    auto g = static_cast<int32_t>(group);
    return g >= 2 && g <= 4 ? static_cast<CurrencyKind>(g - 2) : CurrencyKind::None;
}

// Built from `exchanges`; the list held in `shopProducts` is served by GetCurrencyProducts.
std::optional<std::vector<ExchangeItem>> ProgressStore::GetShopProducts() const {
    if (!state_.exchanges) return std::nullopt;
    std::vector<ExchangeItem> out;
    for (size_t i = 0; i < state_.exchanges->size(); ++i) {
        const auto& o = (*state_.exchanges)[i];
        if (!o) continue;
        // The id is the position in the server's list, not in the result: with a null in the
        // middle of three offers the ids are "0" and "2". Numbering the result instead would make
        // an id point at another offer.
        out.push_back({FormatInt(static_cast<int64_t>(i)), ToCurrencyKind(o->assetGroupId), o->assetNum,
                       ToCurrencyKind(o->exAssetGroupId), o->exAssetNum, o->title.value_or(""), o->desc.value_or("")});
    }
    return out;
}

std::optional<std::vector<CurrencyProduct>> ProgressStore::GetCurrencyProducts() const {
    if (!state_.shopProducts) return std::nullopt;
    std::vector<CurrencyProduct> out;
    for (const auto& p : *state_.shopProducts) {
        if (!p) continue;
        out.push_back({p->storeProductId.value_or(""), ToCurrencyKind(p->assetGroupId), p->amount, p->bonus,
                       p->title.value_or(""), p->desc.value_or(""), p->price.value_or(""), p->hotDeal});
    }
    return out;
}

SocialUrls ProgressStore::GetSocialUrls() const {
    auto& s = state_;
    enum class Variant { General, Male, BL } variant = Variant::General;
    // `rfind` from position 0 tests only the start of the name. This check comes first, so such a
    // package stays BL even when the audience is 2.
    if (s.packageName.rfind("yaoi", 0) == 0)
        variant = Variant::BL;
    else if (s.audience == 2)
        variant = Variant::Male;
    const SocialPages& pages = variant == Variant::BL     ? socialSettings.bl
                               : variant == Variant::Male ? socialSettings.male
                                                          : socialSettings.general;
    // Empty settings turn into no value, so a caller can tell a missing link from a usable one.
    auto setting = [](const std::string& text) -> std::optional<std::string> {
        if (text.empty()) return std::nullopt;
        return text;
    };
    auto link = [](const char* prefix, const std::string& account) -> std::optional<std::string> {
        if (account.empty()) return std::nullopt;
        return prefix + account;
    };
    const LanguageEntry* language = s.language ? FindLanguage(*s.language) : nullptr;

    SocialUrls urls;
    const char* appListKey = variant == Variant::BL     ? "APP_LIST_BL_URL"
                             : variant == Variant::Male ? "APP_LIST_MALE_URL"
                                                        : "APP_LIST_FEMALE_URL";
    // The list's address is itself a translated text, so there is none until translations are in
    // memory. With the text "u?v=1", package "p", user "5" and language 6 the result is
    // "u?v=1&appname=p&userid=5&lang=6"; without a known language "lang" is left out.
    if (s.translations)
        if (auto it = s.translations->data.find(appListKey); it != s.translations->data.end()) {
            UrlQueryBuilder query(it->second);
            query.Add("appname", s.packageName)
                .Add("userid", s.userId)
                .Add("lang", language ? std::optional<std::string>(FormatInt(language->id)) : std::nullopt);
            urls.appListUrl = query.Text();
        }
    urls.facebookUrl = setting(pages.facebookUrl);
    urls.instagramUrl = setting(pages.instagramUrl);
    urls.twitterUrl = setting(pages.twitterUrl);
    // Links that open an app depend on the variant: BL gets none, General only this one, Male all
    // three.
    if (variant != Variant::BL) urls.facebookAppUrl = link("fb://page/", pages.facebookPageNumber);
    if (variant == Variant::Male) {
        urls.instagramAppUrl = link("instagram://user?username=", pages.instagramAccount);
        urls.twitterAppUrl = link("twitter:///user?screen_name=", pages.twitterAccount);
    }
    bool russian = language && language->id == 6;
    if (russian) urls.vkUrl = setting(socialSettings.vkUrl);
    // Has to follow the lines that fill both addresses. For language 6 an empty `vkUrl` setting
    // leaves the main page unset; it does not fall back to the other address.
    urls.mainPageUrl = russian ? urls.vkUrl : urls.facebookUrl;
    // Without a configured host there is no store link, rather than one that starts at "/store".
    if (!socialSettings.storeHost.empty())
        urls.storeUrl = socialSettings.storeHost + "/store/apps/details?id=" + UrlQueryBuilder::Escape(s.packageName);
    return urls;
}

}  // namespace player
