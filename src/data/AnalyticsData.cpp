/*
 * Gives the analytics records their stored field names, draws their ids and turns them into upload
 * text. Each kind's constructor takes its id from NewAnalyticsId, which uses the replaceable
 * random source or the default generator. BuildUploadBatch walks the queue from the oldest record,
 * joins what ToJson returns and hands back the ids it included. Included records stay in the
 * queue, so the caller removes them itself once their ids are acknowledged.
 */
#include "data/AnalyticsData.h"

#include <chrono>
#include <random>

#include "platform/services/Log.h"
#include "util/RecordJson.h"
#include "util/Utf8.h"

namespace player {

PLAYER_DEFINE_RECORD(AnalyticsData, "Data.AnalyticsData", Record) { r.field("id", &AnalyticsData::id); }

PLAYER_DEFINE_RECORD(MetricsAnalyticsData, "Data.MetricsAnalyticsData", AnalyticsData) {
    r.field("episode_id", &MetricsAnalyticsData::episode_id)
        .field("chapter_id", &MetricsAnalyticsData::chapter_id)
        .field("key", &MetricsAnalyticsData::key)
        .field("value", &MetricsAnalyticsData::value);
}

PLAYER_DEFINE_RECORD(AssetDownloadAnalyticsData, "Data.AssetDownloadAnalyticsData", AnalyticsData) {
    r.field("episode_id", &AssetDownloadAnalyticsData::episode_id)
        .field("chapter_id", &AssetDownloadAnalyticsData::chapter_id)
        .field("asset_num", &AssetDownloadAnalyticsData::asset_num)
        .field("ms", &AssetDownloadAnalyticsData::ms);
}

PLAYER_DEFINE_RECORD(ReviewAnalyticsData, "Data.ReviewAnalyticsData", AnalyticsData) {
    r.field("star", &ReviewAnalyticsData::star);
}

namespace {

constexpr char kIdAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
// Stated apart from the array, which also holds a closing zero, 37 characters in all. Index 0
// gives "a", 26 gives "0" and 35 gives "9".
constexpr int32_t kIdAlphabetSize = 36;

// One generator for the whole run: ids made in the same clock tick still differ.
int32_t DefaultRange(int32_t low, int32_t high) {
    static std::mt19937 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(),
                           static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
        return std::mt19937(seed);
    }();
    // The distribution includes both its ends, so high is lowered by one: (0, 36) draws 0 to 35.
    return std::uniform_int_distribution<int32_t>(low, high - 1)(generator);
}

AnalyticsData::RandomRange& Source() {
    static AnalyticsData::RandomRange source;
    return source;
}

}  // namespace

void AnalyticsData::SetRandomSource(RandomRange source) { Source() = std::move(source); }

std::string AnalyticsData::NewAnalyticsId(int32_t length) {
    std::string id;
    if (length < 1) return id;
    id.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) {
        int32_t index = Source() ? Source()(0, kIdAlphabetSize) : DefaultRange(0, kIdAlphabetSize);
        // A replaced source may return anything; a value outside the alphabet becomes index 0
        // instead of reading past the array.
        if (index < 0 || index >= kIdAlphabetSize) index = 0;
        id += kIdAlphabet[index];
    }
    return id;
}

std::string AnalyticsData::ToJson() const {
    Json json = Json::object();
    // The most derived record's own fields first, then each base's, so `id` follows the kind's fields.
    for (const RecordInfo* info = &recordInfo(); info; info = info->base)
        for (auto& m : info->own) json[m->name] = ValueToJson(m->Address(*this), *m->type);
    json["type"] = type();
    return DumpJson(json);
}

UploadBatch BuildUploadBatch(AnalyticsQueue& queue, size_t limit) {
    static constexpr std::string_view kHead = "{\"list\":[";
    UploadBatch batch;
    // The test for 2 comes first because the unsigned subtraction would wrap around. The head has
    // 9 characters, so 11 is the smallest limit that gives a text, the empty list.
    if (limit < 2 || limit - 2 < kHead.size()) return batch;
    const size_t room = limit - 2;  // the closing bracket and brace are not counted against the limit
    batch.text = kHead;
    size_t length = kHead.size();
    bool first = true;
    for (size_t i = 0; i < queue.size();) {
        const auto& record = queue[i];
        std::string json = record ? record->ToJson() : std::string();
        // A null record is passed over and stays in the queue.
        if (json.empty()) {
            ++i;
            continue;
        }
        size_t n = utf8::CodePointCount(json);
        // Too long even as the only record: with a limit of 10000 the room is 9998, so anything
        // above 9989 characters goes. After the erase the next record sits at the same index, so i
        // stays.
        if (kHead.size() + n > room) {
            platform::Log::Warning("Analytics event " + record->id + " is " + std::to_string(n) +
                                   " characters long, more than an upload can carry; dropped");
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
            batch.droppedOversized = true;
            continue;
        }
        // The separating comma counts too, so the text never exceeds the limit.
        size_t comma = first ? 0 : 1;
        // Stopping here, rather than trying shorter records further on, keeps the upload in queue
        // order.
        if (length + comma + n > room) break;
        if (!first) batch.text += ',';
        length += comma;
        batch.text += json;
        length += n;
        first = false;
        batch.ids.push_back(record->id);
        ++i;
    }
    batch.text += "]}";
    return batch;
}

}  // namespace player
