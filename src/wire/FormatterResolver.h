#pragma once

// Formatters and how they are found. A formatter writes and reads values of exactly one member type (a
// record, list, map, enumeration, text, ...), addressed through the type descriptions of util/Record.h, so
// one generic formatter serves every record by walking its declaration. A resolver gives the formatter of
// a type; formatters find the formatters of nested values through FormatterLookup on every call, handing on
// the resolver they were given.
//
//   auto f = FormatterLookup<std::shared_ptr<MyRecord>>(resolver);
//   WireBuffer out;
//   int32_t written = f.Serialize(out, 0, record, resolver);
//   int32_t readSize = 0;
//   auto back = f.Deserialize(out, 0, resolver, readSize);

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "util/Record.h"
#include "wire/WireWriter.h"

namespace player {

class FormatterResolver;

// The formatter of one type; values are passed as pointers to objects of that C++ type. Every formatter
// of the system derives from it, so formatters of all types can be kept together.
class WireFormatterBase {
public:
    explicit WireFormatterBase(const TypeDesc& type) : type_(type) {}
    virtual ~WireFormatterBase() = default;
    WireFormatterBase(const WireFormatterBase&) = delete;
    WireFormatterBase& operator=(const WireFormatterBase&) = delete;

    const TypeDesc& type() const { return type_; }

    // Writes *value at the offset; the bytes written.
    virtual int32_t Serialize(WireBuffer& buffer, int32_t offset, const void* value,
                              const FormatterResolver& resolver) const = 0;
    // Reads one complete value at the offset into *value, replacing all of it; the bytes read.
    virtual int32_t Deserialize(WireBytes bytes, int32_t offset, void* value,
                                const FormatterResolver& resolver) const = 0;

private:
    const TypeDesc& type_;
};

// The typed face of the formatter of T.
template <class T>
class WireFormatter {
public:
    explicit WireFormatter(const WireFormatterBase& formatter) : formatter_(&formatter) {}

    int32_t Serialize(WireBuffer& buffer, int32_t offset, const T& value,
                      const FormatterResolver& resolver) const {
        return formatter_->Serialize(buffer, offset, &value, resolver);
    }
    // A new value (absent for nil where T can be absent) and the bytes it occupied.
    T Deserialize(WireBytes bytes, int32_t offset, const FormatterResolver& resolver,
                  int32_t& readSize) const {
        T value{};
        readSize = formatter_->Deserialize(bytes, offset, &value, resolver);
        return value;
    }
    const WireFormatterBase& base() const { return *formatter_; }

private:
    const WireFormatterBase* formatter_;
};

// Gives the formatter of a type, or none. The same type always gets the same formatter object.
class FormatterResolver {
public:
    virtual ~FormatterResolver() = default;
    virtual const WireFormatterBase* GetFormatter(const TypeDesc& type) const = 0;
    // The resolver's type name, as the not-registered message shows it.
    virtual std::string_view Name() const = 0;
};

// The resolver has no formatter for a type:
// "{type} is not registered in this resolver. resolver:{resolver}".
class FormatterNotRegistered : public Error {
public:
    FormatterNotRegistered(const TypeDesc& type, const FormatterResolver& resolver);
};

// Raised by a resolver whose one-time preparation of a type's formatter failed; it holds the cause, and
// FormatterLookup raises the innermost cause in its place.
class FormatterInitError : public Error, public std::nested_exception {
public:
    explicit FormatterInitError(const TypeDesc& type);
};

// The formatter of the type from the resolver; fails with FormatterNotRegistered when there is none.
const WireFormatterBase& FormatterLookup(const FormatterResolver& resolver, const TypeDesc& type);

template <class T>
WireFormatter<T> FormatterLookup(const FormatterResolver& resolver) {
    const TypeDesc& type = TypeOf<T>();
    const WireFormatterBase& f = FormatterLookup(resolver, type);
    if (&f.type() != &type)
        throw Error("the formatter of " + TypeFullName(f.type()) + " stands for " + TypeFullName(type));
    return WireFormatter<T>(f);
}

// Per-type slots of a resolver: filled once, on the first request for a type, with a formatter or nothing,
// and fixed from then on. A preparation that fails is remembered and raised again, wrapped in
// FormatterInitError, on every later request. Main thread only, like every encode and decode.
class FormatterSlots {
public:
    template <class Fill>  // const WireFormatterBase*(const TypeDesc&)
    const WireFormatterBase* Get(const TypeDesc& type, Fill&& fill) const {
        // Encoding asks for the same few types over and over: a small direct-mapped cache answers first.
        Cached& c = cache_[(reinterpret_cast<uintptr_t>(&type) >> 4) % kCacheSize];
        if (c.type == &type) return c.formatter;
        auto it = slots_.find(&type);
        if (it == slots_.end())
            return FillSlot(
                type, std::function<const WireFormatterBase*(const TypeDesc&)>(std::forward<Fill>(fill)));
        if (it->second.failure) std::rethrow_exception(it->second.failure);
        c = {&type, it->second.formatter};
        return it->second.formatter;
    }
    void Clear() {
        slots_.clear();
        cache_ = {};
    }

private:
    struct Slot {
        const WireFormatterBase* formatter = nullptr;
        std::exception_ptr failure;
    };
    struct Cached {
        const TypeDesc* type = nullptr;
        const WireFormatterBase* formatter = nullptr;
    };
    static constexpr size_t kCacheSize = 64;
    const WireFormatterBase* FillSlot(
        const TypeDesc& type, const std::function<const WireFormatterBase*(const TypeDesc&)>& fill) const;
    mutable std::unordered_map<const TypeDesc*, Slot> slots_;
    mutable std::array<Cached, kCacheSize> cache_{};
};

// Writes one value into a new buffer with the resolver; the buffer holds exactly its bytes.
template <class T>
WireBuffer WireEncode(const T& value, const FormatterResolver& resolver) {
    WireBuffer out;
    int32_t written = FormatterLookup<T>(resolver).Serialize(out, 0, value, resolver);
    out.resize(static_cast<size_t>(written));
    return out;
}

// Reads one value from the start of the bytes; readSize, when given, receives the bytes it occupied.
template <class T>
T WireDecode(WireBytes bytes, const FormatterResolver& resolver, int32_t* readSize = nullptr) {
    int32_t size = 0;
    T value = FormatterLookup<T>(resolver).Deserialize(bytes, 0, resolver, size);
    if (readSize) *readSize = size;
    return value;
}

}  // namespace player
