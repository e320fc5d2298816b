#include "wire/ResolverChain.h"

#include "wire/RecordFormatterRegistry.h"
#include "wire/WireFormatters.h"

namespace player {

namespace {
const FormatterResolver* defaultResolver = nullptr;
}

ResolverChain& ResolverChain::Instance() {
    static ResolverChain chain;
    return chain;
}

void ResolverChain::Register(std::vector<const FormatterResolver*> resolvers,
                             std::vector<const WireFormatterBase*> formatters) {
    if (frozen_) throw InvalidOperationError("Register must call on startup(before use GetFormatter<T>).");
    resolvers_ = std::move(resolvers);
    formatters_ = std::move(formatters);
}

const WireFormatterBase* ResolverChain::GetFormatter(const TypeDesc& type) const {
    frozen_ = true;
    return slots_.Get(type, [this](const TypeDesc& t) -> const WireFormatterBase* {
        for (const WireFormatterBase* f : formatters_)
            if (&f->type() == &t) return f;
        for (const FormatterResolver* r : resolvers_)
            if (const WireFormatterBase* f = r->GetFormatter(t)) return f;
        return nullptr;
    });
}

void ResolverChain::ResetForTests() {
    resolvers_.clear();
    formatters_.clear();
    frozen_ = false;
    slots_.Clear();
}

const FormatterResolver* WireSerializer::DefaultResolver() {
    return defaultResolver;
}

void WireSerializer::SetDefaultResolver(const FormatterResolver* resolver) {
    defaultResolver = resolver;
}

void WireSerializer::ResetForTests() {
    defaultResolver = nullptr;
    ResolverChain::Instance().ResetForTests();
    RegistryResolver::ResetForTests();
}

void EnsureResolverChain() {
    if (WireSerializer::DefaultResolver()) return;
    auto& chain = ResolverChain::Instance();
    chain.Register({&RegistryResolver::Instance(), &StandardResolver::Instance()});
    WireSerializer::SetDefaultResolver(&chain);
}

}  // namespace player
