#include "net/AnalyticsWriter.h"

#include "config/ScrambledConstants.h"
#include "platform/core/RoutineHost.h"
#include "platform/services/AppSdks.h"
#include "platform/services/Log.h"
#include "storage/DataLoader.h"
#include "storage/LocalStorage.h"
#include "util/Error.h"
#include "util/Utf8.h"

namespace player {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent decoding only: "+" stays "+", and a "%" without two hexadecimal digits stays as it is.
std::string Unescape(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return utf8::Sanitize(out);
}

bool IsSchemeChar(char c, bool first) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    if (first) return false;
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

std::string Lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

platform::Routine WriteAfter(std::weak_ptr<bool> alive, std::function<void()> write) {
    co_await platform::Wait::RealSeconds(1);
    if (alive.lock()) write();
}

}  // namespace

AnalyticsWriter::Keys AnalyticsWriter::Keys::FromBuildSettings() {
    return Keys{ScrambledConstants::AttributionDevKey(), ScrambledConstants::SocialAppId()};
}

AnalyticsWriter::AnalyticsWriter(std::string appIdentifier) : AnalyticsWriter(std::move(appIdentifier), Keys::FromBuildSettings()) {}

AnalyticsWriter::AnalyticsWriter(std::string appIdentifier, Keys keys)
    : appIdentifier_(std::move(appIdentifier)), keys_(std::move(keys)), alive_(std::make_shared<bool>(true)) {
    // The stored queue: damaged, unreadable or oversized content counts as none (the backup is tried).
    std::shared_ptr<AnalyticsQueue> stored;
    LocalStorage::ReadBytes(kFileName, [&](const platform::Bytes& content) {
        if (content.size() > static_cast<size_t>(kFileLimit)) return false;
        try {
            auto list = DataLoader::Deserialize<AnalyticsQueue>(content);
            if (!list || (!list->empty() && !list->front())) return false;
            stored = std::make_shared<AnalyticsQueue>(std::move(*list));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    });
    if (stored) {
        for (auto& record : *stored)
            if (record) records_.push_back(std::move(record));
    }

    if (keys_.attributionDevKey && !keys_.attributionDevKey->empty()) {
        try {
            auto& sdk = platform::AttributionSdk::Current();
            sdk.Init(*keys_.attributionDevKey, appIdentifier_);
            sdk.Start();
            sdk.SetStoreName(getStoreName());
            attributionStarted_ = true;
        } catch (const std::exception& e) {
            platform::Log::Error(std::string("Unable to start the attribution SDK: ") + e.what());
        }
    }
    InitSocial();
}

AnalyticsWriter::~AnalyticsWriter() {
    // A write still waiting is done now, so nothing recorded is lost with the writer.
    if (pendingWrite_.running()) {
        platform::RoutineHost::StopRoutine(pendingWrite_);
        auto bytes = DataLoader::Serialize(records_, WriteOptions{false, Compression::Deflate});
        if (bytes) LocalStorage::WriteBytes(kFileName, *bytes);
    }
    *alive_ = false;
}

bool AnalyticsWriter::hasData() const { return enabled_ && !records_.empty(); }

std::string AnalyticsWriter::getJson(int32_t limit) {
    if (limit < 0) limit = 0;
    // A record too long for any upload is dropped, so it cannot hold back the rest; "too long" is measured
    // against the writer's own limit, never a smaller one asked for here.
    if (limit < kJsonLimit) {
        AnalyticsQueue probe = records_;
        return BuildUploadBatch(probe, static_cast<size_t>(limit)).text;
    }
    UploadBatch batch = BuildUploadBatch(records_, static_cast<size_t>(limit));
    if (batch.droppedOversized) Write();
    return batch.text;
}

void AnalyticsWriter::Remove(const std::optional<std::vector<std::string>>& ids) {
    if (!ids) return;
    size_t before = records_.size();
    std::erase_if(records_, [&](const std::shared_ptr<AnalyticsData>& r) {
        return r && std::find(ids->begin(), ids->end(), r->id) != ids->end();
    });
    if (records_.size() != before) Write();
}

void AnalyticsWriter::disable() { enabled_ = false; }

void AnalyticsWriter::addRecord(std::shared_ptr<AnalyticsData> record) {
    if (!record || !enabled_) return;
    records_.push_back(std::move(record));
    Write();
}

void AnalyticsWriter::setMetricsContext(int32_t episodeId, int32_t chapterId,
                                        std::optional<std::map<std::string, std::string>> choiceMetrics) {
    episodeId_ = episodeId;
    chapterId_ = chapterId;
    choiceMetrics_ = std::move(choiceMetrics);
}

void AnalyticsWriter::reportMetric(const std::string& key, std::vector<std::string> values) {
    if (choiceMetrics_ && key == "choice" && values.size() == 1) {
        auto it = choiceMetrics_->find(values[0]);
        if (it != choiceMetrics_->end()) values[0] = it->second;
    }
    auto record = std::make_shared<MetricsAnalyticsData>();
    record->episode_id = episodeId_;
    record->chapter_id = chapterId_;
    record->key = key;
    std::string joined;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i) joined += ';';
        joined += values[i];
    }
    record->value = joined;
    addRecord(record);
}

