/*
 * Checks how rectangles are computed from anchors, pivots, offsets, canvas scaling and layout
 * groups, with the expected numbers worked out by hand. Most tests change a property and read the
 * rectangle straight away, while those for layout groups ask for a rebuild first. The world canvas
 * test goes further, through a camera into a texture, and reads pixels back. Exact comparison is
 * used where the arithmetic has no rounding, and a tolerance elsewhere.
 */
#include <gtest/gtest.h>

#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/graphics/Camera.h"
#include "UiFixture.h"

namespace {

using namespace platform;
using namespace platform::ui;

class RectTransformTest : public UiTest {};

TEST_F(RectTransformTest, AnchorsPivotsAndOffsetsPlaceTheRectangle) {
    // A parent of 200 × 100 with its pivot at the centre: its rectangle is (-100, -50) to (100, 50).
    auto* parent = MakeRect("Parent", root(), {200, 100});
    // The rectangle is relative to the child's own pivot, and local is that pivot's place relative
    // to the parent's. The size is the parent's size times the anchor span, plus sizeDelta. In the
    // third case the anchor is the parent's upper-left corner (-100, 50), and adding (8, -4) gives
    // (-92, 46). In the last, anchors from 0.25 to 0.75 span 100 of 200 units, and the pivot (1,
    // 1) lands on the upper-right of that span, (50, 50).
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Rect rect;
        Vector2 local;
    };
    const Case cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 20}, {-20, -10, 40, 20}, {0, 0}},
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 5}, {40, 20}, {0, 0, 40, 20}, {10, 5}},
        {{0, 1}, {0, 1}, {0, 1}, {8, -4}, {40, 20}, {0, -20, 40, 20}, {-92, 46}},
        {{1, 0}, {1, 0}, {1, 0}, {0, 0}, {40, 20}, {-40, 0, 40, 20}, {100, -50}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-100, -50, 200, 100}, {0, 0}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {5, 0}, {-20, -10}, {-90, -45, 180, 90}, {5, 0}},
        {{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 30}, {-100, 0, 200, 30}, {0, -40}},
        {{0.25f, 0}, {0.75f, 1}, {1, 1}, {0, 0}, {0, 0}, {-100, -100, 100, 100}, {50, 50}},
    };
    for (const Case& c : cases) {
        auto* rt = MakeRect("Child", parent->object(), {});
        rt->SetAnchors(c.anchorMin, c.anchorMax);
        rt->SetPivot(c.pivot);
        rt->SetAnchoredPosition(c.position);
        rt->SetSizeDelta(c.sizeDelta);
        EXPECT_EQ(rt->rect(), c.rect);
        EXPECT_EQ(rt->transform().localPosition().xy(), c.local);
        // The offsets describe the same corners.
        Vector2 lo = rt->offsetMin(), hi = rt->offsetMax();
        // Writing back the offsets just read must change nothing, which ties them to the same size
        // and position as the other properties.
        rt->SetOffsetMin(lo);
        rt->SetOffsetMax(hi);
        EXPECT_EQ(rt->rect(), c.rect);
        Destroy(rt->object());
    }
}

TEST_F(RectTransformTest, ChildrenFollowTheirParentAndEdgesInsetThem) {
    auto* parent = MakeRect("Parent", root(), {200, 100});
    auto* stretched = MakeRect("Stretched", parent->object(), {});
    stretched->Stretch();
    auto* corner = MakeRect("Corner", stretched->object(), {10, 10});
    corner->SetAnchors({1, 1}, {1, 1});
    parent->SetSizeDelta({300, 120});
    // The size of the parent changed after its children were made. The stretched child takes the
    // new size and the corner child moves to the new corner, two levels down.
    EXPECT_EQ(stretched->rect(), (Rect{-150, -60, 300, 120}));
    EXPECT_EQ(corner->transform().localPosition().xy(), (Vector2{150, 60}));

    corner->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 15, 30);
    EXPECT_EQ(corner->anchorMin().y, 1.0f);
    EXPECT_EQ(corner->rect().height, 30.0f);
    // The parent's top edge is at 60, the inset takes 15, and another 15 is half the height of 30,
    // since the pivot is in the middle.
    EXPECT_FLOAT_EQ(corner->transform().localPosition().y, 60 - 15 - 15);
    corner->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50);
    EXPECT_EQ(corner->rect().width, 50.0f);
    // Offsets are measured from the anchors at the parent's corners, so the width is 300 - 10 - 10
    // and the height 120 - 10 - 20.
    stretched->SetOffsetMin({10, 10});
    stretched->SetOffsetMax({-10, -20});
    EXPECT_EQ(stretched->rect().width, 280.0f);
    EXPECT_EQ(stretched->rect().height, 90.0f);
}

