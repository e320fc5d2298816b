#pragma once

// The packed data format: a self-describing binary container for trees of records, used for every local
// data file and for the downloaded chapter and scene files. Records are named by their stored full type
// names and members by name, so a reader fills the members it knows and skips the rest; texts that repeat
// are stored once in a pool.
//
//   auto bytes = DataLoader::Serialize(save, {.compression = Compression::Deflate});
//   auto back = DataLoader::Deserialize<LocalSaveData>(bytes, options);
//
// Input is untrusted: every read is bounds-checked, counts are checked against what is left, nesting is
// limited, a version-2 payload must match its declared length and CRC-32, and each read has one allocation
// budget (`ReadBudget`) that every object it makes is counted against. Survivable errors go to
// `ReadOptions::onError` and decoding goes on; damaged data ends the call with an `Error`.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/services/Files.h"
#include "storage/PackedPayload.h"
#include "util/Error.h"
#include "util/Record.h"

namespace player {

enum class Compression : uint8_t { None = 0, Zlib = 1, Deflate = 2 };

// The first byte of every stored value. Bytes below the type table's size name a record type.
enum class ValueTag : uint8_t {
    Int32 = 248,
    Single = 249,
    String = 250,
    StringRef = 251,
    List = 252,
    Map = 253,
    Reserved = 254,
    Null = 255,
};

struct WriteOptions {
    bool enumsAsNames = false;  // enumerations as their names (text) instead of their numbers
    Compression compression = Compression::Zlib;
};

struct ReadOptions {
    // Asked for a new record when a stored type name is not a registered record; null skips the record.
    std::function<std::shared_ptr<Record>(const std::string& typeName)> createInstance;
    // Receives every error message of the read; without it errors are dropped.
    std::function<void(const std::string& message)> onError;
    // Bytes of objects the read may make (see ReadBudget); 0 takes ReadBudget::DefaultFor(payload size).
    size_t allocationBudget = 0;
    // The largest payload that is inflated, whatever a header declares; 0 takes DataLoader::kMaxPayloadSize.
    size_t maxPayloadSize = 0;
};

// What one read may make, counted in bytes of the objects it has made so far: records, texts, list and
// map entries, type entries and pool texts. A count read from the file is charged before its container is
// made, so a small file that claims ten million entries fails at once instead of after gigabytes; past
// the limit the read ends with Error("data too large: …").
class ReadBudget {
public:
    static constexpr size_t kPayloadMultiple = 16;
    // Small files name records whose instances are large next to their bytes; this much is always allowed.
    static constexpr size_t kFloor = size_t{16} << 20;
    static constexpr size_t kCeiling = size_t{256} << 20;
    // What a heap block costs beyond its bytes (the allocator's header and rounding).
    static constexpr size_t kHeapOverhead = 16;

    // 16 × the payload, at least kFloor and at most kCeiling.
    static size_t DefaultFor(size_t payloadSize);

    explicit ReadBudget(size_t limit) : limit_(limit) {}

    // Counts `count` objects of `size` bytes each.
    void Charge(size_t count, size_t size);
    void Charge(size_t bytes) {
        if (bytes > limit_ - used_) [[unlikely]]
            TooLarge();
        used_ += bytes;
    }
    // What a text of `length` bytes holds on the heap (nothing when it fits in the string itself: a string
    // keeps up to 15 bytes in itself; longer ones take a heap block of length + 1).
    void ChargeText(size_t length) {
        if (length > 15) Charge(length + 1 + kHeapOverhead);
    }
    // One record instance of `instanceSize` bytes, made with its shared control block (make_shared puts the
    // instance and its two counts in one block).
    void ChargeRecord(size_t instanceSize) { Charge(instanceSize + 2 * sizeof(long) + kHeapOverhead); }

    size_t used() const { return used_; }
    size_t limit() const { return limit_; }

private:
    [[noreturn]] void TooLarge() const;

    size_t limit_;
    size_t used_ = 0;
};

struct TypeEntry {
    uint8_t index = 0;  // position in the table, the tag that stands for the type
    std::string name;   // stored full type name
    std::vector<std::string> members;
};

// Bytes that may be absent (a missing file) as opposed to present and empty.
class ByteView {
public:
    ByteView(std::nullopt_t) {}
    ByteView(const platform::Bytes& b) : data_(b.data()), size_(b.size()), present_(true) {}
    ByteView(const std::optional<platform::Bytes>& b)
        : data_(b ? b->data() : nullptr), size_(b ? b->size() : 0), present_(b.has_value()) {}
    ByteView(const platform::Bytes* b) : data_(b ? b->data() : nullptr), size_(b ? b->size() : 0), present_(b) {}
    ByteView(std::span<const uint8_t> s) : data_(s.data()), size_(s.size()), present_(true) {}
    ByteView(const uint8_t* data, size_t size) : data_(data), size_(size), present_(true) {}

