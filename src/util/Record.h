#pragma once

// Records: plain data objects declared once, next to their struct, with the facts every serializer needs
// (the packed data format, JSON and the server's wire form) and a registry that creates them by the
// stored type name that files carry. Only registered records can be created from a file.
//
//   struct BuildInfo : player::Record {
//       std::string buildID;
//       PLAYER_RECORD(BuildInfo)
//   };
//   // in the .cpp:
//   PLAYER_DEFINE_RECORD(BuildInfo, "BuildInfo", player::Record) {
//       r.field("buildID", &BuildInfo::buildID);
//   }

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/Error.h"
#include "util/OrderedMap.h"
#include "util/RecordArena.h"

namespace player {

struct RecordInfo;
class TypeDesc;

class Record {
public:
    virtual ~Record() = default;
    virtual const RecordInfo& recordInfo() const;
    // The root of every record: no stored name, no members, cannot be created.
    static const RecordInfo& Info();
};

enum class ValueKind : uint8_t { Int32, Bool, Float, Enum, String, Optional, List, Map, Record };

// An enumeration's stored name and its named values. Any int32 is a valid value of an enumeration.
struct EnumInfo {
    std::string name;      // short name, e.g. "Easing"
    std::string fullName;  // stored full name
    std::vector<std::pair<std::string, int32_t>> values;

    const std::string* NameOf(int32_t value) const;
    // Exact name, or (ignoreCase) ASCII letters compared without case.
    std::optional<int32_t> ValueOf(std::string_view name, bool ignoreCase) const;
};

// Describes how a member's C++ type is laid out, with type-erased access. One per C++ type.
class TypeDesc {
public:
    ValueKind kind;
    std::string name;      // short type name as messages give it, e.g. "Int32", "List`1", "LocalSaveData"
    std::string fullName;  // e.g. "System.Int32", the record's stored name

    TypeDesc(ValueKind k, std::string n, std::string f) : kind(k), name(std::move(n)), fullName(std::move(f)) {}
    virtual ~TypeDesc() = default;
    // A default-constructed value of this type, for temporaries (map keys and values).
    virtual void* New() const = 0;
    virtual void Delete(void* value) const = 0;
    // Bytes that one value takes where it is held (a member, a list element), without what it owns on the
    // heap: what a reader counts against its allocation budget.
    virtual size_t ValueSize() const = 0;
};

class EnumType : public TypeDesc {
public:
    using TypeDesc::TypeDesc;
    virtual const EnumInfo& Info() const = 0;
    virtual int32_t Get(const void* value) const = 0;
    virtual void Set(void* value, int32_t v) const = 0;
};

class OptionalType : public TypeDesc {
public:
    OptionalType(std::string n, std::string f, const TypeDesc& inner)
        : TypeDesc(ValueKind::Optional, std::move(n), std::move(f)), inner(inner) {}
    const TypeDesc& inner;
    virtual bool Has(const void* value) const = 0;
    virtual const void* Value(const void* value) const = 0;  // null when empty
    virtual void* Emplace(void* value) const = 0;            // sets a default value and gives it
    virtual void Reset(void* value) const = 0;
};

class ListType : public TypeDesc {
public:
    ListType(std::string n, std::string f, const TypeDesc& element)
        : TypeDesc(ValueKind::List, std::move(n), std::move(f)), element(element) {}
    const TypeDesc& element;
    virtual size_t Size(const void* list) const = 0;
    virtual const void* At(const void* list, size_t i) const = 0;
    virtual void* At(void* list, size_t i) const = 0;
    virtual void Clear(void* list) const = 0;
    virtual void Reserve(void* list, size_t n) const = 0;
    virtual void* Append(void* list) const = 0;  // appends a default element and gives it
};

class MapType : public TypeDesc {
public:
    MapType(std::string n, std::string f, const TypeDesc& key, const TypeDesc& value)
        : TypeDesc(ValueKind::Map, std::move(n), std::move(f)), key(key), value(value) {}
    const TypeDesc& key;
    const TypeDesc& value;
    virtual size_t Size(const void* map) const = 0;
    // Visits the entries in the map's own iteration order.
    virtual void ForEach(const void* map, const std::function<void(const void* key, const void* value)>& fn) const = 0;
    virtual void Clear(void* map) const = 0;
    // Moves the temporaries in; false (nothing changed) when the key is already there.
    virtual bool Insert(void* map, void* key, void* value) const = 0;
    // Bytes that one entry takes in the map, its node or index entry included.
    virtual size_t EntrySize() const = 0;
};

// A member holding a shared record of a declared record type (or of a type derived from it).
class RecordType : public TypeDesc {
public:
    using TypeDesc::TypeDesc;
    virtual const RecordInfo& Declared() const = 0;
    virtual const Record* Get(const void* value) const = 0;
    virtual std::shared_ptr<Record> GetShared(const void* value) const = 0;
    // False (nothing changed) when the record is not of the declared type.
    virtual bool Set(void* value, std::shared_ptr<Record> record) const = 0;
    // Set for a record whose info the caller has found to be (or derive from) Declared().
    virtual void SetOfDeclared(void* value, std::shared_ptr<Record>&& record) const = 0;
};

// A temporary value of a described type, freed with it.
class TempValue {
public:
    explicit TempValue(const TypeDesc& type) : type_(&type), value_(type.New()) {}
    ~TempValue() {
        if (value_) type_->Delete(value_);
    }
    TempValue(const TempValue&) = delete;
    TempValue& operator=(const TempValue&) = delete;
    void* get() const { return value_; }

private:
    const TypeDesc* type_;
    void* value_;
};

struct MemberInfo {
    std::string name;  // the stored member name
    const TypeDesc* type = nullptr;
    bool isProperty = false;  // a settable property rather than a field (the packed format orders by it)
    const RecordInfo* owner = nullptr;
    std::function<void*(Record*)> address;

