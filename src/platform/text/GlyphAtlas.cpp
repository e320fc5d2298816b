/*
 * Draws glyphs on first request and keeps them in texture pages, so that a repeated request for
 * the same face, glyph and size costs one map lookup. Get renders the bitmap, has Place find a
 * rectangle and copies the coverage into that page, which stays marked dirty until Upload. Pages
 * are filled in shelves, rows of glyphs of similar height. Clear drops glyphs and pages together,
 * because the stored entries refer to pages by index, and raises the generation so that callers
 * can tell their copies are stale.
 */
#include "platform/text/GlyphAtlas.h"

#include <algorithm>

namespace platform {

GlyphAtlas& GlyphAtlas::Shared() {
    static GlyphAtlas* atlas = new GlyphAtlas();  // lives for the process, like the fonts
    return *atlas;
}

void GlyphAtlas::Clear() {
    glyphs_.clear();
    pages_.clear();
    ++generation_;
}

void GlyphAtlas::Upload() {
    for (Page& p : pages_)
        if (p.dirty) {
            p.texture->Apply(false, false);
            p.dirty = false;
        }
}

bool GlyphAtlas::PlaceOn(Page& page, int width, int height, int& x, int& y) {
    // The lowest shelf that is tall enough without wasting much, else a new shelf.
    Shelf* best = nullptr;
    // The upper limit keeps low glyphs off tall shelves: a glyph 12 high accepts shelves from 12
    // to 18 high (12 + 12 / 3 + 2).
    for (Shelf& s : page.shelves)
        if (s.height >= height && s.height <= height + height / 3 + 2 && s.x + width <= kPageSize)
            if (!best || s.height < best->height) best = &s;
    if (!best) {
        if (page.nextY + height > kPageSize) return false;
        page.shelves.push_back({page.nextY, height, 0});
        page.nextY += height;
        best = &page.shelves.back();
    }
    x = best->x;
    y = best->y;
    best->x += width;
    return true;
}

bool GlyphAtlas::Place(int width, int height, AtlasGlyph& out) {
    if (width > kPageSize || height > kPageSize) return false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (size_t i = 0; i < pages_.size(); ++i)
            if (PlaceOn(pages_[i], width, height, out.x, out.y)) {
                out.page = static_cast<int>(i);
                return true;
            }
        if (pages_.size() < static_cast<size_t>(kMaxPages)) {
            Page page;
            page.texture = Texture2D::Create(kPageSize, kPageSize, TextureFormat::Alpha8, false);
            page.texture->SetName("Glyph atlas " + std::to_string(pages_.size()));
            page.texture->SetWrapMode(TextureWrapMode::Clamp);
            pages_.push_back(std::move(page));
            continue;
        }
        Clear();  // full: start a new generation and place the glyph there
    }
    return false;
}

AtlasGlyph GlyphAtlas::Get(const FontFace& face, uint32_t glyph, int32_t size26_6) {
    Key key{face.id(), glyph, size26_6};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    AtlasGlyph g;
    int32_t drawSize = std::min(size26_6, kMaxGlyphSize * 64);
    // A request for 512 pixels per em is drawn at 256 and gets scale 2. The key holds the size
    // asked for, so each larger size still has its own entry.
    if (drawSize > 0 && drawSize < size26_6) g.scale = static_cast<float>(size26_6) / static_cast<float>(drawSize);
    GlyphBitmap bitmap;
    if (drawSize > 0 && face.Render(glyph, drawSize, bitmap) && bitmap.width > 0 && bitmap.height > 0) {
        int w = bitmap.width + 2 * kPadding, h = bitmap.height + 2 * kPadding;
        if (Place(w, h, g)) {
            Page& page = pages_[static_cast<size_t>(g.page)];
            // Pages are stored bottom row first; the bitmap comes top row first.
            std::vector<Color32> block(static_cast<size_t>(w) * h, Color32{255, 255, 255, 0});
            for (int row = 0; row < bitmap.height; ++row) {
                // For a bitmap 10 rows high the block has 12: bitmap row 0 lands in block row 10
                // and row 9 in block row 1, leaving an empty row at both edges.
                int dstRow = h - 1 - kPadding - row;
                for (int col = 0; col < bitmap.width; ++col)
                    block[static_cast<size_t>(dstRow) * w + kPadding + col].a =
                        bitmap.coverage[static_cast<size_t>(row) * bitmap.width + col];
            }
            page.texture->SetPixels32(g.x, g.y, w, h, block);
            page.dirty = true;
            // From here the entry covers the ink alone, without its padding.
            g.x += kPadding;
            g.y += kPadding;
            g.width = bitmap.width;
            g.height = bitmap.height;
            g.left = bitmap.left;
            g.top = bitmap.top;
        } else {
            g = AtlasGlyph{};
        }
    }
    // Inserted only after Place, which may clear the map. Glyphs without ink are stored too, with
    // page -1, so they are not rendered again.
    return glyphs_.emplace(key, g).first->second;
}

}  // namespace platform
