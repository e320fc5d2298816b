#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/VirtualList.h"

namespace player {

// The backlog's list of display lines: the history cut at white space into lines of at most N characters
// (code points), N as many "T"s as fit in two thirds of the list's width, and only the lines on screen
// exist as items. The split gives the lines of the regular expression "\s*(.{1,N})(?=\s|$)" (Python's
// reading of \s, . and $), except that a run without white space longer than N, which the expression
// drops, is broken every N characters. An empty line stands between two entries of the history (its lines
// of text), so each reads apart from the next.
class DynamicVScrollText : public platform::ui::VirtualList {
public:
    DynamicVScrollText() = default;
    DynamicVScrollText(const DynamicVScrollText& o) : VirtualList(o), lines_(o.lines_), text_(o.text_) {}
    platform::Component* Clone(platform::Object& target) const override {
        return target.AddComponent<DynamicVScrollText>(*this);
    }

    void Load(const std::string& text);
    const std::vector<std::string>& lines() const { return lines_; }
    const std::string& text() const { return text_; }
    // N for this list: at least 1, the advance of "T" measured once from the item template's text.
    int CharactersPerLine();

    static std::vector<std::string> SplitLines(std::string_view text, int charactersPerLine);
    // White space as Python's \s reads it for text.
    static bool IsSpace(char32_t c);

    int ItemCount() const override { return static_cast<int>(lines_.size()); }

private:
    std::vector<std::string> lines_;
    std::string text_;
    int advance_ = 0;  // 0 until measured
};

// One recycled line of the list.
class DynamicScrollTextItem : public platform::Behaviour, public platform::ui::IVirtualListItem {
public:
    DynamicScrollTextItem() = default;
    DynamicScrollTextItem(const DynamicScrollTextItem& o) : Behaviour(o), _text(o._text) {}
    platform::Component* Clone(platform::Object& target) const override {
        return target.AddComponent<DynamicScrollTextItem>(*this);
    }
    void RemapReferences(const platform::CloneMap& map) override { map(_text); }

    platform::Ref<platform::ui::Text> _text;
    void UpdateItem(int index, platform::ui::VirtualList& list) override;
};

// The backlog panel: the history of the episode as a scrolling list, opened on the newest lines, with a
// close button. A text handed in before the panel first starts is shown once it does.
class BacklogUI : public platform::Behaviour {
public:
    static constexpr int kMaxStyleTags = 1024;

    BacklogUI() = default;
    BacklogUI(const BacklogUI& o) : Behaviour(o), _scrollView(o._scrollView), _scrollbar(o._scrollbar) {}
    platform::Component* Clone(platform::Object& target) const override { return target.AddComponent<BacklogUI>(*this); }
    void RemapReferences(const platform::CloneMap& map) override {
        map(_scrollView);
        map(_scrollbar);
    }

    platform::Ref<DynamicVScrollText> _scrollView;
    platform::Ref<platform::ui::Scrollbar> _scrollbar;  // 1 the top, 0 the bottom
    std::function<void()> onClosed;

    // Showing scrolls to the newest line; hiding runs onClosed.
    void SetVisible(bool visible);
    bool visible() const { return object()->activeSelf(); }
    void UpdateContent(const std::string& text);
    // The close button.
    void OnClose() { SetVisible(false); }

    // Bold, italic, size and colour markup removed (at most kMaxStyleTags tags looked at); other text in
    // angle brackets stays.
    static std::string StripStyleTags(const std::string& text);

protected:
    void Start() override;

private:
    platform::Routine ScrollToEnd();
    void FitFontSize();

    bool started_ = false;
    std::optional<std::string> pendingText_;
};

}  // namespace player
