/*
 * Keeps a running bracket depth and stops at the first opening bracket beyond the limit: with
 * limit 2, "[[]]" passes and "[[[" returns true at the third bracket.
 */
#include "platform/services/JsonNesting.h"

namespace platform {

bool JsonNestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return true;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return false;
}

}  // namespace platform
