#include "wire/WireFormatters.h"

#include <algorithm>
#include <optional>

namespace player {

namespace {

// Most lists and maps are short; a count that claims more is reserved for only this far up front, so
// that nested claims cannot add up to more memory than the input could ever fill.
constexpr size_t kMaxReserve = 4096;

constexpr const char* kNilKeyMessage = "A map key cannot be nil.";

// Fails at once when the input cannot hold `count` more values of at least one byte each.
void CheckCount(WireBytes bytes, int32_t pos, uint64_t values) {
    if (values > bytes.size() - static_cast<size_t>(pos))
        throw WireEndOfInputError(static_cast<int64_t>(bytes.size()));
}

}  // namespace

// ---- Standard types -------------------------------------------------------------------------------------

Int32Formatter::Int32Formatter() : WireFormatterBase(TypeOf<int32_t>()) {}

int32_t Int32Formatter::Serialize(WireBuffer& buffer, int32_t offset, const void* value,
                                  const FormatterResolver&) const {
    return WireWriter::WriteInt32(buffer, offset, *static_cast<const int32_t*>(value));
}

int32_t Int32Formatter::Deserialize(WireBytes bytes, int32_t offset, void* value,
                                    const FormatterResolver&) const {
    int32_t size = 0;
    *static_cast<int32_t*>(value) = WireWriter::ReadInt32(bytes, offset, size);
    return size;
}

BooleanFormatter::BooleanFormatter() : WireFormatterBase(TypeOf<bool>()) {}

int32_t BooleanFormatter::Serialize(WireBuffer& buffer, int32_t offset, const void* value,
                                    const FormatterResolver&) const {
    return WireWriter::WriteBoolean(buffer, offset, *static_cast<const bool*>(value));
}

int32_t BooleanFormatter::Deserialize(WireBytes bytes, int32_t offset, void* value,
                                      const FormatterResolver&) const {
    int32_t size = 0;
    *static_cast<bool*>(value) = WireWriter::ReadBoolean(bytes, offset, size);
    return size;
}

SingleFormatter::SingleFormatter() : WireFormatterBase(TypeOf<float>()) {}

int32_t SingleFormatter::Serialize(WireBuffer& buffer, int32_t offset, const void* value,
                                   const FormatterResolver&) const {
    return WireWriter::WriteSingle(buffer, offset, *static_cast<const float*>(value));
}

int32_t SingleFormatter::Deserialize(WireBytes bytes, int32_t offset, void* value,
                                     const FormatterResolver&) const {
    int32_t size = 0;
    *static_cast<float*>(value) = WireWriter::ReadSingle(bytes, offset, size);
    return size;
}

TextFormatter::TextFormatter() : WireFormatterBase(TypeOf<std::string>()) {}

int32_t TextFormatter::Serialize(WireBuffer& buffer, int32_t offset, const void* value,
                                 const FormatterResolver&) const {
    return WireWriter::WriteString(buffer, offset, *static_cast<const std::string*>(value));
}

int32_t TextFormatter::Deserialize(WireBytes bytes, int32_t offset, void* value,
                                   const FormatterResolver&) const {
    auto& text = *static_cast<std::string*>(value);
    if (WireWriter::IsNil(bytes, offset)) {
        text.clear();
        return 1;
    }
    int32_t size = 0;
    text = WireWriter::ReadString(bytes, offset, size);
    return size;
}

// ---- Generic formatters ---------------------------------------------------------------------------------

OptionalFormatter::OptionalFormatter(const OptionalType& type) : WireFormatterBase(type), type_(type) {}

int32_t OptionalFormatter::Serialize(WireBuffer& buffer, int32_t offset, const void* value,
                                     const FormatterResolver& resolver) const {
    const void* inner = type_.Value(value);
    if (!inner) return WireWriter::WriteNil(buffer, offset);
    return FormatterLookup(resolver, type_.inner).Serialize(buffer, offset, inner, resolver);
}

int32_t OptionalFormatter::Deserialize(WireBytes bytes, int32_t offset, void* value,
                                       const FormatterResolver& resolver) const {
    if (WireWriter::IsNil(bytes, offset)) {
        type_.Reset(value);
        return 1;
    }
    const WireFormatterBase& inner = FormatterLookup(resolver, type_.inner);
    return inner.Deserialize(bytes, offset, type_.Emplace(value), resolver);
}

ListFormatter::ListFormatter(const ListType& type) : WireFormatterBase(type), type_(type) {}

int32_t ListFormatter::Serialize(WireBuffer& buffer, int32_t offset, const void* value,
                                 const FormatterResolver& resolver) const {
    const WireFormatterBase& element = FormatterLookup(resolver, type_.element);
    size_t count = type_.Size(value);
    std::optional<WireDepthGuard> depth;  // only what holds something nests
    if (count) depth.emplace();
    int32_t pos = offset + WireWriter::WriteArrayHeader(buffer, offset, count);
    for (size_t i = 0; i < count; ++i) pos += element.Serialize(buffer, pos, type_.At(value, i), resolver);
    return pos - offset;
}

int32_t ListFormatter::Deserialize(WireBytes bytes, int32_t offset, void* value,
                                   const FormatterResolver& resolver) const {
    type_.Clear(value);
    if (WireWriter::IsNil(bytes, offset)) return 1;
    int32_t header = 0;
    int32_t count = WireWriter::ReadArrayHeader(bytes, offset, header);
    int32_t pos = offset + header;
    CheckCount(bytes, pos, static_cast<uint64_t>(count));
    std::optional<WireDepthGuard> depth;
    if (count) depth.emplace();
    const WireFormatterBase& element = FormatterLookup(resolver, type_.element);
    type_.Reserve(value, std::min(static_cast<size_t>(count), kMaxReserve));
    for (int32_t i = 0; i < count; ++i) pos += element.Deserialize(bytes, pos, type_.Append(value), resolver);
    return pos - offset;
}

MapFormatter::MapFormatter(const MapType& type) : WireFormatterBase(type), type_(type) {}

int32_t MapFormatter::Serialize(WireBuffer& buffer, int32_t offset, const void* value,
                                const FormatterResolver& resolver) const {
    const WireFormatterBase& key = FormatterLookup(resolver, type_.key);
    const WireFormatterBase& val = FormatterLookup(resolver, type_.value);
    size_t count = type_.Size(value);
    std::optional<WireDepthGuard> depth;
    if (count) depth.emplace();
    int32_t pos = offset + WireWriter::WriteMapHeader(buffer, offset, count);
    type_.ForEach(value, [&](const void* k, const void* v) {
        pos += key.Serialize(buffer, pos, k, resolver);
        pos += val.Serialize(buffer, pos, v, resolver);
    });
    return pos - offset;
}

int32_t MapFormatter::Deserialize(WireBytes bytes, int32_t offset, void* value,
                                  const FormatterResolver& resolver) const {
    type_.Clear(value);
    if (WireWriter::IsNil(bytes, offset)) return 1;
    int32_t header = 0;
    int32_t count = WireWriter::ReadMapHeader(bytes, offset, header);
    int32_t pos = offset + header;
    CheckCount(bytes, pos, 2 * static_cast<uint64_t>(count));
    std::optional<WireDepthGuard> depth;
    if (count) depth.emplace();
    const WireFormatterBase& key = FormatterLookup(resolver, type_.key);
    const WireFormatterBase& val = FormatterLookup(resolver, type_.value);
    TempValue k(type_.key), v(type_.value);  // reused: each read replaces the whole value
    for (int32_t i = 0; i < count; ++i) {
        // A text key cannot be nil: the text reader would take it for the empty key.
        if (type_.key.kind == ValueKind::String && WireWriter::IsNil(bytes, pos)) throw Error(kNilKeyMessage);
        pos += key.Deserialize(bytes, pos, k.get(), resolver);
        pos += val.Deserialize(bytes, pos, v.get(), resolver);
        if (!type_.Insert(value, k.get(), v.get())) {
            std::string message = "An item with the same key has already been added.";
            if (type_.key.kind == ValueKind::String)
                message += " Key: " + *static_cast<const std::string*>(k.get());
            throw Error(message);
        }
    }
    return pos - offset;
}

EnumFormatter::EnumFormatter(const EnumType& type) : WireFormatterBase(type), type_(type) {}

int32_t EnumFormatter::Serialize(WireBuffer& buffer, int32_t offset, const void* value,
                                 const FormatterResolver&) const {
    return WireWriter::WriteInt32(buffer, offset, type_.Get(value));
}

int32_t EnumFormatter::Deserialize(WireBytes bytes, int32_t offset, void* value,
                                   const FormatterResolver&) const {
    int32_t size = 0;
    type_.Set(value, WireWriter::ReadInt32(bytes, offset, size));
    return size;
}

std::unique_ptr<WireFormatterBase> MakeGenericFormatter(const TypeDesc& type) {
    switch (type.kind) {
        case ValueKind::Optional:
            return std::make_unique<OptionalFormatter>(static_cast<const OptionalType&>(type));
        case ValueKind::List:
            return std::make_unique<ListFormatter>(static_cast<const ListType&>(type));
        case ValueKind::Map:
            return std::make_unique<MapFormatter>(static_cast<const MapType&>(type));
        case ValueKind::Enum:
            return std::make_unique<EnumFormatter>(static_cast<const EnumType&>(type));
        default:
            return nullptr;
    }
}

// ---- The resolver for standard types --------------------------------------------------------------------

namespace {
bool IsStandard(const TypeDesc& type) {
    switch (type.kind) {
        case ValueKind::Int32:
        case ValueKind::Bool:
        case ValueKind::Float:
        case ValueKind::String:
            return true;
        case ValueKind::Optional:
            return IsStandard(static_cast<const OptionalType&>(type).inner);
        case ValueKind::List:
            return IsStandard(static_cast<const ListType&>(type).element);
        case ValueKind::Map: {
            auto& m = static_cast<const MapType&>(type);
            return IsStandard(m.key) && IsStandard(m.value);
        }
        default:
            return false;
    }
}
}  // namespace

const StandardResolver& StandardResolver::Instance() {
    static const StandardResolver resolver;
    return resolver;
}

const WireFormatterBase* StandardResolver::GetFormatter(const TypeDesc& type) const {
    return slots_.Get(type, [this](const TypeDesc& t) -> const WireFormatterBase* {
        if (!IsStandard(t)) return nullptr;
        std::unique_ptr<WireFormatterBase> made;
        switch (t.kind) {
            case ValueKind::Int32:
                made = std::make_unique<Int32Formatter>();
                break;
            case ValueKind::Bool:
                made = std::make_unique<BooleanFormatter>();
                break;
            case ValueKind::Float:
                made = std::make_unique<SingleFormatter>();
                break;
            case ValueKind::String:
                made = std::make_unique<TextFormatter>();
                break;
            default:
                made = MakeGenericFormatter(t);
                break;
        }
        owned_.push_back(std::move(made));
        return owned_.back().get();
    });
}

}  // namespace player