void AnalyticsWriter::reportAssetDownload(int32_t assetCount, int32_t milliseconds) {
    auto record = std::make_shared<AssetDownloadAnalyticsData>();
    record->episode_id = episodeId_;
    record->chapter_id = chapterId_;
    record->asset_num = assetCount;
    record->ms = milliseconds;
    addRecord(record);
}

void AnalyticsWriter::reportReview(int32_t stars) {
    auto record = std::make_shared<ReviewAnalyticsData>();
    record->star = stars;
    addRecord(record);
}

void AnalyticsWriter::Guarded(const char* what, const std::function<void()>& call) {
    if (!attributionStarted_) return;  // no developer key: the SDK is off
    try {
        call();
    } catch (const std::exception& e) {
        platform::Log::Error(std::string(what) + ": " + e.what());
    }
}

void AnalyticsWriter::reportLogin() {
    Guarded("Attribution event", [] { platform::AttributionSdk::Current().LogEvent("af_login", {}); });
}

void AnalyticsWriter::reportChapterCompleted(const std::string& chapterId) {
    Guarded("Attribution event", [&] {
        platform::AttributionSdk::Current().LogEvent("g_chapter_completed", {{"chapterid", chapterId}});
    });
}

void AnalyticsWriter::reportEpisodeCompleted(const std::string& episodeId) {
    Guarded("Attribution event", [&] {
        platform::AttributionSdk::Current().LogEvent("g_episode_completed", {{"episodeid", episodeId}});
    });
}

void AnalyticsWriter::reportChapterMilestone(int32_t n) {
    Guarded("Attribution event", [&] {
        platform::AttributionSdk::Current().LogEvent("g_chapter" + std::to_string(n) + "_completed", {});
    });
}

std::string AnalyticsWriter::getReferrer() {
    if (referrer_) return *referrer_;
    auto answer = platform::InstallReferrer::GetReferrer();  // a failure of the bridge reaches the caller
    if (!answer) return std::string();
    referrer_ = *answer;
    return *referrer_;
}

std::string AnalyticsWriter::getStoreName() const {
    std::vector<std::string_view> parts;
    std::string_view rest = appIdentifier_;
    for (;;) {
        size_t dot = rest.find('.');
        parts.push_back(rest.substr(0, dot));
        if (dot == std::string_view::npos) break;
        rest = rest.substr(dot + 1);
    }
    if (parts.size() >= 4) return std::string(parts[3]);
    return "googleplay";
}

