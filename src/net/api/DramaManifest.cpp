#include "net/api/DramaManifest.h"

#include <pugixml.hpp>

#include <map>

#include "platform/services/Log.h"

namespace player {

namespace {

std::optional<std::string> Attribute(const pugi::xml_node& node, const char* name) {
    pugi::xml_attribute a = node.attribute(name);
    if (!a) return std::nullopt;
    return std::string(a.value());
}

std::vector<ManifestAsset> Assets(const pugi::xml_node& owner) {
    std::vector<ManifestAsset> out;
    for (pugi::xml_node a : owner.child("assets").children("asset"))
        out.push_back({Attribute(a, "hash"), Attribute(a, "path")});
    return out;
}

}  // namespace

std::shared_ptr<DramaManifest> ParseManifest(std::optional<std::string_view> xml) {
    if (!xml || xml->empty()) return nullptr;
    pugi::xml_document doc;
    // Entities beyond the five predefined ones and character references are never expanded: a document
    // type declaration is kept as a node only so that it can be refused.
    unsigned options = pugi::parse_default | pugi::parse_doctype;
    pugi::xml_parse_result result = doc.load_buffer(xml->data(), xml->size(), options, pugi::encoding_utf8);
    if (!result) {
        platform::Log::Error(std::string("Unable to read the manifest: ") + result.description() + " at offset " +
                             std::to_string(result.offset));
        return nullptr;
    }
    for (pugi::xml_node n : doc.children())
        if (n.type() == pugi::node_doctype) {
            platform::Log::Error("Unable to read the manifest: document type declarations are not accepted");
            return nullptr;
        }
    pugi::xml_node root = doc.document_element();
    if (std::string_view(root.name()) != "manifest") {
        platform::Log::Error(std::string("Unable to read the manifest: the document element is <") + root.name() +
                             ">, not <manifest>");
        return nullptr;
    }
    auto manifest = std::make_shared<DramaManifest>();
    manifest->data = Attribute(root, "data");
    for (pugi::xml_node e : root.child("episodes").children("episode")) {
        ManifestEpisode episode;
        episode.assets = Assets(e);
        for (pugi::xml_node c : e.child("chapters").children("chapter")) {
            ManifestChapter chapter;
            chapter.path = Attribute(c, "path");
            chapter.canvas = Attribute(c, "canvas");
            chapter.assets = Assets(c);
            for (pugi::xml_node m : c.child("metrics").children("m"))
                chapter.metrics.push_back({Attribute(m, "k"), Attribute(m, "v")});
            episode.chapters.push_back(std::move(chapter));
        }
        manifest->episodes.push_back(std::move(episode));
    }
    return manifest;
}

std::vector<ManifestAsset> CollectAssets(const DramaManifest& manifest) {
    std::map<std::string, ManifestAsset> byPath;  // ordinal comparison
    auto add = [&](const std::vector<ManifestAsset>& assets) {
        for (const auto& a : assets)
            if (a.path && !a.path->empty()) byPath[*a.path] = a;
    };
    for (const auto& episode : manifest.episodes) {
        add(episode.assets);
        for (const auto& chapter : episode.chapters) add(chapter.assets);
    }
    for (const auto& episode : manifest.episodes)
        for (const auto& chapter : episode.chapters) {
            if (chapter.canvas) byPath.erase(*chapter.canvas);
            if (chapter.path) byPath.erase(*chapter.path);
        }
    std::vector<ManifestAsset> out;
    out.reserve(byPath.size());
    for (auto& [path, asset] : byPath) out.push_back(asset);
    return out;
}

}  // namespace player
