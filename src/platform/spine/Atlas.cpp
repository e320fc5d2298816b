/*
 * Turns atlas text into pages and regions and works out where a region's points fall on its page.
 * The constructor walks the text line by line: a name opens a page or a region, and each key line
 * goes to ReadPageEntry or ReadRegionEntry, depending on what is open. Textures, materials and
 * size checks wait until the whole text is read, since defaults depend on which entries were
 * present. PackedUvs and OriginalUvs later divide by the page size, so they rely on those final
 * checks.
 */
#include "platform/spine/Atlas.h"

#include <charconv>
#include <cmath>

#include "platform/services/Log.h"
#include "platform/spine/SpineError.h"

namespace platform::spine {

namespace {

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.substr(b, e - b);
}

// "a, b, c" as its trimmed parts.
std::vector<std::string_view> Split(std::string_view s) {
    // Holds at least one part even for empty text, so the entry readers can use v[0] without
    // checking the size. "a,,b" gives three parts, the middle one empty.
    std::vector<std::string_view> parts;
    while (true) {
        size_t comma = s.find(',');
        parts.push_back(Trim(s.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
    }
    return parts;
}

[[noreturn]] void Fail(int line, const std::string& what) {
    throw SpineError("Atlas line " + std::to_string(line) + ": " + what);
}

// The whole text must be consumed: "12px" stops at the p and fails, as do an empty value and a
// number too large for int. A leading minus is accepted, so callers check the sign where it
// matters.
int ToInt(std::string_view text, int line) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) Fail(line, "not a whole number: " + std::string(text));
    return value;
}

float ToFloat(std::string_view text, int line) {
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", hence the extra finiteness test.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        Fail(line, "not a number: " + std::string(text));
    return value;
}

// The values of one entry, exactly `count` of them.
std::vector<std::string_view> Values(const std::vector<std::string_view>& values, size_t count, std::string_view key,
                                     int line) {
    if (values.size() != count)
        Fail(line, "\"" + std::string(key) + "\" needs " + std::to_string(count) + " values");
    return values;
}

FilterMode FilterOf(std::string_view name, int line) {
    if (name == "Nearest") return FilterMode::Point;
    if (name == "Linear") return FilterMode::Bilinear;
    // Only the first six characters count, so "MipMapLinearLinear" and every other mipmapped
    // variant give Trilinear. For a shorter name substr returns what there is.
    if (name.substr(0, 6) == "MipMap") return FilterMode::Trilinear;
    Fail(line, "unknown filter " + std::string(name));
}

void ReadPageEntry(AtlasPage& page, std::string_view key, const std::vector<std::string_view>& v, int line) {
    if (key == "size") {
        // The count is checked before s[1] is read; "size: 512" fails here instead of reading past
        // the end.
        auto s = Values(v, 2, key, line);
        page.width = ToInt(s[0], line);
        page.height = ToInt(s[1], line);
        if (page.width <= 0 || page.height <= 0) Fail(line, "page size must be positive");
    } else if (key == "format") {
        page.format = std::string(v[0]);
    } else if (key == "filter") {
        auto s = Values(v, 2, key, line);
        // The magnification filter decides between point and bilinear sampling; a mipmapped minification
        // filter asks for trilinear.
        FilterMode min = FilterOf(s[0], line), mag = FilterOf(s[1], line);
        // "Linear, Nearest" gives Point and "MipMapLinearLinear, Linear" gives Trilinear.
        page.filter = min == FilterMode::Trilinear ? FilterMode::Trilinear : mag;
    } else if (key == "repeat") {
        std::string_view r = v[0];
        if (r != "x" && r != "y" && r != "xy" && r != "none") Fail(line, "unknown repeat " + std::string(r));
        // The check above leaves four possible words, so looking for a letter is enough: "xy"
        // repeats both ways, and "none" contains neither letter and clamps both.
        page.wrapU = r.find('x') != std::string_view::npos ? TextureWrapMode::Repeat : TextureWrapMode::Clamp;
        page.wrapV = r.find('y') != std::string_view::npos ? TextureWrapMode::Repeat : TextureWrapMode::Clamp;
    } else if (key == "pma") {
        page.pma = v[0] == "true";
    }
    // Anything else (scale, future keys) does not change how the page is drawn.
}

// Covers both spellings of the format: bounds equals xy plus size, and offsets equals offset plus
// orig. hasOriginal is set only by the two keys that give an original size; the constructor fills
// in the packed size for the rest.
void ReadRegionEntry(AtlasRegion& r, bool& hasOriginal, std::string_view key, const std::vector<std::string_view>& v,
                     int line) {
    if (key == "bounds") {
        auto s = Values(v, 4, key, line);
        r.x = ToInt(s[0], line), r.y = ToInt(s[1], line), r.width = ToInt(s[2], line), r.height = ToInt(s[3], line);
    } else if (key == "xy") {
        auto s = Values(v, 2, key, line);
        r.x = ToInt(s[0], line), r.y = ToInt(s[1], line);
    } else if (key == "size") {
        auto s = Values(v, 2, key, line);
        r.width = ToInt(s[0], line), r.height = ToInt(s[1], line);
    } else if (key == "offsets") {
        auto s = Values(v, 4, key, line);
        r.offsetX = ToFloat(s[0], line), r.offsetY = ToFloat(s[1], line);
        r.originalWidth = ToFloat(s[2], line), r.originalHeight = ToFloat(s[3], line);
        hasOriginal = true;
    } else if (key == "offset") {
        auto s = Values(v, 2, key, line);
        r.offsetX = ToFloat(s[0], line), r.offsetY = ToFloat(s[1], line);
    } else if (key == "orig") {
        auto s = Values(v, 2, key, line);
        r.originalWidth = ToFloat(s[0], line), r.originalHeight = ToFloat(s[1], line);
        hasOriginal = true;
    } else if (key == "rotate") {
        std::string_view t = v[0];
        // Besides true and false, a number of degrees is accepted and brought into 0 to 359: -90
        // becomes 270 and 450 becomes 90. The quarter turn check after it matters because the
        // switches in MapRect and OriginalUvs treat any other angle as unturned.
        if (t == "true") r.degrees = 90;
        else if (t == "false") r.degrees = 0;
        else r.degrees = ((ToInt(t, line) % 360) + 360) % 360;
        if (r.degrees % 90 != 0) Fail(line, "regions turn by quarter turns only");
    } else if (key == "index") {
        r.index = ToInt(v[0], line);
    }
    // split, pad and custom values are not needed to draw the region.
}

// left and top are the corner of the area on the page, while w and h stay in the image's own
// orientation; at 90 and 270 degrees the area is therefore h wide and w tall.
UvMap MapRect(float left, float top, float w, float h, int degrees, float pageW, float pageH) {
    UvMap m;
    switch (degrees) {
        case 90:
            // The image's top left lands at the area's bottom left, its x axis runs up the page
            // and its y axis runs right. With left 10, top 20, w 30, h 40 on a 100 × 100 page, (0,
            // 0) maps to (0.1, 0.5), (1, 0) to (0.1, 0.2) and (0, 1) to (0.5, 0.5).
            m = {left / pageW, (top + w) / pageH, 0, h / pageW, -w / pageH, 0};
            break;
        case 180:
            m = {(left + w) / pageW, (top + h) / pageH, -w / pageW, 0, 0, -h / pageH};
            break;
        case 270:
            m = {(left + h) / pageW, top / pageH, 0, -h / pageW, w / pageH, 0};
            break;
        default:
            m = {left / pageW, top / pageH, w / pageW, 0, 0, h / pageH};
            break;
    }
    return m;
}

}  // namespace

