#include "storage/PackedReader.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <string_view>
#include <unordered_map>

#include "util/Error.h"
#include "util/Numbers.h"
#include "util/Utf8.h"

namespace player {

// ---- ReadBudget -----------------------------------------------------------------------------------------

size_t ReadBudget::DefaultFor(size_t payloadSize) {
    size_t scaled = payloadSize > kCeiling / kPayloadMultiple ? kCeiling : payloadSize * kPayloadMultiple;
    return std::clamp(scaled, kFloor, kCeiling);
}

void ReadBudget::Charge(size_t count, size_t size) {
    size_t left = limit_ - used_;
    if (size != 0 && count > left / size) TooLarge();
    used_ += count * size;
}

void ReadBudget::TooLarge() const {
    throw Error("data too large: the read would make more than " + std::to_string(limit_) + " bytes of objects");
}

// ---- DataReader -----------------------------------------------------------------------------------------

DataReader::DataReader(DataReader&& other) noexcept
    : owned_(std::move(other.owned_)), inflated_(std::move(other.inflated_)), data_(other.data_),
      size_(other.size_), pos_(other.pos_), budget_(other.budget_) {
    // The moved buffers keep their bytes, so data_ still points into it (or into the borrowed bytes).
    other.data_ = nullptr;
    other.size_ = 0;
    other.pos_ = 0;
}

void DataReader::EndsInsideAValue() { throw Error("packed data ends inside a value"); }

uint32_t DataReader::TextLength() {
    // Nearly every text is shorter than 128 bytes: one length byte.
    if (pos_ < size_ && data_[pos_] < 0x80) {
        uint32_t length = data_[pos_++];
        Need(length);
        return length;
    }
    uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
        if (shift == 35) throw Error("packed data holds a malformed text length");
        uint8_t b = U8();
        length |= static_cast<uint32_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    if (length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()))
        throw Error("packed data holds a malformed text length");
    Need(length);
    return length;
}

std::string_view DataReader::RawText(bool& wellFormed) {
    uint32_t length = TextLength();
    const uint8_t* p = data_ + pos_;
    pos_ += length;
    std::string_view raw(reinterpret_cast<const char*>(p), length);
    // Most texts are ASCII; only the others need the full check. Eight bytes at a time, then the rest.
    uint64_t high = 0;
    uint32_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        high |= word;
    }
    for (; i < length; ++i) high |= p[i];
    wellFormed = (high & 0x8080808080808080ull) == 0 || utf8::IsValid(raw);
    return raw;
}

std::string DataReader::Text() {
    bool wellFormed;
    std::string_view raw = RawText(wellFormed);
    if (wellFormed) {
        budget_.ChargeText(raw.size());
        return std::string(raw);
    }
    std::string sanitized = utf8::Sanitize(raw);
    budget_.ChargeText(sanitized.size());
    return sanitized;
}

void DataReader::SkipText() { pos_ += TextLength(); }

DataValue::DataValue() = default;
DataValue::DataValue(int32_t v) : value(v) {}
DataValue::DataValue(float v) : value(v) {}
DataValue::DataValue(std::string v) : value(std::move(v)) {}
DataValue::DataValue(List v) : value(std::move(v)) {}
DataValue::DataValue(Map v) : value(std::move(v)) {}
DataValue::DataValue(LastingText t) : value(std::in_place_type<const std::string*>, t.text) {}
DataValue::DataValue(const DataValue&) = default;
DataValue::DataValue(DataValue&&) noexcept = default;
DataValue& DataValue::operator=(const DataValue&) = default;
DataValue& DataValue::operator=(DataValue&&) noexcept = default;
DataValue::~DataValue() = default;

const DataValue* DataValue::Find(std::string_view key) const {
    if (auto* map = AsMap())
        for (auto& entry : *map)
            if (auto* s = entry.key.AsString(); s && *s == key) return &entry.value;
    return nullptr;
}

