/*
 * Builds a small drama record and checks how it is stored and read back. One test reads just the
 * type table of the serialized bytes, which pins the stored type names and member order; the other
 * deserializes the whole record and compares its values. Both start from the same sample, whose
 * choice metrics can be left out.
 */
#include "data/DramaData.h"

#include <gtest/gtest.h>

#include "storage/DataLoader.h"

namespace player {
namespace {

WriteOptions Deflate() {
    WriteOptions o;
    o.compression = Compression::Deflate;
    return o;
}

std::shared_ptr<DramaData> Sample(bool metrics) {
    auto d = std::make_shared<DramaData>();
    d->hash = "h1";
    d->drama = std::make_shared<Drama>();
    auto episode = std::make_shared<Drama::Episode>();
    episode->name = "Ep";
    auto chapter = std::make_shared<Drama::Chapter>();
    chapter->id = "c1";
    chapter->path = "ch1.bin";
    episode->chapters.push_back(chapter);
    d->drama->episodes.push_back(episode);
    d->assets = DramaData::TextMap{{"bg.png", "aa"}, {"a.ogg", "bb"}};
    // Without metrics the optional stays unset, which is a different state from an empty map.
    if (metrics) d->choiceMetrics.emplace()["c1"] = DramaData::TextMap{{"cmd7", "left door"}};
    return d;
}

TEST(DramaData, StoredAsDataDramaDataWithTheContentTreeNested) {
    // The temporary shared pointer lives until the end of this statement, so the raw pointer stays
    // valid for the whole call.
    auto bytes = DataLoader::SerializeRecord(Sample(true).get(), Deflate());
    ASSERT_TRUE(bytes);
    auto stream = DataLoader::CreateReadStream(*bytes);
    auto types = DataLoader::ReadTypeTable(*stream);
    ASSERT_GE(types.size(), 2u);
    EXPECT_EQ(types[0].name, "Data.DramaData");
    // The stored order is alphabetical.
    EXPECT_EQ(types[0].members, (std::vector<std::string>{"assets", "choiceMetrics", "drama", "hash"}));
    EXPECT_EQ(types[1].name, "Quillmark.Player.Drama.DramaData");
}

TEST(DramaData, RoundTripsWithAndWithoutChoiceMetrics) {
    for (bool metrics : {true, false}) {
        auto bytes = DataLoader::SerializeRecord(Sample(metrics).get(), Deflate());
        ASSERT_TRUE(bytes);
        auto back = DataLoader::Deserialize<DramaData>(*bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->hash, "h1");
        ASSERT_TRUE(back->drama);
        ASSERT_EQ(back->drama->episodes.size(), 1u);
        EXPECT_EQ(back->drama->episodes[0]->chapters.at(0)->path, "ch1.bin");
        ASSERT_TRUE(back->assets);
        EXPECT_EQ(back->assets->at("a.ogg"), "bb");
        // Absence has to survive storage too: a record written without metrics must not come back
        // with an empty map.
        EXPECT_EQ(back->choiceMetrics.has_value(), metrics);
        if (metrics) {
            EXPECT_EQ(back->choiceMetrics->at("c1").at("cmd7"), "left door");
        }
    }
}

}  // namespace
}  // namespace player
