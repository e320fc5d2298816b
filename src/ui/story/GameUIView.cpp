/*
 * Holds the parts of the story screen together and keeps the canvas matched to what its camera
 * draws into. LateUpdate compares the screen size with the last fitted one and refits on a change,
 * while SetRenderTarget borrows the same fitting for a single draw and then restores the saved
 * offsets and scale. The backlog button only raises an event; whoever handles it supplies the text
 * through ShowBacklog, whose close callback raises the event again with false.
 */
#include "ui/story/GameUIView.h"

#include "platform/core/Screen.h"
#include "platform/services/Log.h"
#include "platform/ui/CanvasScaler.h"
#include "util/Numbers.h"

namespace player {

platform::Ref<GameUIView> GameUIView::instance_;

GameUIView::GameUIView() { instance_ = this; }

GameUIView::~GameUIView() = default;

// A clone takes over as the current instance. The backlog handler and the fitted size are not
// copied, so the clone starts without a listener and fits itself on its first LateUpdate.
GameUIView::GameUIView(const GameUIView& o)
    : Behaviour(o), _camera(o._camera), _textBox(o._textBox), _questions(o._questions), _modal(o._modal),
      _backlog(o._backlog), _canvas(o._canvas) {
    instance_ = this;
}

void GameUIView::RemapReferences(const platform::CloneMap& map) {
    map(_camera);
    map(_textBox);
    map(_questions);
    map(_modal);
    map(_backlog);
    map(_canvas);
}

int GameUIView::GetRenderDepth() {
    platform::Camera* camera = _camera.get();
    // The camera's depth is a float; the conversion clamps values outside the int range.
    return camera ? ToInt32Saturated(camera->depth()) : 0;
}

void GameUIView::SetRenderTarget(platform::RenderTexture* target) {
    platform::Camera* camera = _camera.get();
    if (!target || !camera) return;
    if (GameTextUI* box = _textBox.get()) box->CompleteText();  // the capture shows the whole line
    // The caller keeps the texture; the camera holds it only while it draws.
    camera->SetTargetTexture(std::shared_ptr<platform::RenderTexture>(target, [](platform::RenderTexture*) {}));
    // The screen's fit is put back exactly afterwards (fitting again would drift by rounding), so the
    // screen looks the same before and after a capture.
    platform::ui::Canvas* canvas = _canvas.get();
    // Saved before FitCanvasToTarget overwrites them; read any later, they would hold the target's
    // fit instead of the screen's.
    platform::ui::RectTransform* rect = canvas ? canvas->rectTransform() : nullptr;
    platform::Vector2 offsetMin = rect ? rect->offsetMin() : platform::Vector2{};
    platform::Vector2 offsetMax = rect ? rect->offsetMax() : platform::Vector2{};
    platform::Vector3 scale = canvas ? canvas->transform().localScale() : platform::Vector3{};
    FitCanvasToTarget(target->width(), target->height());
    camera->Render();
    // Released before returning, because the pointer given to the camera does not own the texture
    // and the caller may free it afterwards.
    camera->SetTargetTexture(nullptr);
    if (rect) {
        rect->SetOffsetMin(offsetMin);
        rect->SetOffsetMax(offsetMax);
        canvas->transform().SetLocalScale(scale);
    }
}

void GameUIView::SetVisible(bool visible) { object()->SetActive(visible); }

void GameUIView::SetJapanese(bool on) {
    if (GameTextUI* box = _textBox.get()) box->SetJapaneseLayout(on);
    if (QuestionUI* questions = _questions.get()) questions->japanese = on;
}

void GameUIView::ShowBacklog(const std::string& text) {
    BacklogUI* backlog = _backlog.get();
    if (!backlog) return;
    backlog->SetVisible(true);
    backlog->UpdateContent(text);
    // The callback holds a Ref instead of a bare `this`, so a backlog closed after the view is
    // destroyed raises nothing.
    platform::Ref<GameUIView> self(this);
    backlog->onClosed = [self] {
        if (self) self->Raise(false);
    };
}

void GameUIView::HideBacklog() {
    if (BacklogUI* backlog = _backlog.get()) backlog->SetVisible(false);
    Raise(false);
}

void GameUIView::OnBacklogBtn() { Raise(true); }

// In both supported modes the canvas is first sized in its own units, then scaled so that its
// height fills the camera's view. Non-positive sizes are refused, as the height is a divisor
// below.
void GameUIView::FitCanvasToTarget(int width, int height) {
    platform::ui::Canvas* canvas = _canvas.get();
    if (!canvas || width <= 0 || height <= 0) return;
    platform::ui::RectTransform* rect = canvas->rectTransform();
    platform::Vector2 pivot = rect->pivot();
    auto* scaler = canvas->GetComponent<platform::ui::CanvasScaler>();
    using Mode = platform::ui::CanvasScaler::ScaleMode;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    if (scaler && scaler->uiScaleMode() == Mode::ScaleWithScreenSize) {
        // As high as the reference, as wide as the target's proportions give, grown around the pivot.
        float refHeight = scaler->referenceResolution().y;
        platform::Rect size = rect->rect();
        // For a 1920 × 1080 target and a reference height of 720 the width becomes 1280. A rect
        // now 1000 wide has dx = 280, and with a pivot of 0.5 each side moves out by 140.
        float dx = w / h * refHeight - size.width;
        float dy = refHeight - size.height;
        rect->SetOffsetMin(rect->offsetMin() - platform::Vector2{dx * pivot.x, dy * pivot.y});
        rect->SetOffsetMax(rect->offsetMax() + platform::Vector2{dx * (1 - pivot.x), dy * (1 - pivot.y)});
        platform::Camera* camera = _camera.get();
        float ortho = camera ? camera->orthographicSize() : 5.0f;
        // An orthographic size is half the view's height, so size 5 and a 720 high canvas give 10
        // / 720, about 0.0139.
        float s = 2.0f * ortho / rect->rect().height;
        canvas->transform().SetLocalScale({s, s, s});
    } else if (scaler && scaler->uiScaleMode() != Mode::ConstantPixelSize) {
        platform::Log::Error("Canvas Scaler mode not supported.");
        return;
    } else {
        // With a scale factor of 2, k is 0.5 and a 1920 × 1080 target gives a 960 × 540 canvas;
        // the scale 10 / 540 makes it 10 units high. Without a scaler one unit is one pixel.
        float k = scaler ? 1.0f / scaler->scaleFactor() : 1.0f;
        rect->SetOffsetMin({-w * 0.5f * k, -h * 0.5f * k});
        rect->SetOffsetMax({w * 0.5f * k, h * 0.5f * k});
        float s = 10.0f / (k * h);
        canvas->transform().SetLocalScale({s, s, 0});
    }
}

void GameUIView::FitToScreen() {
    // The size is noted before fitting, so LateUpdate logs an unsupported scaler mode once per
    // screen size and not every frame.
    fittedWidth_ = platform::Screen::width();
    fittedHeight_ = platform::Screen::height();
    FitCanvasToTarget(fittedWidth_, fittedHeight_);
}

void GameUIView::LateUpdate() {
    if (platform::Screen::width() != fittedWidth_ || platform::Screen::height() != fittedHeight_) FitToScreen();
}

}  // namespace player
