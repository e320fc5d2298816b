/*
 * Keeps the current translation table and the registered labels in one shared state and rewrites
 * the labels whenever a table is installed. Both SetI18N forms end in the same path: convert the
 * texts, swap the table in, drop dead labels, then set each remaining label through GetText.
 */
#include "text/I18N.h"

#include "platform/ui/Text.h"

namespace player {

namespace {

// Only the two characters backslash and n are replaced; a backslash before anything else, or at
// the very end, is copied as it is.
std::string WithLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out.push_back('\n');
            ++i;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

I18N::State& I18N::state() {
    static State s;
    return s;
}

void I18N::SetI18N(const Table& table) {
    State& s = state();
    std::map<std::string, std::optional<std::string>> translations;
    for (const auto& [key, value] : table)
        translations.emplace(key, value ? std::optional<std::string>(WithLineBreaks(*value)) : std::nullopt);
    s.translations = std::move(translations);
    // A label destroyed with its screen is dropped, never written to.
    std::erase_if(s.registeredTexts, [](const RegisteredText& r) { return !r.textElement; });
    // The loop walks a copy, so it stays valid even if setting a text leads to a change in the
    // registered list.
    auto entries = s.registeredTexts;
    for (const RegisteredText& r : entries)
        if (platform::ui::Text* t = r.textElement.get()) t->SetText(GetText(r.i18n));
}

void I18N::SetI18N(const OrderedMap<std::string, std::string>& table) {
    Table t;
    for (const auto& [key, value] : table) t.emplace(key, value);
    SetI18N(t);
}

std::string I18N::GetText(const I18N* i18n) {
    if (!i18n || !i18n->textKey_) return {};
    const State& s = state();
    if (s.translations) {
        auto it = s.translations->find(*i18n->textKey_);
        // A key present with no value falls through to the key itself, although Has reports it as
        // present.
        if (it != s.translations->end() && it->second) return *it->second;
    }
    return *i18n->textKey_;
}

bool I18N::Has(const std::string& key) {
    const State& s = state();
    return s.translations && s.translations->count(key) != 0;
}

void I18N::Register(platform::ui::Text* textElement) {
    if (!textElement || textElement->destroyed()) return;
    // The key is read before SetText overwrites it, so the label must still show its key when it
    // is registered.
    I18N key(textElement->text());
    state().registeredTexts.push_back({textElement, key});
    textElement->SetText(GetText(key));
}

size_t I18N::registeredCount() { return state().registeredTexts.size(); }

void I18N::ResetForTests() {
    state().translations.reset();
    state().registeredTexts.clear();
}

}  // namespace player
