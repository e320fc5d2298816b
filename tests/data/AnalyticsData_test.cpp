/*
 * Checks how analytics events get their ids and JSON text, and how a queue of them is packed into
 * one length-limited upload text. Ids come from a static random source that a test may replace, so
 * the fixture puts it back afterwards. The batch tests set ids by hand and compare the batch's
 * text, ids and flag with the queue left behind, because BuildUploadBatch can remove records from
 * the caller's queue.
 */
#include "data/AnalyticsData.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/services/Log.h"

namespace player {
namespace {

class AnalyticsDataTest : public ::testing::Test {
protected:
    // The lambda a test installs refers to that test's locals, so leaving it in place would give
    // the next test that makes an id dangling references.
    void TearDown() override { AnalyticsData::SetRandomSource(nullptr); }
};

TEST_F(AnalyticsDataTest, IdentifiersAreDrawnFromLettersAndDigits) {
    EXPECT_EQ(AnalyticsData::NewAnalyticsId(0), "");
    EXPECT_EQ(AnalyticsData::NewAnalyticsId(-4), "");
    std::string id = AnalyticsData::NewAnalyticsId(8);
    ASSERT_EQ(id.size(), 8u);
    EXPECT_EQ(id.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789"), std::string::npos);
    // One draw picks one character: 0 to 25 give a to z and 26 to 35 give 0 to 9, so these five
    // spell az09b. The upper bound 36 is exclusive.
    std::vector<int32_t> draws{0, 25, 26, 35, 1};
    size_t next = 0;
    AnalyticsData::SetRandomSource([&](int32_t low, int32_t high) {
        EXPECT_EQ(low, 0);
        EXPECT_EQ(high, 36);
        return draws[next++ % draws.size()];
    });
    EXPECT_EQ(AnalyticsData::NewAnalyticsId(5), "az09b");
    EXPECT_EQ(MetricsAnalyticsData().id.size(), 8u);
}

TEST_F(AnalyticsDataTest, EventsMadeAtOnceGetTheirOwnIds) {
    // One generator for the run, not one seeded from the clock per call.
    std::set<std::string> ids;
    // With 36^8 possible ids, about 2.8e12, 2000 even draws contain a repeat with a chance below
    // one in a million.
    for (int i = 0; i < 2000; ++i) ids.insert(MetricsAnalyticsData().id);
    EXPECT_EQ(ids.size(), 2000u);
}

TEST_F(AnalyticsDataTest, JsonFormOwnFieldsThenIdThenType) {
    MetricsAnalyticsData m;
    m.id = "abcd1234";
    m.episode_id = 2;
    m.chapter_id = 3;
    m.key = "ad";
    m.value = "com.example;disp;\"menu\"";
    EXPECT_EQ(m.ToJson(),
              R"({"episode_id":2,"chapter_id":3,"key":"ad","value":"com.example;disp;\"menu\"","id":"abcd1234","type":"metrics"})");
    AssetDownloadAnalyticsData a;
    a.id = "x";
    a.asset_num = 5;
    a.ms = 1200;
    EXPECT_EQ(a.ToJson(), R"({"episode_id":0,"chapter_id":0,"asset_num":5,"ms":1200,"id":"x","type":"asset_download"})");
    ReviewAnalyticsData r;
    r.id = "y";
    r.star = 4;
    EXPECT_EQ(r.ToJson(), R"({"star":4,"id":"y","type":"review"})");
}

std::shared_ptr<ReviewAnalyticsData> Review(const std::string& id, int32_t star = 5) {
    auto r = std::make_shared<ReviewAnalyticsData>();
    r->id = id;
    r->star = star;
    return r;
}

// A metric whose JSON form is exactly `length` characters long.
std::shared_ptr<MetricsAnalyticsData> MetricOfLength(const std::string& id, size_t length) {
    auto m = std::make_shared<MetricsAnalyticsData>();
    m->id = id;
    // The id must be set before measuring, as it counts towards the base. A 'v' needs no JSON
    // escape and adds exactly one character. A length below the base would wrap around, since both
    // are unsigned.
    size_t base = m->ToJson().size();
    m->value = std::string(length - base, 'v');
    EXPECT_EQ(m->ToJson().size(), length);
    return m;
}

TEST_F(AnalyticsDataTest, UploadBatch) {
    AnalyticsQueue empty;
    EXPECT_EQ(BuildUploadBatch(empty).text, R"({"list":[]})");
    // The empty wrapper alone takes 11 characters, so a limit of 10 yields no text at all.
    EXPECT_EQ(BuildUploadBatch(empty, 10).text, "");

    // The null entry leaves no stray comma and no id, and does not count as oversized.
    AnalyticsQueue queue{Review("a"), nullptr, Review("b", 3)};
    auto batch = BuildUploadBatch(queue);
    EXPECT_EQ(batch.text, R"({"list":[{"star":5,"id":"a","type":"review"},{"star":3,"id":"b","type":"review"}]})");
    EXPECT_EQ(batch.ids, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(batch.droppedOversized);

    // The batch stops before the first record that does not fit; later ones wait their turn. The comma
    // before a record counts, so a full batch is exactly the limit and never more.
    AnalyticsQueue full{MetricOfLength("m1", 5000), MetricOfLength("m2", 4988), Review("c")};
    // 11 for the wrapper + 5000 + 1 for the comma + 4988 = 10000.
    batch = BuildUploadBatch(full);
    EXPECT_EQ(batch.ids, (std::vector<std::string>{"m1", "m2"}));
    EXPECT_EQ(batch.text.size(), 10000u);
    AnalyticsQueue over{MetricOfLength("m1", 5000), MetricOfLength("m2", 4989), Review("c")};
    // One character more makes 10001, so m2 waits. The short review would fit beside m1 but is not
    // pulled ahead of it.
    batch = BuildUploadBatch(over);
    EXPECT_EQ(batch.ids, (std::vector<std::string>{"m1"}));
    EXPECT_LE(batch.text.size(), 10000u);
    // Neither the batched record nor the waiting ones leave the queue here.
    EXPECT_EQ(over.size(), 3u);

    // Characters are code points: 10000 bytes of text, 5000 characters.
    auto wide = std::make_shared<MetricsAnalyticsData>();
    wide->id = "w";
    for (int i = 0; i < 5000; ++i) wide->value += "\xC3\xA9";
    AnalyticsQueue widequeue{wide};
    EXPECT_EQ(BuildUploadBatch(widequeue).ids, std::vector<std::string>{"w"});
}

TEST_F(AnalyticsDataTest, ARecordTooLongForAnyBatchIsDroppedNotLeftBlockingTheQueue) {
    AnalyticsQueue queue{MetricOfLength("huge", 9990), Review("after")};
    platform::LogCapture log;
    // 9990 + 11 = 10001, too long even alone. The log capture has to exist before this call to see
    // the message.
    auto batch = BuildUploadBatch(queue);
    EXPECT_EQ(batch.ids, std::vector<std::string>{"after"});
    EXPECT_TRUE(batch.droppedOversized);
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue[0]->id, "after");
    EXPECT_TRUE(log.Contains("Analytics event huge is 9990 characters long"));
    // 9989 characters still fit an empty batch.
    AnalyticsQueue edge{MetricOfLength("edge", 9989)};
    batch = BuildUploadBatch(edge);
    EXPECT_EQ(batch.ids, std::vector<std::string>{"edge"});
    EXPECT_EQ(batch.text.size(), 10000u);
}

}  // namespace
}  // namespace player
