#pragma once

// The built-in formatters: int32, boolean, float and text for the standard types; the absent-able form of
// any type; and the generic list, map and enumeration formatters. Container formatters look up the
// formatters of their elements, keys and values through FormatterLookup on every call.

#include <memory>

#include "wire/FormatterResolver.h"

namespace player {

// The int32 forms of WireWriter; reading also takes floats, truncated toward zero.
class Int32Formatter final : public WireFormatterBase {
public:
    Int32Formatter();
    int32_t Serialize(WireBuffer&, int32_t, const void*, const FormatterResolver&) const override;
    int32_t Deserialize(WireBytes, int32_t, void*, const FormatterResolver&) const override;
};

class BooleanFormatter final : public WireFormatterBase {
public:
    BooleanFormatter();
    int32_t Serialize(WireBuffer&, int32_t, const void*, const FormatterResolver&) const override;
    int32_t Deserialize(WireBytes, int32_t, void*, const FormatterResolver&) const override;
};

// float 32 (CA); reading takes either float width or any integer.
class SingleFormatter final : public WireFormatterBase {
public:
    SingleFormatter();
    int32_t Serialize(WireBuffer&, int32_t, const void*, const FormatterResolver&) const override;
    int32_t Deserialize(WireBytes, int32_t, void*, const FormatterResolver&) const override;
};

// Text as a MessagePack str of its UTF-8 bytes. A plain std::string cannot be absent: nil reads as the
// empty text. The absent-able text, std::optional<std::string>, is this behind OptionalFormatter.
class TextFormatter final : public WireFormatterBase {
public:
    TextFormatter();
    int32_t Serialize(WireBuffer&, int32_t, const void*, const FormatterResolver&) const override;
    int32_t Deserialize(WireBytes, int32_t, void*, const FormatterResolver&) const override;
};

// std::optional<X>: nil for absent, else X's formatter.
class OptionalFormatter final : public WireFormatterBase {
public:
    explicit OptionalFormatter(const OptionalType& type);
    int32_t Serialize(WireBuffer&, int32_t, const void*, const FormatterResolver&) const override;
    int32_t Deserialize(WireBytes, int32_t, void*, const FormatterResolver&) const override;

private:
    const OptionalType& type_;
};

// std::vector<X>: an array header of the shortest form, then the elements in order. A plain vector has no
// absent state: nil reads as an empty list.
class ListFormatter final : public WireFormatterBase {
public:
    explicit ListFormatter(const ListType& type);
    int32_t Serialize(WireBuffer&, int32_t, const void*, const FormatterResolver&) const override;
    int32_t Deserialize(WireBytes, int32_t, void*, const FormatterResolver&) const override;

private:
    const ListType& type_;
};

// std::map / OrderedMap: a map header of the shortest form, then key and value of each entry in the map's
// order. Reading fills the map pair by pair; a key that occurs twice, or a nil text key, fails. The one
// byte 90 reads as an empty map; nil reads as an empty map (the absent-able form is std::optional of the
// map).
class MapFormatter final : public WireFormatterBase {
public:
    explicit MapFormatter(const MapType& type);
    int32_t Serialize(WireBuffer&, int32_t, const void*, const FormatterResolver&) const override;
    int32_t Deserialize(WireBytes, int32_t, void*, const FormatterResolver&) const override;

private:
    const MapType& type_;
};

// An enumeration as its int32 value, unchecked both ways: a value that names no constant passes.
class EnumFormatter final : public WireFormatterBase {
public:
    explicit EnumFormatter(const EnumType& type);
    int32_t Serialize(WireBuffer&, int32_t, const void*, const FormatterResolver&) const override;
    int32_t Deserialize(WireBytes, int32_t, void*, const FormatterResolver&) const override;

private:
    const EnumType& type_;
};

// A new generic formatter for an absent-able, list, map or enumeration type; none for other kinds.
std::unique_ptr<WireFormatterBase> MakeGenericFormatter(const TypeDesc& type);

// The serializer's resolver for standard types: int32, boolean, float, text, and the absent-able, list and
// map types built only of those.
class StandardResolver final : public FormatterResolver {
public:
    static const StandardResolver& Instance();
    const WireFormatterBase* GetFormatter(const TypeDesc& type) const override;
    std::string_view Name() const override { return "player::StandardResolver"; }

private:
    StandardResolver() = default;
    FormatterSlots slots_;
    mutable std::vector<std::unique_ptr<WireFormatterBase>> owned_;
};

}  // namespace player
