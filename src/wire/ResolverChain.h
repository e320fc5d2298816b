#pragma once

// The resolver in force for every encode and decode of the server API: the record formatter registry
// first, then the standard types. Installed once as the serializer's default resolver by
// EnsureResolverChain, before the first encode or decode.

#include <vector>

#include "wire/FormatterResolver.h"

namespace player {

class InvalidOperationError : public Error {
public:
    using Error::Error;
};

class ResolverChain final : public FormatterResolver {
public:
    ResolverChain() = default;
    // The one shared chain.
    static ResolverChain& Instance();

    // Replaces the member resolvers, asked in order, and the single formatters, tried before them. Only
    // while no type has been looked up through the chain; afterwards it fails with InvalidOperationError.
    void Register(std::vector<const FormatterResolver*> resolvers,
                  std::vector<const WireFormatterBase*> formatters = {});

    // The first lookup of a type freezes the chain and fills the type's slot once, from the first single
    // formatter of that type or the first member that answers; the slot then never changes.
    const WireFormatterBase* GetFormatter(const TypeDesc& type) const override;
    std::string_view Name() const override { return "player::ResolverChain"; }

    bool frozen() const { return frozen_; }
    void ResetForTests();

private:
    std::vector<const FormatterResolver*> resolvers_;
    std::vector<const WireFormatterBase*> formatters_;
    mutable bool frozen_ = false;
    FormatterSlots slots_;
};

// The serializer's default resolver: none until EnsureResolverChain installs the chain.
class WireSerializer {
public:
    static const FormatterResolver* DefaultResolver();
    static void SetDefaultResolver(const FormatterResolver* resolver);
    // Writes and reads with the default resolver, installing the chain first when there is none.
    template <class T>
    static WireBuffer Encode(const T& value);
    template <class T>
    static T Decode(WireBytes bytes, int32_t* readSize = nullptr);
    // No default resolver; the shared chain and registry resolver forget their members and formatters.
    static void ResetForTests();
};

// Installs ResolverChain (registry, then standard types) as the default resolver unless there is one.
void EnsureResolverChain();

template <class T>
WireBuffer WireSerializer::Encode(const T& value) {
    EnsureResolverChain();
    return WireEncode(value, *DefaultResolver());
}

template <class T>
T WireSerializer::Decode(WireBytes bytes, int32_t* readSize) {
    EnsureResolverChain();
    return WireDecode<T>(bytes, *DefaultResolver(), readSize);
}

}  // namespace player