namespace packed {

void Report(const ReadOptions& options, const std::string& message) {
    if (options.onError) options.onError(message);
}

namespace {

// Float to int32 as the original platform's conversion gives it: truncation toward zero, saturation at the
// limits, positive infinity giving the lowest value and NaN giving 0.
int32_t FloatToInt32(float f) {
    if (std::isnan(f)) return 0;
    if (std::isinf(f)) return std::numeric_limits<int32_t>::min();
    return ToInt32Saturated(f);
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// An enumeration value from its name (any letter case), a comma-separated list of names (their
// combination) or a decimal number. A text that names no value ends the read.
int32_t EnumFromText(const EnumType& e, std::string_view text) {
    std::string_view s = Trim(text);
    if (!s.empty() && (s.front() == '-' || s.front() == '+' || (s.front() >= '0' && s.front() <= '9'))) {
        std::string_view digits = s.front() == '+' ? s.substr(1) : s;
        if (auto v = ParseInt32(digits)) return *v;
    } else if (!s.empty()) {
        int32_t combined = 0;
        bool ok = true;
        while (ok) {
            size_t comma = s.find(',');
            std::string_view part = Trim(s.substr(0, comma));
            auto v = e.Info().ValueOf(part, true);
            if (!v || part.empty()) {
                ok = false;
                break;
            }
            combined |= *v;
            if (comma == std::string_view::npos) break;
            s.remove_prefix(comma + 1);
        }
        if (ok) return combined;
    }
    throw Error("Requested value '" + std::string(text) + "' was not found in " + e.Info().name);
}

const TypeDesc& Unwrapped(const TypeDesc& t) {
    return t.kind == ValueKind::Optional ? static_cast<const OptionalType&>(t).inner : t;
}

// The short name of a slot's type as messages give it (an optional text is just a text there).
std::string SlotName(const TypeDesc& t) { return TypeName(Unwrapped(t)); }

std::string Str(std::string_view s) { return std::string(s); }

// What became of one value read into a slot.
struct Outcome {
    bool fitted = true;         // the slot took the value (or there was no slot)
    bool null = false;          // the value was null
    std::string_view typeName;  // the value's short type name ("" for null); names outlive the read
};

Outcome Fitted(std::string_view typeName) { return {true, false, typeName}; }
Outcome Unfitted(std::string_view typeName) { return {false, false, typeName}; }

// The slot to write a non-null value of an optional into, or the slot itself.
void* Target(const TypeDesc& t, void* slot) {
    return t.kind == ValueKind::Optional ? static_cast<const OptionalType&>(t).Emplace(slot) : slot;
}

// The pool as views into the payload, which outlives the read: a pooled text is copied only where a value
// keeps it. A text that is not well-formed UTF-8 is kept, fixed, in `fixed`.
struct PoolViews {
    std::vector<std::string_view> texts;
    std::deque<std::string> fixed;
    size_t size() const { return texts.size(); }
};

PoolViews ReadPoolViews(DataReader& reader) {
    int32_t count = reader.I32();
    if (count < 0) throw Error("packed data holds a string pool of negative length");
    if (static_cast<size_t>(count) > reader.Remaining()) throw Error("packed data ends inside the string pool");
    // Counted as the texts a pool of strings would make, as the pool is read on its own.
    reader.budget().Charge(static_cast<size_t>(count), sizeof(std::string));
    PoolViews pool;
    pool.texts.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        bool wellFormed;
        std::string_view raw = reader.RawText(wellFormed);
        if (!wellFormed) raw = pool.fixed.emplace_back(utf8::Sanitize(raw));
        reader.budget().ChargeText(raw.size());
        pool.texts.push_back(raw);
    }
    return pool;
}

class Reader {
public:
    Reader(DataReader& r, std::vector<TypeEntry> types, PoolViews pool, const ReadOptions& options)
        : r_(r), budget_(r.budget()), types_(std::move(types)), pool_(std::move(pool)), options_(options),
          resolved_(types_.size()), lasting_(types_.size()) {}

