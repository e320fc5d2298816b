// The login side of the progress store: the start-up bundle and the drama data, the player's status, and
// the small reward and economy operations.

#include <algorithm>

#include "net/DeviceInfo.h"
#include "net/CrashMetadata.h"
#include "net/api/DramaManifest.h"
#include "platform/services/Random.h"
#include "progress/ProgressStore.h"
#include "storage/LocalStorage.h"
#include "util/Numbers.h"

namespace player {

namespace {

// A field the server left out becomes its type's empty value, "" for text and 0 for a number, so
// callers need no check of their own.
template <class T>
T OrDefault(const std::optional<T>& value) {
    return value.value_or(T{});
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned. "yaoi.story" starts with "yaoi"; "my.yaoi" does not.
bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

// Starts from the members' built-in defaults and overwrites just those whose key is present and
// parses as a number. A null map gives the plain defaults. With "max_name_size" at "12" the field
// becomes 12; at "abc" it keeps its default.
ServerConstants ServerConstants::FromMap(const OrderedMap<std::string, std::string>* constants) {
    ServerConstants c;
    if (!constants) return c;
    // The pointer leads into the caller's map, so it is good only while that map stands unchanged,
    // which holds for the length of this call.
    auto text = [&](const char* key) -> const std::string* {
        auto it = constants->find(key);
        return it == constants->end() ? nullptr : &it->second;
    };
    auto integer = [&](const char* key, int32_t& field) {
        if (const auto* t = text(key))
            if (auto v = ParseInt32(*t)) field = *v;
    };
    if (const auto* t = text("app_open_timeout"))
        if (auto v = ParseFloat(*t)) c.appOpenTimeout = *v;
    integer("max_name_size", c.maxNameSize);
    integer("download_limit", c.downloadLimit);
    integer("required_free_buffer", c.requiredFreeBuffer);
    integer("required_free_space", c.requiredFreeSpace);
    return c;
}

// A missing status stays missing, so callers can tell "no status answered" from a status of zeros.
// The server names the language by id. The title is looked up in state_.languages, which Login
// fills before it converts its own status; without a match the title keeps its default.
ProgressStore::StatusPtr ProgressStore::ConvertUserStatus(const std::shared_ptr<UserStatus>& status) const {
    if (!status) return std::nullopt;
    PlayerStatus p;
    p.userId = OrDefault(status->identifier);
    if (state_.languages)
        for (const auto& l : *state_.languages)
            if (l && l->id == status->lang) {
                p.languageTitle = l->title;
                break;
            }
    p.points = status->point;
    p.tickets = status->ticket;
    p.rubies = status->ruby;
    p.freeTicketTimestamp = status->freeTicketTimeStamp;
    p.videoBonusTimestamp = status->videoBonusTimeStamp;
    return p;
}

// ---- Login ----------------------------------------------------------------------------------------------

void ProgressStore::Login(std::optional<std::string> accountId, std::string packageName,
                          std::optional<std::string> referrer,
                          Done<std::shared_ptr<Drama>, ServerConstants, LoginData, StatusPtr> onFinished,
                          Failure onFailure) {
    // Runs in up to three stages: a language switch when the package changes, the login request,
    // then the drama data from the device or the network. Exactly which constants the server must
    // send depends on the version held here, so the stored constants are read before the request
    // is built.
    auto& s = state_;
    if (!s.language) return onFailure("Language not set before login");
    // The callbacks hold this shared pointer, so the store outlives its pending requests. The
    // store must therefore already be owned by a shared_ptr when its methods are called.
    auto self = shared_from_this();
    if (s.packageName != packageName) {
        // Another app's story: the server learns the language first, then the login starts again.
        s.packageName = packageName;
        // The new package name is stored before this call. The repeated Login then finds the names
        // equal and goes on to the request instead of coming back here.
        SetLanguage(
            s.language,
            [self, accountId, packageName, referrer, onFinished, onFailure] {
                self->Login(accountId, packageName, referrer, onFinished, onFailure);
            },
            onFailure);
        return;
    }
    s.resources.reset();
    // The file is read only while no constants are in memory. A file that can't be decoded counts
    // as none, and the request then goes out with version "0".
    if (!s.constants) {
        if (auto bytes = LocalStorage::ReadBytes(kConstantsFile)) {
            try {
                s.constants = DataLoader::Deserialize<TextMap>(*bytes);
            } catch (const std::exception&) {
                s.constants.reset();
            }
        }
    }
    std::string constantsVersion = "0";
    // A stored "constants_version" of "7" is sent as "7". When the answer carries no constants,
    // the ones already held stay in use.
    if (s.constants)
        if (auto it = s.constants->find("constants_version"); it != s.constants->end()) constantsVersion = it->second;

    LoginParams params;
    params.account_id = accountId.value_or("");
    params.package_name = packageName;
    params.referrer = referrer;
    params.constants_version = constantsVersion;
    params.device_name = DeviceInfo::GetDeviceName();
    params.country_code = DeviceInfo::GetCountryCode();
    api_->SendLogin(
        params,
        [self, packageName, onFinished, onFailure](std::shared_ptr<LoginResponse> r) {
            auto& s = self->state_;
            // An answer without a user status clears the id here and in the crash metadata, so
            // neither keeps the id of an earlier login.
            s.userId = r->userStatus ? r->userStatus->identifier : std::nullopt;
            CrashMetadata::SetUserId(s.userId);
            s.packageName = packageName;
            std::shared_ptr<ManifestEntry> manifest;
            // Without drama details, the drama id, episodes and audience keep their earlier values
            // and manifest stays null, which ends the login with "CDN_ERROR" further down. Of
            // several manifests the first is taken.
            if (const auto& drama = r->dramaDetails) {
                s.dramaId = drama->dramaId;
                s.episodes = drama->episodeList;
                s.audience = static_cast<int32_t>(drama->sex);
                if (drama->manifestList && !drama->manifestList->empty()) manifest = drama->manifestList->front();
            }
            s.exchanges = r->exchangeOffers;
            s.shopProducts = r->shopProducts;
            s.banners = r->dramaLinks ? r->dramaLinks->dramas : std::nullopt;
            // Must be set before ConvertUserStatus below, which searches this list for the
            // language title.
            s.languages = r->languages;

            LoginData data;
            if (r->loginBonus) {
                if (r->loginBonus->bonus) {
                    data.loginBonusTickets = r->loginBonus->bonus->ticket;
                    data.loginBonusRubies = r->loginBonus->bonus->ruby;
                }
                data.isNewUser = r->loginBonus->isNewUser;
            }
            if (r->adBonus) data.videoBonusPoints = r->adBonus->bonus;
            if (const auto& game = r->gameAvailability) {
                data.minigameName = game->game;
                data.minigameBadge = game->badge ? 1 : 0;
                data.minigameAvailable = game->isAvailable;
                data.minigameAvailableAt = game->availableAt;
            }
            if (r->popups && !r->popups->empty()) data.announcements = *r->popups;

            // The answer replaces the held constants as a whole; keys missing from it are gone,
            // not merged. A key without a value is kept with empty text.
            if (r->constants) {
                TextMap constants;
                for (const auto& [key, value] : *r->constants) constants.insert_or_assign(key, value.value_or(""));
                s.constants = std::move(constants);
                // Only constants that carry their version go to the device, because the next login
                // reads the version back from that file to report what it has.
                if (s.constants->find("constants_version") != s.constants->end()) {
                    WriteOptions options;
                    options.compression = Compression::Deflate;
                    LocalStorage::WriteBytes(kConstantsFile, DataLoader::Serialize(*s.constants, options));
                }
            }
            // Reads whichever map is now held, the server's fresh one or the one stored earlier,
            // and falls back to the defaults when there is neither.
            ServerConstants constants = ServerConstants::FromMap(s.constants ? &*s.constants : nullptr);
            auto status = self->ConvertUserStatus(r->userStatus);
            // Shared by the stored and the downloaded path. The constants, login data and status
            // are copied now, but the drama is read from state_ when this runs, so
            // state_.dramaData must be set before it is called.
            auto finish = [self, constants, data, status, onFinished] {
                onFinished(self->state_.dramaData->drama, constants, data, status);
            };

            std::shared_ptr<DramaData> cached;
            // An unreadable record is treated as no record, which leads to a fresh download rather
            // than a failed login.
            try {
                cached = LocalStorage::ReadRecord<DramaData>(kDramaFile);
            } catch (const std::exception&) {
                cached.reset();
            }
            // The stored drama is used only when its hash equals the one the server names now and
            // both drama and assets are there. If the device holds hash "a1" and the manifest says
            // "b2", everything is fetched again.
            if (manifest && cached && cached->drama && cached->assets && cached->hash == OrDefault(manifest->hash)) {
                s.dramaData = cached;
                return finish();
            }
            if (!manifest) return onFailure("CDN_ERROR");
            self->FetchDramaData(manifest, r->dramaDetails, finish, onFailure);
        },
        onFailure);
}

// Three downloads follow one another: the manifest text, the resource list, and the drama file the
// manifest names. Each starts in the callback of the one before. onFinished runs only after the
// drama is parsed, completed and written to the device; a step that fails calls onFailure and ends
// the chain.
void ProgressStore::FetchDramaData(const std::shared_ptr<ManifestEntry>& manifest,
                                   const std::shared_ptr<DramaInfo>& dramaInfo, std::function<void()> onFinished,
                                   Failure onFailure) {
    std::string manifestHash = OrDefault(manifest->hash);
    // The manifest is fetched like any other resource, as a list of one entry. Its hash serves as
    // its name too, and LoadText below asks for it by that name.
    ResourceEntry entry{manifestHash, manifestHash, OrDefault(manifest->url), OrDefault(manifest->key), 0};
    // The factory is a replaceable static, so it may be empty or return null. Both end as a
    // download error.
    auto provider = providerFactory ? providerFactory({entry}) : nullptr;
    if (!provider) return onFailure("CDN_ERROR");
    int32_t sex = dramaInfo ? static_cast<int32_t>(dramaInfo->sex) : 0;
    auto self = shared_from_this();
    // The callback captures the provider as well, which keeps it alive until the text has arrived.
    ResourceProvider::LoadText(provider, manifestHash, [self, provider, manifestHash, sex, onFinished,
                                                        onFailure](std::optional<std::string> text) {
        if (!text || text->empty()) return onFailure("CDN_ERROR");
        auto manifest = ParseManifest(*text);
        if (!manifest) return onFailure("Unable to parse manifest");
        auto& s = self->state_;
        auto data = std::make_shared<DramaData>();
        data->hash = manifestHash;
        data->assets.emplace();
        // Maps each asset's path to its hash. An asset without a path is left out, one without a
        // hash gets empty text, and for a repeated path the last one wins.
        for (const auto& asset : CollectAssets(*manifest))
            if (asset.path) data->assets->insert_or_assign(*asset.path, asset.hash.value_or(""));
        const auto& skip = packagesWithoutMetrics;
        // choiceMetrics exists only for packages outside the list. The step that fills it below
        // and ApplyMetricsContext both take its absence to mean that no metrics are collected.
        if (std::find(skip.begin(), skip.end(), s.packageName) == skip.end()) data->choiceMetrics.emplace();
        // Stored while its drama is still null. Until the drama arrives, Content() returns null
        // and the progress methods that need it refuse to work.
        s.dramaData = data;
        std::string dramaFile = manifest->data.value_or("");
        if (dramaFile.empty()) return onFailure("Drama data must be converted first.");

        self->DownloadResourcesList(
            [self, data, manifest, dramaFile, sex, onFinished, onFailure](std::vector<ResourceEntry> resources) {
                // The manifest gives only the file's name; the address, key and hash come from the
                // resource entry of the same name. The provider is then built for that single
                // entry.
                auto found = std::find_if(resources.begin(), resources.end(),
                                          [&](const ResourceEntry& e) { return e.name == dramaFile; });
                if (found == resources.end()) return onFailure("Unable to find drama data asset.");
                auto provider = providerFactory ? providerFactory({*found}) : nullptr;
                if (!provider) return onFailure("CDN_ERROR");
                ResourceProvider::LoadData(provider, dramaFile, [self, provider, data, manifest, sex, onFinished, onFailure](
                                                                    const uint8_t* bytes, size_t size,
                                                                    std::function<void()> release) {
                    if (!bytes) return onFailure("CDN_ERROR");
                    std::shared_ptr<Drama> drama;
                    // A parse error is turned into a null drama instead of leaving the callback,
                    // so the buffer is still released below.
                    try {
                        drama = DataLoader::Deserialize<Drama>(ByteView(bytes, size));
                    } catch (const std::exception&) {
                        drama.reset();
                    }
                    // The bytes are no longer needed once parsed. Releasing them before the null
                    // check covers the failing path as well.
                    if (release) release();
                    if (!drama) return onFailure("Unable to parse drama data");
                    data->drama = drama;
                    auto& s = self->state_;
                    // Fills the name only when the drama brings none and translations are loaded.
                    // A package starting with "yaoi", or a sex of 2, selects DEFAULT_MALE_NAME,
                    // all else DEFAULT_FEMALE_NAME. If the key has no translation the name stays
                    // empty.
                    if (drama->defaultPlayerName.empty() && s.translations) {
                        const char* key = StartsWith(s.packageName, "yaoi") || sex == 2 ? "DEFAULT_MALE_NAME"
                                                                                         : "DEFAULT_FEMALE_NAME";
                        auto it = s.translations->data.find(key);
                        if (it != s.translations->data.end()) drama->defaultPlayerName = it->second;
                    }
                    if (data->choiceMetrics) {
                        // Manifest and drama are matched by position: the metrics of manifest
                        // episode 0, chapter 1 are stored under the id of drama episode 0, chapter
                        // 1. At the first position the drama lacks, both loops stop, and the
                        // metrics gathered so far are kept.
                        for (size_t e = 0; e < manifest->episodes.size(); ++e) {
                            if (e >= drama->episodes.size() || !drama->episodes[e]) break;
                            const auto& chapters = manifest->episodes[e].chapters;
                            bool outside = false;
                            for (size_t c = 0; c < chapters.size(); ++c) {
                                if (c >= drama->episodes[e]->chapters.size() || !drama->episodes[e]->chapters[c]) {
                                    outside = true;
                                    break;
                                }
                                // Chapters without metrics get no entry, so a lookup by their id
                                // finds nothing rather than an empty map.
                                if (chapters[c].metrics.empty()) continue;
                                TextMap metrics;
                                for (const auto& m : chapters[c].metrics)
                                    metrics.insert_or_assign(m.k.value_or(""), m.v.value_or(""));
                                data->choiceMetrics->insert_or_assign(drama->episodes[e]->chapters[c]->id,
                                                                      std::move(metrics));
                            }
                            if (outside) break;
                        }
                    }
                    // Written last, so the record already holds the default player name and the
                    // metrics. A later login that reuses it goes straight to its finish and does
                    // not repeat those steps.
                    LocalStorage::WriteRecord(kDramaFile, *data, Compression::Deflate);
                    onFinished();
                });
            },
            onFailure);
    });
}

// ---- Rewards and the economy ----------------------------------------------------------------------------

void ProgressStore::GetUserStatus(Done<StatusPtr> onFinished, Failure onFailure) {
    auto self = shared_from_this();
    api_->SendUserStatus(
        [self, onFinished](std::shared_ptr<UserStatusResponse> r) { onFinished(self->ConvertUserStatus(r->userStatus)); },
        onFailure);
}

// The bool passes on the server's refill answer. A refill that was not granted arrives here as
// false with the current status, not through onFailure.
void ProgressStore::RequestTicketRefill(Done<bool, StatusPtr> onFinished, Failure onFailure) {
    auto self = shared_from_this();
    api_->SendTicketRefill(
        [self, onFinished](std::shared_ptr<TicketRefillResponse> r) {
            onFinished(r->refill, self->ConvertUserStatus(r->userStatus));
        },
        onFailure);
}

void ProgressStore::RequestVideoBonus(Done<bool, StatusPtr> onFinished, Failure onFailure) {
    auto self = shared_from_this();
    api_->SendVideoBonus(
        [self, onFinished](std::shared_ptr<VideoBonusResponse> r) {
            onFinished(r->hasBonus, self->ConvertUserStatus(r->userStatus));
        },
        onFailure);
}

// Prizes 1, 2 and 4 each have two symbols and one is drawn at random; 3 and 5 have one. Another
// number, such as 0, gives no symbol.
std::optional<std::string> ProgressStore::PrizeSymbol(int32_t prize, platform::Random& random) {
    auto either = [&](const char* a, const char* b) { return std::string(random.RangeInt(0, 2) == 0 ? a : b); };
    switch (prize) {
        case 1: return either("cherry", "heart");
        case 2: return either("lemon", "rabbit");
        case 3: return std::string("Sagewell");
        case 4: return either("kun", "chan");
        case 5: return std::string("seven");
        default: return std::nullopt;
    }
}

void ProgressStore::RequestMinigameStart(Done<MinigameStart, StatusPtr> onFinished, Failure onFailure) {
    auto self = shared_from_this();
    api_->SendJackpotStart(
        [self, onFinished](std::shared_ptr<JackpotStartResponse> r) {
            MinigameStart start;
            // Without a result in the answer, start keeps its default values and onFinished is
            // still called with the status.
            if (const auto& j = r->jackpotResult) {
                platform::Random random;  // seeded from the clock for each pick
                // Negative points are raised to 0: an answer of -5 gives 0, and 30 stays 30.
                start.points = std::max(0, j->point);
                start.symbol = PrizeSymbol(j->prize, random);
                start.adBonus = j->ad;
                start.adNetwork = OrDefault(j->adnetwork);
                start.available = j->is_available;
                start.availableAt = j->available_at;
            }
            onFinished(start, self->ConvertUserStatus(r->userStatus));
        },
        onFailure);
}

void ProgressStore::RequestMinigameAdBonus(Done<StatusPtr> onFinished, Failure onFailure) {
    auto self = shared_from_this();
    api_->SendMinigameAdBonus(
        [self, onFinished](std::shared_ptr<MinigameAdBonusResult> r) { onFinished(self->ConvertUserStatus(r->user_status)); },
        onFailure);
}

void ProgressStore::RequestAIChat(const std::string& conversationId, const std::string& commandId,
                                  const std::string& profileId, ChatMessageType type, int32_t affection,
                                  const std::string& message, Done<ChatReply> onFinished, Failure onFailure) {
    // The drama id is read from state_ now, at the time of the call. The callback uses nothing of
    // the store, which is why it doesn't hold it. An answer without a chat gives a reply of
    // default values.
    AIChatParams params;
    params.drama_id = state_.dramaId;
    params.conversation_id = conversationId;
    params.command_id = commandId;
    params.profile_id = profileId;
    params.type = type;
    params.affection = affection;
    params.message = message;
    api_->SendAIChat(
        params,
        [onFinished](std::shared_ptr<AIChatResult> r) {
            ChatReply reply;
            if (const auto& chat = r->chat) {
                reply.message = OrDefault(chat->message);
                reply.emotion = OrDefault(chat->emotion);
                reply.yesNo = chat->yesNo;
                reply.finished = chat->finished;
            }
            onFinished(reply);
        },
        onFailure);
}

void ProgressStore::RequestExchange(const std::string& exchangeId, Done<StatusPtr> onFinished, Failure onFailure) {
    // The id is the offer's position in the list from the last login, written as text. With three
    // offers, "2" selects the third and "3" is not found. Text that is no number, a negative
    // number, a missing list and a null offer fail the same way, before anything is sent.
    auto index = ParseInt32(exchangeId);
    if (!index || *index < 0 || !state_.exchanges || static_cast<size_t>(*index) >= state_.exchanges->size() ||
        !(*state_.exchanges)[static_cast<size_t>(*index)])
        return onFailure("Product with id " + exchangeId + " not Found");
    const auto& offer = *(*state_.exchanges)[static_cast<size_t>(*index)];
    ExchangeParams params{offer.assetId, offer.assetNum, static_cast<int32_t>(offer.exAssetGroupId), offer.exAssetNum};
    auto self = shared_from_this();
    api_->SendExchange(
        params, [self, onFinished](std::shared_ptr<ExchangeResponse> r) { onFinished(self->ConvertUserStatus(r->userStatus)); },
        onFailure);
}

// A missing list stays missing while an empty one stays empty. GetLocalProducts depends on the
// difference: it fails for the first and returns no products for the second. Null items are
// skipped, so the result can be shorter than the input.
LocalProductList ProgressStore::ConvertLocalProducts(const ApiList<LocalProduct>& products) {
    if (!products) return std::nullopt;
    std::vector<LocalProductEntry> out;
    for (const auto& p : *products) {
        if (!p) continue;
        LocalProductEntry e;
        e.key = ProtectedValue<std::string>(p->productKey);
        e.rubyPrice = ProtectedValue<int32_t>(p->rubyPrice);
        e.ticketPrice = ProtectedValue<int32_t>(p->ticketPrice);
        e.timesBought = ProtectedValue<int32_t>(p->ownedCount);
        e.dramaId = p->dramaId;
        e.episodeId = p->episodeId;
        e.chapterId = p->chapterId;
        out.push_back(std::move(e));
    }
    return out;
}

// Only the LocalProductView part of each entry is copied, so what LocalProductEntry adds to it
// stays inside the store.
LocalProductViews ProgressStore::ConvertLocalProducts(const LocalProductList& entries) {
    if (!entries) return std::nullopt;
    std::vector<LocalProductView> out;
    for (const auto& e : *entries) out.push_back(static_cast<const LocalProductView&>(e));
    return out;
}

// The key must match a product in the held list. The drama, episode and chapter ids sent are those
// of that entry, not the caller's.
void ProgressStore::RequestLocalPurchase(const ProtectedValue<std::string>& key, int32_t count,
                                         Done<LocalProductViews, StatusPtr> onFinished, Failure onFailure) {
    if (!key.HasValue()) return onFailure("Invalid local product");
    // Points into state_.localProducts, which the answer replaces. It is used only to build the
    // request here and must not be carried into the callback.
    const LocalProductEntry* entry = nullptr;
    if (state_.localProducts)
        for (const auto& e : *state_.localProducts)
            if (LocalProductView::SameKey(e.key, key)) {
                entry = &e;
                break;
            }
    if (!entry) return onFailure("Local product not found");
    LocalPurchaseParams params{key.Get(), count, entry->dramaId, entry->episodeId, entry->chapterId};
    auto self = shared_from_this();
    api_->SendLocalPurchase(
        params,
        [self, onFinished](std::shared_ptr<LocalPurchaseResponse> r) {
            // The answer's list replaces the held one before the views are made from it, so the
            // caller sees the counts as they are after the purchase.
            self->state_.localProducts = ConvertLocalProducts(r->localProducts);
            onFinished(ConvertLocalProducts(self->state_.localProducts), self->ConvertUserStatus(r->userStatus));
        },
        onFailure);
}

void ProgressStore::GetLocalProducts(Done<LocalProductViews> onFinished, Failure onFailure) {
    // Answers at once from the held list, without a request. LoadGameProgress and a finished
    // purchase fill that list.
    if (!state_.localProducts) return onFailure("Unable to get local products");
    onFinished(ConvertLocalProducts(state_.localProducts));
}

void ProgressStore::OnMaintenance(MaintenanceHandler handler) { api_->SetOnMaintenance(std::move(handler)); }

void ProgressStore::OnUpdateRequired(std::function<void()> handler) { api_->SetOnForceUpgrade(std::move(handler)); }

}  // namespace player
