/*
 * Turns a string into a mesh of glyph quads in the world, in two cached stages. The setters store
 * a value and mark the layout stale; layout() recomputes the lines and the anchor offset on demand
 * and marks the mesh stale in turn. Submit() rebuilds the mesh when the layout, the on-screen
 * scale, the subpixel position or the glyph atlas generation has changed, then hands the view one
 * draw item per atlas page. The caches are mutable members, so const calls fill them.
 */
#include "platform/text/TextMesh.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Object.h"
#include "platform/graphics/Shader.h"
#include "platform/text/GlyphAtlas.h"

namespace platform {

namespace {

// The material of mesh texts without one of their own: textured, tinted, straight alpha.
const std::shared_ptr<Material>& DefaultTextMaterial() {
    static const std::shared_ptr<Material> material = [] {
        auto m = Material::Create(Shader::Find(Shader::kSpritesDefault));
        m->SetName("Text-Default");
        return m;
    }();
    return material;
}

}  // namespace

TextMesh::TextMesh() : font_(Font::Default()) {}

// The cached layout and mesh are not copied: the copy starts with both marked stale and builds its
// own on first use.
TextMesh::TextMesh(const TextMesh& o)
    : Renderer(o),
      text_(o.text_),
      font_(o.font_),
      fontSize_(o.fontSize_),
      fontStyle_(o.fontStyle_),
      characterSize_(o.characterSize_),
      lineSpacing_(o.lineSpacing_),
      anchor_(o.anchor_),
      alignment_(o.alignment_),
      color_(o.color_),
      richText_(o.richText_) {}

Component* TextMesh::Clone(Object& target) const { return target.AddComponent<TextMesh>(*this); }

void TextMesh::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    Invalidate();
}
void TextMesh::SetFont(std::shared_ptr<Font> font) {
    font_ = font ? std::move(font) : Font::Default();
    Invalidate();
}
void TextMesh::SetFontSize(int size) {
    // A negative size becomes 0, for which layout() gives an empty layout and nothing is drawn.
    fontSize_ = std::max(0, size);
    Invalidate();
}
void TextMesh::SetFontStyle(FontStyle style) {
    fontStyle_ = style;
    Invalidate();
}
void TextMesh::SetCharacterSize(float size) {
    characterSize_ = size;
    Invalidate();
}
void TextMesh::SetLineSpacing(float spacing) {
    lineSpacing_ = spacing;
    Invalidate();
}
void TextMesh::SetAnchor(TextAnchor anchor) {
    anchor_ = anchor;
    Invalidate();
}
void TextMesh::SetAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    Invalidate();
}
void TextMesh::SetColor(Color color) {
    if (color == color_) return;
    color_ = color;
    Invalidate();
}
void TextMesh::SetRichText(bool on) {
    richText_ = on;
    Invalidate();
}

const TextLayout& TextMesh::layout() const {
    if (!layoutDirty_) return layout_;
    TextSettings s;
    s.font = font_;
    // With the default size 13 and character size 1 an em is 13 × 1 × 4 = 52 local units.
    s.fontSize = static_cast<float>(fontSize_) * characterSize_ * kUnitsPerPoint;
    s.fontStyle = fontStyle_;
    s.richText = richText_;
    s.color = color_;
    s.lineSpacing = lineSpacing_;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    // The box is made as wide as the text prefers, so centre and right alignment work within the
    // block itself. The measuring reads the settings above, so they have to be filled in first.
    s.extents = {PreferredWidth(text_, s), 0};
    int column = static_cast<int>(alignment_);
    s.alignment = column == 1 ? TextAnchor::LowerCenter : column == 2 ? TextAnchor::LowerRight : TextAnchor::LowerLeft;
    layout_ = s.fontSize > 0 ? LayoutText(text_, s) : TextLayout{};
    // The block, bottom at 0 in the layout, placed around the origin by the anchor.
    float w = s.extents.x, h = layout_.height;
    // Anchors count row by row, three to a row: value 5 is row 1, column 2, which for a 100 × 40
    // block gives the offset (-100, -20).
    int row = static_cast<int>(anchor_) / 3, col = static_cast<int>(anchor_) % 3;
    offset_.x = col == 0 ? 0.0f : col == 1 ? -w * 0.5f : -w;
    offset_.y = row == 0 ? -h : row == 1 ? -h * 0.5f : 0.0f;
    layoutDirty_ = false;
    // The mesh was made from the old layout, so it goes stale too; Submit() clears this flag after
    // rebuilding.
    builtDirty_ = true;
    return layout_;
}

Rect TextMesh::localRect() const {
    const TextLayout& l = layout();
    float w = 0;
    for (const TextLine& line : l.lines) w = std::max(w, line.width);
    // The lines' box: as wide as the widest line, placed where its lines are.
    float x0 = 0;
    if (!l.lines.empty()) {
        x0 = l.lines[0].x;
        for (const TextLine& line : l.lines) x0 = std::min(x0, line.x);
    }
    return {x0 + offset_.x, offset_.y, w, l.height};
}

