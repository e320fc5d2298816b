#pragma once

// Encoding and decoding API records by their stored names, as the peers name them.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/RecordJson.h"
#include "wire/ResolverChain.h"

namespace player::api_test {

inline WireBuffer FromHex(std::string_view hex) {
    WireBuffer out;
    std::string digits;
    for (char c : hex)
        if (c != ' ') digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string ToHex(const WireBuffer& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

inline const RecordInfo& RecordNamed(std::string_view storedName) {
    const RecordInfo* info = RecordRegistry::Find(storedName);
    if (!info || !info->wire) throw std::runtime_error("no wire record " + std::string(storedName));
    return *info;
}

inline const RecordType& SelfType(const RecordInfo& info) {
    return static_cast<const RecordType&>(*info.wire->self);
}

// Decodes one record of the type at the start of the bytes; readSize receives the bytes it took.
inline std::shared_ptr<Record> DecodeNamed(const RecordInfo& info, WireBytes bytes, int32_t& readSize) {
    EnsureResolverChain();
    const FormatterResolver& resolver = *WireSerializer::DefaultResolver();
    TempValue value(*info.wire->self);
    readSize = FormatterLookup(resolver, *info.wire->self).Deserialize(bytes, 0, value.get(), resolver);
    return SelfType(info).GetShared(value.get());
}

inline WireBuffer EncodeNamed(const RecordInfo& info, std::shared_ptr<Record> record) {
    EnsureResolverChain();
    const FormatterResolver& resolver = *WireSerializer::DefaultResolver();
    TempValue value(*info.wire->self);
    if (!SelfType(info).Set(value.get(), std::move(record)))
        throw std::runtime_error("not a " + info.shortName);
    WireBuffer out;
    int32_t written = FormatterLookup(resolver, *info.wire->self).Serialize(out, 0, value.get(), resolver);
    out.resize(static_cast<size_t>(written));
    return out;
}

// Members compared as JSON values, whatever their order in the object.
inline nlohmann::json Unordered(const Json& json) {
    return nlohmann::json::parse(json.dump());
}

template <class T>
std::string HexOf(const std::shared_ptr<T>& record) {
    return ToHex(WireSerializer::Encode(record));
}

}  // namespace player::api_test
