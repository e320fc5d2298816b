/*
 * Builds the menu's controls from rectangles, images, texts and pictures drawn by code.
 * SlicedImage() and Picture() put a sprite on a rectangle, and the button, tab, slider and switch
 * makers stack such images and register them with the control component that drives them. The
 * order in which children are made matters, since a later sibling is drawn over an earlier one.
 * The icon functions use Pile() to lay copies of one picture into a new texture.
 */
#include "app/screens/MenuStyle.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/screens/UiArt.h"
#include "app/screens/UiKit.h"
#include "platform/core/Object.h"
#include "platform/graphics/RenderTexture.h"
#include "platform/graphics/Texture.h"

namespace player::app::style {

using namespace platform::ui;
using platform::Color;
using platform::Vector2;

// Sliced drawing keeps the sprite's corners at their size and stretches its edges and middle, so
// one small panel picture fits rectangles of many sizes. The borders for this come from the sprite
// itself.
Image* SlicedImage(RectTransform* rect, std::shared_ptr<platform::Sprite> sprite, Color color, bool raycastTarget) {
    Image* image = MakeImage(rect, color, raycastTarget);
    image->SetSprite(std::move(sprite));
    image->SetType(Image::Type::Sliced);
    return image;
}

// Never a raycast target, so an icon laid over a button leaves the tap to the button's face below.
Image* Picture(RectTransform* rect, std::shared_ptr<platform::Sprite> sprite, Color color) {
    Image* image = MakeImage(rect, color, false);
    image->SetSprite(std::move(sprite));
    return image;
}

std::shared_ptr<platform::Sprite> DialogFrame() { return art::Panel(96, 96, 34, kPanelTop, kPanelBottom, kFrame, 3); }

RectTransform* DialogView(const std::string& name, platform::Transform* host, Vector2 size) {
    RectTransform* view = MakeRect(name, host, size);
    SlicedImage(view, DialogFrame());
    return view;
}

std::shared_ptr<platform::Sprite> ButtonFace(Color top, Color bottom) {
    return art::Panel(64, 64, 22, top, bottom, {1, 1, 1, 0.25f}, 2);
}

// The key is written into the label as it stands; no translation is looked up here.
Button* LabelledButton(const std::string& name, platform::Transform* parent, Vector2 size, Vector2 position, Vector2 anchor,
                       const std::string& key, Color top, Color bottom, int fontSize) {
    RectTransform* rect = MakeRect(name, parent, size, position, anchor);
    auto* button = rect->object()->AddComponent<Button>();
    button->SetTargetGraphic(SlicedImage(rect, ButtonFace(top, bottom)));
    Text* text = MakeText(MakeStretched("Text", &rect->transform(), 16, 0, 16, 0), key, fontSize, kInk);
    text->SetResizeTextForBestFit(true);
    // Keeps the best-fit minimum from passing the maximum: size 38 may shrink to 22, while size 18
    // gives 18 for both.
    text->SetResizeTextMinSize(std::min(fontSize, 22));
    text->SetResizeTextMaxSize(fontSize);
    return button;
}

Button* PrimaryButton(const std::string& name, platform::Transform* parent, Vector2 size, Vector2 position, Vector2 anchor,
                      const std::string& key, int fontSize) {
    return LabelledButton(name, parent, size, position, anchor, key, {0.36f, 0.56f, 0.98f, 1}, {0.18f, 0.30f, 0.70f, 1},
                          fontSize);
}

Button* SecondaryButton(const std::string& name, platform::Transform* parent, Vector2 size, Vector2 position,
                        Vector2 anchor, const std::string& key, int fontSize) {
    return LabelledButton(name, parent, size, position, anchor, key, {0.30f, 0.31f, 0.40f, 1}, {0.17f, 0.18f, 0.25f, 1},
                          fontSize);
}

Button* IconButton(const std::string& name, platform::Transform* parent, Vector2 size, Vector2 position, Vector2 anchor,
                   std::shared_ptr<platform::Sprite> icon, Vector2 iconSize) {
    RectTransform* rect = MakeRect(name, parent, size, position, anchor);
    auto* button = rect->object()->AddComponent<Button>();
    button->SetTargetGraphic(SlicedImage(rect, ButtonFace({0.20f, 0.22f, 0.34f, 1}, {0.08f, 0.09f, 0.16f, 1})));
    Picture(MakeRect("Icon", &rect->transform(), iconSize), std::move(icon));
    return button;
}

// Offsets count from the anchor with y pointing up, so -64 and -64 lead left and down from the
// top-right corner; BackButton() mirrors this with a positive x.
Button* CloseButton(platform::Transform* frame) {
    return IconButton("CloseBtn", frame, {84, 84}, {-64, -64}, {1, 1}, art::Cross(34, 6, kInk), {34, 34});
}

Button* BackButton(platform::Transform* frame) {
    return IconButton("BackBtn", frame, {84, 84}, {64, -64}, {0, 1}, art::BackArrow(38, 6, kInk), {38, 38});
}

// `top` is a distance down from the frame's upper edge, hence the minus sign. A long text shrinks
// from 50 to no less than 28.
Text* Title(platform::Transform* frame, const std::string& key, float top) {
    Text* title = MakeText(MakeRect("Title", frame, {700, 90}, {0, -top}, {0.5f, 1}), key, 50, kGold);
    title->SetFontStyle(platform::FontStyle::Bold);
    title->SetResizeTextForBestFit(true);
    title->SetResizeTextMinSize(28);
    title->SetResizeTextMaxSize(50);
    return title;
}

Text* Label(RectTransform* rect, const std::string& text, int fontSize, Color color, platform::TextAnchor alignment) {
    Text* label = MakeText(rect, text, fontSize, color, alignment);
    label->SetResizeTextForBestFit(true);
    label->SetResizeTextMinSize(std::min(fontSize, 20));
    label->SetResizeTextMaxSize(fontSize);
    return label;
}

Slider* MakeSlider(RectTransform* rect) {
    auto* slider = rect->object()->AddComponent<Slider>();
    // The track leaves 26 units free above and below and the fill area 30, so the fill lies 4
    // units inside the track: in a rect 80 high they are 28 and 20 high.
    RectTransform* track = MakeStretched("Background", &rect->transform(), 0, 26, 0, 26);
    SlicedImage(track, art::Panel(32, 24, 11, {0.05f, 0.06f, 0.12f, 1}, {0.10f, 0.11f, 0.20f, 1}, {1, 1, 1, 0.18f}, 2));
    RectTransform* fillArea = MakeStretched("Fill Area", &rect->transform(), 4, 30, 4, 30);
    RectTransform* fill = MakeStretched("Fill", &fillArea->transform());
    SlicedImage(fill, art::Panel(24, 16, 7, kGold, {0.80f, 0.58f, 0.26f, 1}), kWhite, false);
    // The inset of 28 is half the knob's width of 56, so at 0 and at 1 the knob ends flush with
    // the slider's rect instead of sticking out.
    RectTransform* handleArea = MakeStretched("Handle Slide Area", &rect->transform(), 28, 0, 28, 0);
    RectTransform* handle = MakeRect("Handle", &handleArea->transform(), {56, 0});
    // Anchored over the full height of its area, the handle reads a height delta of 0 as "as high
    // as the area", while its width stays 56. Preserving the aspect then keeps the knob round at
    // any height.
    handle->SetAnchors({0, 0}, {0, 1});
    handle->SetSizeDelta({56, 0});
    Image* knob = Picture(handle, art::Disc(56, {0.96f, 0.93f, 0.86f, 1}, kFrame, 4));
    knob->SetPreserveAspect(true);
    slider->SetFillRect(fill);
    slider->SetHandleRect(handle);
    slider->SetTargetGraphic(knob);
    slider->SetMinValue(0);
    slider->SetMaxValue(1);
    return slider;
}

Toggle* MakeSwitch(RectTransform* rect) {
    auto* toggle = rect->object()->AddComponent<Toggle>();
    toggle->SetTargetGraphic(SlicedImage(rect, art::Panel(48, 48, 14, {0.05f, 0.06f, 0.12f, 1}, {0.10f, 0.11f, 0.20f, 1}, kFrame, 3)));
    RectTransform* mark = MakeStretched("Checkmark", &rect->transform(), 14, 14, 14, 14);
    toggle->SetGraphic(Picture(mark, art::Check(48, 7, kGold)));
    return toggle;
}

Toggle* MakeTab(const std::string& name, platform::Transform* parent, Vector2 size, Vector2 position,
                const std::string& key) {
    RectTransform* rect = MakeRect(name, parent, size, position);
    auto* toggle = rect->object()->AddComponent<Toggle>();
    toggle->SetTargetGraphic(SlicedImage(rect, ButtonFace({0.20f, 0.22f, 0.34f, 1}, {0.08f, 0.09f, 0.16f, 1})));
    // Made before the label, so the bright face covers the dim one but not the text. It is no
    // raycast target, which leaves taps to the dim face beneath.
    RectTransform* on = MakeStretched("On", &rect->transform());
    toggle->SetGraphic(SlicedImage(on, ButtonFace({0.95f, 0.74f, 0.34f, 1}, {0.70f, 0.46f, 0.14f, 1}), kWhite, false));
    Text* label = Label(MakeStretched("Text", &rect->transform(), 12, 0, 12, 0), key, 36);
    label->SetFontStyle(platform::FontStyle::Bold);
    return toggle;
}

namespace {

// Several copies of one picture side by side and overlapping, in one sprite of `width` × `height`.
std::shared_ptr<platform::Sprite> Pile(const std::shared_ptr<platform::Sprite>& one, int count, int width, int height) {
    // The offset table has rows for one to three copies only; another count would index outside
    // it.
    count = std::clamp(count, 1, 3);
    // The whole texture is copied, not the sprite's own rectangle, so the picture must fill its
    // texture, which must be a Texture2D.
    auto src = std::static_pointer_cast<platform::Texture2D>(one->texture());
    auto texture = platform::Texture2D::Create(width, height);
    std::vector<platform::Color32> out(static_cast<size_t>(width) * static_cast<size_t>(height), {0, 0, 0, 0});
    const int sw = src->width(), sh = src->height();
    const std::vector<platform::Color32> pixels = src->GetPixels32();
    // Back to front: the last copy, lowest and in the middle, covers the others.
    const int offsets[3][3][2] = {{{(width - sw) / 2, (height - sh) / 2}},
                                  {{width - sw, height - sh}, {0, 0}},
                                  {{0, height - sh}, {width - sw, height - sh}, {(width - sw) / 2, 0}}};
    // For a 92 × 56 source in 124 × 96 and a count of 3, the copies go to (0, 40), (32, 40) and
    // (16, 0).
    for (int k = 0; k < count; ++k) {
        int ox = offsets[count - 1][k][0], oy = offsets[count - 1][k][1];
        for (int y = 0; y < sh; ++y)
            for (int x = 0; x < sw; ++x) {
                int tx = x + ox, ty = y + oy;
                if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
                platform::Color32 s = pixels[static_cast<size_t>(y) * static_cast<size_t>(sw) + static_cast<size_t>(x)];
                platform::Color32& d = out[static_cast<size_t>(ty) * static_cast<size_t>(width) + static_cast<size_t>(tx)];
                // Source-over blending on colours not multiplied by alpha, hence the division by
                // oa. With both alphas at 0.5, 200 over 100 gives oa 0.75 and (100 + 25) / 0.75,
                // rounded to 167. Where both are transparent oa is 0, and mix returns 0 instead of
                // dividing.
                float a = s.a / 255.0f, da = d.a / 255.0f, oa = a + da * (1 - a);
                auto mix = [&](uint8_t sc, uint8_t dc) {
                    return oa <= 0 ? uint8_t{0}
                                   : static_cast<uint8_t>(std::lround((sc * a + dc * da * (1 - a)) / oa));
                };
                d = {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), static_cast<uint8_t>(std::lround(oa * 255))};
            }
    }
    texture->SetPixels32(out);
    texture->SetWrapMode(platform::TextureWrapMode::Clamp);
    texture->Apply(false);
    return platform::Sprite::Create(texture, {0, 0, static_cast<float>(width), static_cast<float>(height)}, {0.5f, 0.5f},
                                    100.0f, 0, platform::SpriteMeshType::FullRect);
}

}  // namespace

// A count of 0 or less also gives the single gem, which is drawn larger than those of a pile; 4 or
// more give the same picture as 3.
std::shared_ptr<platform::Sprite> RubyIcon(int count) {
    if (count <= 1) return art::Gem(96, kRuby);
    return Pile(art::Gem(72, kRuby), count, 120, 104);
}

std::shared_ptr<platform::Sprite> TicketIcon(int count) {
    if (count <= 1) return art::Ticket(112, 68, kTicket, {0.55f, 0.30f, 0.06f, 1});
    return Pile(art::Ticket(92, 56, kTicket, {0.55f, 0.30f, 0.06f, 1}), count, 124, 96);
}

}  // namespace player::app::style
