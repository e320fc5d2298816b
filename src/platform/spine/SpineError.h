#pragma once

#include <stdexcept>
#include <string>

namespace platform::spine {

// What the Spine runtime raises for data it cannot use (malformed or unsupported skeleton and atlas text)
// and for calls it refuses.
class SpineError : public std::runtime_error {
public:
    explicit SpineError(const std::string& message) : std::runtime_error(message) {}
};

// A call with an argument the runtime refuses (a track index out of range, an unknown name).
class SpineArgumentError : public SpineError {
public:
    explicit SpineArgumentError(const std::string& message) : SpineError(message) {}
};

}  // namespace platform::spine
