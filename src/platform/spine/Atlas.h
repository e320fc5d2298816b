#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/Material.h"
#include "platform/graphics/Texture.h"

namespace platform::spine {

// Where a point of a region lands on its page: texture coordinates (v down, from the page's top, as the
// atlas counts) as an affine function of the point's fractions (qu across, qv down) of the region.
struct UvMap {
    float u0 = 0, v0 = 0;
    float uPerQu = 0, uPerQv = 0, vPerQu = 0, vPerQv = 0;
    void Map(float qu, float qv, float& u, float& v) const {
        u = u0 + uPerQu * qu + uPerQv * qv;
        v = v0 + vPerQu * qu + vPerQv * qv;
    }
};

struct AtlasPage {
    std::string name;         // the page line as written ("hero.png")
    std::string textureName;  // its file name without folders and extension: how its texture is found
    int width = 0, height = 0;
    std::string format;
    FilterMode filter = FilterMode::Bilinear;
    TextureWrapMode wrapU = TextureWrapMode::Clamp, wrapV = TextureWrapMode::Clamp;
    bool pma = false;  // colours premultiplied by alpha
    std::shared_ptr<Texture2D> texture;
    std::shared_ptr<Material> material;  // the page's own copy of the template
};

// One packed image. Its packed part (width × height, in the image's own orientation) sits at (x, y) from
// the page's top left, turned counter-clockwise by `degrees`; whitespace cut from the original image is
// described by the offsets (from its left and bottom) and the original size.
struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    int index = -1;
    int x = 0, y = 0, width = 0, height = 0;
    float offsetX = 0, offsetY = 0, originalWidth = 0, originalHeight = 0;
    int degrees = 0;  // 0, 90, 180 or 270

    // Texture coordinates of the packed part (for quads) and of the whole original image (for meshes,
    // whose coordinates are fractions of it).
    UvMap PackedUvs() const;
    UvMap OriginalUvs() const;
};

// The atlas text read into pages and regions, each page with its texture (matched by name) and its
// material, a copy of the template with the page texture and the page's alpha form.
//
// The atlas format: blocks separated by blank lines; a block begins with the page's image name and its
// "key: values" lines (size, format, filter, repeat, pma), then regions, each a name line followed by its
// own lines (bounds, offsets, rotate, index; or the older xy, size, orig, offset).
class Atlas {
public:
    // The material's float that tells the Spine shader to premultiply the page's texels itself.
    static constexpr const char* kStraightAlphaProperty = "_StraightAlphaInput";

    // Throws SpineError for text it cannot read. A page whose texture is not among `textures` is drawn
    // with none (transparent) and logged once.
    Atlas(std::string_view text, const std::vector<std::shared_ptr<Texture2D>>& textures,
          const std::shared_ptr<const Material>& materialTemplate);

    const std::vector<std::unique_ptr<AtlasPage>>& pages() const { return pages_; }
    const std::vector<std::unique_ptr<AtlasRegion>>& regions() const { return regions_; }
    // The first region of that name, or none.
    const AtlasRegion* FindRegion(std::string_view name) const;
    // The page materials in page order.
    std::vector<std::shared_ptr<Material>> materials() const;

    // The file name without folders and extension ("images/hero.png" → "hero").
    static std::string TextureNameOf(std::string_view pageName);

private:
    std::vector<std::unique_ptr<AtlasPage>> pages_;
    std::vector<std::unique_ptr<AtlasRegion>> regions_;
};

}  // namespace platform::spine