UvMap AtlasRegion::PackedUvs() const {
    return MapRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height),
                   degrees, static_cast<float>(page->width), static_cast<float>(page->height));
}

UvMap AtlasRegion::OriginalUvs() const {
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    // The whitespace cut from the original image, as it lies on the page once turned: what is left of
    // and above the packed part there.
    float left = 0, top = 0;
    switch (degrees) {
        // Turned counter-clockwise, the image's top edge faces left on the page and its right edge
        // faces up, so the top whitespace becomes left and the right whitespace becomes top. An
        // original height of 50 with offsetY 4 and h 40 gives left 6.
        case 90: left = originalHeight - offsetY - h, top = originalWidth - offsetX - w; break;
        case 180: left = originalWidth - offsetX - w, top = offsetY; break;
        case 270: left = offsetY, top = offsetX; break;
        default: left = offsetX, top = originalHeight - offsetY - h; break;
    }
    // Moving back by the whitespace gives the corner the uncut image would have had. The result
    // may reach outside the packed part, or even the page, for points in the whitespace.
    return MapRect(static_cast<float>(x) - left, static_cast<float>(y) - top, originalWidth, originalHeight, degrees,
                   static_cast<float>(page->width), static_cast<float>(page->height));
}

std::string Atlas::TextureNameOf(std::string_view pageName) {
    size_t slash = pageName.find_last_of("/\\");
    if (slash != std::string_view::npos) pageName.remove_prefix(slash + 1);
    // Searched after the folders are gone, so a dot in a folder name does not count. Only the last
    // extension goes: "hero.min.png" becomes "hero.min".
    size_t dot = pageName.rfind('.');
    return std::string(dot == std::string_view::npos ? pageName : pageName.substr(0, dot));
}

