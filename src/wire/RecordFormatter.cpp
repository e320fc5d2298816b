#include "wire/RecordFormatter.h"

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

// A new record from its constructor with every read-back member at its zero value.
std::shared_ptr<Record> NewRecord(const RecordInfo& info, const WireLayout& layout) {
    auto record = info.Create();
    if (!record) throw Error("record " + info.shortName + " cannot be created");
    for (auto& e : layout.entries)
        if (!e.writeOnly) ResetMember(*e.member->type, e.member->Address(*record));
    return record;
}

void Store(const RecordType& type, void* value, std::shared_ptr<Record> record) {
    if (!type.Set(value, std::move(record))) throw Error("a decoded record does not fit its member");
}

void CheckCount(WireBytes bytes, int32_t pos, uint64_t values) {
    if (values > bytes.size() - static_cast<size_t>(pos))
        throw WireEndOfInputError(static_cast<int64_t>(bytes.size()));
}

}  // namespace

// ---- Map form -------------------------------------------------------------------------------------------

MapRecordFormatter::MapRecordFormatter(const RecordType& type)
    : WireFormatterBase(type),
      type_(type),
      info_(type.Declared()),
      layout_(LayoutOf(info_, WireLayout::Form::Map)) {
    for (size_t i = 0; i < layout_.entries.size(); ++i) {
        keys_.Add(layout_.entries[i].key, static_cast<int32_t>(i));
        keyBytes_.push_back(WireWriter::EncodeKeyBytes(layout_.entries[i].key));
    }
}

int32_t MapRecordFormatter::Serialize(WireBuffer& buffer, int32_t offset, const void* value,
                                      const FormatterResolver& resolver) const {
    const Record* record = type_.Get(value);
    if (!record) return WireWriter::WriteNil(buffer, offset);
    WireDepthGuard depth;
    int32_t pos = offset + WireWriter::WriteMapHeader(buffer, offset, layout_.entries.size());
    for (size_t i = 0; i < layout_.entries.size(); ++i) {
        const MemberInfo& m = *layout_.entries[i].member;
        pos += WireWriter::WriteRawBytes(buffer, pos, keyBytes_[i]);
        pos += WriteMember(buffer, pos, *m.type, m.Address(*record), resolver);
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
    auto record = NewRecord(info_, layout_);
    for (int32_t i = 0; i < count; ++i) {
        ByteSegment key = WireWriter::ReadStringSegment(bytes, pos, size);
        pos += size;
        int32_t index = -1;
        if (keys_.TryGetValue(bytes, key, index) && index >= 0 &&
            static_cast<size_t>(index) < layout_.entries.size()) {
            const WireEntry& e = layout_.entries[static_cast<size_t>(index)];
            if (e.writeOnly)
                pos += DropMember(bytes, pos, *e.member->type, resolver);
            else
                pos += ReadMember(bytes, pos, *e.member->type, e.member->Address(*record), resolver);
        } else {
            pos += WireWriter::SkipValue(bytes, pos);
        }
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
      byPosition_(static_cast<size_t>(layout_.count), nullptr) {
    for (auto& e : layout_.entries) byPosition_[static_cast<size_t>(e.position)] = &e;
}

int32_t ArrayRecordFormatter::Serialize(WireBuffer& buffer, int32_t offset, const void* value,
                                        const FormatterResolver& resolver) const {
    const Record* record = type_.Get(value);
    if (!record) return WireWriter::WriteNil(buffer, offset);
    WireDepthGuard depth;
    int32_t pos = offset + WireWriter::WriteArrayHeader(buffer, offset, byPosition_.size());
    for (const WireEntry* e : byPosition_) {
        if (!e) {
            pos += WireWriter::WriteNil(buffer, pos);
            continue;
        }
        pos += WriteMember(buffer, pos, *e->member->type, e->member->Address(*record), resolver);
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
    auto record = NewRecord(info_, layout_);
    for (int32_t i = 0; i < count; ++i) {
        const WireEntry* e =
            static_cast<size_t>(i) < byPosition_.size() ? byPosition_[static_cast<size_t>(i)] : nullptr;
        if (!e)
            pos += WireWriter::SkipValue(bytes, pos);
        else if (e->writeOnly)
            pos += DropMember(bytes, pos, *e->member->type, resolver);
        else
            pos += ReadMember(bytes, pos, *e->member->type, e->member->Address(*record), resolver);
    }
    Store(type_, value, std::move(record));
    return pos - offset;
}

}  // namespace player