    void* Address(Record& r) const { return address(&r); }
    const void* Address(const Record& r) const { return address(const_cast<Record*>(&r)); }
};

// The server's wire form of a record: map form with text keys, or array form by position. Declared with
// the record (`wireMap`, `wireArray`); the generic record formatters of src/wire/ walk it.
struct WireEntry {
    const MemberInfo* member = nullptr;
    std::string key;        // map form: the key text
    int32_t position = -1;  // array form: the element index
    // Written like any member; on reading its value is decoded by its type's rule and dropped, so the
    // constructor's value stays (the API code that a call record's constructor puts under "id").
    bool writeOnly = false;
};

struct WireLayout {
    enum class Form { Map, Array };
    Form form = Form::Map;
    std::vector<WireEntry> entries;  // map form: in written order; array form: by ascending position
    // The header count: map form the number of keys; array form the highest position + 1 (positions
    // without a member are written as nil and skipped on reading).
    int32_t count = 0;
    const TypeDesc* self = nullptr;  // the member type that holds this record, std::shared_ptr<T>
};

struct RecordInfo {
    std::string storedName;  // full type name that files carry; empty when never stored by name
    std::string shortName;   // the last component of the stored name (or the C++ name)
    const RecordInfo* base = nullptr;
    std::function<std::shared_ptr<Record>()> create;  // empty for records that cannot be created
    // The same factory as a plain function, for readers that make many records (null where create is empty
    // or was set by hand).
    std::shared_ptr<Record> (*make)() = nullptr;
    // The same, made in a read's arena (null where make is).
    std::shared_ptr<Record> (*makeIn)(RecordArena& arena) = nullptr;
    size_t instanceSize = sizeof(Record);            // bytes of one instance, for readers' budgets

    std::vector<std::unique_ptr<MemberInfo>> own;  // declared here, in declaration order
    std::vector<const MemberInfo*> members;        // inherited first, then own: declaration order
    std::vector<const MemberInfo*> sortedMembers;  // fields, then properties, each in ordinal name order
    std::optional<WireLayout> wire;