    // Reads one value and fits it into `slot` of type `t`; with no type the value is read and dropped.
    Outcome ReadInto(const TypeDesc* t, void* slot, int depth) {
        uint8_t tag = r_.U8();
        if (tag < types_.size()) {
            Made made = ReadRecord(types_[tag], tag, depth);
            if (!t) return {true, made.rec == nullptr, made.rec ? std::string_view(made.info->shortName) : ""};
            return made.rec ? FitRecord(std::move(made), *t, slot) : FitNull(*t, slot);
        }
        switch (static_cast<ValueTag>(tag)) {
            case ValueTag::Int32: {
                int32_t v = r_.I32();
                return t ? FitInt(v, *t, slot) : Fitted("Int32");
            }
            case ValueTag::Single: {
                float f = r_.F32();
                return t ? FitFloat(f, *t, slot) : Fitted("Single");
            }
            case ValueTag::String: {
                if (!t) {
                    r_.SkipText();
                    return Fitted("String");
                }
                return FitText(r_.Text(), *t, slot);
            }
            case ValueTag::StringRef: {
                std::string_view s = PoolText();
                if (!t) return Fitted("String");
                // Every use of a pooled text is a copy of its own: a two-byte reference can make a long text.
                if (Unwrapped(*t).kind == ValueKind::String) budget_.ChargeText(s.size());
                return FitText(s, *t, slot);
            }
            case ValueTag::List:
                return ReadList(r_.I32(), t, slot, depth);
            case ValueTag::Map:
                return ReadMap(r_.I32(), t, slot, depth);
            default:
                return t ? FitNull(*t, slot) : Outcome{true, true, ""};
        }
    }

    // The untyped reading of the root.
    DataValue ReadLoose() {
        DataValue root;
        ReadLooseWith(IntoSlot{&root}, 0);
        return root;
    }

private:
    // Where the untyped reading puts a value: each places a DataValue made from the arguments (none for
    // null) and gives it, so every value is constructed once where it stays, never moved.
    struct IntoList {
        DataValue::List* list;
        template <class... A>
        DataValue& operator()(A&&... a) const {
            return list->emplace_back(std::forward<A>(a)...);
        }
    };
    // A fresh (null) value given the alternative of the argument, or left null.
    template <class... A>
    static DataValue& Put(DataValue& v, A&&... a) {
        if constexpr (sizeof...(A) > 0) v.value.emplace<std::decay_t<A>...>(std::forward<A>(a)...);
        return v;
    }
    // A member under its name: the lasting one of the registered record when there is one, else a copy.
    struct IntoMember {
        DataValue::Map* map;
        const std::string* name;
        const std::string* lasting;
        template <class... A>
        DataValue& operator()(A&&... a) const {
#if defined(__cpp_aggregate_paren_init)
            // Key and value are constructed from the arguments, with no null made first.
            if (lasting) return map->emplace_back(DataValue::LastingText{lasting}, std::forward<A>(a)...).value;
            return map->emplace_back(*name, std::forward<A>(a)...).value;
#else
            DataEntry& e = map->emplace_back();
            if (lasting) {
                e.key.value.emplace<const std::string*>(lasting);
            } else {
                e.key.value.emplace<std::string>(*name);
            }
            return Put(e.value, std::forward<A>(a)...);
#endif
        }
    };
    struct IntoKey {
        DataValue::Map* map;
        template <class... A>
        DataValue& operator()(A&&... a) const {
            return Put(map->emplace_back().key, std::forward<A>(a)...);
        }
    };
    struct IntoSlot {
        DataValue* slot;
        template <class... A>
        DataValue& operator()(A&&... a) const {
            *slot = DataValue(std::forward<A>(a)...);
            return *slot;
        }
    };

    template <class Place>
    void ReadLooseWith(const Place& place, int depth) {
        uint8_t tag = r_.U8();
        if (tag < types_.size()) {
            Deeper(depth);
            auto& entry = types_[tag];
            const LastingNames& lasting = LastingNamesOf(tag);
            budget_.Charge(lasting.charge);
            auto& map = *std::get_if<DataValue::Map>(&place(DataValue::Map{}).value);
            map.reserve(entry.members.size() + 1);
            DataEntry& type = map.emplace_back();
            type.key.value.emplace<const std::string*>(&TypeKey());
            if (lasting.type) {
                type.value.value.emplace<const std::string*>(lasting.type);
            } else {
                type.value.value.emplace<std::string>(entry.name);
            }
            for (size_t i = 0; i < entry.members.size(); ++i)
                ReadLooseWith(IntoMember{&map, &entry.members[i], lasting.members[i]}, depth + 1);
            return;
        }
        switch (static_cast<ValueTag>(tag)) {
            case ValueTag::Int32:
                place(r_.I32());
                return;
            case ValueTag::Single:
                place(r_.F32());
                return;
            case ValueTag::String:
                place(r_.Text());
                return;
            case ValueTag::StringRef: {
                std::string_view s = PoolText();
                budget_.ChargeText(s.size());
                place(std::string(s));
                return;
            }
            case ValueTag::List: {
                Deeper(depth);
                int32_t n = r_.I32();
                if (n < 0) throw Error("packed data holds a list of negative length");
                CheckCount(n, 1);
                budget_.Charge(static_cast<size_t>(n), sizeof(DataValue));
                auto& list = *std::get_if<DataValue::List>(&place(DataValue::List{}).value);
                list.reserve(static_cast<size_t>(n));
                for (int32_t i = 0; i < n; ++i) ReadLooseWith(IntoList{&list}, depth + 1);
                return;
            }
            case ValueTag::Map: {
                Deeper(depth);
                int32_t n = r_.I32();
                if (n < 0) throw Error("packed data holds a map of negative length");
                CheckCount(n, 2);
                budget_.Charge(static_cast<size_t>(n), sizeof(DataEntry));
                auto& map = *std::get_if<DataValue::Map>(&place(DataValue::Map{}).value);
                map.reserve(static_cast<size_t>(n));
                for (int32_t i = 0; i < n; ++i) {
                    ReadLooseWith(IntoKey{&map}, depth + 1);
                    // The map holds n entries without moving, so the entry just made stays put.
                    ReadLooseWith(IntoSlot{&map.back().value}, depth + 1);
                }
                return;
            }
            default:
                place();
                return;
        }
    }