    bool present() const { return present_; }
    const uint8_t* data() const { return data_; }
    size_t size() const { return size_; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    bool present_ = false;
};

// A bounds-checked little-endian reader over a payload, owning it when it was inflated, with the allocation
// budget of the read that uses it (by default the one for the payload's size).
class DataReader {
public:
    explicit DataReader(std::span<const uint8_t> borrowed)
        : data_(borrowed.data()), size_(borrowed.size()), budget_(ReadBudget::DefaultFor(size_)) {}
    explicit DataReader(platform::Bytes owned)
        : owned_(std::move(owned)), data_(owned_.data()), size_(owned_.size()),
          budget_(ReadBudget::DefaultFor(size_)) {}
    explicit DataReader(PayloadBuffer owned)
        : inflated_(std::move(owned)), data_(inflated_.data.get()), size_(inflated_.size),
          budget_(ReadBudget::DefaultFor(size_)) {}
    DataReader(DataReader&& other) noexcept;
    DataReader& operator=(DataReader&&) = delete;
    DataReader(const DataReader&) = delete;

    [[gnu::always_inline]] uint8_t U8() {
        Need(1);
        return data_[pos_++];
    }
    [[gnu::always_inline]] uint16_t U16() {
        Need(2);
        uint16_t v = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    [[gnu::always_inline]] uint32_t U32() {
        Need(4);
        const uint8_t* p = data_ + pos_;
        pos_ += 4;
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
               (static_cast<uint32_t>(p[3]) << 24);
    }
    [[gnu::always_inline]] int32_t I32() { return static_cast<int32_t>(U32()); }
    [[gnu::always_inline]] float F32() {
        uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    // A text: its UTF-8 byte count in 7-bit groups (at most 5 bytes), then the bytes. Ill-formed UTF-8 is
    // replaced by U+FFFD, as the platform's text decoder does. The text is charged to the budget.
    std::string Text();
    // Passes over a text without making it.
    void SkipText();
    // A text's bytes where they lie, uncharged; `wellFormed` says whether they are UTF-8 (else the caller
    // replaces what is ill-formed).
    std::string_view RawText(bool& wellFormed);
    size_t Remaining() const { return size_ - pos_; }
    // The next bytes and a step over them, for a caller that has checked Remaining() first.
    const uint8_t* Here() const { return data_ + pos_; }
    void Advance(size_t n) { pos_ += n; }
    size_t Position() const { return pos_; }
    std::span<const uint8_t> Rest() const { return {data_ + pos_, size_ - pos_}; }
    ReadBudget& budget() { return budget_; }
    void SetBudget(size_t limit) { budget_ = ReadBudget(limit); }

private:
    [[noreturn, gnu::cold]] static void EndsInsideAValue();
    [[gnu::always_inline]] void Need(size_t n) const {
        if (n > size_ - pos_) [[unlikely]]
            EndsInsideAValue();
    }
    uint32_t TextLength();

    platform::Bytes owned_;
    PayloadBuffer inflated_;
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
    ReadBudget budget_;
};

struct DataEntry;

// The untyped reading: records become maps whose first key is "$type".
class DataValue {
public:
    using List = std::vector<DataValue>;
    using Map = std::vector<DataEntry>;  // file order; keys may repeat

    DataValue();
    DataValue(int32_t v);
    DataValue(float v);
    DataValue(std::string v);
    DataValue(List v);
    DataValue(Map v);
    DataValue(const DataValue&);
    DataValue(DataValue&&) noexcept;
    DataValue& operator=(const DataValue&);
    DataValue& operator=(DataValue&&) noexcept;
    ~DataValue();

    // A text that lives as long as the program (a record declaration's names, a constant), held by
    // reference: the untyped reading gives the keys and type names of registered records this way, so a
    // tree of many records does not copy the same few names into every one of them.
    static DataValue Lasting(const std::string& text) { return DataValue(LastingText{&text}); }
    struct LastingText {
        const std::string* text;
    };
    DataValue(LastingText t);

    bool IsNull() const { return std::holds_alternative<std::monostate>(value); }
    const int32_t* AsInt() const { return std::get_if<int32_t>(&value); }
    const float* AsFloat() const { return std::get_if<float>(&value); }
    // A text, held or lasting.
    const std::string* AsString() const {
        if (auto* lasting = std::get_if<const std::string*>(&value)) return *lasting;
        return std::get_if<std::string>(&value);
    }
    const List* AsList() const { return std::get_if<List>(&value); }
    const Map* AsMap() const { return std::get_if<Map>(&value); }
    // The first entry under a text key of a map, or null.
    const DataValue* Find(std::string_view key) const;

    // A text is a std::string or (Lasting) a pointer to one that is never freed.
    std::variant<std::monostate, int32_t, float, std::string, List, Map, const std::string*> value;
};

struct DataEntry {
    DataValue key;
    DataValue value;
};

class DataLoader {
public:
    // What a typed reading of T gives: a shared record for records, an optional value otherwise.
    template <class T>
    using Result = std::conditional_t<std::is_base_of_v<Record, T>, std::shared_ptr<T>, std::optional<T>>;

    static constexpr uint8_t kMagic[4] = {0x54, 0x42, 0x53, 0x44};  // "TBSD"
    static constexpr uint8_t kVersion = 2;
    static constexpr size_t kMaxTypes = 127;
    // The largest payload that is inflated, whatever a header declares.
    static constexpr size_t kMaxPayloadSize = size_t{128} << 20;
    // Records, lists and maps nested deeper than this are refused by the reader and the writer.
    static constexpr int kMaxDepth = 200;

    // ---- Writing ----
    // The container bytes, or nothing when the value holds more than 127 record types or the compressor
    // fails. A record without a stored name, one with more than 255 members, or a tree nested deeper than
    // kMaxDepth (a record that holds itself) throws Error("BinarySerializer: unsupported type …").
    static std::optional<platform::Bytes> Serialize(const void* value, const TypeDesc& type,
                                                    const WriteOptions& options = {});
    template <class T>
    static std::optional<platform::Bytes> Serialize(const T& value, const WriteOptions& options = {}) {
        return Serialize(&value, TypeOf<T>(), options);
    }
    // A record by reference, written as the root.
    static std::optional<platform::Bytes> SerializeRecord(const Record* record, const WriteOptions& options = {});

    // ---- Reading ----
    // Checks the header and gives a reader at the start of the payload, or nothing after reporting why.
    // The reader owns an inflated payload and borrows `bytes` otherwise.
    // The reader's budget is the one the options set.
    static std::optional<DataReader> CreateReadStream(ByteView bytes, const ReadOptions& options = {});
    static bool HasMagic(ByteView bytes);
    // The type table; a table of more than kMaxTypes entries throws Error("unimplemented extended types …")
    // before anything of it is made.
    static std::vector<TypeEntry> ReadTypeTable(DataReader& reader);
    static std::vector<std::string> ReadStringPool(DataReader& reader);

    // Reads the root into `out`, a value of `type`; false when the bytes gave no value (absent bytes, a
    // refused header, a null root, a root of another type). Errors inside the payload are reported and
    // leave their member, element or pair out. `out` may have changed when the result is false.
    static bool DeserializeInto(ByteView bytes, const TypeDesc& type, void* out, const ReadOptions& options = {});

    // A record of type R (or derived), or null.
    template <class R>
        requires std::is_base_of_v<Record, R>
    static std::shared_ptr<R> Deserialize(ByteView bytes, const ReadOptions& options = {}) {
        std::shared_ptr<R> out;
        if (!DeserializeInto(bytes, TypeOf<std::shared_ptr<R>>(), &out, options)) return nullptr;
        return out;
    }
    // Any other member type (a list, a map, a text): the value, or nothing.
    template <class T>
        requires(!std::is_base_of_v<Record, T>)
    static std::optional<T> Deserialize(ByteView bytes, const ReadOptions& options = {}) {
        T out{};
        if (!DeserializeInto(bytes, TypeOf<T>(), &out, options)) return std::nullopt;
        return out;
    }

    // The untyped reading: a tree of maps, lists and plain values; null for absent or refused bytes.
    static DataValue Deserialize(ByteView bytes, const ReadOptions& options = {});
};

}  // namespace player