TEST_F(RectTransformTest, ScalerFactors) {
    auto* scaler = root()->AddComponent<CanvasScaler>();
    using M = CanvasScaler::ScaleMode;
    using S = CanvasScaler::ScreenMatchMode;
    // With a reference of 1080 × 1920, a screen of 2160 × 1920 has ratios of 2 in width and 1 in
    // height. A weight of 0.5 blends them as powers, giving the square root of 2 and not 1.5;
    // Expand takes the smaller and Shrink the larger. Physical size divides the 420 dots per inch
    // by 72 points.
    struct Case {
        M mode;
        S match;
        float weight;
        float w, h;
        float expected;
    };
    const Case cases[] = {
        {M::ConstantPixelSize, S::MatchWidthOrHeight, 0, 400, 300, 1.5f},
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0, 540, 960, 0.5f},
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 1, 1080, 2400, 1.25f},
        {M::ScaleWithScreenSize, S::MatchWidthOrHeight, 0.5f, 2160, 1920, 1.41421356f},
        {M::ScaleWithScreenSize, S::Expand, 0, 2160, 1920, 1.0f},
        {M::ScaleWithScreenSize, S::Shrink, 0, 2160, 1920, 2.0f},
        {M::ConstantPhysicalSize, S::MatchWidthOrHeight, 0, 400, 300, 420.0f / 72.0f},
    };
    Screen::SetDpi(420);
    for (const Case& c : cases) {
        scaler->SetUiScaleMode(c.mode);
        // Set in every case, though it counts in the constant pixel mode alone: the other expected
        // values would be 1.5 times as large if it leaked into them.
        scaler->SetScaleFactor(1.5f);
        scaler->SetReferenceResolution({1080, 1920});
        scaler->SetScreenMatchMode(c.match);
        scaler->SetMatchWidthOrHeight(c.weight);
        EXPECT_NEAR(scaler->ComputeScaleFactor(c.w, c.h), c.expected, 1e-5) << static_cast<int>(c.mode);
    }
    // Over the screen, the canvas is the screen's size in canvas units.
    scaler->SetUiScaleMode(M::ConstantPixelSize);
    scaler->SetScaleFactor(2);
    canvas->UpdateLayout();
    // The screen is 400 pixels wide, so at a scale of 2 it holds 200 canvas units.
    EXPECT_EQ(canvas->rectTransform()->rect().width, 200.0f);
    EXPECT_EQ(canvas->scaleFactor(), 2.0f);
}

// A canvas in the world with a scale-with-screen-size scaler, fitted to a 1920 × 1080 capture as the game
// view does it: the canvas becomes 1920 × 1080 units, scaled by 2 × orthographic size / 1080, and fills
// the camera's view.
TEST_F(RectTransformTest, AWorldCanvasFittedToATargetFillsTheCameraView) {
    auto* camObject = Object::Create("UICamera");
    auto* camera = camObject->AddComponent<Camera>();
    camera->SetOrthographicSize(5);
    camera->transform().SetPosition({0, 0, -10});
    // Black behind a green fill makes a pixel the canvas does not cover show up as a mismatch.
    camera->SetBackgroundColor({0, 0, 0, 1});
    auto* o = Object::Create("GameCanvas");
    auto* world = o->AddComponent<Canvas>();
    world->SetRenderMode(RenderMode::WorldSpace);
    auto* scaler = o->AddComponent<CanvasScaler>();
    scaler->SetUiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1920, 1080});
    auto* rect = world->rectTransform();
    rect->SetSizeDelta({1080, 1920});
    auto* fill = MakeRect("Fill", o, {});
    fill->Stretch();
    fill->object()->AddComponent<Image>()->SetColor({0, 1, 0, 1});

    const int width = 1920, height = 1080;
    float refHeight = scaler->referenceResolution().y;
    Vector2 size{rect->rect().width, rect->rect().height};
    Vector2 pivot = rect->pivot();
    // The cast keeps the division from being one of integers, where 1920 / 1080 would be 1 and dx
    // would come out as 0. Here dx is 1920 - 1080 = 840 and dy is 1080 - 1920 = -840. Size and
    // pivot are read beforehand because the next two calls change the rectangle.
    float dx = static_cast<float>(width) / height * refHeight - size.x, dy = refHeight - size.y;
    // Each side moves by its share of the difference according to the pivot, so the pivot itself
    // stays in place and the canvas remains centred before the camera.
    rect->SetOffsetMin(rect->offsetMin() - Vector2{dx * pivot.x, dy * pivot.y});
    rect->SetOffsetMax(rect->offsetMax() + Vector2{dx * (1 - pivot.x), dy * (1 - pivot.y)});
    // Must follow the resize, as it uses the new height: 10 world units of view over 1080 canvas
    // units. The old height of 1920 would make the canvas too small for the view.
    float s = 2 * camera->orthographicSize() / rect->rect().height;
    o->transform().SetLocalScale({s, s, s});
    EXPECT_EQ(rect->rect().width, 1920.0f);
    EXPECT_EQ(rect->rect().height, 1080.0f);

    auto target = RenderTexture::Create(width, height);
    camera->SetTargetTexture(target);
    camera->Render();
    // The four corners show that the canvas reaches the edges of the view on all sides; the centre
    // shows that it is filled.
    for (auto [x, y] : {std::pair{0, 0}, {width - 1, 0}, {0, height - 1}, {width - 1, height - 1}, {960, 540}})
        EXPECT_EQ(target->GetPixel(x, y), (Color32{0, 255, 0, 255})) << x << "," << y;
}