    const MemberInfo* Find(std::string_view memberName) const;
    bool IsA(const RecordInfo& other) const {
        for (const RecordInfo* i = this; i; i = i->base)
            if (i == &other) return true;
        return false;
    }
    std::shared_ptr<Record> Create() const { return make ? make() : create ? create() : nullptr; }
};

// Creates registered records by their stored names; nothing else can be created from a file.
class RecordRegistry {
public:
    static bool Register(const RecordInfo& info);
    // An older stored name that still resolves to a record.
    static void RegisterAlias(std::string_view storedName, const RecordInfo& info);
    static const RecordInfo* Find(std::string_view storedName);
    static std::shared_ptr<Record> Create(std::string_view storedName);
    static std::vector<const RecordInfo*> All();
};

// ---- Type descriptions of member types ----------------------------------------------------------------

template <class T>
const TypeDesc& TypeOf();

namespace detail {

template <class T>
struct TypeDescFor;

template <class T>
class ValueTypeBase : public TypeDesc {
public:
    using TypeDesc::TypeDesc;
    void* New() const override { return new T(); }
    void Delete(void* v) const override { delete static_cast<T*>(v); }
    size_t ValueSize() const override { return sizeof(T); }
};

template <class T>
struct PrimitiveDesc final : ValueTypeBase<T> {
    using ValueTypeBase<T>::ValueTypeBase;
};

template <>
struct TypeDescFor<int32_t> {
    static const TypeDesc& Get() {
        static const PrimitiveDesc<int32_t> d(ValueKind::Int32, "Int32", "System.Int32");
        return d;
    }
};
template <>
struct TypeDescFor<bool> {
    static const TypeDesc& Get() {
        static const PrimitiveDesc<bool> d(ValueKind::Bool, "Boolean", "System.Boolean");
        return d;
    }
};
template <>
struct TypeDescFor<float> {
    static const TypeDesc& Get() {
        static const PrimitiveDesc<float> d(ValueKind::Float, "Single", "System.Single");
        return d;
    }
};
template <>
struct TypeDescFor<std::string> {
    static const TypeDesc& Get() {
        static const PrimitiveDesc<std::string> d(ValueKind::String, "String", "System.String");
        return d;
    }
};

template <class E>
class EnumDesc final : public EnumType {
public:
    EnumDesc() : EnumType(ValueKind::Enum, DescribeEnum(E{}).name, DescribeEnum(E{}).fullName) {}
    void* New() const override { return new E(); }
    void Delete(void* v) const override { delete static_cast<E*>(v); }
    size_t ValueSize() const override { return sizeof(E); }
    const EnumInfo& Info() const override { return DescribeEnum(E{}); }
    int32_t Get(const void* v) const override { return static_cast<int32_t>(*static_cast<const E*>(v)); }
    void Set(void* v, int32_t x) const override { *static_cast<E*>(v) = static_cast<E>(x); }
};

template <class E>
    requires std::is_enum_v<E>
struct TypeDescFor<E> {
    static_assert(std::is_same_v<std::underlying_type_t<E>, int32_t>, "record enumerations are int32");
    static const TypeDesc& Get() {
        static const EnumDesc<E> d;
        return d;
    }
};

template <class T>
class OptionalDesc final : public OptionalType {
public:
    OptionalDesc() : OptionalType("Nullable`1", "System.Nullable`1", TypeOf<T>()) {}
    void* New() const override { return new std::optional<T>(); }
    void Delete(void* v) const override { delete static_cast<std::optional<T>*>(v); }
    size_t ValueSize() const override { return sizeof(std::optional<T>); }
    bool Has(const void* v) const override { return static_cast<const std::optional<T>*>(v)->has_value(); }
    const void* Value(const void* v) const override {
        auto* o = static_cast<const std::optional<T>*>(v);
        return o->has_value() ? &**o : nullptr;
    }
    void* Emplace(void* v) const override { return &static_cast<std::optional<T>*>(v)->emplace(); }
    void Reset(void* v) const override { static_cast<std::optional<T>*>(v)->reset(); }
};

template <class T>
struct TypeDescFor<std::optional<T>> {
    static const TypeDesc& Get() {
        static const OptionalDesc<T> d;
        return d;
    }
};

template <class T>
class ListDesc final : public ListType {
public:
    ListDesc() : ListType("List`1", "System.Collections.Generic.List`1", TypeOf<T>()) {}
    using L = std::vector<T>;
    void* New() const override { return new L(); }
    void Delete(void* v) const override { delete static_cast<L*>(v); }
    size_t ValueSize() const override { return sizeof(L); }
    size_t Size(const void* l) const override { return static_cast<const L*>(l)->size(); }
    const void* At(const void* l, size_t i) const override {
        if constexpr (std::is_same_v<T, bool>) {
            return (*static_cast<const L*>(l))[i] ? &kTrue : &kFalse;
        } else {
            return &(*static_cast<const L*>(l))[i];
        }
    }
    void* At(void* l, size_t i) const override {
        if constexpr (std::is_same_v<T, bool>) {
            throw Error("a list of booleans has no addressable elements");
        } else {
            return &(*static_cast<L*>(l))[i];
        }
    }
    void Clear(void* l) const override { static_cast<L*>(l)->clear(); }
    void Reserve(void* l, size_t n) const override { static_cast<L*>(l)->reserve(n); }
    void* Append(void* l) const override {
        if constexpr (std::is_same_v<T, bool>) {
            throw Error("use lists of int32 or records, not of booleans");
        } else {
            return &static_cast<L*>(l)->emplace_back();
        }
    }

private:
    static constexpr bool kTrue = true, kFalse = false;
};

template <class T>
struct TypeDescFor<std::vector<T>> {
    static_assert(!std::is_same_v<T, bool>, "std::vector<bool> has no addressable elements; use another type");
    static const TypeDesc& Get() {
        static const ListDesc<T> d;
        return d;
    }
};

template <class M, class K, class V>
class MapDesc final : public MapType {
public:
    MapDesc()
        : MapType("Dictionary`2", "System.Collections.Generic.Dictionary`2", TypeOf<K>(), TypeOf<V>()) {}
    void* New() const override { return new M(); }
    void Delete(void* v) const override { delete static_cast<M*>(v); }
    size_t ValueSize() const override { return sizeof(M); }
    size_t EntrySize() const override {
        // A tree node (three links and a colour) around the pair; an ordered map keeps the pair in its list
        // and the key again in its index.
        constexpr size_t kNode = 4 * sizeof(void*);
        if constexpr (std::is_same_v<M, OrderedMap<K, V>>)
            return sizeof(std::pair<K, V>) + kNode + sizeof(K) + sizeof(size_t);
        else
            return kNode + sizeof(std::pair<const K, V>);
    }
    size_t Size(const void* m) const override { return static_cast<const M*>(m)->size(); }
    void ForEach(const void* m, const std::function<void(const void*, const void*)>& fn) const override {
        for (auto& [k, v] : *static_cast<const M*>(m)) fn(&k, &v);
    }
    void Clear(void* m) const override { static_cast<M*>(m)->clear(); }
    bool Insert(void* m, void* k, void* v) const override {
        auto* map = static_cast<M*>(m);
        auto& key = *static_cast<K*>(k);
        if (map->find(key) != map->end()) return false;
        return map->try_emplace(std::move(key), std::move(*static_cast<V*>(v))).second;
    }
};

template <class K, class V>
struct TypeDescFor<std::map<K, V>> {
    static const TypeDesc& Get() {
        static const MapDesc<std::map<K, V>, K, V> d;
        return d;
    }
};
template <class K, class V>
struct TypeDescFor<OrderedMap<K, V>> {
    static const TypeDesc& Get() {
        static const MapDesc<OrderedMap<K, V>, K, V> d;
        return d;
    }
};

template <class T>
class RecordDesc final : public RecordType {
public:
    RecordDesc() : RecordType(ValueKind::Record, "", "") {}
    void* New() const override { return new std::shared_ptr<T>(); }
    void Delete(void* v) const override { delete static_cast<std::shared_ptr<T>*>(v); }
    size_t ValueSize() const override { return sizeof(std::shared_ptr<T>); }
    const RecordInfo& Declared() const override { return T::Info(); }
    const Record* Get(const void* v) const override { return static_cast<const std::shared_ptr<T>*>(v)->get(); }
    std::shared_ptr<Record> GetShared(const void* v) const override {
        return *static_cast<const std::shared_ptr<T>*>(v);
    }
    bool Set(void* v, std::shared_ptr<Record> r) const override {
        auto* slot = static_cast<std::shared_ptr<T>*>(v);
        if (!r) {
            slot->reset();
            return true;
        }
        // A record's info names its most derived declared type, and a declared base is a C++ base (the
        // declaration checks it), so a chain that reaches T's info is a T.
        if (r->recordInfo().IsA(T::Info())) {
            *slot = std::static_pointer_cast<T>(std::move(r));
            return true;
        }
        auto typed = std::dynamic_pointer_cast<T>(r);
        if (!typed) return false;
        *slot = std::move(typed);
        return true;
    }
    void SetOfDeclared(void* v, std::shared_ptr<Record>&& r) const override {
        *static_cast<std::shared_ptr<T>*>(v) = std::static_pointer_cast<T>(std::move(r));
    }
};

template <class T>
    requires std::is_base_of_v<Record, T>
struct TypeDescFor<std::shared_ptr<T>> {
    static const TypeDesc& Get() {
        static const RecordDesc<T> d;
        return d;
    }
};

}  // namespace detail

template <class T>
const TypeDesc& TypeOf() {
    return detail::TypeDescFor<T>::Get();
}

// The names of a type as messages show them. A record's names come from its info, which may not exist
// yet when the description is made (records that hold themselves), so they are asked for here.
// Full names of generic types carry their arguments: "System.Collections.Generic.List`1[[System.Int32]]".
std::string TypeName(const TypeDesc& type);
std::string TypeFullName(const TypeDesc& type);

// ---- Declaring a record -------------------------------------------------------------------------------

// WriteOnly: the member is written but never read back (a call record's API code under "id", fixed by its
// constructor). A record whose "id" is read from the input simply declares it without the flag.
enum class WireFlag { None, WriteOnly };

template <class T>
class RecordBuilder {
public:
    explicit RecordBuilder(RecordInfo& info) : info_(info) {}

