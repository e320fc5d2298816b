/*
 * Turns records and their members into JSON and back, led by type descriptors instead of code for
 * each record class. Write and Read switch on a descriptor's kind, cast the untyped pointer to
 * match, and call themselves for what optionals, lists, maps and records hold, so a pointer must
 * always come with the descriptor of what it points to. The public functions at the end start this
 * recursion at depth 0, and the text versions go through ParseJson and DumpJson. Problems found in
 * the JSON are thrown as Error, and reading fills its target in place, so a failure partway leaves
 * what was already read.
 */
#include "util/RecordJson.h"

#include <cmath>

#include "util/Numbers.h"
#include "util/Utf8.h"

namespace player {

namespace {

// Members, list elements and map values each go one level deeper, while an optional shares the
// depth of its content. With the root at 0, a chain of records held directly by members can be
// written 201 long; held through lists, each record costs two levels and the chain ends at 101.
// Write tests the limit at records, Read at every value.
constexpr int kMaxDepth = 200;

// Texts are sanitized as they are written, so a dump never meets invalid UTF-8.
std::string Sanitized(const std::string& text) { return utf8::Sanitize(text); }

// JSON object keys must be text, so the other key kinds are spelled out here in a form KeyFromText
// takes back. Enum keys are written as numbers whatever enumsAsNames says.
std::string KeyText(const void* key, const TypeDesc& type) {
    switch (type.kind) {
        case ValueKind::String: return *static_cast<const std::string*>(key);
        case ValueKind::Int32: return FormatInt(*static_cast<const int32_t*>(key));
        case ValueKind::Enum: return FormatInt(static_cast<const EnumType&>(type).Get(key));
        case ValueKind::Bool: return *static_cast<const bool*>(key) ? "true" : "false";
        default: throw Error("JSON: map keys of type " + TypeName(type) + " cannot be written");
    }
}

void KeyFromText(const std::string& text, void* key, const TypeDesc& type) {
    switch (type.kind) {
        case ValueKind::String: *static_cast<std::string*>(key) = text; return;
        case ValueKind::Int32: {
            auto v = ParseInt32(text);
            if (!v) throw Error("JSON: map key \"" + text + "\" is not an Int32");
            *static_cast<int32_t*>(key) = *v;
            return;
        }
        case ValueKind::Enum: {
            auto& e = static_cast<const EnumType&>(type);
            auto v = ParseInt32(text);
            // A number is tried first, as KeyText writes one; a name is accepted as well.
            if (!v) v = e.Info().ValueOf(text, true);
            if (!v) throw Error("JSON: map key \"" + text + "\" is not a " + TypeName(type));
            e.Set(key, *v);
            return;
        }
        case ValueKind::Bool:
            if (text != "true" && text != "false") throw Error("JSON: map key \"" + text + "\" is not a Boolean");
            *static_cast<bool*>(key) = text == "true";
            return;
        default: throw Error("JSON: map keys of type " + TypeName(type) + " cannot be read");
    }
}

Json FloatJson(float f) {
    // JSON has no NaN or infinity, so these become null, and Read leaves a float as it was when it
    // meets null.
    if (!std::isfinite(f)) return nullptr;
    // Through the shortest text of the float, so 0.1f is written 0.1 and not as its double expansion.
    return *ParseDouble(FormatFloat(f));
}

Json Write(const void* value, const TypeDesc& type, const JsonWriteOptions& o, int depth);

Json WriteRecord(const Record* r, const RecordInfo& declared, const JsonWriteOptions& o, int depth) {
    if (!r) return nullptr;
    // Ends a cycle of records with an error instead of exhausting the stack.
    if (depth > kMaxDepth) throw Error("JSON: records nested too deeply");
    Json obj = Json::object();
    const RecordInfo& info = r->recordInfo();
    // The marker is needed only where the reader could not tell the type from the member's
    // declaration. ReadRecord looks the stored name up in the registry to create the same type
    // again.
    if (o.typeMarker && &info != &declared) obj["$type"] = info.storedName;
    for (const MemberInfo* m : info.members) obj[m->name] = Write(m->Address(*r), *m->type, o, depth + 1);
    return obj;
}

Json Write(const void* value, const TypeDesc& type, const JsonWriteOptions& o, int depth) {
    switch (type.kind) {
        case ValueKind::Int32: return *static_cast<const int32_t*>(value);
        case ValueKind::Bool: return *static_cast<const bool*>(value);
        case ValueKind::Float: return FloatJson(*static_cast<const float*>(value));
        case ValueKind::String: return Sanitized(*static_cast<const std::string*>(value));
        case ValueKind::Enum: {
            auto& e = static_cast<const EnumType&>(type);
            int32_t v = e.Get(value);
            // A value without a name falls through to its number, which Read also accepts, so it
            // is not lost.
            if (o.enumsAsNames)
                if (const std::string* n = e.Info().NameOf(v)) return *n;
            return v;
        }
        case ValueKind::Optional: {
            auto& opt = static_cast<const OptionalType&>(type);
            const void* inner = opt.Value(value);
            return inner ? Write(inner, opt.inner, o, depth) : Json(nullptr);
        }
        case ValueKind::List: {
            auto& list = static_cast<const ListType&>(type);
            Json arr = Json::array();
            size_t n = list.Size(value);
            for (size_t i = 0; i < n; ++i) arr.push_back(Write(list.At(value, i), list.element, o, depth + 1));
            return arr;
        }
        case ValueKind::Map: {
            auto& map = static_cast<const MapType&>(type);
            Json obj = Json::object();
            map.ForEach(value, [&](const void* k, const void* v) {
                obj[utf8::Sanitize(KeyText(k, map.key))] = Write(v, map.value, o, depth + 1);
            });
            return obj;
        }
        case ValueKind::Record: {
            auto& rec = static_cast<const RecordType&>(type);
            return WriteRecord(rec.Get(value), rec.Declared(), o, depth);
        }
    }
    return nullptr;
}

}  // namespace

namespace {
void Read(const Json& j, void* value, const TypeDesc& type, int depth);

std::string Describe(const Json& j) { return j.type_name(); }

void ReadMembers(const Json& j, Record& r, int depth) {
    if (!j.is_object()) throw Error("JSON: expected an object for " + r.recordInfo().shortName + ", found " + Describe(j));
    const RecordInfo& info = r.recordInfo();
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "$type") continue;
        const MemberInfo* m = info.Find(it.key());
        // Unknown members are skipped, and members absent from the JSON keep the value they had in
        // the record.
        if (!m) continue;
        try {
            Read(it.value(), m->Address(r), *m->type, depth + 1);
        } catch (const Error& e) {
            // Each enclosing record adds its own place as the error passes outwards: a bad value
            // in member b of a B, itself held by member a of an A, ends in "in B.b in A.a".
            throw Error(std::string(e.what()) + " in " + info.shortName + "." + m->name);
        }
    }
}

