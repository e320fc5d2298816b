#pragma once

// The two generic record formatters. A record's wire form is part of its declaration (`wireMap` or
// `wireArray` in PLAYER_DEFINE_RECORD, util/Record.h); these walk that declaration and the member type
// descriptions, so no record has a formatter of its own:
//
//   struct SetLanguageQuery : player::Record {
//       std::optional<std::string> id = "050007";
//       std::optional<std::string> languageId;
//       PLAYER_RECORD(SetLanguageQuery)
//   };
//   PLAYER_DEFINE_RECORD(SetLanguageQuery, "", player::Record) {
//       r.wireMap({{"id", &SetLanguageQuery::id, player::WireFlag::WriteOnly},  // fixed by the constructor
//                  {"language_id", &SetLanguageQuery::languageId}});
//   }
//   // array form: r.wireArray({{0, &Request::command}, {1, &Request::userStatus}});
//
// The declaration registers the record, and the enumerations and containers its members use, with
// RecordFormatterRegistry.
//
// Writing: nil for an absent record; else the header with the record's full count and every member, an
// absent one as nil. Reading: nil gives no record; else a new record from its constructor whose read-back
// members all start at their zero value (0, false, empty, absent) and take what the input holds; keys
// without a member, positions beyond the record and gaps are skipped; written-only members are decoded and
// dropped, keeping the constructor's value; a key given twice leaves the later value.
//
// int32 and boolean members are written and read directly; every other member goes through the formatter
// that FormatterLookup gives for its declared type, on every call.

#include <vector>

#include "wire/FormatterResolver.h"
#include "wire/KeyTable.h"

namespace player {

// What both forms work out once per record type, from a probe record made by the constructor: where each
// wire member lies inside a record of the type, and which read-back members the constructor leaves at
// other values than their zero values (only those are reset before reading).
class RecordWirePlan {
public:
    RecordWirePlan(const RecordInfo& info, const WireLayout& layout);
    void* Address(Record& record, size_t entry) const {
        return reinterpret_cast<char*>(&record) + offsets_[entry];
    }
    const void* Address(const Record& record, size_t entry) const {
        return reinterpret_cast<const char*>(&record) + offsets_[entry];
    }
    // A new record from the constructor with every read-back member at its zero value.
    std::shared_ptr<Record> NewRecord() const;

private:
    const RecordInfo& info_;
    const WireLayout& layout_;
    std::vector<std::ptrdiff_t> offsets_;  // by entry, from the record's Record base
    std::vector<size_t> toReset_;
};

// A map of text keys, keys pre-encoded once and matched on their bytes.
class MapRecordFormatter final : public WireFormatterBase {
public:
    explicit MapRecordFormatter(const RecordType& type);
    int32_t Serialize(WireBuffer&, int32_t, const void*, const FormatterResolver&) const override;
    int32_t Deserialize(WireBytes, int32_t, void*, const FormatterResolver&) const override;

private:
    int32_t MatchExpected(WireBytes bytes, int32_t pos, int32_t expected) const;
    int32_t FindKey(WireBytes bytes, ByteSegment key) const;

    const RecordType& type_;
    const RecordInfo& info_;
    const WireLayout& layout_;
    RecordWirePlan plan_;
    KeyTable keys_;
    std::vector<std::vector<uint8_t>> keyBytes_;  // entry i: key i as a complete str value
    // What writing entry i needs, side by side: its encoded key and its member's type.
    struct Written {
        const uint8_t* key;
        size_t keySize;
        const TypeDesc* type;
        ValueKind kind;
    };
    std::vector<Written> written_;
};

// An array by position.
class ArrayRecordFormatter final : public WireFormatterBase {
public:
    explicit ArrayRecordFormatter(const RecordType& type);
    int32_t Serialize(WireBuffer&, int32_t, const void*, const FormatterResolver&) const override;
    int32_t Deserialize(WireBytes, int32_t, void*, const FormatterResolver&) const override;

private:
    const RecordType& type_;
    const RecordInfo& info_;
    const WireLayout& layout_;
    RecordWirePlan plan_;
    std::vector<int32_t> byPosition_;  // the entry at each position, -1 for a gap
};

}  // namespace player