    // The first key of every record's map.
    static const std::string& TypeKey() {
        static const std::string* key = new std::string("$type");  // never freed: trees refer to it
        return *key;
    }

    // Per type-table entry, for the untyped reading: the registered record's own texts for its stored name
    // and for each stored member name it declares (null where there is none, so the name is copied), and
    // what one record's map and copied texts are charged.
    struct LastingNames {
        bool looked = false;
        const std::string* type = nullptr;
        std::vector<const std::string*> members;
        size_t charge = 0;
    };

    [[gnu::always_inline]] const LastingNames& LastingNamesOf(uint8_t tag) {
        auto& names = lasting_[tag];
        if (!names.looked) [[unlikely]]
            LookUpNames(names, types_[tag]);
        return names;
    }

    [[gnu::noinline]] static void LookUpNames(LastingNames& names, const TypeEntry& entry) {
        names.members.assign(entry.members.size(), nullptr);
        if (const RecordInfo* info = RecordRegistry::Find(entry.name)) {
            if (info->storedName == entry.name) names.type = &info->storedName;
            for (size_t i = 0; i < entry.members.size(); ++i)
                for (auto* m : info->members)
                    if (m->name == entry.members[i]) {
                        names.members[i] = &m->name;
                        break;
                    }
        }
        // Counted as if every name were copied, as before names were shared: the budget does not depend on
        // which records this build declares.
        size_t charge = (entry.members.size() + 1) * sizeof(DataEntry);
        auto text = [](size_t length) { return length > 15 ? length + 1 + ReadBudget::kHeapOverhead : 0; };
        charge += text(entry.name.size());
        for (auto& name : entry.members) charge += text(name.size());
        names.charge = charge;
        names.looked = true;
    }

    static void Deeper(int depth) {
        if (depth >= DataLoader::kMaxDepth)
            throw Error("packed data nests deeper than " + std::to_string(DataLoader::kMaxDepth) + " levels");
    }

    // Every value takes at least one byte, so a count the rest of the payload cannot hold is damage.
    void CheckCount(int32_t n, size_t valuesPerEntry) const {
        if (n > 0 && static_cast<size_t>(n) * valuesPerEntry > r_.Remaining())
            throw Error("packed data ends inside a value");
    }

    [[gnu::always_inline]] std::string_view PoolText() {
        uint32_t index;
        if (pool_.size() > 65535) {
            index = r_.U32();
        } else if (pool_.size() > 255) {
            index = r_.U16();
        } else {
            index = r_.U8();
        }
        if (index >= pool_.size()) throw Error("packed data refers to pool text " + std::to_string(index) +
                                               " of " + std::to_string(pool_.size()));
        return pool_.texts[index];
    }

    // A stored member bound to the record type's member: where it lies inside a record of the type (the
    // same place in every record of it, records are never virtual bases), and its kind when it is a
    // plain number, boolean or text, which the record loop fills without the general fitting.
    enum class Plain : uint8_t { No, Int32, Bool, Float, String };
    struct Bound {
        const MemberInfo* member = nullptr;  // null when the record lacks the stored name
        std::ptrdiff_t offset = 0;
        Plain plain = Plain::No;
    };
    using MemberList = std::vector<Bound>;  // per stored member name