Atlas::Atlas(std::string_view text, const std::vector<std::shared_ptr<Texture2D>>& textures,
             const std::shared_ptr<const Material>& materialTemplate) {
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    // Parallel to regions_, one flag per region, and read again in the final loop.
    std::vector<bool> hasOriginal;
    int lineNumber = 0;
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view raw = text.substr(0, eol);
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++lineNumber;
        // key and values below are views into this string and die with it at the end of the
        // iteration, so whatever is kept must be copied into a std::string.
        std::string cleaned;
        for (char c : raw)
            if (c != '\r') cleaned += c;
        std::string_view line = Trim(cleaned);
        if (line.empty()) {
            // A blank line closes the block, which makes the next name line a page instead of a
            // region. Several blank lines in a row do no harm.
            page = nullptr;
            region = nullptr;
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            if (!page) {
                // Pages are held by pointer so that their addresses stay valid as the vector
                // grows; the regions keep raw pointers to them.
                pages_.push_back(std::make_unique<AtlasPage>());
                page = pages_.back().get();
                page->name = std::string(line);
                page->textureName = TextureNameOf(line);
            } else {
                regions_.push_back(std::make_unique<AtlasRegion>());
                region = regions_.back().get();
                region->name = std::string(line);
                region->page = page;
                hasOriginal.push_back(false);
            }
            continue;
        }
        if (!page) Fail(lineNumber, "an entry before any page");
        std::string_view key = Trim(line.substr(0, colon));
        std::vector<std::string_view> values = Split(line.substr(colon + 1));
        // Once a region is open, entries belong to it, so a page's own entries must come before
        // its first region.
        if (region) {
            // An element of vector<bool> cannot bind to a bool reference, so the flag is copied
            // out and written back.
            bool has = hasOriginal.back();
            ReadRegionEntry(*region, has, key, values, lineNumber);
            hasOriginal.back() = has;
        } else {
            ReadPageEntry(*page, key, values, lineNumber);
        }
    }

    for (auto& p : pages_) {
        for (const auto& t : textures)
            if (t && t->name() == p->textureName) {
                p->texture = t;
                break;
            }
        if (p->texture) {
            // Applies when the text gave no size, as ReadPageEntry already rejects sizes that are
            // not positive. A page with neither a size nor a texture throws below.
            if (p->width <= 0 || p->height <= 0) p->width = p->texture->width(), p->height = p->texture->height();
            p->texture->SetFilterMode(p->filter);
            p->texture->SetWrapModeU(p->wrapU);
            p->texture->SetWrapModeV(p->wrapV);
        } else {
            Log::Warning("Spine atlas page " + p->name + " has no texture; its regions are not drawn");
        }
        if (p->width <= 0 || p->height <= 0) throw SpineError("Atlas page " + p->name + " has no size");
        // Each page needs its own copy because the name, texture and alpha setting below differ
        // per page. Without a template the material starts with a null shader.
        p->material = materialTemplate ? std::make_shared<Material>(*materialTemplate)
                                       : std::make_shared<Material>(std::shared_ptr<Shader>());
        p->material->SetName(p->textureName);
        p->material->SetMainTexture(p->texture);
        p->material->SetFloat(kStraightAlphaProperty, p->pma ? 0.0f : 1.0f);
    }
    for (size_t i = 0; i < regions_.size(); ++i) {
        AtlasRegion& r = *regions_[i];
        if (r.width < 0 || r.height < 0) throw SpineError("Atlas region " + r.name + " has a negative size");
        // Without an original size nothing counts as cut away, so the packed size stands in. A
        // region of zero width is accepted only if its text gives an original size, since the
        // check below refuses zero, by which RegionAttachment::Place would divide.
        if (!hasOriginal[i]) r.originalWidth = static_cast<float>(r.width), r.originalHeight = static_cast<float>(r.height);
        if (r.originalWidth <= 0 || r.originalHeight <= 0)
            throw SpineError("Atlas region " + r.name + " has no original size");
    }
}

// Searches linearly and compares names exactly, including case. The atlas owns the result, so the
// pointer must not outlive it.
const AtlasRegion* Atlas::FindRegion(std::string_view name) const {
    for (const auto& r : regions_)
        if (r->name == name) return r.get();
    return nullptr;
}

// The vector is new but the materials are shared: changing one changes what its page uses.
std::vector<std::shared_ptr<Material>> Atlas::materials() const {
    std::vector<std::shared_ptr<Material>> out;
    for (const auto& p : pages_) out.push_back(p->material);
    return out;
}

}  // namespace platform::spine
