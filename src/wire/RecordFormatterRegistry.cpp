/*
 * Walks the declared records once, collecting the types their wire members use, and builds
 * formatters only for types found in that set. The set is keyed by the address of a type
 * description, so a lookup needs the same description object that was collected. RegistryResolver
 * sits on top, owning the formatters it has made and handing out plain pointers to them.
 */
#include "wire/RecordFormatterRegistry.h"

#include <unordered_map>

#include "wire/RecordFormatter.h"
#include "wire/WireFormatters.h"

namespace player {

namespace {

struct Table {
    std::unordered_map<const TypeDesc*, int32_t> index;
    std::vector<const TypeDesc*> types;

    bool Add(const TypeDesc& type) {
        // The size is taken before the push, so the index equals the type's place in the list: the
        // first type gets 0, the second 1. False means already present, which callers use to stop
        // walking.
        if (!index.emplace(&type, static_cast<int32_t>(types.size())).second) return false;
        types.push_back(&type);
        return true;
    }

    void AddRecord(const RecordInfo& info) {
        // Adding the record before its entries ends the recursion when a member leads back to the
        // same record.
        if (!info.wire || !info.wire->self || !Add(*info.wire->self)) return;
        for (auto& e : info.wire->entries) AddMemberType(*e.member->type);
    }

    // The types a wire member brings along; standard types are left to their own resolver.
    void AddMemberType(const TypeDesc& type) {
        switch (type.kind) {
            case ValueKind::Record:
                AddRecord(static_cast<const RecordType&>(type).Declared());
                break;
            case ValueKind::Enum:
                Add(type);
                break;
            case ValueKind::Optional: {
                auto& inner = static_cast<const OptionalType&>(type).inner;
                // An optional around any other kind adds nothing, neither itself nor its inner
                // type.
                if (inner.kind == ValueKind::List || inner.kind == ValueKind::Map) {
                    Add(type);
                    AddMemberType(inner);
                }
                break;
            }
            case ValueKind::List:
                if (Add(type)) AddMemberType(static_cast<const ListType&>(type).element);
                break;
            case ValueKind::Map:
                if (Add(type)) {
                    AddMemberType(static_cast<const MapType&>(type).key);
                    AddMemberType(static_cast<const MapType&>(type).value);
                }
                break;
            default:
                break;
        }
    }
};

// Filled once, on first use, from every declared record with a wire form.
const Table& TheTable() {
    static const Table table = [] {
        Table t;
        t.index.reserve(256);
        for (const RecordInfo* info : RecordRegistry::All()) t.AddRecord(*info);
        return t;
    }();
    return table;
}

}  // namespace

std::unique_ptr<WireFormatterBase> RecordFormatterRegistry::GetFormatter(const TypeDesc& type) {
    if (!Contains(type)) return nullptr;
    if (type.kind == ValueKind::Record) {
        auto& record = static_cast<const RecordType&>(type);
        // Record types enter the table only through AddRecord, which demands a wire layout, so the
        // Contains check has to come before this access.
        if (record.Declared().wire->form == WireLayout::Form::Map)
            return std::make_unique<MapRecordFormatter>(record);
        return std::make_unique<ArrayRecordFormatter>(record);
    }
    return MakeGenericFormatter(type);
}

bool RecordFormatterRegistry::Contains(const TypeDesc& type) {
    return TheTable().index.count(&type) != 0;
}

const std::vector<const TypeDesc*>& RecordFormatterRegistry::Types() {
    return TheTable().types;
}

RegistryResolver& RegistryResolver::Shared() {
    static RegistryResolver resolver;
    return resolver;
}

const RegistryResolver& RegistryResolver::Instance() {
    return Shared();
}

const WireFormatterBase* RegistryResolver::GetFormatter(const TypeDesc& type) const {
    return slots_.Get(type, [this](const TypeDesc& t) -> const WireFormatterBase* {
        auto made = RecordFormatterRegistry::GetFormatter(t);
        if (!made) return nullptr;
        // The vector may reallocate as it grows, but that moves only the owning pointers;
        // formatters already handed out keep their addresses.
        owned_.push_back(std::move(made));
        return owned_.back().get();
    });
}

void RegistryResolver::ResetForTests() {
    auto& r = Shared();
    // Slots go first, as they refer to formatters that the next line destroys. Pointers obtained
    // before the reset dangle afterwards.
    r.slots_.Clear();
    r.owned_.clear();
}

}  // namespace player
