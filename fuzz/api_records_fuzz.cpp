// Untrusted server answers into the API records: the first byte picks a registered API record type (every
// record stored under the API prefix, in the order of their stored names), the rest is decoded as that
// type. Only project errors, never a crash, leak or hang; a record that decodes encodes to bytes that
// decode and encode to the same bytes again.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "util/Record.h"
#include "wire/ResolverChain.h"
#include "wire/records/ApiRecord.h"

namespace {

using namespace player;

const std::vector<const RecordInfo*>& ApiRecords() {
    static const std::vector<const RecordInfo*> records = [] {
        std::vector<const RecordInfo*> out;
        for (const RecordInfo* info : RecordRegistry::All())
            if (info->wire && info->storedName.rfind(kApiRecordPrefix, 0) == 0) out.push_back(info);
        std::sort(out.begin(), out.end(),
                  [](const RecordInfo* a, const RecordInfo* b) { return a->storedName < b->storedName; });
        return out;
    }();
    return records;
}

// Decodes one value of the record's type; the bytes it took, or -1 when the input is refused.
int32_t Decode(const RecordInfo& info, WireBytes bytes, std::shared_ptr<Record>& out) {
    const FormatterResolver& resolver = *WireSerializer::DefaultResolver();
    TempValue value(*info.wire->self);
    int32_t size = 0;
    try {
        size = FormatterLookup(resolver, *info.wire->self).Deserialize(bytes, 0, value.get(), resolver);
    } catch (const Error&) {
        return -1;
    }
    out = static_cast<const RecordType&>(*info.wire->self).GetShared(value.get());
    return size;
}

WireBuffer Encode(const RecordInfo& info, std::shared_ptr<Record> record) {
    const FormatterResolver& resolver = *WireSerializer::DefaultResolver();
    TempValue value(*info.wire->self);
    static_cast<const RecordType&>(*info.wire->self).Set(value.get(), std::move(record));
    WireBuffer out;
    int32_t n = FormatterLookup(resolver, *info.wire->self).Serialize(out, 0, value.get(), resolver);
    out.resize(static_cast<size_t>(n));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    EnsureResolverChain();
    const auto& records = ApiRecords();
    const RecordInfo& info = *records[data[0] % records.size()];
    WireBytes bytes(data + 1, size - 1);

    std::shared_ptr<Record> record;
    int32_t read = Decode(info, bytes, record);
    if (read < 0) return 0;
    if (read == 0 || static_cast<size_t>(read) > bytes.size()) std::abort();
    if (WireWriter::SkipValue(bytes, 0) != read) std::abort();

    WireBuffer once = Encode(info, record);
    std::shared_ptr<Record> back;
    if (Decode(info, once, back) != static_cast<int32_t>(once.size())) std::abort();
    if (Encode(info, back) != once) std::abort();
    return 0;
}
