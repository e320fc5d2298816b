#include "wire/RecordFormatter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <typeinfo>

#include "wire/WireFormatters.h"

namespace player {

namespace {

// Writes a record's members straight into the buffer through a position: room is made in steps of a few
// hundred bytes (the capacity doubles), keys go in as their encoded bytes and numbers, booleans and texts
// of the built-in formatters are written in place. A record that began at the end of the buffer cuts the
// spare bytes off when it is done, so the buffer then ends where its bytes end; one written inside a
// longer buffer leaves the length to whoever made that buffer.
class RecordCursor {
public:
    RecordCursor(WireBuffer& buffer, int32_t offset)
        : buffer_(buffer), atEnd_(static_cast<size_t>(std::max(offset, 0)) >= buffer.size()), pos_(offset) {
        if (offset < 0) throw Error("MessagePack write at a negative offset");
    }

    // At least n bytes of room at the position.
    void Room(size_t n) {
        if (pos_ + n <= buffer_.size()) return;
        Grow(n);
    }
    void Raw(const uint8_t* bytes, size_t n) {
        uint8_t* p = buffer_.data() + pos_;
        if (n >= 8 && n <= 16) {  // keys: two overlapping words instead of a call
            uint64_t a, b;
            std::memcpy(&a, bytes, 8);
            std::memcpy(&b, bytes + n - 8, 8);
            std::memcpy(p, &a, 8);
            std::memcpy(p + n - 8, &b, 8);
        } else if (n < 8) {
            for (size_t i = 0; i < n; ++i) p[i] = bytes[i];
        } else {
            std::memcpy(p, bytes, n);
        }
        pos_ += n;
    }
    void Byte(uint8_t b) { buffer_[pos_++] = b; }
    // WireWriter::WriteInt32's forms; 5 bytes of room.
    void Int32(int32_t value) {
        auto bits = static_cast<uint32_t>(value);
        if (value >= -32 && value <= 0x7F) return Byte(static_cast<uint8_t>(value));
        if (value >= 0) {
            if (value <= 0xFF) return Coded(0xCC, bits, 1);
            if (value <= 0xFFFF) return Coded(0xCD, bits, 2);
            return Coded(0xCE, bits, 4);
        }
        if (value >= -128) return Coded(0xD0, bits, 1);
        if (value >= -32768) return Coded(0xD1, bits, 2);
        Coded(0xD2, bits, 4);
    }
    // WireWriter::WriteString's forms; room for the text and 5 bytes.
    void Text(std::string_view text) {
        size_t n = text.size();
        if (n <= 31)
            Byte(static_cast<uint8_t>(0xA0 | n));
        else if (n <= 0xFF)
            Coded(0xD9, static_cast<uint32_t>(n), 1);
        else if (n <= 0xFFFF)
            Coded(0xDA, static_cast<uint32_t>(n), 2);
        else if (n <= 0xFFFFFFFFu)
            Coded(0xDB, static_cast<uint32_t>(n), 4);
        else
            throw Error("MessagePack length beyond 4294967295");
        if (n) Raw(reinterpret_cast<const uint8_t*>(text.data()), n);
    }

    int32_t position() const { return static_cast<int32_t>(pos_); }
    // Continues after what a formatter wrote at the position.
    void Advance(int32_t written) { pos_ += static_cast<size_t>(written); }

    // The bytes written since the offset.
    int32_t Finish(int32_t offset) {
        if (atEnd_ && buffer_.size() > pos_) buffer_.resize(pos_);
        return static_cast<int32_t>(pos_ - static_cast<size_t>(offset));
    }

private:
    static constexpr size_t kStep = 256;

