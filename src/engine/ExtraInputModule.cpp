/*
 * Gives press handlers an identity that can be compared, which std::function lacks. Each
 * constructor stores the callable next to a typed copy of what names it, and equality reads that
 * copy instead of the callable. OnInput runs the module's current handler.
 */
#include "engine/ExtraInputModule.h"

namespace player {

ExtraInputCallback::ExtraInputCallback(Function function) : kind_(typeid(Function)) {
    if (!function) return;
    call_ = function;
    identity_ = std::make_shared<Function>(function);
    sameIdentity_ = [](const void* a, const void* b) {
        return *static_cast<const Function*>(a) == *static_cast<const Function*>(b);
    };
}

ExtraInputCallback::ExtraInputCallback(const void* owner, int key, std::function<bool(int, int, int, int)> function)
    : call_(std::move(function)), target_(owner), kind_(typeid(int)) {
    if (!call_) return;
    identity_ = std::make_shared<int>(key);
    sameIdentity_ = [](const void* a, const void* b) { return *static_cast<const int*>(a) == *static_cast<const int*>(b); };
}

bool ExtraInputCallback::operator()(int x, int y, int screenWidth, int screenHeight) const {
    return call_ ? call_(x, y, screenWidth, screenHeight) : false;
}

bool ExtraInputCallback::operator==(const ExtraInputCallback& other) const {
    // Empty callbacks equal each other and nothing else. They carry no sameIdentity_, so this test
    // has to come first.
    if (!call_ || !other.call_) return !call_ && !other.call_;
    // The kinds must match before sameIdentity_ runs, because it casts both identities to one
    // type.
    return target_ == other.target_ && kind_ == other.kind_ && sameIdentity_(identity_.get(), other.identity_.get());
}

bool ExtraInputModule::OnInput(int x, int y, int screenWidth, int screenHeight) {
    // A one-shot handler unregisters itself from inside this call; keep the callback alive meanwhile.
    ExtraInputCallback callback = onInput;
    return callback(x, y, screenWidth, screenHeight);
}

}  // namespace player