std::shared_ptr<Record> ReadRecord(const Json& j, const RecordInfo& declared, int depth) {
    if (j.is_null()) return nullptr;
    if (depth > kMaxDepth) throw Error("JSON: records nested too deeply");
    if (!j.is_object()) throw Error("JSON: expected an object for " + declared.shortName + ", found " + Describe(j));
    const RecordInfo* info = &declared;
    auto marker = j.find("$type");
    if (marker != j.end()) {
        if (!marker->is_string()) throw Error("JSON: \"$type\" is not a text");
        const RecordInfo* named = RecordRegistry::Find(marker->get<std::string>());
        if (!named) throw Error("JSON: unknown record type " + marker->get<std::string>());
        // The marker comes from the input, so the named type has to fit the declared one before
        // anything is created from it.
        if (!named->IsA(declared))
            throw Error("JSON: " + named->shortName + " is not a " + declared.shortName);
        info = named;
    }
    auto record = info->Create();
    if (!record) throw Error("JSON: record " + info->shortName + " cannot be created");
    ReadMembers(j, *record, depth);
    return record;
}

// Null resets an optional and gives a null record pointer; for the other kinds it leaves the value
// untouched, so a default set by the record's constructor survives.
void Read(const Json& j, void* value, const TypeDesc& type, int depth) {
    if (depth > kMaxDepth) throw Error("JSON: values nested too deeply");
    switch (type.kind) {
        case ValueKind::Int32: {
            if (j.is_null()) return;
            if (j.is_number_integer()) {
                // Unsigned numbers are fetched as such because 18446744073709551615 taken as
                // int64_t would turn into -1 and pass the range check. A double holds every Int32
                // exactly, and the rounding of far larger numbers cannot bring them into range.
                auto v = j.is_number_unsigned() ? static_cast<double>(j.get<uint64_t>()) : static_cast<double>(j.get<int64_t>());
                if (!FitsInt32(v)) throw Error("JSON: " + j.dump() + " does not fit an Int32");
                *static_cast<int32_t*>(value) = static_cast<int32_t>(v);
                return;
            }
            if (j.is_number_float()) {
                double d = j.get<double>();
                // Whole numbers written as floats are accepted: 3.0 gives 3, while 2.5 is refused
                // instead of cut to 2. The range test has to come before the cast, which is
                // undefined for values outside Int32.
                if (!FitsInt32(d) || std::trunc(d) != d) throw Error("JSON: " + j.dump() + " is not an Int32");
                *static_cast<int32_t*>(value) = static_cast<int32_t>(d);
                return;
            }
            throw Error("JSON: expected an Int32, found " + Describe(j));
        }
        case ValueKind::Bool:
            if (j.is_null()) return;
            if (!j.is_boolean()) throw Error("JSON: expected a Boolean, found " + Describe(j));
            *static_cast<bool*>(value) = j.get<bool>();
            return;
        case ValueKind::Float:
            if (j.is_null()) return;
            if (!j.is_number()) throw Error("JSON: expected a Single, found " + Describe(j));
            *static_cast<float*>(value) = static_cast<float>(j.get<double>());
            return;
        case ValueKind::String:
            if (j.is_null()) return;
            if (!j.is_string()) throw Error("JSON: expected a String, found " + Describe(j));
            *static_cast<std::string*>(value) = j.get<std::string>();
            return;
        case ValueKind::Enum: {
            if (j.is_null()) return;
            auto& e = static_cast<const EnumType&>(type);
            if (j.is_number_integer()) {
                Read(j, value, TypeOf<int32_t>(), depth);  // range check
                // This get converts without checking, so 4294967297 would become 1; the Int32 case
                // has already thrown for such a number.
                e.Set(value, j.get<int32_t>());
                return;
            }
            if (j.is_string()) {
                auto v = e.Info().ValueOf(j.get<std::string>(), true);
                if (!v) throw Error("JSON: " + j.get<std::string>() + " is not a " + TypeName(type));
                e.Set(value, *v);
                return;
            }
            throw Error("JSON: expected a " + TypeName(type) + ", found " + Describe(j));
        }
        case ValueKind::Optional: {
            auto& opt = static_cast<const OptionalType&>(type);
            if (j.is_null()) {
                opt.Reset(value);
                return;
            }
            Read(j, opt.Emplace(value), opt.inner, depth);
            return;
        }
        case ValueKind::List: {
            if (j.is_null()) return;
            auto& list = static_cast<const ListType&>(type);
            if (!j.is_array()) throw Error("JSON: expected a list, found " + Describe(j));
            list.Clear(value);
            list.Reserve(value, j.size());
            // Each appended element is filled before the next Append, so its pointer is not used
            // after the list changes again. A null item still takes its place in the list.
            for (auto& item : j) Read(item, list.Append(value), list.element, depth + 1);
            return;
        }
        case ValueKind::Map: {
            if (j.is_null()) return;
            auto& map = static_cast<const MapType&>(type);
            if (!j.is_object()) throw Error("JSON: expected a map, found " + Describe(j));
            map.Clear(value);
            for (auto it = j.begin(); it != j.end(); ++it) {
                // Key and value are built outside the map, since the key must be complete before
                // it can be inserted. They are fresh for each entry, so a null value cannot pick
                // up the previous entry's content.
                TempValue k(map.key), v(map.value);
                KeyFromText(it.key(), k.get(), map.key);
                Read(it.value(), v.get(), map.value, depth + 1);
                // Different texts can mean the same key: for an enum whose name Red stands for 1,
                // the keys "Red" and "1" collide here.
                if (!map.Insert(value, k.get(), v.get())) throw Error("JSON: map key \"" + it.key() + "\" repeats");
            }
            return;
        }
        case ValueKind::Record: {
            auto& rec = static_cast<const RecordType&>(type);
            auto r = ReadRecord(j, rec.Declared(), depth);
            if (!rec.Set(value, r)) throw Error("JSON: record is not a " + rec.Declared().shortName);
            return;
        }
    }
}
}  // namespace

