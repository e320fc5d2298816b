#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace player::base64 {

// Standard alphabet with padding.
std::string Encode(const uint8_t* data, size_t size);
std::string Encode(std::string_view bytes);
inline std::string Encode(const std::vector<uint8_t>& bytes) { return Encode(bytes.data(), bytes.size()); }

// Nothing for a text that is not well-formed Base64 (padding required; whitespace refused).
std::optional<std::vector<uint8_t>> Decode(std::string_view text);

}  // namespace player::base64
