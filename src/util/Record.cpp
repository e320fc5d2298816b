#include "util/Record.h"

#include <algorithm>

namespace player {

const RecordInfo& Record::recordInfo() const { return Info(); }

const RecordInfo& Record::Info() {
    static const RecordInfo* info = [] {
        auto* i = new RecordInfo();
        i->shortName = "Record";
        return i;
    }();
    return *info;
}

const std::string* EnumInfo::NameOf(int32_t value) const {
    for (auto& [n, v] : values)
        if (v == value) return &n;
    return nullptr;
}

namespace {
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
}  // namespace

std::optional<int32_t> EnumInfo::ValueOf(std::string_view n, bool ignoreCase) const {
    for (auto& [name, v] : values)
        if (name == n) return v;
    if (ignoreCase)
        for (auto& [name, v] : values)
            if (EqualsIgnoreCase(name, n)) return v;
    return std::nullopt;
}

const MemberInfo* RecordInfo::Find(std::string_view memberName) const {
    for (auto* m : members)
        if (m->name == memberName) return m;
    return nullptr;
}

namespace detail {

void FinishRecordInfo(RecordInfo& info) {
    info.members.clear();
    if (info.base) info.members = info.base->members;
    for (auto& m : info.own) {
        for (auto* existing : info.members)
            if (existing->name == m->name)
                throw Error("record " + info.shortName + " declares member " + m->name + " twice");
        info.members.push_back(m.get());
    }
    std::vector<const MemberInfo*> fields, properties;
    for (auto* m : info.members) (m->isProperty ? properties : fields).push_back(m);
    auto byName = [](const MemberInfo* a, const MemberInfo* b) { return a->name < b->name; };
    std::stable_sort(fields.begin(), fields.end(), byName);
    std::stable_sort(properties.begin(), properties.end(), byName);
    info.sortedMembers = fields;
    info.sortedMembers.insert(info.sortedMembers.end(), properties.begin(), properties.end());
}

std::string ShortNameOf(std::string_view name) {
    size_t cut = name.find_last_of(".+:");
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

}  // namespace detail

namespace {
struct Registry {
    std::map<std::string, const RecordInfo*, std::less<>> byName;
    std::vector<const RecordInfo*> all;
};
Registry& TheRegistry() {
    static Registry r;
    return r;
}
}  // namespace

bool RecordRegistry::Register(const RecordInfo& info) {
    auto& r = TheRegistry();
    if (std::find(r.all.begin(), r.all.end(), &info) == r.all.end()) r.all.push_back(&info);
    if (info.storedName.empty()) return true;
    auto [it, added] = r.byName.emplace(info.storedName, &info);
    if (!added && it->second != &info) throw Error("two records are stored as " + info.storedName);
    return true;
}

void RecordRegistry::RegisterAlias(std::string_view storedName, const RecordInfo& info) {
    TheRegistry().byName[std::string(storedName)] = &info;
}

const RecordInfo* RecordRegistry::Find(std::string_view storedName) {
    auto& r = TheRegistry();
    auto it = r.byName.find(storedName);
    return it == r.byName.end() ? nullptr : it->second;
}

std::shared_ptr<Record> RecordRegistry::Create(std::string_view storedName) {
    const RecordInfo* info = Find(storedName);
    return info ? info->Create() : nullptr;
}

std::vector<const RecordInfo*> RecordRegistry::All() { return TheRegistry().all; }

std::string TypeName(const TypeDesc& type) {
    if (type.kind == ValueKind::Record) return static_cast<const RecordType&>(type).Declared().shortName;
    return type.name;
}

std::string TypeFullName(const TypeDesc& type) {
    switch (type.kind) {
        case ValueKind::Record: {
            auto& info = static_cast<const RecordType&>(type).Declared();
            return info.storedName.empty() ? info.shortName : info.storedName;
        }
        case ValueKind::Optional:
            return type.fullName + "[[" + TypeFullName(static_cast<const OptionalType&>(type).inner) + "]]";
        case ValueKind::List:
            return type.fullName + "[[" + TypeFullName(static_cast<const ListType&>(type).element) + "]]";
        case ValueKind::Map: {
            auto& m = static_cast<const MapType&>(type);
            return type.fullName + "[[" + TypeFullName(m.key) + "],[" + TypeFullName(m.value) + "]]";
        }
        default:
            return type.fullName;
    }
}

}  // namespace player
