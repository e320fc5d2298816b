/*
 * Feeds manifest texts to ParseManifest and compares the parsed structure, or the asset list that
 * CollectAssets draws from it, with expected values. Good texts are first confirmed by xmllint
 * and, in the table of format cases, must parse without a log line. Texts that are not a manifest
 * must give no result and exactly one error line, while empty or absent text gives no result
 * silently.
 */
#include "net/api/DramaManifest.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/services/Log.h"
#include "support/TestSupport.h"

namespace {

using player::CollectAssets;
using player::ParseManifest;

// Every fixture here is well-formed XML by xmllint's judgement, so the cases test the reader, not the text.
void ExpectWellFormed(const std::string& xml) {
    // xmllint is given a file path, so the text goes into a temporary folder that lives until the
    // function returns. The tool has to be installed for these tests to pass.
    testsupport::TempDir dir;
    auto path = dir.path() / "manifest.xml";
    testsupport::WriteFile(path, xml);
    EXPECT_EQ(testsupport::Run({"xmllint", "--noout", path.string()}).exitCode, 0) << xml;
}

std::vector<std::pair<std::string, std::string>> PathsAndHashes(const player::DramaManifest& m) {
    std::vector<std::pair<std::string, std::string>> out;
    // A missing attribute shows as "?", which keeps it distinct from an empty one: an asset with
    // path ok.png and no hash becomes {"ok.png", "?"}.
    for (const auto& a : CollectAssets(m)) out.emplace_back(a.path.value_or("?"), a.hash.value_or("?"));
    // Sorting makes the comparison independent of the order CollectAssets returns, so the expected
    // lists in the cases must be written in sorted order.
    std::sort(out.begin(), out.end());
    return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;

// In the repeated-asset case the chapter stands before the episode's own assets in the text, yet
// its hash wins, so precedence does not follow document order. In the canvas case c1.bin is a
// chapter file of the first episode and is listed as an asset again in the second; it is still
// left out, so the exclusion spans the whole manifest.
TEST(DramaManifestTest, TheCasesOfTheFormat) {
    struct Case {
        const char* name;
        std::string xml;
        Pairs assets;
    } cases[] = {
        {"data and no episodes", R"(<manifest data="drama.dat"><episodes/></manifest>)", {}},
        {"episode asset repeated in a chapter keeps the later hash",
         R"(<manifest data="d"><episodes><episode>
              <chapters><chapter path="c1"><assets><asset path="bg.png" hash="chapter"/></assets></chapter></chapters>
              <assets><asset path="bg.png" hash="episode"/><asset path="music.ogg" hash="m1"/></assets>
            </episode></episodes></manifest>)",
         {{"bg.png", "chapter"}, {"music.ogg", "m1"}}},
        {"chapter and canvas files are not assets",
         R"(<manifest><episodes><episode><assets><asset path="c1.bin" hash="x"/><asset path="c1.canvas" hash="y"/>
              <asset path="a.png" hash="z"/></assets>
              <chapters><chapter path="c1.bin" canvas="c1.canvas"/></chapters></episode>
            <episode><chapters><chapter path="c2.bin"><assets><asset path="c1.bin" hash="again"/></assets></chapter>
            </chapters></episode></episodes></manifest>)",
         {{"a.png", "z"}}},
        {"assets without a path are skipped",
         R"(<manifest><episodes><episode><assets><asset hash="nopath"/><asset path="" hash="empty"/>
              <asset path="ok.png"/></assets></episode></episodes></manifest>)",
         {{"ok.png", "?"}}},
        {"unknown elements and attributes are ignored",
         R"(<?xml version="1.0" encoding="utf-8"?>
            <manifest version="3" data="d.dat"><extra><asset path="not-here"/></extra><episodes>
              <episode id="1"><note/><assets><asset size="3" path="p&amp;q.png" hash="h"/></assets></episode>
            </episodes></manifest>)",
         {{"p&q.png", "h"}}},
    };
    for (const auto& c : cases) {
        ExpectWellFormed(c.xml);
        // A fresh capture for each case, started after the xmllint run, so the lines it holds come
        // from this parse.
        platform::LogCapture log;
        auto m = ParseManifest(c.xml);
        ASSERT_TRUE(m) << c.name;
        EXPECT_TRUE(log.Lines().empty()) << c.name;
        EXPECT_EQ(PathsAndHashes(*m), c.assets) << c.name;
    }
    // The loop has already asserted that this text parses, so the result is dereferenced
    // unchecked. Index 0 ties these checks to the first row of the table.
    auto first = ParseManifest(cases[0].xml);
    EXPECT_EQ(first->data, "drama.dat");
    EXPECT_TRUE(first->episodes.empty());
}

TEST(DramaManifestTest, ChaptersCarryTheirFilesAndMetrics) {
    // The canvas attribute precedes path here, so a reader relying on attribute order would swap
    // them. The second metric has no v and the second chapter has no attributes, and both must
    // come out as nullopt, not as empty strings.
    std::string xml = R"(<manifest data="d"><episodes><episode><chapters>
        <chapter canvas="c1.canvas" path="c1.bin"><metrics><m k="c12" v="took the train"/><m k="c13"/></metrics>
        </chapter><chapter/></chapters></episode></episodes></manifest>)";
    ExpectWellFormed(xml);
    auto m = ParseManifest(xml);
    ASSERT_TRUE(m);
    // The size checks are ASSERTs because the lines after them index into the vectors.
    ASSERT_EQ(m->episodes.size(), 1u);
    ASSERT_EQ(m->episodes[0].chapters.size(), 2u);
    const auto& c = m->episodes[0].chapters[0];
    EXPECT_EQ(c.path, "c1.bin");
    EXPECT_EQ(c.canvas, "c1.canvas");
    ASSERT_EQ(c.metrics.size(), 2u);
    EXPECT_EQ(c.metrics[0].k, "c12");
    EXPECT_EQ(c.metrics[0].v, "took the train");
    EXPECT_EQ(c.metrics[1].v, std::nullopt);
    EXPECT_EQ(m->episodes[0].chapters[1].path, std::nullopt);
}

TEST(DramaManifestTest, AnythingButAManifestGivesNoneAndOneErrorLine) {
    // These texts skip the xmllint check, since the first two are not well-formed. The last two
    // are refused for other reasons: one has the wrong root element, the other declares a document
    // type, whose entity would otherwise expand to eight letters inside data.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"not xml", "this is not XML"},
        {"cut", "<manifest data=\"d\"><episodes>"},
        {"another document element", "<drama data=\"d\"/>"},
        {"document type declaration",
         "<?xml version=\"1.0\"?><!DOCTYPE manifest [<!ENTITY big \"aaaaaaaa\">]><manifest data=\"&big;\"/>"},
    };
    for (const auto& c : cases) {
        platform::LogCapture log;
        EXPECT_FALSE(ParseManifest(c.text)) << c.name;
        EXPECT_EQ(log.Lines(platform::LogLevel::Error).size(), 1u) << c.name;
        // Together with the count above, this rules out extra lines at other levels beside the one
        // error.
        EXPECT_EQ(log.Lines().size(), 1u) << c.name;
    }
    platform::LogCapture quiet;
    EXPECT_FALSE(ParseManifest(""));
    EXPECT_FALSE(ParseManifest(std::nullopt));
    EXPECT_TRUE(quiet.Lines().empty()) << "empty text is no error";
}

}  // namespace
