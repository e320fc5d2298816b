// The front end of the packed data format: the frame around a payload (magic, version, compression,
// declared length and CRC-32) in both directions, and the entry points of DataLoader. The payload itself is
// written by PackedWriter and read by PackedReader.
#include "storage/DataLoader.h"

#include <cstring>
#include <limits>

#include "storage/PackedReader.h"
#include "storage/PackedWriter.h"
#include "storage/ZlibCodec.h"

namespace player {

using platform::Bytes;

// The payload is built first because the header written ahead of it needs its length and CRC. Both
// describe the payload before compression, which is what a reader has in hand after inflating.
// Gives nothing when the payload writer, the size check or the compressor gives nothing.
std::optional<Bytes> DataLoader::Serialize(const void* value, const TypeDesc& type, const WriteOptions& options) {
    std::optional<Bytes> payload = packed::WritePayload(value, type, options);
    if (!payload) return std::nullopt;
    // The header holds the length as a signed 32-bit number and the reader refuses a negative one,
    // so a larger payload could not be read back.
    if (payload->size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;

    // Taken before the switch, since the uncompressed case moves the payload's bytes away.
    uint32_t crc = PayloadCrc32(0, payload->data(), payload->size());
    auto length = static_cast<int32_t>(payload->size());

    std::optional<Bytes> stored;
    switch (options.compression) {
        case Compression::None:
            stored = std::move(*payload);
            break;
        case Compression::Zlib:
            // Best compression, and the default level when that fails.
            stored = zlibcodec::Compress(payload->data(), payload->size(), zlibcodec::Framing::Zlib, 9);
            if (!stored)
                stored = zlibcodec::Compress(payload->data(), payload->size(), zlibcodec::Framing::Zlib, 6);
            break;
        case Compression::Deflate:
            stored = zlibcodec::Compress(payload->data(), payload->size(), zlibcodec::Framing::Raw,
                                         -1 /* Z_DEFAULT_COMPRESSION */);
            break;
    }
    if (!stored) return std::nullopt;

    packed::ByteWriter out;
    // 14 is the header: 4 magic bytes, 1 version, 1 compression, 4 length, 4 CRC. CreateReadStream
    // reads the fields in this same order.
    out.bytes.reserve(14 + stored->size());
    out.bytes.insert(out.bytes.end(), std::begin(kMagic), std::end(kMagic));
    out.U8(kVersion);
    out.U8(static_cast<uint8_t>(options.compression));
    out.I32(length);
    out.U32(crc);
    out.bytes.insert(out.bytes.end(), stored->begin(), stored->end());
    // The bytes are a member of a local, which a plain return would copy; the explicit move hands
    // the buffer over.
    return std::move(out.bytes);
}

std::optional<Bytes> DataLoader::SerializeRecord(const Record* record, const WriteOptions& options) {
    // A non-owning handle: the writer only reads the record while the call runs.
    std::shared_ptr<Record> handle(std::shared_ptr<Record>(), const_cast<Record*>(record));
    // The address passed is that of the handle, not of the record, because the type descriptor
    // given is the one for a shared pointer.
    return Serialize(&handle, TypeOf<std::shared_ptr<Record>>(), options);
}

// The size is tested before the comparison, so memcmp stays inside the view. At least 8 bytes are
// required, which also covers the version byte read next.
bool DataLoader::HasMagic(ByteView bytes) {
    return bytes.present() && bytes.size() >= sizeof kMagic + 4 &&
           std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
}

std::optional<DataReader> DataLoader::CreateReadStream(ByteView bytes, const ReadOptions& options) {
    if (!HasMagic(bytes)) {
        packed::Report(options, "unsupported format");
        return std::nullopt;
    }
    DataReader header(std::span<const uint8_t>(bytes.data(), bytes.size()));
    for (size_t i = 0; i < sizeof kMagic; ++i) header.U8();
    uint8_t version = header.U8();
    if (version == 0 || version > kVersion) {
        packed::Report(options, "unsupported version " + std::to_string(version));
        return std::nullopt;
    }
    // A version 1 header ends here: its payload starts at byte 5, with no compression, length or
    // CRC to check.
    if (version == 1) return DataReader(header.Rest());

    uint8_t compression = header.U8();
    int32_t declared = header.I32();
    uint32_t crc = header.U32();
    // Refusing unknown values here lets the code below treat whatever is neither None nor Zlib as
    // raw deflate.
    if (compression > static_cast<uint8_t>(Compression::Deflate)) {
        packed::Report(options, "unsupported compression " + std::to_string(compression));
        return std::nullopt;
    }
    // The payload must be what the header declares: a cut or damaged download is refused here rather
    // than decoded into a wrong tree.
    auto rest = header.Rest();
    std::optional<PayloadBuffer> inflated;
    std::span<const uint8_t> payload;
    // Tested before the casts to size_t, which would turn -1 into a huge length.
    bool ok = declared >= 0;
    if (ok && compression == static_cast<uint8_t>(Compression::None)) {
        // Bytes beyond the declared length are ignored, so a buffer longer than its content still
        // reads; a shorter one is refused, as first() needs that many bytes.
        ok = static_cast<size_t>(declared) <= rest.size();
        if (ok) {
            payload = rest.first(static_cast<size_t>(declared));
            ok = PayloadCrc32(0, payload.data(), payload.size()) == crc;
        }
    } else if (ok) {
        // Checked before inflating, so the declared length cannot ask for more than the limit.
        // With no limit set, a header declaring 200 MiB is refused against the default 128 MiB.
        ok = static_cast<size_t>(declared) <= (options.maxPayloadSize ? options.maxPayloadSize : kMaxPayloadSize);
        if (ok) {
            auto framing = compression == static_cast<uint8_t>(Compression::Zlib) ? zlibcodec::Framing::Zlib
                                                                                  : zlibcodec::Framing::Raw;
            inflated = InflatePayload(rest.data(), rest.size(), framing, static_cast<size_t>(declared), crc);
            ok = inflated.has_value();
        }
    }
    if (!ok) {
        packed::Report(options, "unable to decompress data");
        return std::nullopt;
    }
    // An uncompressed payload is only borrowed, so the caller's bytes must outlive the reader; an
    // inflated one moves into it.
    auto reader = inflated ? DataReader(std::move(*inflated)) : DataReader(payload);
    // This replaces the whole budget, its used count included, so it comes before anything is read
    // from the payload.
    if (options.allocationBudget) reader.SetBudget(options.allocationBudget);
    return reader;
}

std::vector<TypeEntry> DataLoader::ReadTypeTable(DataReader& reader) { return *packed::ReadTypes(reader, nullptr); }

std::vector<std::string> DataLoader::ReadStringPool(DataReader& reader) {
    int32_t count = reader.I32();
    if (count < 0) throw Error("packed data holds a string pool of negative length");
    // Each text takes at least one byte for its length, so a count above the bytes left cannot be
    // true: 1000 texts with 10 bytes left fails before the reserve.
    if (static_cast<size_t>(count) > reader.Remaining()) throw Error("packed data ends inside the string pool");
    // Pays for the string objects alone; Text() charges the longer contents as it reads them.
    reader.budget().Charge(static_cast<size_t>(count), sizeof(std::string));
    std::vector<std::string> pool;
    pool.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) pool.push_back(reader.Text());
    return pool;
}

// The order is fixed by the format: header, type table, then the root, each step continuing where
// the stream stands. Errors thrown on damaged data pass through to the caller.
bool DataLoader::DeserializeInto(ByteView bytes, const TypeDesc& type, void* out, const ReadOptions& options) {
    if (!bytes.present()) return false;
    auto stream = CreateReadStream(bytes, options);
    if (!stream) return false;
    auto types = packed::ReadTypes(*stream, &options);
    if (!types) return false;
    return packed::ReadInto(*stream, std::move(*types), type, out, options);
}

DataValue DataLoader::Deserialize(ByteView bytes, const ReadOptions& options) {
    if (!bytes.present()) return {};
    auto stream = CreateReadStream(bytes, options);
    if (!stream) return {};
    // Tags name at most kMaxTypes entries here too: a larger table would let tags of the value kinds
    // (248 and up) be taken for record indices.
    auto types = packed::ReadTypes(*stream, &options);
    if (!types) return {};
    return packed::ReadLoose(*stream, std::move(*types), options);
}

}  // namespace player