    void Coded(uint8_t code, uint32_t v, int width) {
        uint8_t* p = buffer_.data() + pos_;
        p[0] = code;
        if (width == 1) p[1] = static_cast<uint8_t>(v);
        if (width == 2) p[1] = static_cast<uint8_t>(v >> 8), p[2] = static_cast<uint8_t>(v);
        if (width == 4)
            p[1] = static_cast<uint8_t>(v >> 24), p[2] = static_cast<uint8_t>(v >> 16),
            p[3] = static_cast<uint8_t>(v >> 8), p[4] = static_cast<uint8_t>(v);
        pos_ += static_cast<size_t>(1 + width);
    }
    void Grow(size_t n) {
        constexpr auto kMax = static_cast<size_t>(WireWriter::kMaxBufferSize);
        if (n > kMax || pos_ > kMax - n)
            throw Error("MessagePack output would exceed " + std::to_string(WireWriter::kMaxBufferSize) + " bytes");
        size_t size = std::min(kMax, pos_ + n + kStep);
        if (size > buffer_.capacity()) buffer_.reserve(std::min(kMax, std::max(size, buffer_.capacity() * 2)));
        buffer_.resize(size);
    }

    WireBuffer& buffer_;
    bool atEnd_;
    size_t pos_;
};

// Whether a formatter is of the built-in class F, by the address of its type's description: no name is
// compared. Where a library holds a copy of the description the answer is no, and the member takes the
// general path.
template <class F>
bool IsBuiltin(const WireFormatterBase& f) {
    return &typeid(f) == &typeid(F);
}

// The text a member holds when its formatter is the built-in text formatter (or the absent-able form of
// it): such members are written in place. Null when another formatter writes the member; `absent` when
// it is an empty optional under the built-in absent-able formatter (written as nil).
const std::string* BuiltinText(const WireFormatterBase& f, const TypeDesc& type, const void* value,
                               const FormatterResolver& resolver, bool& absent) {
    absent = false;
    if (type.kind == ValueKind::String) return IsBuiltin<TextFormatter>(f) ? static_cast<const std::string*>(value) : nullptr;
    if (type.kind != ValueKind::Optional) return nullptr;
    const auto& optional = static_cast<const OptionalType&>(type);
    if (&f.type() != &type || !IsBuiltin<OptionalFormatter>(f)) return nullptr;
    const void* inner = optional.Value(value);
    if (!inner) {
        absent = true;  // the built-in absent-able form writes nil whatever it holds
        return nullptr;
    }
    if (optional.inner.kind != ValueKind::String || !IsBuiltin<TextFormatter>(FormatterLookup(resolver, optional.inner)))
        return nullptr;
    return static_cast<const std::string*>(inner);
}

const WireLayout& LayoutOf(const RecordInfo& info, WireLayout::Form form) {
    if (!info.wire) throw Error("record " + info.shortName + " has no wire form");
    if (info.wire->form != form) throw Error("record " + info.shortName + " has another wire form");
    return *info.wire;
}

int32_t WriteMember(WireBuffer& buffer, int32_t pos, const TypeDesc& type, const void* value,
                    const FormatterResolver& resolver) {
    switch (type.kind) {
        case ValueKind::Int32:
            return WireWriter::WriteInt32(buffer, pos, *static_cast<const int32_t*>(value));
        case ValueKind::Bool:
            return WireWriter::WriteBoolean(buffer, pos, *static_cast<const bool*>(value));
        default:
            return FormatterLookup(resolver, type).Serialize(buffer, pos, value, resolver);
    }
}

int32_t ReadMember(WireBytes bytes, int32_t pos, const TypeDesc& type, void* value,
                   const FormatterResolver& resolver) {
    int32_t size = 0;
    switch (type.kind) {
        case ValueKind::Int32:
            *static_cast<int32_t*>(value) = WireWriter::ReadInt32(bytes, pos, size);
            return size;
        case ValueKind::Bool:
            *static_cast<bool*>(value) = WireWriter::ReadBoolean(bytes, pos, size);
            return size;
        default:
            return FormatterLookup(resolver, type).Deserialize(bytes, pos, value, resolver);
    }
}

// Decodes a written-only member's value by its type's rule and drops it.
int32_t DropMember(WireBytes bytes, int32_t pos, const TypeDesc& type, const FormatterResolver& resolver) {
    TempValue scratch(type);
    return ReadMember(bytes, pos, type, scratch.get(), resolver);
}

// The zero value of a member: what a key that never comes leaves behind.
void ResetMember(const TypeDesc& type, void* value) {
    switch (type.kind) {
        case ValueKind::Int32:
            *static_cast<int32_t*>(value) = 0;
            break;
        case ValueKind::Bool:
            *static_cast<bool*>(value) = false;
            break;
        case ValueKind::Float:
            *static_cast<float*>(value) = 0.0f;
            break;
        case ValueKind::Enum:
            static_cast<const EnumType&>(type).Set(value, 0);
            break;
        case ValueKind::String:
            static_cast<std::string*>(value)->clear();
            break;
        case ValueKind::Optional:
            static_cast<const OptionalType&>(type).Reset(value);
            break;
        case ValueKind::List:
            static_cast<const ListType&>(type).Clear(value);
            break;
        case ValueKind::Map:
            static_cast<const MapType&>(type).Clear(value);
            break;
        case ValueKind::Record:
            static_cast<const RecordType&>(type).Set(value, nullptr);
            break;
    }
}

// Whether a member holds its zero value: what a key that never comes leaves behind.
bool IsZero(const TypeDesc& type, const void* value) {
    switch (type.kind) {
        case ValueKind::Int32:
            return *static_cast<const int32_t*>(value) == 0;
        case ValueKind::Bool:
            return !*static_cast<const bool*>(value);
        case ValueKind::Float: {
            float f = *static_cast<const float*>(value);
            return f == 0.0f && !std::signbit(f);
        }
        case ValueKind::Enum:
            return static_cast<const EnumType&>(type).Get(value) == 0;
        case ValueKind::String:
            return static_cast<const std::string*>(value)->empty();
        case ValueKind::Optional:
            return !static_cast<const OptionalType&>(type).Has(value);
        case ValueKind::List:
            return static_cast<const ListType&>(type).Size(value) == 0;
        case ValueKind::Map:
            return static_cast<const MapType&>(type).Size(value) == 0;
        case ValueKind::Record:
            return static_cast<const RecordType&>(type).Get(value) == nullptr;
    }
    return false;
}

void Store(const RecordType& type, void* value, std::shared_ptr<Record> record) {
    if (!type.Set(value, std::move(record))) throw Error("a decoded record does not fit its member");
}

void CheckCount(WireBytes bytes, int32_t pos, uint64_t values) {
    if (values > bytes.size() - static_cast<size_t>(pos))
        throw WireEndOfInputError(static_cast<int64_t>(bytes.size()));
}

}  // namespace

// ---- The plan of a record type --------------------------------------------------------------------------

RecordWirePlan::RecordWirePlan(const RecordInfo& info, const WireLayout& layout)
    : info_(info), layout_(layout) {
    auto probe = info.Create();
    if (!probe) throw Error("record " + info.shortName + " cannot be created");
    const char* base = reinterpret_cast<const char*>(probe.get());
    for (size_t i = 0; i < layout.entries.size(); ++i) {
        const MemberInfo& m = *layout.entries[i].member;
        const void* member = m.Address(*probe);
        // A member lies at the same place in every record of the type: its record is never a virtual base.
        offsets_.push_back(reinterpret_cast<const char*>(member) - base);
        if (!layout.entries[i].writeOnly && !IsZero(*m.type, member)) toReset_.push_back(i);
    }
}

std::shared_ptr<Record> RecordWirePlan::NewRecord() const {
    auto record = info_.Create();
    if (!record) throw Error("record " + info_.shortName + " cannot be created");
    for (size_t i : toReset_) ResetMember(*layout_.entries[i].member->type, Address(*record, i));
    return record;
}

// ---- Map form -------------------------------------------------------------------------------------------

MapRecordFormatter::MapRecordFormatter(const RecordType& type)
    : WireFormatterBase(type),
      type_(type),
      info_(type.Declared()),
      layout_(LayoutOf(info_, WireLayout::Form::Map)),
      plan_(info_, layout_) {
    for (size_t i = 0; i < layout_.entries.size(); ++i) {
        keys_.Add(layout_.entries[i].key, static_cast<int32_t>(i));
        keyBytes_.push_back(WireWriter::EncodeKeyBytes(layout_.entries[i].key));
    }
    for (size_t i = 0; i < layout_.entries.size(); ++i) {
        const TypeDesc* type = layout_.entries[i].member->type;
        written_.push_back({keyBytes_[i].data(), keyBytes_[i].size(), type, type->kind});
    }
}

// Answers come with their keys in the order they are written: the entry after the last one found is
// tried first, on the encoded key itself. Its index, or -1 when the bytes at the position are not its key.
int32_t MapRecordFormatter::MatchExpected(WireBytes bytes, int32_t pos, int32_t expected) const {
    if (static_cast<size_t>(expected) >= keyBytes_.size()) return -1;
    const std::vector<uint8_t>& key = keyBytes_[static_cast<size_t>(expected)];
    if (key.size() > bytes.size() - static_cast<size_t>(pos)) return -1;
    const uint8_t* at = bytes.data() + pos;
    const uint8_t* want = key.data();
    size_t n = key.size(), i = 0;
    for (; i + 8 <= n; i += 8) {  // keys are short: words, then the bytes left
        uint64_t a, b;
        std::memcpy(&a, at + i, 8);
        std::memcpy(&b, want + i, 8);
        if (a != b) return -1;
    }
    for (; i < n; ++i)
        if (at[i] != want[i]) return -1;
    return expected;
}

// The entry of a key read from the input, or -1.
int32_t MapRecordFormatter::FindKey(WireBytes bytes, ByteSegment key) const {
    int32_t index = -1;
    if (keys_.TryGetValue(bytes, key, index) && index >= 0 &&
        static_cast<size_t>(index) < layout_.entries.size())
        return index;
    return -1;
}

int32_t MapRecordFormatter::Serialize(WireBuffer& buffer, int32_t offset, const void* value,
                                      const FormatterResolver& resolver) const {
    const Record* record = type_.Get(value);
    if (!record) return WireWriter::WriteNil(buffer, offset);
    WireDepthGuard depth;
    RecordCursor out(buffer, offset);
    out.Room(5);
    out.Advance(WireWriter::WriteMapHeader(buffer, offset, layout_.entries.size()));
    for (size_t i = 0; i < written_.size(); ++i) {
        const Written& w = written_[i];
        const void* member = plan_.Address(*record, i);
        switch (w.kind) {
            case ValueKind::Int32:
                out.Room(w.keySize + 5);
                out.Raw(w.key, w.keySize);
                out.Int32(*static_cast<const int32_t*>(member));
                continue;
            case ValueKind::Bool:
                out.Room(w.keySize + 1);
                out.Raw(w.key, w.keySize);
                out.Byte(*static_cast<const bool*>(member) ? 0xC3 : 0xC2);
                continue;
            default:
                break;
        }
        const WireFormatterBase& f = FormatterLookup(resolver, *w.type);
        bool absent = false;
        if (const std::string* text = BuiltinText(f, *w.type, member, resolver, absent)) {
            out.Room(w.keySize + 5 + text->size());
            out.Raw(w.key, w.keySize);
            out.Text(*text);
        } else if (absent) {
            out.Room(w.keySize + 1);
            out.Raw(w.key, w.keySize);
            out.Byte(0xC0);
        } else {
            out.Room(w.keySize);
            out.Raw(w.key, w.keySize);
            out.Advance(f.Serialize(buffer, out.position(), member, resolver));
        }
    }
    return out.Finish(offset);
}

int32_t MapRecordFormatter::Deserialize(WireBytes bytes, int32_t offset, void* value,
                                        const FormatterResolver& resolver) const {
    if (WireWriter::IsNil(bytes, offset)) {
        Store(type_, value, nullptr);
        return 1;
    }
    WireDepthGuard depth;
    int32_t size = 0;
    int32_t count = WireWriter::ReadMapHeader(bytes, offset, size);
    int32_t pos = offset + size;
    CheckCount(bytes, pos, 2 * static_cast<uint64_t>(count));
    auto record = plan_.NewRecord();
    int32_t expected = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t index = MatchExpected(bytes, pos, expected);
        if (index >= 0) {
            pos += static_cast<int32_t>(keyBytes_[static_cast<size_t>(index)].size());
        } else {
            ByteSegment key = WireWriter::ReadStringSegment(bytes, pos, size);
            pos += size;
            index = FindKey(bytes, key);
        }
        if (index < 0) {
            pos += WireWriter::SkipValue(bytes, pos);
            continue;
        }
        const WireEntry& e = layout_.entries[static_cast<size_t>(index)];
        if (e.writeOnly)
            pos += DropMember(bytes, pos, *e.member->type, resolver);
        else
            pos += ReadMember(bytes, pos, *e.member->type, plan_.Address(*record, static_cast<size_t>(index)),
                              resolver);
        expected = index + 1;
    }
    Store(type_, value, std::move(record));
    return pos - offset;
}

