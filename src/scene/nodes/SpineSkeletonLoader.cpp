/*
 * Loads a Spine skeleton as a chain of callbacks around one shared PendingLoad: skeleton text,
 * then atlas text, then the page textures, then Build. Each step starts the next, and a step that
 * cannot go on logs through Refused and ends the chain with an empty result. Both endings go
 * through PendingLoad::Finish, which hands the result to the caller. The member Load wraps the
 * static one and keeps the result in `asset`, whose textures Release later gives back. `shader`
 * must be set before Build runs, since the page material template is made from it.
 */
#include "scene/nodes/SpineSkeletonLoader.h"

#include <exception>

#include "platform/graphics/Material.h"
#include "platform/services/Log.h"
#include "platform/spine/Atlas.h"
#include "platform/spine/SkeletonJson.h"
#include "storage/resources/ResourceProvider.h"
#include "storage/resources/TextureLoader.h"

namespace player {

namespace sp = platform::spine;

std::shared_ptr<platform::Shader> SpineSkeletonLoader::shader;

namespace {

// Strips spaces and tabs at both ends: " a.png " has b = 1 and e = 5, so 5 characters are kept.
// Text of blanks only, or empty text, gives an empty string.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// The length test comes first because the sizes are unsigned: for a shorter `s` the subtraction
// would wrap round.
bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Only logs; the caller still has to finish the load with an empty result.
void Refused(const std::string& skeletonPath, const std::string& why) {
    platform::Log::Error("Unable to load spine skeleton " + skeletonPath + ": " + why);
}

// The build once every page has answered: the runtime's atlas and skeleton data, or none (and why, in the
// log).
std::shared_ptr<sp::SkeletonData> Build(const std::string& skeletonPath, const std::string& atlasPath,
                                        const std::string& skeletonText, const std::string& atlasText,
                                        const std::vector<std::shared_ptr<platform::Texture2D>>& textures) {
    // Declared outside the first try because the skeleton reader below needs it. Two separate try
    // blocks let the log tell a refused atlas from a refused skeleton.
    std::shared_ptr<sp::Atlas> atlas;
    try {
        auto materialTemplate = platform::Material::Create(SpineSkeletonLoader::shader);
        atlas = std::make_shared<sp::Atlas>(atlasText, textures, materialTemplate);
    } catch (const std::exception& e) {
        Refused(skeletonPath, "its atlas " + atlasPath + " was refused: " + e.what());
        return nullptr;
    }
    try {
        // The skeleton's attachments are looked up in this atlas, so the atlas has to be complete
        // before the skeleton is read.
        sp::SkeletonJson reader({atlas});
        reader.scale = 1.0f;
        return reader.ReadSkeletonData(skeletonText, skeletonPath);
    } catch (const std::exception& e) {
        Refused(skeletonPath, e.what());
        return nullptr;
    }
}

// One load in flight: the texts, and the page textures as they arrive.
struct PendingLoad {
    std::string skeletonPath, atlasPath, skeletonText, atlasText;
    size_t pageCount = 0;
    std::vector<std::shared_ptr<platform::Texture2D>> textures;
    SpineSkeletonLoader::LoadedCallback onLoaded;
    bool done = false;

