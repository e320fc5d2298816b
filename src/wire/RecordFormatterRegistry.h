#pragma once

// The one place that knows which formatter serves each wire type of the server API: every record declared
// with a wire form, and the enumerations, lists, maps and absent-able containers that their members use.
// Records register as they are declared; the table is filled from those declarations the first time the
// registry is used and never changes afterwards. Text, int32, boolean and float are not in it: they come
// from the resolver for standard types.

#include <memory>
#include <vector>

#include "wire/FormatterResolver.h"

namespace player {

class RecordFormatterRegistry {
public:
    // A new formatter for exactly this type, or none when the type is not in the table (a derived record,
    // a list or absent-able form that no declared record uses).
    static std::unique_ptr<WireFormatterBase> GetFormatter(const TypeDesc& type);
    static bool Contains(const TypeDesc& type);
    // The registered types, in the order the declarations first name them.
    static const std::vector<const TypeDesc*>& Types();
};

// The registry behind a resolver: each type's formatter is created on its first request and shared for
// the rest of the process.
class RegistryResolver final : public FormatterResolver {
public:
    static const RegistryResolver& Instance();
    const WireFormatterBase* GetFormatter(const TypeDesc& type) const override;
    std::string_view Name() const override { return "player::RegistryResolver"; }
    // Forgets the formatters made so far.
    static void ResetForTests();

private:
    RegistryResolver() = default;
    static RegistryResolver& Shared();
    FormatterSlots slots_;
    mutable std::vector<std::unique_ptr<WireFormatterBase>> owned_;
};

}  // namespace player