Json RecordToJson(const Record* record, const JsonWriteOptions& options) {
    // The root is declared as its own type, so it gets no "$type" marker; whoever reads it back
    // has to supply that type. For a null record, Record::Info() merely fills the parameter and
    // the result is JSON null.
    return WriteRecord(record, record ? record->recordInfo() : Record::Info(), options, 0);
}

std::string RecordToJsonText(const Record* record, const JsonWriteOptions& options) {
    return DumpJson(RecordToJson(record, options), options.indent);
}

Json ValueToJson(const void* value, const TypeDesc& type, const JsonWriteOptions& options) {
    return Write(value, type, options, 0);
}

std::shared_ptr<Record> RecordFromJson(const Json& json, const RecordInfo& declared) {
    return ReadRecord(json, declared, 0);
}

std::shared_ptr<Record> RecordFromJsonText(std::string_view text, const RecordInfo& declared) {
    return RecordFromJson(ParseJson(text), declared);
}

// The record already exists, so a "$type" in the JSON is skipped and cannot change its type.
void ReadJsonInto(const Json& json, Record& record) { ReadMembers(json, record, 0); }

void ValueFromJson(const Json& json, void* value, const TypeDesc& type) { Read(json, value, type, 0); }

Json ParseJson(std::string_view text) {
    try {
        // Sanitizing comes first because the parser throws on invalid UTF-8; this way a stray byte
        // in a text does not reject the whole document.
        return Json::parse(utf8::Sanitize(text));
    } catch (const nlohmann::json::exception& e) {
        throw Error(std::string("JSON: ") + e.what());
    }
}

std::string DumpJson(const Json& json, int indent) {
    // Non-ASCII characters are written as they are, not as escapes. The replace handler covers
    // texts that did not pass through Sanitized, such as those in a Json built by a caller, where
    // the default handler would throw on invalid UTF-8. A negative indent gives a single line.
    return json.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace player
