#pragma once

// JSON text of records: members in declaration order, absent values as explicit nulls, enumerations as
// numbers unless asked otherwise. Invalid UTF-8 in texts is replaced (U+FFFD), never an error.

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/Record.h"

namespace player {

using Json = nlohmann::ordered_json;

struct JsonWriteOptions {
    // Writes "$type" (the stored name) first in a record whose type differs from the declared one, so that
    // lists of base records read back as their derived types.
    bool typeMarker = false;
    bool enumsAsNames = false;
    int indent = -1;  // -1: one line
};

Json RecordToJson(const Record* record, const JsonWriteOptions& options = {});
std::string RecordToJsonText(const Record* record, const JsonWriteOptions& options = {});
Json ValueToJson(const void* value, const TypeDesc& type, const JsonWriteOptions& options = {});

// Reading: members by name; a member the text lacks keeps its constructor's value; unknown members are
// ignored; "$type" picks a registered record derived from the declared one. A malformed text or a value of
// the wrong kind throws Error. JSON null gives no record.
std::shared_ptr<Record> RecordFromJson(const Json& json, const RecordInfo& declared);
std::shared_ptr<Record> RecordFromJsonText(std::string_view text, const RecordInfo& declared);
void ReadJsonInto(const Json& json, Record& record);
void ValueFromJson(const Json& json, void* value, const TypeDesc& type);

// Parses JSON text, replacing invalid UTF-8 first; throws Error with the parser's message.
Json ParseJson(std::string_view text);
std::string DumpJson(const Json& json, int indent = -1);

template <class T>
std::shared_ptr<T> FromJsonText(std::string_view text) {
    return std::static_pointer_cast<T>(RecordFromJsonText(text, T::Info()));
}

}  // namespace player