Bounds TextMesh::bounds() const {
    Rect r = localRect();
    Bounds local = Bounds::FromMinMax({r.x, r.y, 0}, {r.xMax(), r.yMax(), 0});
    return TransformBounds(transform().localToWorldMatrix(), local);
}

void TextMesh::Submit(RenderView& view) const {
    // Has to come before offset_ and builtDirty_ are read, since it may change both.
    const TextLayout& l = layout();
    if (l.glyphs.empty()) return;
    Matrix4x4 toWorld = transform().localToWorldMatrix();
    // Screen pixels per local unit, upward.
    float halfH = std::fabs(view.settings().orthographicSize);
    // For a view 1080 pixels high with orthographic size 5 this is 1080 / 10 = 108 pixels per
    // world unit; a size of 0 gives 0 and ends at the check on k.
    float worldPixels = halfH > 0 ? static_cast<float>(view.pixelRect().height) / (2.0f * halfH) : 0.0f;
    Vector3 up = toWorld.MultiplyVector({0, 1, 0});
    float k = worldPixels * up.Length();
    // Written as a negated test so that NaN is refused along with zero.
    if (!(k > 0.0f) || !std::isfinite(k)) return;
    Vector3 origin = view.WorldToScreenPoint(toWorld.MultiplyPoint({offset_.x, offset_.y, 0}));
    // Of the origin's position, just the part below a whole pixel matters to the mesh: a move from
    // 100.25 to 103.25 keeps 0.25, and the mesh is reused.
    Vector2 fraction{origin.x - std::floor(origin.x), origin.y - std::floor(origin.y)};

    GlyphAtlas& atlas = GlyphAtlas::Shared();
    if (builtDirty_ || !built_.mesh || built_.pixelsPerUnit != k || !(built_.originFraction == fraction) ||
        built_.generation != atlas.generation()) {
        std::vector<GlyphQuad> quads;
        BuildGlyphQuads(l, k, fraction, quads);
        // Grouping by page gives each page a single run and so a single sub-mesh; the stable sort
        // keeps the layout order of glyphs within a page.
        std::stable_sort(quads.begin(), quads.end(), [](const GlyphQuad& a, const GlyphQuad& b) { return a.page < b.page; });
        std::vector<Vector3> v;
        std::vector<Vector2> uv;
        std::vector<Color> colors;
        std::vector<std::vector<uint16_t>> tris;
        built_.pages.clear();
        // 16-bit indices: at most 16384 glyphs per mesh; the rest of a huge text is not drawn.
        size_t count = std::min<size_t>(quads.size(), 16384);
        for (size_t i = 0; i < count; ++i) {
            const GlyphQuad& q = quads[i];
            if (built_.pages.empty() || built_.pages.back() != q.page) {
                built_.pages.push_back(q.page);
                tris.emplace_back();
            }
            auto base = static_cast<uint16_t>(v.size());
            float x0 = q.min.x + offset_.x, x1 = q.max.x + offset_.x, y0 = q.min.y + offset_.y, y1 = q.max.y + offset_.y;
            v.insert(v.end(), {{x0, y0, 0}, {x1, y0, 0}, {x0, y1, 0}, {x1, y1, 0}});
            uv.insert(uv.end(), {{q.uvMin.x, q.uvMin.y}, {q.uvMax.x, q.uvMin.y}, {q.uvMin.x, q.uvMax.y}, {q.uvMax.x, q.uvMax.y}});
            colors.insert(colors.end(), {q.color, q.color, q.color, q.color});
            tris.back().insert(tris.back().end(), {base, static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 1),
                                                   static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3),
                                                   static_cast<uint16_t>(base + 1)});
        }
        // A fresh mesh rather than an edited one: draw items from an earlier Submit(), for
        // instance for another camera, may still share the old one.
        auto mesh = Mesh::Create();
        mesh->SetVertices(v);
        mesh->SetUVs(uv);
        mesh->SetColors(colors);
        mesh->SetSubMeshCount(static_cast<int>(tris.size()));
        for (size_t s = 0; s < tris.size(); ++s) mesh->SetTriangles(tris[s], static_cast<int>(s));
        built_.mesh = mesh;
        built_.pixelsPerUnit = k;
        built_.originFraction = fraction;
        built_.generation = atlas.generation();
        builtDirty_ = false;
    }
    atlas.Upload();
    Bounds world = bounds();
    // The page each sub-mesh samples goes over the renderer's own properties, so the material stays
    // the one set on the renderer and every change to it shows.
    std::shared_ptr<const Material> material = sharedMaterial() ? sharedMaterial() : DefaultTextMaterial();
    for (size_t s = 0; s < built_.pages.size(); ++s) {
        DrawItem item = BaseItem();
        // Each item gets its own copy of the properties, so setting the page texture touches
        // neither the renderer's block nor the other items.
        auto block = std::make_shared<MaterialPropertyBlock>();
        if (propertyBlock()) *block = *propertyBlock();
        block->SetTexture(Material::MainTexId(), atlas.page(built_.pages[s]));
        item.properties = block;
        item.mesh = built_.mesh;
        item.subMesh = static_cast<int>(s);
        item.material = material;
        item.hasWorldBounds = true;
        item.worldBounds = world;
        view.Submit(std::move(item));
    }
}

}  // namespace platform
