#include "storage/PackedWriter.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "util/Error.h"
#include "util/Numbers.h"

namespace player::packed {

namespace {

int32_t CountOf(size_t n) {
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        throw Error("BinarySerializer: a collection of " + std::to_string(n) + " entries is too large");
    return static_cast<int32_t>(n);
}

class Writer {
public:
    explicit Writer(const WriteOptions& options) : options_(options) {}

    // PopulateStringPool: registers record types in the order first met and counts every text.
    void Count(const void* v, const TypeDesc& t, int depth) {
        switch (t.kind) {
            case ValueKind::Int32:
            case ValueKind::Bool:
            case ValueKind::Float:
                return;
            case ValueKind::Enum:
                if (options_.enumsAsNames) CountText(EnumText(v, static_cast<const EnumType&>(t)));
                return;
            case ValueKind::String:
                CountText(*static_cast<const std::string*>(v));
                return;
            case ValueKind::Optional: {
                auto& o = static_cast<const OptionalType&>(t);
                if (auto* inner = o.Value(v)) Count(inner, o.inner, depth);
                return;
            }
            case ValueKind::List: {
                Deeper(depth);
                auto& l = static_cast<const ListType&>(t);
                size_t n = l.Size(v);
                for (size_t i = 0; i < n; ++i) Count(l.At(v, i), l.element, depth + 1);
                return;
            }
            case ValueKind::Map: {
                Deeper(depth);
                auto& m = static_cast<const MapType&>(t);
                m.ForEach(v, [&](const void* key, const void* value) {
                    Count(key, m.key, depth + 1);
                    Count(value, m.value, depth + 1);
                });
                return;
            }
            case ValueKind::Record: {
                const Record* r = static_cast<const RecordType&>(t).Get(v);
                if (r) CountRecord(*r, depth);
                return;
            }
        }
    }

    void CountRecord(const Record& r, int depth) {
        Deeper(depth);
        auto& info = r.recordInfo();
        ClassType(info);
        // Fields then properties, each in declaration order: the counting walk's order decides the pool's.
        for (bool properties : {false, true})
            for (auto* m : info.members)
                if (m->isProperty == properties) Count(m->Address(r), *m->type, depth + 1);
    }

    bool TooManyTypes() const { return types_.size() > DataLoader::kMaxTypes; }

    // Keeps the texts met twice or more, numbered in the order first met.
    void NumberPool() {
        uint32_t next = 0;
        for (auto& text : order_) {
            auto it = counts_.find(text);
            if (it->second > 1) {
                it->second = kPooledBit | next++;
                pool_.push_back(text);
            } else {
                it->second = 0;
            }
        }
    }

    void WriteTables(ByteWriter& w) const {
        w.I32(static_cast<int32_t>(types_.size()));
        for (auto* info : types_) {
            w.Text(info->storedName);
            w.U8(static_cast<uint8_t>(info->sortedMembers.size()));
            for (auto* m : info->sortedMembers) w.Text(m->name);
        }
        w.I32(CountOf(pool_.size()));
        for (auto& s : pool_) w.Text(s);
    }

    void Write(ByteWriter& w, const void* v, const TypeDesc& t) {
        switch (t.kind) {
            case ValueKind::Int32:
                w.U8(static_cast<uint8_t>(ValueTag::Int32));
                w.I32(*static_cast<const int32_t*>(v));
                return;
            case ValueKind::Bool:
                w.U8(static_cast<uint8_t>(ValueTag::Int32));
                w.I32(*static_cast<const bool*>(v) ? 1 : 0);
                return;
            case ValueKind::Float:
                w.U8(static_cast<uint8_t>(ValueTag::Single));
                w.F32(*static_cast<const float*>(v));
                return;
            case ValueKind::Enum: {
                auto& e = static_cast<const EnumType&>(t);
                if (options_.enumsAsNames) {
                    WriteText(w, EnumText(v, e));
                } else {
                    w.U8(static_cast<uint8_t>(ValueTag::Int32));
                    w.I32(e.Get(v));
                }
                return;
            }
            case ValueKind::String:
                WriteText(w, *static_cast<const std::string*>(v));
                return;
            case ValueKind::Optional: {
                auto& o = static_cast<const OptionalType&>(t);
                if (auto* inner = o.Value(v)) {
                    Write(w, inner, o.inner);
                } else {
                    w.U8(static_cast<uint8_t>(ValueTag::Null));
                }
                return;
            }
            case ValueKind::List: {
                auto& l = static_cast<const ListType&>(t);
                size_t n = l.Size(v);
                w.U8(static_cast<uint8_t>(ValueTag::List));
                w.I32(CountOf(n));
                for (size_t i = 0; i < n; ++i) Write(w, l.At(v, i), l.element);
                return;
            }
            case ValueKind::Map: {
                auto& m = static_cast<const MapType&>(t);
                w.U8(static_cast<uint8_t>(ValueTag::Map));
                w.I32(CountOf(m.Size(v)));
                m.ForEach(v, [&](const void* key, const void* value) {
                    Write(w, key, m.key);
                    Write(w, value, m.value);
                });
                return;
            }
            case ValueKind::Record: {
                const Record* r = static_cast<const RecordType&>(t).Get(v);
                if (!r) {
                    w.U8(static_cast<uint8_t>(ValueTag::Null));
                } else {
                    WriteRecord(w, *r);
                }
                return;
            }
        }
    }