    template <class M, class Owner>
    RecordBuilder& field(std::string name, M Owner::*member) {
        Add(std::move(name), member, false);
        return *this;
    }
    template <class M, class Owner>
    RecordBuilder& property(std::string name, M Owner::*member) {
        Add(std::move(name), member, true);
        return *this;
    }

    // Map form: the members in written order under their key texts. A member not declared yet is
    // declared here as a field, named by the member name when the entry gives one, else by its key:
    //   r.wireMap({{"id", "id", &Query::id, WireFlag::WriteOnly}, {"drama_id", "dramaId", &Query::dramaId}});
    struct MapKey {
        std::string key;
        std::function<const MemberInfo*(RecordBuilder&)> resolve;
        WireFlag flag = WireFlag::None;
        template <class M, class Owner>
        MapKey(std::string k, M Owner::*member, WireFlag f = WireFlag::None)
            : key(std::move(k)),
              resolve([key = key, member](RecordBuilder& b) { return b.Resolve(key, member, false); }),
              flag(f) {}
        template <class M, class Owner>
        MapKey(std::string k, std::string name, M Owner::*member, WireFlag f = WireFlag::None)
            : key(std::move(k)),
              resolve([name = std::move(name), member](RecordBuilder& b) {
                  return b.Resolve(name, member, true);
              }),
              flag(f) {}
    };
    RecordBuilder& wireMap(std::vector<MapKey> keys) {
        WireLayout layout;
        layout.form = WireLayout::Form::Map;
        for (auto& k : keys) {
            if (k.key.empty()) throw Error("record " + info_.shortName + " declares an empty wire key");
            for (auto& e : layout.entries)
                if (e.key == k.key)
                    throw Error("record " + info_.shortName + " declares wire key " + k.key + " twice");
            layout.entries.push_back({k.resolve(*this), k.key, -1, k.flag == WireFlag::WriteOnly});
        }
        layout.count = static_cast<int32_t>(layout.entries.size());
        SetWire(std::move(layout));
        return *this;
    }

