#include "scene/nodes/DragonBonesLoader.h"

#include <stdexcept>

#include "platform/services/JsonNesting.h"
#include "platform/services/Log.h"
#include "storage/resources/ResourceProvider.h"
#include "storage/resources/ResourceSet.h"
#include "storage/resources/TextureLoader.h"

namespace player {

namespace {

constexpr int kMaxJsonDepth = 128;

// What one load is waiting for: the atlases still out, and the data they complete.
struct PendingLoad {
    std::shared_ptr<DragonBonesLoader::Data> data = std::make_shared<DragonBonesLoader::Data>();
    DragonBonesLoader::ResultCallback onResult;
    int remaining = 0;

    void AtlasDone() {
        if (--remaining <= 0 && onResult) {
            auto callback = std::move(onResult);
            onResult = nullptr;
            callback(data);
        }
    }
};

// The caches hold the files of one provider; another provider (another story's files) empties them.
void CheckCacheProvider() {
    std::shared_ptr<ResourceProvider> cached = DragonbonesNode::cacheProvider.lock();
    if (!cached || cached != ResourceProvider::provider) {
        DragonbonesNode::skeletonJsonCache.Clear();
        DragonbonesNode::atlasJsonCache.Clear();
        DragonbonesNode::cacheProvider = ResourceProvider::provider;
    }
}

// A cached parse, or the file loaded and parsed (and cached when usable and caching is on).
void LoadJson(KeyedValueList<std::shared_ptr<const DragonBonesLoader::Json>>& cache, const std::string& name,
              const std::function<bool(const DragonBonesLoader::Json&)>& usable,
              std::function<void(std::shared_ptr<const DragonBonesLoader::Json>)> done) {
    if (auto cached = cache.Get(name)) return done(std::move(cached));
    ResourceProvider::LoadText(name, [&cache, name, usable, done = std::move(done)](std::optional<std::string> text) {
        auto parsed = DragonBonesLoader::ParseJson(text);
        if (parsed && !usable(*parsed)) parsed = nullptr;
        if (parsed && ResourceSet::retentionEnabled) cache.Add(name, parsed);
        done(std::move(parsed));
    });
}

// The atlases a skeleton file carries itself ("textureAtlas"), each with a text "imagePath".
std::vector<std::shared_ptr<const DragonBonesLoader::Json>> EmbeddedAtlases(const DragonBonesLoader::Json& skeleton) {
    std::vector<std::shared_ptr<const DragonBonesLoader::Json>> found;
    auto list = skeleton.find("textureAtlas");
    if (list == skeleton.end() || !list->is_array()) return found;
    for (const auto& atlas : *list) {
        if (!atlas.is_object()) continue;
        auto image = atlas.find("imagePath");
        if (image != atlas.end() && image->is_string()) found.push_back(std::make_shared<DragonBonesLoader::Json>(atlas));
    }
    return found;
}

std::shared_ptr<platform::Texture2D> BlankTexture() {
    return platform::Texture2D::Create(2, 2, platform::TextureFormat::RGBA32, false);  // transparent
}

// The atlas's page; a page that cannot be had is drawn as nothing rather than leaving the load waiting.
void LoadPage(const std::shared_ptr<PendingLoad>& pending, std::shared_ptr<const DragonBonesLoader::Json> atlas,
              const std::string& image) {
    TextureLoader::Load(image, [pending, atlas = std::move(atlas)](TextureLoader::TexturePtr texture) {
        if (!texture) texture = BlankTexture();
        pending->data->atlases.emplace_back(atlas, std::move(texture));
        pending->AtlasDone();
    });
}

}  // namespace

std::shared_ptr<const DragonBonesLoader::Json> DragonBonesLoader::ParseJson(const std::optional<std::string>& text) {
    if (!text || text->empty()) return nullptr;
    try {
        // The depth is checked in a pass of its own: the parser's callback form rescans a list after every
        // value in it, which takes minutes on a large file.
        if (platform::JsonNestsDeeperThan(*text, kMaxJsonDepth))
            throw std::runtime_error("nesting deeper than " + std::to_string(kMaxJsonDepth));
        auto parsed = std::make_shared<Json>(Json::parse(*text));
        if (parsed->is_null()) return nullptr;
        if (!parsed->is_object()) throw std::runtime_error("the text is not a JSON object");
        return parsed;
    } catch (const std::exception& e) {
        platform::Log::Warning(std::string("JSON parse exception ") + e.what());
        return nullptr;
    }
}

std::string DragonBonesLoader::TextureNameBesideAtlas(const std::string& atlasName, const std::string& imagePath) {
    std::string folder = atlasName;
    // A path inside a "Resources" folder is taken from that folder on.
    size_t resources = folder.rfind("Resources");
    if (resources != std::string::npos && resources > 0)
        folder = resources + 10 <= folder.size() ? folder.substr(resources + 10) : std::string();
    std::string image = imagePath;
    size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0) image = folder.substr(0, slash + 1) + image;
    size_t dot = image.rfind('.');
    if (dot != std::string::npos && dot > 0) image = image.substr(0, dot);
    return image + ".png";
}

