#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/AnalyticsData.h"
#include "net/AnalyticsSource.h"
#include "platform/core/Routine.h"

namespace player {

// The app's one collector of analytics. Its own events (metrics, asset downloads, reviews) queue in
// "anl.dat", which survives restarts, and ride on server requests that can carry them until the server
// acknowledges their ids. Beside that it starts the install-attribution and social SDKs, sends their
// events, and knows the install referrer (from the native part, or from a deferred app link).
//
// Main thread only. The file is written once, one second (real time) after the last change.
class AnalyticsWriter : public AnalyticsSource {
public:
    static constexpr const char* kFileName = "anl.dat";
    static constexpr int32_t kJsonLimit = 10000;
    static constexpr int32_t kFileLimit = 100000;

    // The SDK keys come from the build settings (ScrambledConstants); the tests give their own.
    struct Keys {
        std::optional<std::string> attributionDevKey;
        std::optional<std::string> socialAppId;
        static Keys FromBuildSettings();
    };

    explicit AnalyticsWriter(std::string appIdentifier);
    AnalyticsWriter(std::string appIdentifier, Keys keys);
    ~AnalyticsWriter() override;
    AnalyticsWriter(const AnalyticsWriter&) = delete;
    AnalyticsWriter& operator=(const AnalyticsWriter&) = delete;

    // ---- The upload path
    bool hasData() const;
    std::string getJson(int32_t limit = kJsonLimit);
    void Remove(const std::optional<std::vector<std::string>>& ids);
    void disable();

    bool HasPending() override { return hasData(); }
    std::string TakePending() override { return getJson(); }
    void Acknowledge(const std::optional<std::vector<std::string>>& ids) override { Remove(ids); }
    void Disable() override { disable(); }

    // ---- Recording
    void addRecord(std::shared_ptr<AnalyticsData> record);
    void setMetricsContext(int32_t episodeId, int32_t chapterId,
                           std::optional<std::map<std::string, std::string>> choiceMetrics);
    void reportMetric(const std::string& key, std::vector<std::string> values);
    void reportAssetDownload(int32_t assetCount, int32_t milliseconds);
    void reportReview(int32_t stars);

    // ---- Attribution, social, referrer
    void reportLogin();
    void reportChapterCompleted(const std::string& chapterId);
    void reportEpisodeCompleted(const std::string& episodeId);
    void reportChapterMilestone(int32_t n);
    std::string getReferrer();
    std::string getStoreName() const;
    // Takes the referrer from a deferred app link of the form scheme://referrer?referrer=<escaped text>.
    void ParseLink(const std::optional<std::string>& link);

    const AnalyticsQueue& records() const { return records_; }
    bool enabled() const { return enabled_; }
    bool writePending() const { return pendingWrite_.running(); }
    const std::optional<std::string>& cachedReferrer() const { return referrer_; }

    // The query of a link as key to value (a value is its text up to a further "=", unescaped; none without
    // "="), and the host. Fails with Error for a link that is no absolute URI or repeats a key.
    struct LinkQuery {
        std::string host;
        std::map<std::string, std::optional<std::string>> values;
    };
    static LinkQuery ParseLinkQuery(std::string_view link);

private:
    void Write();
    void InitSocial();
    void Guarded(const char* what, const std::function<void()>& call);

    std::string appIdentifier_;
    Keys keys_;
    std::optional<std::string> referrer_;
    AnalyticsQueue records_;
    bool enabled_ = true;
    platform::RoutineHandle pendingWrite_;
    int32_t episodeId_ = 0;
    int32_t chapterId_ = 0;
    std::optional<std::map<std::string, std::string>> choiceMetrics_;
    std::shared_ptr<bool> alive_;  // lets the write routine and the SDK callbacks outlive a gone writer safely
    bool attributionStarted_ = false;
};

}  // namespace player
