#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace player {

// A drama's manifest, read from the XML the content server sends: the drama data file, and per episode and
// chapter the downloadable assets with their hashes, the chapter files and the chapter's metric names.
//
//   <manifest data="drama.dat"><episodes><episode>
//     <assets><asset path="bg/a.png" hash="…"/></assets>
//     <chapters><chapter path="c1.bin" canvas="c1.canvas">
//       <assets>…</assets><metrics><m k="c12" v="took the train"/></metrics>
//     </chapter></chapters>
//   </episode></episodes></manifest>
//
// Element and attribute names are fixed; their order within a parent does not matter and anything unknown
// is ignored. A missing wrapper is an empty list, a missing attribute an absent text.
struct ManifestAsset {
    std::optional<std::string> hash;
    std::optional<std::string> path;
};

struct ManifestMetric {
    std::optional<std::string> k;
    std::optional<std::string> v;
};

struct ManifestChapter {
    std::optional<std::string> path;
    std::optional<std::string> canvas;
    std::vector<ManifestAsset> assets;
    std::vector<ManifestMetric> metrics;
};

struct ManifestEpisode {
    std::vector<ManifestAsset> assets;
    std::vector<ManifestChapter> chapters;
};

struct DramaManifest {
    std::optional<std::string> data;
    std::vector<ManifestEpisode> episodes;
};

// The manifest, or none: for empty text silently, for anything that is no manifest (malformed XML, another
// document element, a document type declaration, which is never expanded) with one error line. Never throws.
std::shared_ptr<DramaManifest> ParseManifest(std::optional<std::string_view> xml);

// Every distinct asset path of the drama, except the chapter and canvas files themselves, each with the
// hash of its last occurrence (episodes in order, an episode's own assets before its chapters'). The order
// of the list is not significant.
std::vector<ManifestAsset> CollectAssets(const DramaManifest& manifest);

}  // namespace player