    struct Resolved {
        bool looked = false;
        const RecordInfo* registered = nullptr;  // the registry's answer for the entry's name
        // Per record type that instances of the entry have: a factory may give several for one name, and
        // a record nested in another of the same entry must not change the list its parent is walking
        // (the map's nodes never move).
        std::unordered_map<const RecordInfo*, MemberList> members;
        const RecordInfo* lastInfo = nullptr;
        const MemberList* last = nullptr;
    };

    static Plain PlainKind(const TypeDesc& t) {
        switch (t.kind) {
            case ValueKind::Int32: return Plain::Int32;
            case ValueKind::Bool: return Plain::Bool;
            case ValueKind::Float: return Plain::Float;
            case ValueKind::String: return Plain::String;
            default: return Plain::No;
        }
    }

    const MemberList& MembersOf(uint8_t tag, Record& rec, const RecordInfo& info) {
        auto& cache = resolved_[tag];
        if (cache.lastInfo == &info) return *cache.last;
        auto [it, added] = cache.members.try_emplace(&info);
        if (added) {
            // Fields first, then properties: a name is matched exactly.
            for (auto& name : types_[tag].members) {
                const MemberInfo* found = nullptr;
                for (bool properties : {false, true}) {
                    for (auto* m : info.members)
                        if (m->isProperty == properties && m->name == name) {
                            found = m;
                            break;
                        }
                    if (found) break;
                }
                Bound b;
                if (found) {
                    b.member = found;
                    b.offset = static_cast<char*>(found->Address(rec)) - reinterpret_cast<char*>(&rec);
                    b.plain = PlainKind(*found->type);
                }
                it->second.push_back(b);
            }
        }
        cache.lastInfo = &info;
        cache.last = &it->second;
        return it->second;
    }

    // A plain member straight from its tag, as ReadInto and the fitting would fill it; false leaves the
    // value unread for the general path.
    bool ReadPlain(Plain plain, void* slot) {
        // The tag and a number after it are there, or the general path reads what there is.
        if (r_.Remaining() < 5) return false;
        const uint8_t* p = r_.Here();
        auto tag = static_cast<ValueTag>(p[0]);
        uint32_t bits = static_cast<uint32_t>(p[1]) | (static_cast<uint32_t>(p[2]) << 8) |
                        (static_cast<uint32_t>(p[3]) << 16) | (static_cast<uint32_t>(p[4]) << 24);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        switch (plain) {
            case Plain::Int32:
                if (tag == ValueTag::Int32) {
                    *static_cast<int32_t*>(slot) = static_cast<int32_t>(bits);
                } else if (tag == ValueTag::Single) {
                    *static_cast<int32_t*>(slot) = FloatToInt32(f);
                } else {
                    return false;
                }
                r_.Advance(5);
                return true;
            case Plain::Bool:
                if (tag != ValueTag::Int32) return false;
                *static_cast<bool*>(slot) = static_cast<int32_t>(bits) > 0;
                r_.Advance(5);
                return true;
            case Plain::Float:
                if (tag == ValueTag::Single) {
                    *static_cast<float*>(slot) = f;
                } else if (tag == ValueTag::Int32) {
                    *static_cast<float*>(slot) = static_cast<float>(static_cast<int32_t>(bits));
                } else {
                    return false;
                }
                r_.Advance(5);
                return true;
            case Plain::String:
                if (tag == ValueTag::String) {
                    r_.Advance(1);
                    bool wellFormed;
                    std::string_view raw = r_.RawText(wellFormed);
                    auto* text = static_cast<std::string*>(slot);
                    if (wellFormed) {
                        text->assign(raw);
                    } else {
                        *text = utf8::Sanitize(raw);
                    }
                    budget_.ChargeText(text->size());
                    return true;
                }
                if (tag == ValueTag::StringRef) {
                    r_.Advance(1);
                    std::string_view text = PoolText();
                    budget_.ChargeText(text.size());
                    static_cast<std::string*>(slot)->assign(text);
                    return true;
                }
                return false;
            case Plain::No:
                return false;
        }
        return false;
    }