// ---- Array form -----------------------------------------------------------------------------------------

ArrayRecordFormatter::ArrayRecordFormatter(const RecordType& type)
    : WireFormatterBase(type),
      type_(type),
      info_(type.Declared()),
      layout_(LayoutOf(info_, WireLayout::Form::Array)),
      plan_(info_, layout_),
      byPosition_(static_cast<size_t>(layout_.count), -1) {
    for (size_t i = 0; i < layout_.entries.size(); ++i)
        byPosition_[static_cast<size_t>(layout_.entries[i].position)] = static_cast<int32_t>(i);
}

int32_t ArrayRecordFormatter::Serialize(WireBuffer& buffer, int32_t offset, const void* value,
                                        const FormatterResolver& resolver) const {
    const Record* record = type_.Get(value);
    if (!record) return WireWriter::WriteNil(buffer, offset);
    WireDepthGuard depth;
    int32_t pos = offset + WireWriter::WriteArrayHeader(buffer, offset, byPosition_.size());
    for (int32_t entry : byPosition_) {
        if (entry < 0) {
            pos += WireWriter::WriteNil(buffer, pos);
            continue;
        }
        auto i = static_cast<size_t>(entry);
        pos +=
            WriteMember(buffer, pos, *layout_.entries[i].member->type, plan_.Address(*record, i), resolver);
    }
    return pos - offset;
}

