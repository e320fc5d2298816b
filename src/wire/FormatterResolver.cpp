/*
 * Finds the formatter of a type and settles how failures to prepare one are reported. FillSlot
 * runs a type's preparation, stores the outcome and wraps a failure in FormatterInitError;
 * FormatterLookup strips such wrapping, so its callers see the original cause.
 */
#include "wire/FormatterResolver.h"

namespace player {

FormatterNotRegistered::FormatterNotRegistered(const TypeDesc& type, const FormatterResolver& resolver)
    : Error(TypeFullName(type) +
            " is not registered in this resolver. resolver:" + std::string(resolver.Name())) {}

FormatterInitError::FormatterInitError(const TypeDesc& type)
    : Error("The formatter of " + TypeFullName(type) + " could not be prepared") {}

namespace {
// Raises the innermost failure of a chain of nested failures.
[[noreturn]] void RethrowInnermost(const std::nested_exception& outer) {
    std::exception_ptr inner = outer.nested_ptr();
    // A bare throw raises the exception being handled, so this function may be called only from
    // inside a catch block.
    if (!inner) throw;
    for (;;) {
        try {
            // An exception that nests nothing is not caught here and leaves the function, which
            // ends the loop.
            std::rethrow_exception(inner);
        } catch (const std::nested_exception& n) {
            if (!n.nested_ptr()) throw;
            inner = n.nested_ptr();
        }
    }
}
}  // namespace

const WireFormatterBase& FormatterLookup(const FormatterResolver& resolver, const TypeDesc& type) {
    const WireFormatterBase* formatter = nullptr;
    try {
        formatter = resolver.GetFormatter(type);
    } catch (const std::nested_exception& wrapped) {
        RethrowInnermost(wrapped);
    }
    if (!formatter) throw FormatterNotRegistered(type, resolver);
    return *formatter;
}

const WireFormatterBase* FormatterSlots::FillSlot(
    const TypeDesc& type, const std::function<const WireFormatterBase*(const TypeDesc&)>& fill) const {
    Slot slot;
    try {
        slot.formatter = fill(type);
        // Descriptions are compared by address, so a type must have a single TypeDesc object.
        if (slot.formatter && &slot.formatter->type() != &type)
            throw Error("the formatter of " + TypeFullName(slot.formatter->type()) + " cannot stand for " +
                        TypeFullName(type));
    } catch (...) {
        try {
            throw FormatterInitError(type);  // holds the failure in flight as its cause
        } catch (...) {
            slot.failure = std::current_exception();
        }
    }
    // An empty result is stored as well, so a type without a formatter is not prepared again.
    slots_.emplace(&type, slot);
    if (slot.failure) std::rethrow_exception(slot.failure);
    return slot.formatter;
}

}  // namespace player