void DragonBonesLoader::Load(const std::vector<std::string>& paths, ResultCallback onResult) {
    if (paths.empty() || paths[0].empty()) return onResult(nullptr);
    const std::string skeleton = paths[0];
    std::vector<std::string> atlases(paths.begin() + 1, paths.end());
    const bool absolutePath = !atlases.empty() && !atlases[0].empty();
    if (!absolutePath) {
        size_t suffix = skeleton.rfind("_ske.json");
        if (suffix == std::string::npos) return onResult(nullptr);
        atlases = {skeleton.substr(0, suffix) + "_tex.json"};
    }
    CheckCacheProvider();

    auto pending = std::make_shared<PendingLoad>();
    pending->onResult = std::move(onResult);
    auto anything = [](const Json&) { return true; };
    LoadJson(DragonbonesNode::skeletonJsonCache, skeleton, anything,
             [pending, skeleton, atlases, absolutePath](std::shared_ptr<const Json> armature) {
                 if (!armature) {
                     auto callback = std::move(pending->onResult);
                     pending->onResult = nullptr;
                     if (callback) callback(nullptr);
                     return;
                 }
                 // A skeleton exported with its atlases inside has no "_tex.json": its pages lie beside it.
                 std::vector<std::shared_ptr<const Json>> embedded;
                 if (!absolutePath) embedded = EmbeddedAtlases(*armature);
                 pending->data->armature = std::move(armature);
                 if (!embedded.empty()) {
                     pending->remaining = static_cast<int>(embedded.size());
                     for (auto& atlas : embedded)
                         LoadPage(pending, atlas, TextureNameBesideAtlas(skeleton, (*atlas)["imagePath"].get<std::string>()));
                     return;
                 }
                 pending->remaining = static_cast<int>(atlases.size());
                 if (atlases.empty()) return pending->AtlasDone();
                 // An "imagePath" that is no text names no texture: the atlas is left out like one without it.
                 auto namesTexture = [](const Json& atlas) {
                     auto it = atlas.find("imagePath");
                     return it != atlas.end() && it->is_string();
                 };
                 for (const std::string& atlasName : atlases) {
                     LoadJson(DragonbonesNode::atlasJsonCache, atlasName, namesTexture,
                              [pending, atlasName, absolutePath](std::shared_ptr<const Json> atlas) {
                                  if (!atlas) return pending->AtlasDone();
                                  std::string image = (*atlas)["imagePath"].get<std::string>();
                                  if (!absolutePath) image = TextureNameBesideAtlas(atlasName, image);
                                  LoadPage(pending, std::move(atlas), image);
                              });
                 }
             });
}

void DragonBonesLoader::Load(const std::vector<std::string>& paths, std::function<void()> onComplete) {
    auto self = std::static_pointer_cast<DragonBonesLoader>(shared_from_this());
    Load(paths, [self, onComplete = std::move(onComplete)](std::shared_ptr<Data> data) {
        self->asset = std::move(data);
        if (onComplete) onComplete();
    });
}

void DragonBonesLoader::Release() {
    if (!asset) return;
    for (auto& [json, texture] : asset->atlases) TextureLoader::Release(texture);
    asset = nullptr;
}

}  // namespace player
