#pragma once

#include <string>
#include <string_view>

namespace player {

// Checks and small transforms on resource paths, shared by the providers that map paths onto a root.
class ResourcePaths {
public:
    // True when the path stays below whatever root it is joined to: not empty, not rooted, no NUL byte and
    // no ".." component (slashes and backslashes both count as separators, since archives made on other
    // systems use either).
    static bool IsSafeRelative(std::string_view path);

    // The platform's path join: `entry` unchanged when it is itself rooted, else `base` + "/" + `entry`.
    static std::string Join(std::string_view base, std::string_view entry);

    // Lower case by the Unicode simple case mapping (every code point on its own); ill-formed UTF-8 becomes
    // U+FFFD first. Used to match archive names without regard to case.
    static std::string ToLower(std::string_view text);
};

}  // namespace player