    // A record as the reader made it, with the info of its type (asked of the record once).
    struct Made {
        std::shared_ptr<Record> rec;
        const RecordInfo* info = nullptr;
    };

    Made ReadRecord(const TypeEntry& entry, uint8_t tag, int depth) {
        Deeper(depth);
        std::shared_ptr<Record> rec;
        auto& cache = resolved_[tag];
        if (!cache.looked) {
            cache.registered = RecordRegistry::Find(entry.name);
            cache.looked = true;
        }
        // A registered record made by its own factory is of exactly the registered type.
        const RecordInfo* known = nullptr;
        if (const RecordInfo* info = cache.registered) {
            budget_.ChargeRecord(info->instanceSize);
            if (info->makeIn && info->make) {
                rec = info->makeIn(arena_);
                known = info;
            } else if (info->make) {
                rec = info->make();
                known = info;
            } else {
                rec = info->Create();
            }
            if (!rec) Report(options_, "type not found: " + entry.name);
        } else if (options_.createInstance) {
            rec = options_.createInstance(entry.name);
            // The factory has made it already; what it made still counts.
            if (rec) budget_.ChargeRecord(rec->recordInfo().instanceSize);
        } else {
            Report(options_, "type not found: " + entry.name);
        }
        if (!rec) {
            for (size_t i = 0; i < entry.members.size(); ++i) ReadInto(nullptr, nullptr, depth + 1);
            return {};
        }
        const RecordInfo& info = known ? *known : rec->recordInfo();
        const Bound* members = MembersOf(tag, *rec, info).data();
        char* base = reinterpret_cast<char*>(rec.get());
        const size_t count = entry.members.size();
        for (size_t i = 0; i < count; ++i) {
            const Bound& b = members[i];
            void* slot = base + b.offset;
            if (b.plain != Plain::No && ReadPlain(b.plain, slot)) continue;
            const MemberInfo* m = b.member;
            if (!m) {
                ReadInto(nullptr, nullptr, depth + 1);
                continue;
            }
            Outcome o = ReadInto(m->type, slot, depth + 1);
            if (!o.fitted)
                Report(options_, "Invalid cast: " + Str(o.typeName) + " to " + SlotName(*m->type) + " in " + m->name);
        }
        return {std::move(rec), &info};
    }

    // A list of records, each fitted into its element without the general fitting.
    void ReadRecordElements(int32_t n, const ListType& lt, void* list, int depth) {
        auto& rt = static_cast<const RecordType&>(lt.element);
        const RecordInfo& declared = rt.Declared();
        for (int32_t i = 0; i < n; ++i) {
            void* element = lt.Append(list);
            uint8_t tag = r_.Remaining() > 0 ? r_.Rest()[0] : 0;
            if (tag < types_.size()) {
                r_.U8();
                Made made = ReadRecord(types_[tag], tag, depth + 1);
                if (!made.rec) continue;  // a null element stays null
                if (made.info->IsA(declared)) {
                    rt.SetOfDeclared(element, std::move(made.rec));
                    continue;
                }
                Report(options_, "Invalid cast: " + Str(made.info->shortName) + " to " + SlotName(lt.element) +
                                     " in list");
                continue;
            }
            Outcome o = ReadInto(&lt.element, element, depth + 1);
            if (!o.fitted)
                Report(options_, "Invalid cast: " + Str(o.typeName) + " to " + SlotName(lt.element) + " in list");
        }
    }