AnalyticsWriter::LinkQuery AnalyticsWriter::ParseLinkQuery(std::string_view link) {
    size_t colon = link.find(':');
    if (colon == std::string_view::npos || colon == 0) throw Error("not an absolute URI");
    for (size_t i = 0; i < colon; ++i)
        if (!IsSchemeChar(link[i], i == 0)) throw Error("not an absolute URI");
    for (unsigned char c : link)
        if (c <= ' ' || c == 0x7F) throw Error("a URI holds no blanks or control characters");
    std::string_view rest = link.substr(colon + 1);
    size_t fragment = rest.find('#');
    if (fragment != std::string_view::npos) rest = rest.substr(0, fragment);
    LinkQuery out;
    size_t question = rest.find('?');
    std::string_view beforeQuery = rest.substr(0, question);
    if (beforeQuery.substr(0, 2) == "//") {
        std::string_view authority = beforeQuery.substr(2);
        authority = authority.substr(0, authority.find('/'));
        if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
        if (!authority.empty() && authority.front() == '[') {
            size_t close = authority.find(']');
            if (close == std::string_view::npos) throw Error("a bracketed host is not closed");
            out.host = Lowered(authority.substr(1, close - 1));
        } else {
            out.host = Lowered(authority.substr(0, authority.find(':')));
        }
    }
    std::string_view query = question == std::string_view::npos ? std::string_view() : rest.substr(question + 1);
    for (;;) {
        size_t amp = query.find('&');
        std::string_view part = query.substr(0, amp);
        size_t eq = part.find('=');
        std::string key(part.substr(0, eq));
        std::optional<std::string> value;
        if (eq != std::string_view::npos) {
            std::string_view v = part.substr(eq + 1);
            value = Unescape(v.substr(0, v.find('=')));  // pieces after a further "=" are dropped
        }
        if (!out.values.emplace(key, std::move(value)).second) throw Error("the query repeats the key " + key);
        if (amp == std::string_view::npos) break;
        query = query.substr(amp + 1);
    }
    return out;
}

void AnalyticsWriter::ParseLink(const std::optional<std::string>& link) {
    if (!link || link->empty()) return;
    try {
        LinkQuery q = ParseLinkQuery(*link);
        if (q.host != "referrer") return;
        auto it = q.values.find("referrer");
        if (it != q.values.end() && it->second) referrer_ = *it->second;
    } catch (const std::exception&) {
        platform::Log::Error("Error parsing deeplink: " + *link);
    }
}

void AnalyticsWriter::InitSocial() {
    if (!keys_.socialAppId || keys_.socialAppId->empty()) return;
    std::weak_ptr<bool> alive = alive_;
    auto activate = [this, alive] {
        if (!alive.lock()) return;
        auto& sdk = platform::SocialSdk::Current();
        sdk.ActivateApp();
        sdk.FetchDeferredAppLink([this, alive](std::optional<std::string> target) {
            if (alive.lock()) ParseLink(target);
        });
    };
    try {
        auto& sdk = platform::SocialSdk::Current();
        if (sdk.IsInitialized()) {
            activate();
            return;
        }
        sdk.Init(*keys_.socialAppId, [activate, alive] {
            if (!alive.lock()) return;
            if (platform::SocialSdk::Current().IsInitialized())
                activate();
            else
                platform::Log::Error("The social SDK failed to initialise");
        });
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("Unable to start the social SDK: ") + e.what());
    }
}

void AnalyticsWriter::Write() {
    if (pendingWrite_.running()) platform::RoutineHost::StopRoutine(pendingWrite_);
    pendingWrite_ = platform::RoutineHost::StartRoutine(WriteAfter(alive_, [this] {
        auto bytes = DataLoader::Serialize(records_, WriteOptions{false, Compression::Deflate});
        if (!bytes || !LocalStorage::WriteBytes(kFileName, *bytes))
            platform::Log::Error(std::string("Unable to write ") + kFileName);
        pendingWrite_ = {};
    }));
}

}  // namespace player