    void WriteRecord(ByteWriter& w, const Record& r) {
        auto& info = r.recordInfo();
        w.U8(indexOf_.at(&info));
        for (auto* m : info.sortedMembers) Write(w, m->Address(r), *m->type);
    }

private:
    static constexpr uint32_t kPooledBit = 0x80000000u;

    static void Deeper(int depth) {
        if (depth >= DataLoader::kMaxDepth)
            throw Error("BinarySerializer: unsupported type: a value nested deeper than " +
                        std::to_string(DataLoader::kMaxDepth) + " levels (a record that holds itself?)");
    }

    // ClassType of a record: its table index, registering the type when first met.
    uint8_t ClassType(const RecordInfo& info) {
        auto it = indexOf_.find(&info);
        if (it != indexOf_.end()) return it->second;
        if (info.storedName.empty())
            throw Error("BinarySerializer: unsupported type " + info.shortName + " (a record without a stored name)");
        if (info.sortedMembers.size() > 255)
            throw Error("BinarySerializer: unsupported type " + info.storedName + " (more than 255 members)");
        // Indices past the limit are never written: the serialization gives nothing then.
        auto index = static_cast<uint8_t>(std::min<size_t>(types_.size(), 255));
        types_.push_back(&info);
        indexOf_.emplace(&info, index);
        return index;
    }

    std::string_view EnumText(const void* v, const EnumType& e) {
        int32_t value = e.Get(v);
        if (auto* name = e.Info().NameOf(value)) return *name;
        // A value without a name is written as its number, which the reader accepts.
        synthesized_.push_back(FormatInt(value));
        return synthesized_.back();
    }

    void CountText(std::string_view s) {
        auto [it, added] = counts_.try_emplace(s, 0);
        if (added) order_.push_back(s);
        ++it->second;
    }

    void WriteText(ByteWriter& w, std::string_view s) {
        auto it = counts_.find(s);
        if (it != counts_.end() && (it->second & kPooledBit)) {
            uint32_t index = it->second & ~kPooledBit;
            w.U8(static_cast<uint8_t>(ValueTag::StringRef));
            if (pool_.size() > 65535) {
                w.U32(index);
            } else if (pool_.size() > 255) {
                w.U16(static_cast<uint16_t>(index));
            } else {
                w.U8(static_cast<uint8_t>(index));
            }
            return;
        }
        w.U8(static_cast<uint8_t>(ValueTag::String));
        w.Text(s);
    }

    const WriteOptions& options_;
    std::vector<const RecordInfo*> types_;
    std::unordered_map<const RecordInfo*, uint8_t> indexOf_;
    // Texts by view into the value being written (it does not change during the call) or into synthesized_.
    std::unordered_map<std::string_view, uint32_t> counts_;
    std::vector<std::string_view> order_;
    std::deque<std::string> synthesized_;
    std::vector<std::string_view> pool_;
};

}  // namespace

std::optional<platform::Bytes> WritePayload(const void* value, const TypeDesc& type, const WriteOptions& options) {
    Writer writer(options);
    writer.Count(value, type, 0);
    if (writer.TooManyTypes()) return std::nullopt;
    writer.NumberPool();

    ByteWriter payload;
    writer.WriteTables(payload);
    writer.Write(payload, value, type);
    return std::move(payload.bytes);
}

}  // namespace player::packed
