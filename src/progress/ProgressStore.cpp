/*
 * Turns the player's place in the drama into server requests and the answers back into SaveData.
 * Positions are the common ground: chapter ids are looked up in the loaded drama and sent as
 * numbers starting at 1, so nearly all of this depends on the drama data that login puts into
 * state_. Loading sets the save counter, and each record sent afterwards raises it. The next, jump
 * and restart moves first ask the server, then save the new place through SaveGameProgress and
 * report it together with the player's status. Requests are asynchronous, and their callbacks hold
 * the store by shared pointer. The beginning of the code builds the settings and the connection
 * that the stores work with.
 */
#include "progress/ProgressStore.h"

#include <algorithm>
#include <map>

#include <nlohmann/json.hpp>

#include "config/ScrambledConstants.h"
#include "data/LegacyVarsData.h"
#include "net/DeviceInfo.h"
#include "platform/services/FileWriter.h"
#include "platform/services/Log.h"
#include "storage/DataLoader.h"
#include "storage/resources/WebResourceProvider.h"
#include "util/RecordJson.h"

namespace player {

// Makes a provider that loads over the web. An empty key is left unset rather than passed as empty
// text, so the provider can tell an entry without a key from one that has one.
ProgressStore::ProviderFactory ProgressStore::DefaultProviderFactory() {
    return [](const std::vector<ResourceEntry>& entries) -> std::shared_ptr<ResourceProvider> {
        std::vector<WebResourceEntry> web;
        for (const auto& e : entries) {
            WebResourceEntry w;
            w.name = e.name;
            w.hash = e.hash;
            w.url = e.url;
            if (!e.key.empty()) w.key = e.key;
            w.size = e.size;
            web.push_back(std::move(w));
        }
        return std::make_shared<WebResourceProvider>(std::move(web), true);
    };
}

namespace {

// Has three outcomes: null for missing or empty text, the parsed value, or a discarded value for
// broken JSON, which is logged and does not throw. Callers must check for an object or array
// before reading; null and discarded values both fail that check.
nlohmann::json BuildSetting(const std::optional<std::string>& text, const char* name) {
    if (!text || text->empty()) return nullptr;
    nlohmann::json value = nlohmann::json::parse(*text, nullptr, false);
    if (value.is_discarded()) platform::Log::Error(std::string("The build setting \"") + name + "\" is no JSON");
    return value;
}

// A missing key, a value that is no string and an object that is no object all give empty text, so
// one bad field leaves its neighbours usable.
std::string TextOf(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

ProgressStore::SocialSettings ProgressStore::BuildSocialSettings() {
    nlohmann::json pages = BuildSetting(ScrambledConstants::SocialPages(), "social_pages");
    auto variant = [&](const char* name) {
        // The contains check comes first because the index operator on a non-const JSON object
        // would insert a missing key. An absent variant becomes null, and TextOf then gives empty
        // text for each of its fields.
        nlohmann::json v = pages.is_object() && pages.contains(name) ? pages[name] : nlohmann::json();
        return SocialPages{TextOf(v, "facebook_url"),  TextOf(v, "facebook_page"), TextOf(v, "instagram_url"),
                           TextOf(v, "instagram_account"), TextOf(v, "twitter_url"), TextOf(v, "twitter_account")};
    };
    SocialSettings s;
    s.general = variant("general");
    s.male = variant("male");
    s.bl = variant("bl");
    s.vkUrl = TextOf(pages, "vk_url");
    s.storeHost = ScrambledConstants::StoreHost().value_or("");
    return s;
}

// Entries that are no strings are skipped. If the setting is missing or is no array, the list is
// empty, and FetchDramaData then collects metrics for every package.
std::vector<std::string> ProgressStore::BuildPackagesWithoutMetrics() {
    std::vector<std::string> out;
    nlohmann::json list = BuildSetting(ScrambledConstants::PackagesWithoutMetrics(), "packages_without_metrics");
    if (list.is_array())
        for (const auto& p : list)
            if (p.is_string()) out.push_back(p.get<std::string>());
    return out;
}

// These three are shared by all stores and can be replaced while the program runs; the code takes
// the current factory each time it starts a download. ResetSettings rebuilds them from the
// built-in settings.
ProgressStore::ProviderFactory ProgressStore::providerFactory = ProgressStore::DefaultProviderFactory();
std::vector<std::string> ProgressStore::packagesWithoutMetrics = ProgressStore::BuildPackagesWithoutMetrics();
ProgressStore::SocialSettings ProgressStore::socialSettings = ProgressStore::BuildSocialSettings();

namespace {

// A setting that can't be read becomes empty text, so building the settings doesn't fail here. The
// user id is sent as the user name.
ServerSettings BuildServer(const std::string& packageName, std::string userId, std::string password) {
    ServerSettings s;
    s.packageName = packageName;
    s.apiUrl = ScrambledConstants::ApiUrl().value_or("");
    s.tokenUrl = ScrambledConstants::TokenUrl().value_or("");
    s.clientId = "2";
    s.clientSecret = ScrambledConstants::ClientSecret().value_or("");
    s.userName = std::move(userId);
    s.password = std::move(password);
    return s;
}

// No writer means no source at all, rather than an adapter around a null writer.
std::shared_ptr<AnalyticsSource> Adapter(const std::shared_ptr<AnalyticsWriter>& writer) {
    if (!writer) return nullptr;
    return std::make_shared<AnalyticsSourceAdapter>(writer);
}

// A chapter move the server took: the player's place at `chapterId` with `variables`, the chapter's
// starting variables being the same, saved, then reported with the status the server answered.
void SaveAtChapter(const std::shared_ptr<ProgressStore>& self, const SaveData& from, std::string chapterId,
                   const std::optional<Variables>& variables, ProgressStore::StatusPtr status,
                   ProgressStore::Done<std::shared_ptr<SaveData>, ProgressStore::StatusPtr> onFinished,
                   ProgressStore::Failure onFailure) {
    // A new record is built, so the caller's SaveData stays as it was if the save fails. No
    // commandId is set, which places the player at the start of the chapter.
    auto moved = std::make_shared<SaveData>();
    moved->nickName = from.nickName;
    moved->episodeId = from.episodeId;
    moved->chapterId = std::move(chapterId);
    moved->variables = variables;
    moved->variablesInit = variables;
    self->SaveGameProgress(
        moved,
        [self, status, onFinished](std::shared_ptr<SaveData> saved) {
            self->ApplyMetricsContext(saved);
            onFinished(saved, status);
        },
        std::move(onFailure));
}

}  // namespace

// packageName is copied, not moved, into the other constructor: BuildServer reads it in the same
// argument list, and the order in which arguments are evaluated is not fixed.
ProgressStore::ProgressStore(std::string packageName, std::string userId, std::string password,
                             std::shared_ptr<AnalyticsWriter> analytics)
    : ProgressStore(packageName, BuildServer(packageName, std::move(userId), std::move(password)),
                    DeviceInfo::GetAppVersion(), std::move(analytics)) {}

ProgressStore::ProgressStore(std::string packageName, ServerSettings server, std::string appVersion,
                             std::shared_ptr<AnalyticsWriter> analytics)
    : analytics_(std::move(analytics)) {
    state_.packageName = std::move(packageName);
    // Reads the name back from state_ because the parameter was moved from on the line above. A
    // package name already in the settings is kept.
    if (!server.packageName) server.packageName = state_.packageName;
    api_ = std::make_shared<ApiService>(std::move(server), std::move(appVersion), Adapter(analytics_), 0);
}

void ProgressStore::ResetSettings() {
    providerFactory = DefaultProviderFactory();
    packagesWithoutMetrics = BuildPackagesWithoutMetrics();
    socialSettings = BuildSocialSettings();
}

// ---- Positions ------------------------------------------------------------------------------------------

const Drama* ProgressStore::Content() const {
    // Null as long as either the data or its drama is missing, which includes the time of a
    // download. The pointer belongs to state_.dramaData, so it must not be kept across a new
    // login.
    return state_.dramaData && state_.dramaData->drama ? state_.dramaData->drama.get() : nullptr;
}

// Gives positions counted from 0, or -1 for both when the drama isn't loaded or has no such
// chapter. Null episodes and chapters are passed over but still count, so positions stay in line
// with the original lists.
std::pair<int32_t, int32_t> ProgressStore::FindChapterIndex(const std::string& chapterId) const {
    const Drama* drama = Content();
    if (!drama) return {-1, -1};
    for (size_t e = 0; e < drama->episodes.size(); ++e) {
        const auto& episode = drama->episodes[e];
        if (!episode) continue;
        for (size_t c = 0; c < episode->chapters.size(); ++c)
            if (episode->chapters[c] && episode->chapters[c]->id == chapterId)
                return {static_cast<int32_t>(e), static_cast<int32_t>(c)};
    }
    return {-1, -1};
}

// The server counts from 1: index {0, 2} becomes {1, 3}. A chapter that isn't found turns from
// {-1, -1} into {0, 0}, and JumpToChapter relies on that pair to recognise it.
std::pair<int32_t, int32_t> ProgressStore::FindChapterNumbers(const std::string& chapterId) const {
    auto [e, c] = FindChapterIndex(chapterId);
    return {e + 1, c + 1};
}

// The episode's position in the drama is used as the index into the list from login, so both lists
// must have the same order. Anything missing on the way gives 0.
int32_t ProgressStore::GetServerEpisodeId(const std::string& chapterId) const {
    if (!state_.episodes) return 0;
    auto [e, c] = FindChapterIndex(chapterId);
    if (e < 0 || static_cast<size_t>(e) >= state_.episodes->size()) return 0;
    const auto& info = (*state_.episodes)[static_cast<size_t>(e)];
    return info ? info->episodeId : 0;
}

// Builds the record that both SaveGameProgress and EndChapter send. The chapter's position goes in
// as numbers, and the full save goes in as text, which ConvertSaveData later checks against those
// numbers.
ProgressPoint ProgressStore::MakeSaveRecord(const SaveData& data) {
    auto [story, chapter] = FindChapterNumbers(data.chapterId);
    ProgressPoint point;
    point.drama_id = state_.dramaId;
    point.episode_id = GetServerEpisodeId(data.chapterId);
    point.story_id = story;
    point.chapter_id = chapter;
    // Raised before use, so each record carries a higher number than the one before: after loading
    // a slot with 41, the next record is 42. The number is used up even if the request fails.
    point.command_id = ++state_.saveCounter;
    point.save_slot = kSaveSlot;
    point.data = ProgressDataText(data);
    return point;
}

// Tells analytics where the player is. The metrics are those stored under the chapter's id.
// Without an entry, none are passed, but the position is still set, so those of the previous
// chapter don't linger.
void ProgressStore::ApplyMetricsContext(const std::shared_ptr<SaveData>& save) {
    if (!save || !analytics_) return;
    std::optional<std::map<std::string, std::string>> metrics;
    if (state_.dramaData && state_.dramaData->choiceMetrics) {
        const auto& all = *state_.dramaData->choiceMetrics;
        if (auto found = all.find(save->chapterId); found != all.end())
            metrics = std::map<std::string, std::string>(found->second.begin(), found->second.end());
    }
    auto [story, chapter] = FindChapterNumbers(save->chapterId);
    analytics_->setMetricsContext(story, chapter, std::move(metrics));
}

std::string ProgressStore::ProgressDataText(const SaveData& data) { return RecordToJsonText(&data); }

// The counterpart of ProgressDataText. Text that is no JSON, JSON that is no object and a record
// that can't be read all give null, which ConvertSaveData takes as a sign to try the legacy form.
std::shared_ptr<SaveData> ProgressStore::ReadProgressData(std::string_view text) {
    try {
        auto json = ParseJson(text);
        if (!json.is_object()) return nullptr;
        return std::static_pointer_cast<SaveData>(RecordFromJson(json, SaveData::Info()));
    } catch (const std::exception&) {
        return nullptr;
    }
}

// ---- Saved progress -------------------------------------------------------------------------------------

void ProgressStore::SaveGameProgress(std::shared_ptr<SaveData> data, Done<std::shared_ptr<SaveData>> onFinished,
                                     Failure onFailure) {
    // Without the drama the chapter's position can't be worked out, so the save is refused here
    // instead of being sent with zeros.
    if (!data) return onFailure("data is null");
    if (!Content()) return onFailure("Unable to save game progress: drama data is not loaded");
    ApplyMetricsContext(data);
    // The saves handed to the file writer reach the disk first: the server's copy is never ahead of the device's.
    platform::FileWriter::Flush();
    SaveProgressParams params;
    params.progress = MakeSaveRecord(*data);
    params.nickname = data->nickName;
    // The server's answer isn't read; onFinished gets the same object that was passed in.
    api_->SendSaveProgress(
        params, [self = shared_from_this(), data, onFinished](std::shared_ptr<SaveProgressResult>) { onFinished(data); },
        onFailure);
}

void ProgressStore::LoadGameProgress(const std::string& requestedEpisode, Done<std::shared_ptr<SaveData>> onFinished,
                                     Failure onFailure) {
    // Each part needed for the request is checked first, with its own message, because the
    // position and the server's episode id come from the drama and the episode list together.
    if (!state_.dramaData) return onFailure("Unable to load game progress: drama data is not loaded");
    if (!state_.episodes) return onFailure("Unable to load game progress: episode data is not loaded");
    const Drama* drama = Content();
    if (!drama || drama->episodes.empty() || !drama->episodes.front())
        return onFailure("Unable to load game progress: drama data is not loaded");
    std::shared_ptr<Drama::Episode> episode;
    for (const auto& e : drama->episodes)
        if (e && e->id == requestedEpisode) {
            episode = e;
            break;
        }
    // An unknown or empty episode id falls back to the first episode, so the load goes on from
    // there.
    if (!episode) episode = drama->episodes.front();
    std::string episodeId = episode->id;
    if (episode->chapters.empty() || !episode->chapters.front())
        return onFailure("Unable to load game progress: episode " + episodeId + " has no chapters");
    std::string chapterId = episode->chapters.front()->id;
    // The request names the episode's first chapter. This server id is also kept for the answer,
    // where it picks out the saves of the same episode.
    int32_t globalEpisode = GetServerEpisodeId(chapterId);

    ChapterParams params{state_.dramaId, globalEpisode, FindChapterNumbers(chapterId).second, kSaveSlot};
    auto self = shared_from_this();
    api_->SendGameProgress(
        params,
        [self, episodeId, chapterId, globalEpisode, onFinished](std::shared_ptr<GameProgressResponse> response) {
            auto& s = self->state_;
            std::optional<std::string> nickname;
            // Nicknames come for several dramas; the first one with the current drama id is taken.
            // Without a match the nickname stays unset and becomes empty text later.
            if (response->nicknames)
                for (const auto& n : *response->nicknames)
                    if (n && n->drama_id == s.dramaId) {
                        nickname = n->nickname;
                        break;
                    }
            std::shared_ptr<SavedProgress> slot;
            if (response->saves)
                for (const auto& saved : *response->saves) {
                    // A save counts only if drama, episode and slot all match. The first one that
                    // passes this and the language check below is used.
                    if (!saved || saved->drama_id != s.dramaId || saved->episode_id != globalEpisode ||
                        saved->save_slot != kSaveSlot)
                        continue;
                    const LanguageEntry* language = nullptr;
                    if (s.languages)
                        for (const auto& l : *s.languages)
                            if (l && l->id == saved->language_id) {
                                language = l.get();
                                break;
                            }
                    // The save gives a language id while the store holds a title, so the id is
                    // translated through the list from login. A save whose language is unknown or
                    // differs from the current one is passed over.
                    if (!language || !s.language || language->title != s.language) continue;
                    slot = saved;
                    break;
                }
            if (!slot) {
                // With no save the numbering starts over, and the first record sent will carry 1.
                s.saveCounter = 0;
                self->FinishLoad(nullptr, episodeId, chapterId, nickname, response, onFinished);
                return;
            }
            // The numbering continues from the slot. This is set before the conversion, which may
            // have to wait for downloads in the legacy case.
            s.saveCounter = slot->command_id;
            self->ConvertSaveData(slot, nickname.value_or(""),
                                  [self, episodeId, chapterId, nickname, response, onFinished](std::shared_ptr<SaveData> save) {
                                      self->FinishLoad(save, episodeId, chapterId, nickname, response, onFinished);
                                  });
        },
        onFailure);
}

void ProgressStore::FinishLoad(std::shared_ptr<SaveData> save, const std::string& episodeId,
                               const std::string& chapterId, const std::optional<std::string>& nickname,
                               const std::shared_ptr<GameProgressResponse>& response,
                               const Done<std::shared_ptr<SaveData>>& onFinished) {
    // A null save means there is none or it could not be converted. Either way the player starts
    // at the first chapter of the chosen episode, with the known nickname and no variables.
    if (!save) {
        save = std::make_shared<SaveData>();
        save->nickName = nickname.value_or("");
        save->episodeId = episodeId;
        save->chapterId = chapterId;
    }
    // Comes from the same answer as the save and replaces the old list, so it must be set before
    // onFinished, where the caller may ask for the products.
    state_.localProducts = ConvertLocalProducts(response->ownedProducts);
    ApplyMetricsContext(save);
    onFinished(save);
}

void ProgressStore::ConvertSaveData(std::shared_ptr<SavedProgress> slot, std::string nickname,
                                    Done<std::shared_ptr<SaveData>> onResult) {
    // Tries the save as progress data first and then the legacy form. onResult may run before this
    // returns, or later when a legacy command has to be looked up.
    if (!slot) return onResult(nullptr);
    const Drama* drama = Content();
    // Takes the server's numbers counted from 1 and checks both ends: story 1, chapter 3 reads
    // indexes 0 and 2. Numbers below 1, numbers past the end and null items give a pair of null
    // pointers, so testing the chapter is enough.
    auto chapterAt = [drama](int32_t story, int32_t chapter) -> std::pair<const Drama::Episode*, const Drama::Chapter*> {
        if (!drama || story < 1 || chapter < 1 || static_cast<size_t>(story) > drama->episodes.size()) return {};
        const auto& episode = drama->episodes[static_cast<size_t>(story) - 1];
        if (!episode || static_cast<size_t>(chapter) > episode->chapters.size()) return {};
        const auto& c = episode->chapters[static_cast<size_t>(chapter) - 1];
        if (!c) return {};
        return {episode.get(), c.get()};
    };
    const std::string data = slot->data.value_or("");

    // The current form: the save as progress data, its position checked against the slot's.
    if (!data.empty()) {
        if (auto record = ReadProgressData(data); record && !record->episodeId.empty() && !record->chapterId.empty()) {
            // If the text and the slot name the same place, the record is used as it is, including
            // its command.
            if (FindChapterNumbers(record->chapterId) == std::pair{slot->story_id, slot->chapter_id})
                return onResult(record);
            // If they disagree, the slot's position wins. The record moves to that chapter and
            // keeps its variables, but its command is dropped because it belongs to another
            // chapter's script, so play resumes at the chapter's start.
            if (auto [episode, chapter] = chapterAt(slot->story_id, slot->chapter_id); chapter) {
                record->episodeId = episode->id;
                record->chapterId = chapter->id;
                record->commandId.reset();
                return onResult(record);
            }
        }
    }

    // The legacy form: variables by kind, the command as an index into the chapter's old script.
    auto [episode, chapter] = chapterAt(slot->story_id, slot->chapter_id);
    // The slot points to no chapter of this drama. FinishLoad turns the null into a new start.
    if (!chapter) return onResult(nullptr);
    auto record = std::make_shared<SaveData>();
    record->nickName = nickname;
    record->episodeId = episode->id;
    record->chapterId = chapter->id;
    // Both sets are created even when there is no data, so a legacy save always has variables,
    // though perhaps empty ones.
    record->variables.emplace();
    record->variablesInit.emplace();
    if (!data.empty()) CopyLegacyVariables(data, *record->variables, *record->variablesInit);
    // Indexes 0 and 1 mean the start of the chapter and need no lookup. From 2 upwards the index
    // has to be translated into a command id, which takes a download.
    if (slot->command_id > 1) return LegacyCommand(record, slot->command_id, chapter->path, std::move(onResult));
    onResult(record);
}

void ProgressStore::LegacyCommand(std::shared_ptr<SaveData> record, int32_t commandIndex, std::string chapterPath,
                                  Done<std::shared_ptr<SaveData>> onResult) {
    // Loads the chapter's table from old command indexes to new command ids. If the table can't be
    // loaded, read or matched, the record is passed on without a command, which means the
    // chapter's start. If the resource list itself can't be had, the result is null.
    auto self = shared_from_this();
    DownloadResourcesList(
        [self, record, commandIndex, chapterPath, onResult](std::vector<ResourceEntry> entries) {
            auto provider = providerFactory ? providerFactory(entries) : nullptr;
            if (!provider) return onResult(record);
            ResourceProvider::LoadData(
                provider, ConvertedScriptRemapPath(chapterPath),
                [provider, record, commandIndex, onResult](std::optional<platform::Bytes> bytes) {
                    if (bytes) {
                        std::optional<OrderedMap<int32_t, std::string>> remap;
                        try {
                            remap = DataLoader::Deserialize<OrderedMap<int32_t, std::string>>(*bytes);
                        } catch (const std::exception&) {
                            remap.reset();
                        }
                        if (remap) {
                            std::optional<int32_t> best;
                            // Looks for the smallest index not below the saved one. With entries
                            // 3, 7 and 10, a saved 5 gives 7; a saved 11 gives none and leaves the
                            // command unset. The whole table is searched, so its order doesn't
                            // matter.
                            for (const auto& [index, id] : *remap)
                                if (index >= commandIndex && (!best || index < *best)) best = index;
                            if (best && *best > 0) record->commandId = remap->at(*best);
                        }
                    }
                    onResult(record);
                });
        },
        [onResult](const std::string&) { onResult(nullptr); });
}

// ---- Chapter moves --------------------------------------------------------------------------------------

void ProgressStore::ResetGameProgress(std::shared_ptr<SaveData> data, Done<std::shared_ptr<SaveData>> onFinished,
                                      Failure onFailure) {
    if (!data) return onFailure("data is null");
    // Looks up the episode by its id and takes its first chapter, wherever in the episode the
    // player stands.
    const Drama* drama = Content();
    std::shared_ptr<Drama::Chapter> first;
    if (drama)
        for (const auto& e : drama->episodes)
            if (e && e->id == data->episodeId) {
                if (!e->chapters.empty()) first = e->chapters.front();
                break;
            }
    // Without the episode there is no chapter to restart from: nothing is sent.
    if (!first) return onFailure("Episode " + data->episodeId + " not found");
    ProgressResetParams params{state_.dramaId, GetServerEpisodeId(data->chapterId), kSaveSlot};
    auto self = shared_from_this();
    std::string firstId = first->id;
    api_->SendProgressReset(
        params,
        [self, data, firstId, onFinished](std::shared_ptr<ProgressResetResult>) {
            // The fresh save keeps only the nickname and the episode. Variables and command are
            // left out, so choices made before the reset are gone. It is handed to the caller
            // without a separate save request.
            auto fresh = std::make_shared<SaveData>();
            fresh->nickName = data->nickName;
            fresh->episodeId = data->episodeId;
            fresh->chapterId = firstId;
            self->ApplyMetricsContext(fresh);
            onFinished(fresh);
        },
        onFailure);
}

void ProgressStore::EndChapter(std::shared_ptr<SaveData> data, Done<ChapterBonus, StatusPtr> onFinished,
                               Failure onFailure) {
    if (!data) return onFailure("data is null");
    auto self = shared_from_this();
    platform::FileWriter::Flush();  // as for SaveGameProgress
    // The record of the finished chapter goes out with this request itself, so no SaveGameProgress
    // is needed first. An answer without a bonus leaves the default one, and onFinished is still
    // called.
    api_->SendEndChapter(
        MakeSaveRecord(*data),
        [self, data, onFinished](std::shared_ptr<EndChapterResponse> response) {
            self->ApplyMetricsContext(data);
            ChapterBonus bonus;
            if (response->endChapterResult && response->endChapterResult->bonus) {
                bonus.tickets = response->endChapterResult->bonus->ticket;
                bonus.rubies = response->endChapterResult->bonus->ruby;
            }
            onFinished(bonus, self->ConvertUserStatus(response->userStatus));
        },
        onFailure);
}

void ProgressStore::NextChapter(std::shared_ptr<SaveData> data, Done<std::shared_ptr<SaveData>, StatusPtr> onFinished,
                                Failure onFailure) {
    if (!data) return onFailure("data is null");
    auto [e, c] = FindChapterIndex(data->chapterId);
    const Drama* drama = Content();
    std::shared_ptr<Drama::Chapter> next;
    // A found episode index means the chapter index is valid too, since FindChapterIndex sets both
    // or neither.
    if (drama && e >= 0) {
        const auto& chapters = drama->episodes[static_cast<size_t>(e)]->chapters;
        // The search stays within the episode. With three chapters, index 1 leads to 2; from index
        // 2 the test 3 < 3 fails and the move ends as "Next chapter not found".
        if (static_cast<size_t>(c) + 1 < chapters.size()) next = chapters[static_cast<size_t>(c) + 1];
    }
    if (!next) return onFailure("Next chapter not found");
    std::string nextId = next->id;
    ChapterParams params{state_.dramaId, GetServerEpisodeId(nextId), FindChapterNumbers(nextId).second, kSaveSlot};
    auto self = shared_from_this();
    api_->SendGameProgress(
        params,
        [self, data, nextId, onFinished, onFailure](std::shared_ptr<GameProgressResponse> response) {
            // The variables as they stand now go along and become the new chapter's starting
            // values, unlike the jump and the restart, which go back to variablesInit.
            SaveAtChapter(self, *data, nextId, data->variables, self->ConvertUserStatus(response->userStatus), onFinished,
                          onFailure);
        },
        onFailure);
}

void ProgressStore::JumpToChapter(const std::string& target, std::shared_ptr<SaveData> data,
                                  Done<std::shared_ptr<SaveData>, StatusPtr> onFinished, Failure onFailure) {
    if (!data) return onFailure("data is null");
    auto numbers = FindChapterNumbers(target);
    // The pair of zeros is how FindChapterNumbers reports an unknown chapter. Stopping here keeps
    // such a target from reaching the server.
    if (numbers == std::pair{0, 0}) return onFailure("Chapter " + target + " not found");
    ChapterParams params{state_.dramaId, GetServerEpisodeId(target), numbers.second, kSaveSlot};
    auto self = shared_from_this();
    api_->SendJumpToChapter(
        params,
        [self, data, target, onFinished, onFailure](std::shared_ptr<JumpToChapterResult> response) {
            // Uses the values the current chapter began with, so choices made since then in that
            // chapter don't carry over to the target.
            SaveAtChapter(self, *data, target, data->variablesInit, self->ConvertUserStatus(response->user_status),
                          onFinished, onFailure);
        },
        onFailure);
}

void ProgressStore::RestartChapter(std::shared_ptr<SaveData> data,
                                   Done<std::shared_ptr<SaveData>, StatusPtr> onFinished, Failure onFailure) {
    if (!data) return onFailure("data is null");
    // Unlike the jump, the chapter is not checked here. If it isn't in the drama, the request goes
    // out with 0 for its number.
    auto [story, chapter] = FindChapterNumbers(data->chapterId);
    ChapterParams params{state_.dramaId, GetServerEpisodeId(data->chapterId), chapter, kSaveSlot};
    auto self = shared_from_this();
    api_->SendRestartChapter(
        params,
        [self, data, onFinished, onFailure](std::shared_ptr<RestartChapterResponse> response) {
            // The chapter stays the same and its variables return to their starting values, so it
            // can be played again as if newly entered.
            SaveAtChapter(self, *data, data->chapterId, data->variablesInit,
                          self->ConvertUserStatus(response->userStatus), onFinished, onFailure);
        },
        [self, data, onFinished, onFailure](const std::string& error) {
            // Reached when the server refuses the restart. For the very first chapter of the drama
            // a reset leads to the same place, so that is tried instead; for any other chapter the
            // error is passed on.
            const Drama* drama = self->Content();
            bool veryFirst = drama && !drama->episodes.empty() && drama->episodes.front() &&
                             !drama->episodes.front()->chapters.empty() && drama->episodes.front()->chapters.front() &&
                             drama->episodes.front()->chapters.front()->id == data->chapterId;
            if (!veryFirst) return onFailure(error);
            // The reset's answer brings no player status, so onFinished gets none and the caller
            // must be ready for that.
            self->ResetGameProgress(
                data, [onFinished](std::shared_ptr<SaveData> fresh) { onFinished(fresh, std::nullopt); }, onFailure);
        });
}

}  // namespace player
