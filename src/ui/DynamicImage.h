#pragma once

#include <memory>
#include <string>

#include "platform/core/Behaviour.h"
#include "platform/graphics/Texture.h"

namespace player {

// A UI image that loads its picture by name from the app's built-in resources when its object is shown and
// frees it when the object is hidden, so that large menu pictures cost memory only while visible. The
// picture goes to the UI image element on the same object (added when missing): a sprite over the whole
// texture, or the plain black texture while there is none. A picture that is not there shows black, holds
// nothing, and is tried again the next time the object is shown.
class DynamicImage : public platform::Behaviour {
public:
    std::string _path;        // the picture's name among the built-in resources
    bool _keepAspect = false;  // keep the picture's aspect ratio inside the element

    const std::shared_ptr<platform::Texture2D>& texture() const { return texture_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ApplyTexture(const std::shared_ptr<platform::Texture2D>& texture);

    std::shared_ptr<platform::Texture2D> texture_;
};

}  // namespace player