    // Array form: the members by position (gaps are written as nil and skipped on reading), optionally
    // with the member name: r.wireArray({{0, "command", &Request::command}}).
    struct Position {
        int32_t position;
        std::function<const MemberInfo*(RecordBuilder&)> resolve;
        WireFlag flag = WireFlag::None;
        template <class M, class Owner>
        Position(int32_t p, M Owner::*member, WireFlag f = WireFlag::None)
            : position(p),
              resolve([p, member](RecordBuilder& b) {
                  return b.Resolve("_" + std::to_string(p), member, false);
              }),
              flag(f) {}
        template <class M, class Owner>
        Position(int32_t p, std::string name, M Owner::*member, WireFlag f = WireFlag::None)
            : position(p),
              resolve([name = std::move(name), member](RecordBuilder& b) {
                  return b.Resolve(name, member, true);
              }),
              flag(f) {}
    };
    RecordBuilder& wireArray(std::vector<Position> positions) {
        WireLayout layout;
        layout.form = WireLayout::Form::Array;
        for (auto& p : positions) {
            if (p.position < 0) throw Error("record " + info_.shortName + " declares a negative wire position");
            for (auto& e : layout.entries)
                if (e.position == p.position)
                    throw Error("record " + info_.shortName + " declares wire position " +
                                std::to_string(p.position) + " twice");
            layout.entries.push_back({p.resolve(*this), "", p.position, p.flag == WireFlag::WriteOnly});
        }
        std::sort(layout.entries.begin(), layout.entries.end(),
                  [](const WireEntry& a, const WireEntry& b) { return a.position < b.position; });
        layout.count = layout.entries.empty() ? 0 : layout.entries.back().position + 1;
        SetWire(std::move(layout));
        return *this;
    }

