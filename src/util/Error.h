#pragma once

#include <stdexcept>
#include <string>

namespace player {

// The one error type of the system; every failure it raises derives from it and carries its exact message.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace player
