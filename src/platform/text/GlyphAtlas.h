#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/graphics/Texture.h"
#include "platform/text/FontFace.h"

namespace platform {

// Where one drawn glyph lies in the atlas: a rectangle of a page (texture pixels, bottom row first) and
// its bearing in pixels of the size it was drawn at. A glyph without ink (a space) has no page.
struct AtlasGlyph {
    int page = -1;
    int x = 0, y = 0, width = 0, height = 0;
    int left = 0, top = 0;
    float scale = 1.0f;  // drawn smaller than asked (above kMaxGlyphSize): the quad is this much larger
};

// Every glyph drawn so far, each at the pixel size it is shown at, packed into shelves of a few Alpha8
// pages. When the pages are full the atlas starts over (a new generation); text that keeps quads must
// rebuild them when the generation changes. Main thread only.
class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;
    static constexpr int kMaxPages = 8;
    static constexpr int kMaxGlyphSize = 256;  // pixels per em drawn at most; larger text is scaled up
    static constexpr int kPadding = 1;         // empty texels around each glyph, so filtering stays inside

    static GlyphAtlas& Shared();

    // The glyph at a size in 26.6 pixels per em, drawn into a page on first use.
    AtlasGlyph Get(const FontFace& face, uint32_t glyph, int32_t size26_6);

    // A page's texture; none for an index that is not a page (of an older generation).
    std::shared_ptr<Texture2D> page(int index) const {
        return index >= 0 && static_cast<size_t>(index) < pages_.size() ? pages_[static_cast<size_t>(index)].texture : nullptr;
    }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    uint64_t generation() const { return generation_; }
    size_t glyphCount() const { return glyphs_.size(); }

    // Uploads the pages that got new glyphs; call before drawing quads that use them.
    void Upload();
    // Drops every glyph and page (a new generation).
    void Clear();

private:
    struct Key {
        uint64_t face;
        uint32_t glyph;
        int32_t size;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            uint64_t h = k.face * 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(k.glyph) << 32 | static_cast<uint32_t>(k.size));
            return static_cast<size_t>(h ^ (h >> 29));
        }
    };
    struct Shelf {
        int y, height, x;
    };
    struct Page {
        std::shared_ptr<Texture2D> texture;
        std::vector<Shelf> shelves;
        int nextY = 0;
        bool dirty = false;
    };
    bool Place(int width, int height, AtlasGlyph& out);
    bool PlaceOn(Page& page, int width, int height, int& x, int& y);

    std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs_;
    std::vector<Page> pages_;
    uint64_t generation_ = 1;
};

}  // namespace platform