    RecordInfo& info() { return info_; }

private:
    void SetWire(WireLayout layout) {
        if (info_.wire) throw Error("record " + info_.shortName + " declares its wire form twice");
        layout.self = &TypeOf<std::shared_ptr<T>>();
        info_.wire = std::move(layout);
    }

    template <class M, class Owner>
    void Add(std::string name, M Owner::*member, bool isProperty) {
        static_assert(std::is_base_of_v<Owner, T>, "member of another record");
        auto m = std::make_unique<MemberInfo>();
        m->name = std::move(name);
        m->type = &TypeOf<M>();
        m->isProperty = isProperty;
        m->owner = &info_;
        m->address = [member](Record* r) -> void* { return &(static_cast<T*>(r)->*member); };
        info_.own.push_back(std::move(m));
    }

    // Finds a member by the address it has in a scratch instance, or declares it under `name`. A name the
    // entry gives must be the name the member was declared with.
    template <class M, class Owner>
    const MemberInfo* Resolve(const std::string& name, M Owner::*member, bool named) {
        static_assert(std::is_default_constructible_v<T>, "wire records are created by their constructor");
        if (!scratch_) scratch_ = std::make_unique<T>();
        void* want = &(static_cast<T*>(scratch_.get())->*member);
        for (auto* m : AllMembers()) {
            if (m->Address(*scratch_) != want) continue;
            if (named && m->name != name)
                throw Error("record " + info_.shortName + " declares member " + m->name + " again as " +
                            name);
            return m;
        }
        Add(name, member, false);
        return info_.own.back().get();
    }

    std::vector<const MemberInfo*> AllMembers() const {
        std::vector<const MemberInfo*> all;
        if (info_.base) all = info_.base->members;
        for (auto& m : info_.own) all.push_back(m.get());
        return all;
    }

    RecordInfo& info_;
    std::unique_ptr<Record> scratch_;
};

namespace detail {
// Fills the derived tables (all members, sorted members) once the builder is done.
void FinishRecordInfo(RecordInfo& info);
std::string ShortNameOf(std::string_view storedName);

template <class T>
RecordInfo* MakeRecordInfo(std::string_view storedName, std::string_view cppName, const RecordInfo& base,
                           void (*describe)(RecordBuilder<T>&)) {
    auto* info = new RecordInfo();  // lives for the whole run, like the type it describes
    info->storedName = std::string(storedName);
    info->shortName = storedName.empty() ? ShortNameOf(cppName) : ShortNameOf(storedName);
    info->base = &base;
    info->instanceSize = sizeof(T);
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        info->make = [] { return std::static_pointer_cast<Record>(std::make_shared<T>()); };
        info->makeIn = [](RecordArena& arena) {
            return std::static_pointer_cast<Record>(std::allocate_shared<T>(RecordArenaAllocator<T>(arena)));
        };
        info->create = info->make;
    }
    RecordBuilder<T> builder(*info);
    describe(builder);
    FinishRecordInfo(*info);
    return info;
}
}  // namespace detail

}  // namespace player

#define PLAYER_RECORD(Type)                                                                         \
public:                                                                                             \
    static const ::player::RecordInfo& Info();                                                      \
    const ::player::RecordInfo& recordInfo() const override { return Info(); }

#define PLAYER_RECORD_CAT2(a, b) a##b
#define PLAYER_RECORD_CAT(a, b) PLAYER_RECORD_CAT2(a, b)

// Defines Type::Info() and registers the record by its stored name (when it has one). The braces that
// follow are the body of the description, with `r` the builder.
#define PLAYER_DEFINE_RECORD(Type, storedName, Base)                                                \
    static_assert(std::is_base_of_v<Base, Type>, #Type " must derive from " #Base);                 \
    static void PLAYER_RECORD_CAT(player_describe_, __LINE__)(::player::RecordBuilder<Type>&);      \
    const ::player::RecordInfo& Type::Info() {                                                      \
        static const ::player::RecordInfo* info = ::player::detail::MakeRecordInfo<Type>(           \
            storedName, #Type, Base::Info(), &PLAYER_RECORD_CAT(player_describe_, __LINE__));       \
        return *info;                                                                               \
    }                                                                                               \
    static const bool PLAYER_RECORD_CAT(player_registered_, __LINE__) =                             \
        ::player::RecordRegistry::Register(Type::Info());                                           \
    static void PLAYER_RECORD_CAT(player_describe_, __LINE__)([[maybe_unused]] ::player::RecordBuilder<Type> & r)
