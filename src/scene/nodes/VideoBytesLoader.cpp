/*
 * Fills `asset` with a video source, either the bytes read through the resource provider or a path
 * to the file. VideoFileLoader tries the path first and falls back to LoadBytes, so a user of the
 * source has to handle both forms.
 */
#include "scene/nodes/VideoBytesLoader.h"

#include <memory>

#include "storage/resources/ResourceProvider.h"

namespace player {

void VideoBytesLoader::Load(const std::vector<std::string>& paths, std::function<void()> onComplete) {
    // Only the first path is used; an empty list becomes an empty name.
    LoadBytes(paths.empty() ? std::string() : paths[0], std::move(onComplete));
}

void VideoBytesLoader::LoadBytes(const std::string& name, std::function<void()> onComplete) {
    // Held weakly, so a request in flight does not keep the loader alive.
    std::weak_ptr<ResourceLoader> self = weak_from_this();
    ResourceProvider::LoadData(name, ResourceProvider::DataCallback(
                                         [self, onComplete = std::move(onComplete)](std::optional<platform::Bytes> data) {
                                             auto me = std::static_pointer_cast<VideoBytesLoader>(self.lock());
                                             // Without data, `asset` stays as it was, and
                                             // `onComplete` still runs; completion alone does not
                                             // mean success.
                                             if (me && data) {
                                                 auto source = std::make_shared<VideoSource>();
                                                 source->data = std::make_shared<const platform::Bytes>(std::move(*data));
                                                 me->asset = std::move(source);
                                             }
                                             if (onComplete) onComplete();
                                         }));
}

void VideoFileLoader::Load(const std::vector<std::string>& paths, std::function<void()> onComplete) {
    const std::string name = paths.empty() ? std::string() : paths[0];
    std::optional<std::string> location;
    // When a non-empty location is found, no bytes are read and `onComplete` runs before Load
    // returns.
    if (!name.empty() && ResourceProvider::ResolvePath(name, location) && location && !location->empty()) {
        auto source = std::make_shared<VideoSource>();
        source->path = std::move(location);
        asset = std::move(source);
        if (onComplete) onComplete();
        return;
    }
    LoadBytes(name, std::move(onComplete));
}

}  // namespace player
