#pragma once

#include <functional>
#include <string>

#include "engine/EngineModule.h"
#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/graphics/Camera.h"
#include "platform/ui/Canvas.h"
#include "ui/dialogs/GameModalUI.h"
#include "ui/story/BacklogUI.h"
#include "ui/story/GameTextUI.h"
#include "ui/story/QuestionUI.h"

namespace player {

// The story screen's user interface under one behaviour: the text box, the choice panel, the dialogs and
// the backlog, on a canvas placed in front of its own camera, which draws over the scene camera. The
// canvas is fitted to the screen (and again whenever the screen changes size), and to a render texture
// while the view is drawn into one for a scene transition, after which its fit to the screen is put back
// exactly, so the screen looks the same before and after a capture.
class GameUIView : public platform::Behaviour, public IRenderView {
public:
    GameUIView();
    ~GameUIView() override;
    GameUIView(const GameUIView& o);
    platform::Component* Clone(platform::Object& target) const override { return target.AddComponent<GameUIView>(*this); }
    void RemapReferences(const platform::CloneMap& map) override;

    // The view made last; null once it is destroyed.
    static GameUIView* instance() { return instance_.get(); }

    platform::Ref<platform::Camera> _camera;
    platform::Ref<GameTextUI> _textBox;
    platform::Ref<QuestionUI> _questions;
    platform::Ref<GameModalUI> _modal;
    platform::Ref<BacklogUI> _backlog;
    platform::Ref<platform::ui::Canvas> _canvas;
    // Raised when the backlog should open (true) or has closed (false).
    std::function<void(bool)> OnBacklogVisible;

    int GetRenderDepth() override;
    // Draws the UI once into the target, its line complete; none does nothing.
    void SetRenderTarget(platform::RenderTexture* target) override;
    void SetVisible(bool visible) override;
    void SetJapanese(bool on);
    void ShowBacklog(const std::string& text);
    void HideBacklog();
    // The backlog button.
    void OnBacklogBtn();
    // Sizes and scales the canvas so the camera's view of a width × height target shows all of it.
    void FitCanvasToTarget(int width, int height);

protected:
    void LateUpdate() override;

private:
    void Raise(bool visible) {
        if (auto handler = OnBacklogVisible) handler(visible);
    }
    void FitToScreen();

    static platform::Ref<GameUIView> instance_;
    int fittedWidth_ = 0, fittedHeight_ = 0;
};

}  // namespace player
