#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "util/OrderedMap.h"

namespace platform::ui {
class Text;
}

namespace player {

// The one translation facility. A text the user sees is addressed by a key; I18N holds the current table,
// turns keys into display texts (an untranslated key shows as itself), and keeps the labels registered by
// the screens, which every new table re-translates at once, so a change of language refreshes open
// screens. One I18N object stands for one key. Class-level state; main thread only.
class I18N {
public:
    using Table = std::map<std::string, std::optional<std::string>>;

    explicit I18N(std::optional<std::string> textKey) : textKey_(std::move(textKey)) {}
    const std::optional<std::string>& textKey() const { return textKey_; }

    // Installs a copy of the table, with every backslash-n in its texts made a line break, and
    // re-translates the registered labels in the order they were registered. Labels that are gone are
    // dropped from the list.
    static void SetI18N(const Table& table);
    static void SetI18N(const OrderedMap<std::string, std::string>& table);
    // The key's text: the table's when it has one, else the key itself; the empty text for no key.
    static std::string GetText(const I18N* i18n);
    static std::string GetText(const I18N& i18n) { return GetText(&i18n); }
    // Whether the current table has the key; false while none is installed.
    static bool Has(const std::string& key);
    // Takes a label's current text as its key, shows its translation now and after every new table.
    // A null or destroyed label is ignored.
    static void Register(platform::ui::Text* textElement);

    static size_t registeredCount();
    static void ResetForTests();  // no table, no registered labels

private:
    struct RegisteredText;
    struct State;
    static State& state();

    std::optional<std::string> textKey_;
};

// A label to re-translate, with the key it showed when it was registered.
struct I18N::RegisteredText {
    platform::Ref<platform::ui::Text> textElement;
    I18N i18n;
};

struct I18N::State {
    std::optional<std::map<std::string, std::optional<std::string>>> translations;
    std::vector<RegisteredText> registeredTexts;
};

}  // namespace player