    Outcome ReadList(int32_t n, const TypeDesc* t, void* slot, int depth) {
        Deeper(depth);
        if (!t) {
            DropValues(n, 1, depth);
            return {true, true, ""};
        }
        const TypeDesc& target = Unwrapped(*t);
        if (target.kind == ValueKind::List) {
            auto& lt = static_cast<const ListType&>(target);
            if (n < 0) {
                Report(options_, "Unable to instantiate array of type " + TypeFullName(lt.element));
                return FitNull(*t, slot);
            }
            CheckCount(n, 1);
            budget_.Charge(static_cast<size_t>(n), lt.element.ValueSize());
            void* list = Target(*t, slot);
            lt.Clear(list);
            lt.Reserve(list, static_cast<size_t>(n));
            if (lt.element.kind == ValueKind::Record) {
                ReadRecordElements(n, lt, list, depth);
                return Fitted(target.name);
            }
            for (int32_t i = 0; i < n; ++i) {
                void* element = lt.Append(list);
                Outcome o = ReadInto(&lt.element, element, depth + 1);
                if (!o.fitted)
                    Report(options_, "Invalid cast: " + Str(o.typeName) + " to " + SlotName(lt.element) + " in list");
            }
            return Fitted(target.name);
        }
        if (target.kind == ValueKind::Map) {
            // A generic type whose first argument is taken as the element type; no map is made from a
            // sequence, so the values are read and the member gets null.
            auto& mt = static_cast<const MapType&>(target);
            if (n < 0) {
                Report(options_, "Unable to instantiate array of type " + TypeFullName(mt.key));
                return FitNull(*t, slot);
            }
            CheckCount(n, 1);
            for (int32_t i = 0; i < n; ++i) {
                TempValue element(mt.key);
                Outcome o = ReadInto(&mt.key, element.get(), depth + 1);
                if (!o.fitted)
                    Report(options_, "Invalid cast: " + Str(o.typeName) + " to " + SlotName(mt.key) + " in list");
            }
            Report(options_, "Unable to instantiate array of type " + TypeFullName(mt.key));
            return FitNull(*t, slot);
        }
        Report(options_, "Array deserialisation failed: " + SlotName(target) + " is not an array nor list");
        DropValues(n, 1, depth);
        return FitNull(*t, slot);
    }

    Outcome ReadMap(int32_t n, const TypeDesc* t, void* slot, int depth) {
        Deeper(depth);
        const TypeDesc* target = t ? &Unwrapped(*t) : nullptr;
        if (!target || target->kind != ValueKind::Map) {
            if (target)
                Report(options_, "Dictionary deserialisation failed: " + SlotName(*target) + " is not a dictionary");
            DropValues(n, 2, depth);
            return t ? FitNull(*t, slot) : Outcome{true, true, ""};
        }
        auto& mt = static_cast<const MapType&>(*target);
        CheckCount(n, 2);
        if (n > 0) budget_.Charge(static_cast<size_t>(n), mt.EntrySize() + ReadBudget::kHeapOverhead);
        void* map = Target(*t, slot);
        mt.Clear(map);
        for (int32_t i = 0; i < n; ++i) {
            TempValue key(mt.key), value(mt.value);
            Outcome k = ReadInto(&mt.key, key.get(), depth + 1);
            Outcome v = ReadInto(&mt.value, value.get(), depth + 1);
            // A null key, a key or value that does not fit, or a repeated key: the pair is left out.
            if (!k.fitted || k.null || !v.fitted || !mt.Insert(map, key.get(), value.get()))
                Report(options_, "Invalid cast: " + Str(v.typeName) + " to " + SlotName(mt.value) + " in dictionary");
        }
        return Fitted(target->name);
    }

    void DropValues(int32_t n, size_t valuesPerEntry, int depth) {
        if (n <= 0) return;
        CheckCount(n, valuesPerEntry);
        size_t total = static_cast<size_t>(n) * valuesPerEntry;
        for (size_t i = 0; i < total; ++i) ReadInto(nullptr, nullptr, depth + 1);
    }

    // ---- Fitting a decoded value into a slot ----

    Outcome FitInt(int32_t v, const TypeDesc& t, void* slot) {
        switch (Unwrapped(t).kind) {
            case ValueKind::Int32: *static_cast<int32_t*>(Target(t, slot)) = v; break;
            case ValueKind::Bool: *static_cast<bool*>(Target(t, slot)) = v > 0; break;
            case ValueKind::Float: *static_cast<float*>(Target(t, slot)) = static_cast<float>(v); break;
            case ValueKind::Enum: static_cast<const EnumType&>(Unwrapped(t)).Set(Target(t, slot), v); break;
            default: return Unfitted("Int32");
        }
        return Fitted("Int32");
    }

    Outcome FitFloat(float f, const TypeDesc& t, void* slot) {
        switch (Unwrapped(t).kind) {
            case ValueKind::Int32: *static_cast<int32_t*>(Target(t, slot)) = FloatToInt32(f); break;
            case ValueKind::Float: *static_cast<float*>(Target(t, slot)) = f; break;
            default: return Unfitted("Single");
        }
        return Fitted("Single");
    }

