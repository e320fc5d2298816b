#pragma once

// Analytics events: queued in "anl.dat" (a list of these records in the packed data format), sent to the
// server as JSON inside the next request that can carry them, and removed when an answer acknowledges
// their ids.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "util/Record.h"

namespace player {

struct AnalyticsData : Record {
    std::string id;  // 8 characters of "a…z0…9", given by the constructor of each kind

    // Fixed per kind: "metrics", "asset_download", "review". Never stored.
    virtual std::string type() const = 0;

    // One JSON object without white space: the kind's own fields in declaration order, then `id`, then `type`.
    std::string ToJson() const;

    // A new identifier of `length` characters drawn uniformly from the 36 letters and digits; empty for
    // a length below 1.
    static std::string NewAnalyticsId(int32_t length);
    // The uniform integer draw behind identifiers: a value from `low` up to `high` minus one. Empty restores
    // the default, one generator seeded once for the whole run.
    using RandomRange = std::function<int32_t(int32_t low, int32_t high)>;
    static void SetRandomSource(RandomRange source);

    PLAYER_RECORD(AnalyticsData)
};

// A named event with a text value: a choice taken, a link clicked, an advert shown.
struct MetricsAnalyticsData : AnalyticsData {
    int32_t episode_id = 0;  // position of the episode in the drama, from 1; 0 when not found
    int32_t chapter_id = 0;  // position of the chapter in its episode, from 1; 0 when not found
    std::string key;         // "choice", "click" or "ad"
    std::string value;       // several parts joined with ";"

    MetricsAnalyticsData() { id = NewAnalyticsId(8); }
    std::string type() const override { return "metrics"; }
    PLAYER_RECORD(MetricsAnalyticsData)
};

// One completed download of a chapter's resources.
struct AssetDownloadAnalyticsData : AnalyticsData {
    int32_t episode_id = 0;
    int32_t chapter_id = 0;
    int32_t asset_num = 0;  // progress reports received: one at the start and one per resource fetched
    int32_t ms = 0;         // duration in whole milliseconds

    AssetDownloadAnalyticsData() { id = NewAnalyticsId(8); }
    std::string type() const override { return "asset_download"; }
    PLAYER_RECORD(AssetDownloadAnalyticsData)
};

// A review score given by the user.
struct ReviewAnalyticsData : AnalyticsData {
    int32_t star = 0;  // 1 to 5

    ReviewAnalyticsData() { id = NewAnalyticsId(8); }
    std::string type() const override { return "review"; }
    PLAYER_RECORD(ReviewAnalyticsData)
};

using AnalyticsQueue = std::vector<std::shared_ptr<AnalyticsData>>;

struct UploadBatch {
    std::string text;                    // {"list":[…]}, or empty when the limit cannot hold even that
    std::vector<std::string> ids;        // ids of the records in the batch, oldest first
    bool droppedOversized = false;       // records were removed from the queue (it needs writing)
};

// The upload text of the queue, oldest records first, at most `limit` characters (code points), the
// separating commas counted: it stops before the first record that no longer fits. A record whose JSON alone could never fit a batch
// is removed from the queue with a log line, so it cannot hold back the records behind it.
UploadBatch BuildUploadBatch(AnalyticsQueue& queue, size_t limit = 10000);

}  // namespace player