TEST_F(RectTransformTest, GroupsAndFittersLayOutTheirChildren) {
    auto* column = MakeRect("Column", root(), {200, 300});
    auto* group = column->object()->AddComponent<VerticalLayoutGroup>();
    group->SetPadding({10, 20, 5, 15});
    group->SetSpacing(4);
    // With expansion on, the spare height of the column would be shared out and the rows would no
    // longer have their preferred 30 and 50 units.
    group->SetChildForceExpandHeight(false);
    group->SetChildForceExpandWidth(true);
    std::vector<RectTransform*> rows;
    for (float h : {30.0f, 50.0f}) {
        auto* row = MakeRect("Row", column->object(), {});
        row->object()->AddComponent<LayoutElement>()->SetPreferredHeight(h);
        rows.push_back(row);
    }
    auto* label = MakeRect("Label", column->object(), {});
    auto* text = label->object()->AddComponent<Text>();
    text->SetText("A line that is long enough to wrap onto two lines here");
    text->SetFontSize(16);
    LayoutRebuilder::ForceRebuildLayoutImmediate(column);
    // Rows stretch across the padding and stand one below the other from the top.
    EXPECT_EQ(rows[0]->rect().width, 170.0f);
    EXPECT_EQ(rows[0]->rect().height, 30.0f);
    // The column's top is at 150. The top padding takes 5, and half the row's height, 15, leads to
    // its centre. The second row also passes the first row's 30 and the spacing of 4.
    EXPECT_FLOAT_EQ(rows[0]->transform().localPosition().y, 150 - 5 - 15);
    EXPECT_FLOAT_EQ(rows[1]->transform().localPosition().y, 150 - 5 - 30 - 4 - 25);
    EXPECT_FLOAT_EQ(rows[0]->transform().localPosition().x, -100 + 10 + 85);
    // The label takes the height its text needs at the width it was given.
    EXPECT_EQ(label->rect().width, 170.0f);
    EXPECT_FLOAT_EQ(label->rect().height, text->preferredHeight());
    // More than one and a half lines high means the text did wrap, so its height was measured at
    // the 170 units left by the padding and not at its unwrapped width.
    EXPECT_GT(text->preferredHeight(), text->font()->LineHeight(16) * 1.5f);
    EXPECT_FLOAT_EQ(group->preferredHeight(), 5 + 30 + 4 + 50 + 4 + text->preferredHeight() + 15);

    // A fitter makes a plate as wide as its text plus the group's padding.
    auto* plate = MakeRect("Plate", root(), {10, 40});
    auto* row = plate->object()->AddComponent<HorizontalLayoutGroup>();
    row->SetPadding({12, 12, 0, 0});
    auto* fitter = plate->object()->AddComponent<ContentSizeFitter>();
    fitter->SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    auto* name = MakeRect("Name", plate->object(), {})->object()->AddComponent<Text>();
    name->SetText("Speaker");
    name->SetFontSize(20);
    LayoutRebuilder::ForceRebuildLayoutImmediate(plate);
    EXPECT_FLOAT_EQ(plate->rect().width, name->preferredWidth() + 24);
    // The fitter has to be off before the width is set by hand; otherwise the rebuild would bring
    // it back to the text's width plus 24.
    fitter->SetEnabled(false);
    plate->SetSizeDelta({300, 40});
    LayoutRebuilder::ForceRebuildLayoutImmediate(plate);
    EXPECT_EQ(plate->rect().width, 300.0f);
}

}  // namespace