    // Ends the load. The flag is set before the callback runs, so a second call, even one made
    // from inside the callback, does nothing.
    void Finish(std::shared_ptr<sp::SkeletonData> data) {
        if (done) return;
        done = true;
        if (!data)
            // Nobody will own what was loaded for a skeleton that did not build.
            for (auto& t : textures) TextureLoader::Release(t);
        // Moved out so that the callback and whatever it captured go away when this returns,
        // though request callbacks may still hold the PendingLoad.
        auto callback = std::move(onLoaded);
        if (callback) callback(std::move(data));
    }
};

}  // namespace

// For the atlas path "chars/hero.txt" and the line "hero.png", the folder is "chars" and the page
// is "chars/hero.png". An atlas path without a slash gives the page name alone.
std::vector<std::string> SpineSkeletonLoader::PagePaths(const std::string& atlasPath, const std::string& atlasText) {
    const size_t slash = atlasPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : atlasPath.substr(0, slash);
    std::vector<std::string> pages;
    size_t start = 0;
    // A last line without a line break is read too: its end is the text's size, and the next
    // start, one past that, stops the loop.
    while (start <= atlasText.size()) {
        size_t end = atlasText.find('\n', start);
        if (end == std::string::npos) end = atlasText.size();
        std::string line;
        for (size_t i = start; i < end; ++i)
            if (atlasText[i] != '\r') line += atlasText[i];
        if (EndsWith(line, ".png")) pages.push_back(folder.empty() ? Trim(line) : folder + "/" + Trim(line));
        start = end + 1;
    }
    return pages;
}

void SpineSkeletonLoader::Load(const std::vector<std::string>& paths, LoadedCallback onLoaded) {
    auto pending = std::make_shared<PendingLoad>();
    pending->onLoaded = std::move(onLoaded);
    if (paths.size() < 2 || paths[0].empty() || paths[1].empty()) {
        Refused(paths.empty() || paths[0].empty() ? std::string("(no skeleton path)") : paths[0],
                "a skeleton needs the paths of its skeleton and atlas files");
        // Here the callback runs before Load returns, so a caller must be ready for its answer at
        // once.
        pending->Finish(nullptr);
        return;
    }
    pending->skeletonPath = paths[0];
    pending->atlasPath = paths[1];
    const std::string atlasPath = paths[1];
    // Each callback holds `pending` by shared pointer, which is what keeps the load alive between
    // answers. The atlas is asked for only after the skeleton text has arrived.
    ResourceProvider::LoadText(paths[0], [pending, atlasPath](std::optional<std::string> skeletonText) {
        if (!skeletonText || skeletonText->empty()) {
            Refused(pending->skeletonPath, skeletonText ? "the skeleton file is empty" : "the skeleton file is missing");
            return pending->Finish(nullptr);
        }
        pending->skeletonText = std::move(*skeletonText);
        ResourceProvider::LoadText(atlasPath, [pending, atlasPath](std::optional<std::string> atlasText) {
            if (!atlasText || atlasText->empty()) {
                Refused(pending->skeletonPath, "its atlas " + atlasPath + (atlasText ? " is empty" : " is missing"));
                return pending->Finish(nullptr);
            }
            pending->atlasText = std::move(*atlasText);
            const std::vector<std::string> pages = PagePaths(atlasPath, pending->atlasText);
            // Set before the first page request, because a texture that answers at once is already
            // compared with it.
            pending->pageCount = pages.size();
            auto build = [pending] {
                pending->Finish(Build(pending->skeletonPath, pending->atlasPath, pending->skeletonText, pending->atlasText,
                                      pending->textures));
            };
            // Without pages no texture answer would ever come to start the build, so it runs
            // directly.
            if (pages.empty()) return build();
            for (const std::string& page : pages) {
                // The textures are stored in order of arrival, not page order, so the name is what
                // ties one to its page.
                const std::string name = sp::Atlas::TextureNameOf(page);
                TextureLoader::Load(page, [pending, name, build](TextureLoader::TexturePtr texture) {
                    if (pending->done) return;
                    if (!texture) texture = platform::Texture2D::Create(2, 2, platform::TextureFormat::ARGB32, false);
                    texture->SetName(name);
                    pending->textures.push_back(std::move(texture));
                    if (pending->textures.size() == pending->pageCount) build();
                });
            }
        });
    });
}

// Holds the loader weakly, so a load in flight does not keep it alive. `onComplete` runs in either
// case, also after a failure, which leaves `asset` empty.
void SpineSkeletonLoader::Load(const std::vector<std::string>& paths, std::function<void()> onComplete) {
    std::weak_ptr<ResourceLoader> self = weak_from_this();
    Load(paths, [self, onComplete = std::move(onComplete)](std::shared_ptr<sp::SkeletonData> data) {
        if (auto me = std::static_pointer_cast<SpineSkeletonLoader>(self.lock())) me->asset = std::move(data);
        if (onComplete) onComplete();
    });
}

// Gives back each page's texture before clearing it from the material, as the material is where
// the texture is found. Resetting `asset` at the end makes a second call do nothing.
void SpineSkeletonLoader::Release() {
    if (!asset) return;
    for (const auto& atlas : asset->atlases) {
        if (!atlas) continue;
        for (const auto& material : atlas->materials()) {
            if (!material) continue;
            if (auto texture = std::dynamic_pointer_cast<platform::Texture2D>(material->mainTexture()))
                TextureLoader::Release(texture);
            material->SetMainTexture(nullptr);
        }
    }
    asset.reset();
}

}  // namespace player