int32_t ArrayRecordFormatter::Deserialize(WireBytes bytes, int32_t offset, void* value,
                                          const FormatterResolver& resolver) const {
    if (WireWriter::IsNil(bytes, offset)) {
        Store(type_, value, nullptr);
        return 1;
    }
    WireDepthGuard depth;
    int32_t size = 0;
    int32_t count = WireWriter::ReadArrayHeader(bytes, offset, size);
    int32_t pos = offset + size;
    CheckCount(bytes, pos, static_cast<uint64_t>(count));
    auto record = plan_.NewRecord();
    for (int32_t i = 0; i < count; ++i) {
        int32_t entry =
            static_cast<size_t>(i) < byPosition_.size() ? byPosition_[static_cast<size_t>(i)] : -1;
        if (entry < 0) {
            pos += WireWriter::SkipValue(bytes, pos);
            continue;
        }
        const WireEntry& e = layout_.entries[static_cast<size_t>(entry)];
        if (e.writeOnly)
            pos += DropMember(bytes, pos, *e.member->type, resolver);
        else
            pos += ReadMember(bytes, pos, *e.member->type, plan_.Address(*record, static_cast<size_t>(entry)),
                              resolver);
    }
    Store(type_, value, std::move(record));
    return pos - offset;
}

}  // namespace player