    Outcome FitText(std::string_view s, const TypeDesc& t, void* slot) {
        if (Unwrapped(t).kind == ValueKind::String) {
            static_cast<std::string*>(Target(t, slot))->assign(s);
            return Fitted("String");
        }
        return FitText(std::string(s), t, slot);
    }

    Outcome FitText(std::string s, const TypeDesc& t, void* slot) {
        const TypeDesc& target = Unwrapped(t);
        if (target.kind == ValueKind::Enum) {
            auto& e = static_cast<const EnumType&>(target);
            int32_t v = EnumFromText(e, s);
            e.Set(Target(t, slot), v);
            return Fitted(e.name);
        }
        if (target.kind != ValueKind::String) return Unfitted("String");
        *static_cast<std::string*>(Target(t, slot)) = std::move(s);
        return Fitted("String");
    }

    Outcome FitRecord(Made made, const TypeDesc& t, void* slot) {
        std::string_view name = made.info->shortName;
        const TypeDesc& target = Unwrapped(t);
        if (target.kind != ValueKind::Record) return Unfitted(name);
        auto& rt = static_cast<const RecordType&>(target);
        if (!made.info->IsA(rt.Declared())) return Unfitted(name);
        rt.Set(Target(t, slot), std::move(made.rec));
        return Fitted(name);
    }

    // Null fits texts, records, lists and maps (a plain text or container becomes empty), not numbers.
    Outcome FitNull(const TypeDesc& t, void* slot) {
        switch (t.kind) {
            case ValueKind::Optional: static_cast<const OptionalType&>(t).Reset(slot); break;
            case ValueKind::String: static_cast<std::string*>(slot)->clear(); break;
            case ValueKind::List: static_cast<const ListType&>(t).Clear(slot); break;
            case ValueKind::Map: static_cast<const MapType&>(t).Clear(slot); break;
            case ValueKind::Record: static_cast<const RecordType&>(t).Set(slot, nullptr); break;
            default: return {false, true, ""};
        }
        return {true, true, ""};
    }

    DataReader& r_;
    ReadBudget& budget_;
    std::vector<TypeEntry> types_;
    PoolViews pool_;
    const ReadOptions& options_;
    std::vector<Resolved> resolved_;
    std::vector<LastingNames> lasting_;
    // The records of the read are made here; its blocks go with the last record in each.
    RecordArena arena_;
};

std::string TooManyTypes(int32_t count) {
    return "unimplemented extended types " + std::to_string(count) + " > 127\n";
}

}  // namespace

std::optional<std::vector<TypeEntry>> ReadTypes(DataReader& reader, const ReadOptions* options) {
    int32_t count = reader.I32();
    if (count < 0) throw Error("packed data holds a type table of negative length");
    if (static_cast<size_t>(count) > DataLoader::kMaxTypes) {
        if (!options) throw Error(TooManyTypes(count));
        Report(*options, TooManyTypes(count));
        return std::nullopt;
    }
    // Each entry takes at least a name length and a member count.
    if (static_cast<size_t>(count) * 2 > reader.Remaining()) throw Error("packed data ends inside the type table");
    reader.budget().Charge(static_cast<size_t>(count), sizeof(TypeEntry));
    std::vector<TypeEntry> types(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto& e = types[static_cast<size_t>(i)];
        e.index = static_cast<uint8_t>(i);
        e.name = reader.Text();
        uint8_t members = reader.U8();
        reader.budget().Charge(members, sizeof(std::string));
        e.members.reserve(members);
        for (int m = 0; m < members; ++m) e.members.push_back(reader.Text());
    }
    return types;
}

bool ReadInto(DataReader& reader, std::vector<TypeEntry> types, const TypeDesc& type, void* out,
              const ReadOptions& options) {
    auto pool = ReadPoolViews(reader);
    Reader values(reader, std::move(types), std::move(pool), options);
    Outcome o = values.ReadInto(&type, out, 0);
    if (o.null) return false;
    if (!o.fitted) {
        Report(options, "Invalid cast: " + Str(o.typeName) + " to " + SlotName(type));
        return false;
    }
    return true;
}

DataValue ReadLoose(DataReader& reader, std::vector<TypeEntry> types, const ReadOptions& options) {
    auto pool = ReadPoolViews(reader);
    Reader values(reader, std::move(types), std::move(pool), options);
    return values.ReadLoose();
}

}  // namespace packed

}  // namespace player
