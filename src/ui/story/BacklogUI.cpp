#include "ui/story/BacklogUI.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"
#include "platform/ui/Layout.h"
#include "util/Utf8.h"

namespace player {

// ---- DynamicVScrollText ----------------------------------------------------------------------------------

bool DynamicVScrollText::IsSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::vector<std::string> DynamicVScrollText::SplitLines(std::string_view text, int charactersPerLine) {
    const size_t n = static_cast<size_t>(std::max(1, charactersPerLine));
    std::vector<char32_t> c = utf8::ToCodePoints(text);
    auto piece = [&c](size_t from, size_t count) {
        std::string out;
        for (size_t i = from; i < from + count; ++i) utf8::Append(out, c[i]);
        return out;
    };
    std::vector<std::string> lines;
    size_t p = 0;
    while (true) {
        size_t q = p;
        while (q < c.size() && IsSpace(c[q])) ++q;  // white space before a line is skipped
        if (q == c.size()) {
            // Only white space is left. The expression then backs into it and takes its last character
            // that is not a line feed, if there is one, as a line of its own.
            for (size_t j = c.size(); j > p; --j)
                if (c[j - 1] != U'\n') {
                    lines.push_back(piece(j - 1, 1));
                    break;
                }
            break;
        }
        // As many characters as fit, up to a line feed, ending where white space or the end follows.
        size_t limit = 0;
        while (limit < n && q + limit < c.size() && c[q + limit] != U'\n') ++limit;
        size_t take = 0;
        for (size_t k = limit; k >= 1; --k)
            if (q + k == c.size() || IsSpace(c[q + k])) {
                take = k;
                break;
            }
        if (take == 0) take = limit;  // a run longer than the line is broken, not dropped
        lines.push_back(piece(q, take));
        p = q + take;
    }
    return lines;
}

int DynamicVScrollText::CharactersPerLine() {
    if (advance_ == 0) {
        advance_ = 1;  // a font without "T", or no template: one unit, never a division by zero
        if (platform::ui::RectTransform* tmpl = itemTemplate()) {
            auto texts = tmpl->object()->GetComponentsInChildren<platform::ui::Text>(true);
            if (!texts.empty()) {
                const platform::ui::Text& t = *texts.front();
                float a = t.font()->GetCharacterAdvance(U'T', static_cast<float>(t.fontSize()), t.fontStyle());
                if (std::isfinite(a) && a >= 1.0f) advance_ = static_cast<int>(std::lround(a));
            }
        }
    }
    auto* rect = GetComponent<platform::ui::RectTransform>();
    float width = rect ? rect->rect().width / 1.5f : 0.0f;
    int room = std::isfinite(width) && width > 0 ? static_cast<int>(std::min(width, 1e9f)) : 0;
    return std::max(1, room / advance_);
}

void DynamicVScrollText::Load(const std::string& text) {
    text_ = text;
    // Entry by entry (a line break always ends a line, so this cuts as the whole text would be cut), with
    // an empty line after each entry that has lines and before the next.
    const int n = CharactersPerLine();
    lines_.clear();
    std::string_view rest = text;
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view entry = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        std::vector<std::string> cut = SplitLines(entry, n);
        if (cut.empty()) continue;
        if (!lines_.empty()) lines_.emplace_back();
        lines_.insert(lines_.end(), std::make_move_iterator(cut.begin()), std::make_move_iterator(cut.end()));
    }
    SetItemCount(static_cast<int>(lines_.size()));
    Rebuild();
}

void DynamicScrollTextItem::UpdateItem(int index, platform::ui::VirtualList& list) {
    auto* scroll = dynamic_cast<DynamicVScrollText*>(&list);
    platform::ui::Text* text = _text.get();
    if (!scroll || !text || index < 0 || index >= static_cast<int>(scroll->lines().size())) return;
    const std::string& line = scroll->lines()[static_cast<size_t>(index)];
    if (text->text() != line) text->SetText(line);
}

// ---- BacklogUI -------------------------------------------------------------------------------------------

std::string BacklogUI::StripStyleTags(const std::string& source) {
    if (source.empty()) return source;
    std::string text = source;
    size_t from = 0;  // where the next "<" is looked for
    for (int tags = 0; tags < kMaxStyleTags; ++tags) {
        size_t open = text.find('<', from);
        if (open == std::string::npos) break;
        size_t close = text.find('>', open + 1);
        if (close == std::string::npos) break;
        size_t nameStart = open + 1;
        if (nameStart < close && text[nameStart] == '/') ++nameStart;
        std::string_view name(text.data() + nameStart, close - nameStart);
        auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f' || ch == '\v'; };
        while (!name.empty() && space(name.front())) name.remove_prefix(1);
        while (!name.empty() && space(name.back())) name.remove_suffix(1);
        bool style = name == "i" || name == "b" || name.starts_with("size") || name.starts_with("color");
        if (style) {
            text.erase(open, close - open + 1);
            from = open;  // the text that moved into the tag's place is searched too
        } else {
            from = close + 1;
        }
    }
    return text;
}

void BacklogUI::Start() {
    started_ = true;
    if (pendingText_) {
        std::string text = std::move(*pendingText_);
        pendingText_.reset();
        UpdateContent(text);
    }
}

void BacklogUI::SetVisible(bool visible) {
    object()->SetActive(visible);
    if (visible) {
        StartRoutine(ScrollToEnd());
    } else if (auto closed = onClosed) {
        closed();
    }
}

void BacklogUI::UpdateContent(const std::string& text) {
    if (!started_) {
        pendingText_ = text;
        return;
    }
    DynamicVScrollText* list = _scrollView.get();
    if (!list) return;
    list->Load(StripStyleTags(text));
    if (isActiveAndEnabled()) StartRoutine(ScrollToEnd());
    FitFontSize();
}

platform::Routine BacklogUI::ScrollToEnd() {
    // Laid out from the top first, then showing the newest lines at the bottom.
    if (platform::ui::Scrollbar* bar = _scrollbar.get()) bar->SetValue(1);
    co_await platform::Wait::NextFrame();
    if (platform::ui::Scrollbar* bar = _scrollbar.get()) bar->SetValue(0);
}

void BacklogUI::FitFontSize() {
    DynamicVScrollText* list = _scrollView.get();
    if (!list) return;
    std::vector<platform::ui::Text*> texts = list->GetComponentsInChildren<platform::ui::Text>();
    if (texts.empty()) return;
    platform::ui::Canvas::ForceUpdateCanvases();
    // The largest size at which every shown line fits its width, shared by all of them.
    int size = texts.front()->resizeTextMaxSize();
    for (platform::ui::Text* t : texts) {
        if (t->text().empty()) continue;
        platform::ui::LayoutRebuilder::ForceRebuildLayoutImmediate(t->rectTransform());
        float width = t->rectTransform()->rect().width;
        for (int j = size; j >= t->resizeTextMinSize(); --j) {
            t->SetResizeTextForBestFit(false);
            t->SetFontSize(j);
            if (width > t->preferredWidth()) break;
        }
        size = std::min(size, t->fontSize());
    }
    for (platform::ui::Text* t : texts) t->SetFontSize(size);
    // Items made later, as the list scrolls, come from the template: they get the size too.
    if (platform::ui::RectTransform* tmpl = list->itemTemplate())
        for (platform::ui::Text* t : tmpl->object()->GetComponentsInChildren<platform::ui::Text>(true)) {
            t->SetResizeTextForBestFit(false);
            t->SetFontSize(size);
        }
}

}  // namespace player
