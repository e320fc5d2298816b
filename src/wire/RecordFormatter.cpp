#include "wire/RecordFormatter.h"

#include <cmath>
#include <cstring>

namespace player {

namespace {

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
    int32_t pos = offset + WireWriter::WriteMapHeader(buffer, offset, layout_.entries.size());
    for (size_t i = 0; i < layout_.entries.size(); ++i) {
        pos += WireWriter::WriteRawBytes(buffer, pos, keyBytes_[i]);
        pos +=
            WriteMember(buffer, pos, *layout_.entries[i].member->type, plan_.Address(*record, i), resolver);
    }
    return pos - offset;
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
