// Encoding and decoding a nested, response-like record through the generic record formatters, against
// msgpack-cxx packing and unpacking the same data into plain structs, in the same run.

#include <benchmark/benchmark.h>

#define MSGPACK_NO_BOOST
#include <msgpack.hpp>

#include "wire/ResolverChain.h"

namespace wire_bench {

using namespace player;

// ---- Ours: records declared once, encoded by the generic formatters ----

struct Episode : Record {
    int32_t episodeId = 0;
    int32_t chapter = 0;
    std::optional<std::string> title;
    bool locked = false;
    PLAYER_RECORD(Episode)
};
// Keys go out under these names rather than the member names. BM_MsgpackCxxUnpack compares whole
// buffers, so the names, their order and the value types must stay in step with the CxxEpisode
// map.
PLAYER_DEFINE_RECORD(Episode, "", Record) {
    r.wireMap({{"episode_id", &Episode::episodeId},
               {"chapter", &Episode::chapter},
               {"title", &Episode::title},
               {"locked", &Episode::locked}});
}

struct Drama : Record {
    int32_t dramaId = 0;
    std::optional<std::string> title;
    std::optional<std::string> packageName;
    std::optional<std::string> desc;
    int32_t version = 0;
    int32_t serial = 0;
    std::optional<std::vector<std::shared_ptr<Episode>>> episodes;
    std::optional<std::vector<std::string>> tags;
    PLAYER_RECORD(Drama)
};
// Eight entries, matched one for one by CxxDrama. Adding, renaming or moving an entry on one side
// alone makes the two encodings differ, and the unpack benchmark then skips itself with an error.
PLAYER_DEFINE_RECORD(Drama, "", Record) {
    r.wireMap({{"drama_id", &Drama::dramaId},
               {"title", &Drama::title},
               {"package_name", &Drama::packageName},
               {"desc", &Drama::desc},
               {"version", &Drama::version},
               {"serial", &Drama::serial},
               {"episode_list", &Drama::episodes},
               {"tags", &Drama::tags}});
}

struct Status : Record {
    int32_t point = 0, ticket = 0, ruby = 0;
    std::optional<std::string> email;
    PLAYER_RECORD(Status)
};
PLAYER_DEFINE_RECORD(Status, "", Record) {
    r.wireMap({{"point", &Status::point},
               {"ticket", &Status::ticket},
               {"ruby", &Status::ruby},
               {"email", &Status::email}});
}

struct Response : Record {
    std::optional<std::vector<std::shared_ptr<Drama>>> dramas;
    std::shared_ptr<Status> status;
    std::optional<OrderedMap<std::string, std::string>> constants;
    PLAYER_RECORD(Response)
};
// The keys are strings of digits, not integers, and they are not in sorted order: "050001" comes
// before "010006". CxxResponse lists them in the same sequence.
PLAYER_DEFINE_RECORD(Response, "", Record) {
    r.wireMap(
        {{"020004", &Response::dramas}, {"050001", &Response::status}, {"010006", &Response::constants}});
}

// ---- The peer: the same data as msgpack-cxx structs with the same keys ----

struct CxxEpisode {
    int32_t episodeId = 0, chapter = 0;
    std::optional<std::string> title;
    bool locked = false;
    MSGPACK_DEFINE_MAP(MSGPACK_NVP("episode_id", episodeId), MSGPACK_NVP("chapter", chapter),
                       MSGPACK_NVP("title", title), MSGPACK_NVP("locked", locked));
};
// Declaration order is free here; the order inside MSGPACK_DEFINE_MAP decides the order of the
// packed bytes. An unset optional packs as nil, so its key is still written.
struct CxxDrama {
    int32_t dramaId = 0;
    std::optional<std::string> title, packageName, desc;
    int32_t version = 0, serial = 0;
    std::optional<std::vector<std::shared_ptr<CxxEpisode>>> episodes;
    std::optional<std::vector<std::string>> tags;
    MSGPACK_DEFINE_MAP(MSGPACK_NVP("drama_id", dramaId), MSGPACK_NVP("title", title),
                       MSGPACK_NVP("package_name", packageName), MSGPACK_NVP("desc", desc),
                       MSGPACK_NVP("version", version), MSGPACK_NVP("serial", serial),
                       MSGPACK_NVP("episode_list", episodes), MSGPACK_NVP("tags", tags));
};
struct CxxStatus {
    int32_t point = 0, ticket = 0, ruby = 0;
    std::optional<std::string> email;
    // Without MSGPACK_NVP the member names themselves become the keys, so renaming a member here
    // changes the encoded bytes.
    MSGPACK_DEFINE_MAP(point, ticket, ruby, email);
};
struct CxxResponse {
    std::optional<std::vector<std::shared_ptr<CxxDrama>>> dramas;
    std::shared_ptr<CxxStatus> status;
    // std::map packs its entries in key order. MakeResponse inserts const0 to const9, which is
    // already that order; a const10 would sort between const1 and const2.
    std::optional<std::map<std::string, std::string>> constants;
    MSGPACK_DEFINE_MAP(MSGPACK_NVP("020004", dramas), MSGPACK_NVP("050001", status),
                       MSGPACK_NVP("010006", constants));
};

// 40 dramas of 12 episodes each make 480 episode maps per message.
constexpr int kDramas = 40, kEpisodes = 12;

// Builds the same data on each call, with no random or time-based values, so the encoded size is
// fixed. In MessagePack the numbers take several widths: an episodeId of 0 to 11 fits in one byte,
// a dramaId from 1000 takes three, a serial from 70000 takes five, and the ruby value of -1 takes
// one.
std::shared_ptr<Response> MakeResponse() {
    auto r = std::make_shared<Response>();
    r->dramas.emplace();
    for (int d = 0; d < kDramas; ++d) {
        auto drama = std::make_shared<Drama>();
        drama->dramaId = 1000 + d;
        drama->title = "Drama number " + std::to_string(d);
        drama->packageName = "com.example.story" + std::to_string(d);
        drama->desc = std::string(120, 'd');
        drama->version = d * 3;
        drama->serial = 70000 + d;
        drama->episodes.emplace();
        for (int e = 0; e < kEpisodes; ++e) {
            auto ep = std::make_shared<Episode>();
            ep->episodeId = e;
            ep->chapter = e * 10;
            ep->title = "Episode " + std::to_string(e);
            // Episodes 0 to 3 are open and 4 to 11 are locked, so both boolean values occur in
            // each drama.
            ep->locked = e > 3;
            drama->episodes->push_back(ep);
        }
        drama->tags = std::vector<std::string>{"romance", "mystery"};
        r->dramas->push_back(drama);
    }
    r->status = std::make_shared<Status>();
    r->status->point = 1234;
    r->status->ticket = 5;
    r->status->ruby = -1;
    r->constants.emplace();
    for (int i = 0; i < 10; ++i) r->constants->insert("const" + std::to_string(i), std::to_string(i * i));
    return r;
}

// Copies the sample field by field into the peer's structs. It dereferences dramas, each drama's
// episodes, status and constants without a check, so all of them must be set, as MakeResponse
// does. Email stays empty on both sides because MakeResponse never fills it.
CxxResponse ToCxx(const Response& r) {
    CxxResponse c;
    c.dramas.emplace();
    for (auto& d : *r.dramas) {
        auto cd = std::make_shared<CxxDrama>();
        cd->dramaId = d->dramaId;
        cd->title = d->title;
        cd->packageName = d->packageName;
        cd->desc = d->desc;
        cd->version = d->version;
        cd->serial = d->serial;
        cd->episodes.emplace();
        for (auto& e : *d->episodes) {
            auto ce = std::make_shared<CxxEpisode>();
            ce->episodeId = e->episodeId;
            ce->chapter = e->chapter;
            ce->title = e->title;
            ce->locked = e->locked;
            cd->episodes->push_back(ce);
        }
        cd->tags = d->tags;
        c.dramas->push_back(cd);
    }
    c.status = std::make_shared<CxxStatus>();
    c.status->point = r.status->point;
    c.status->ticket = r.status->ticket;
    c.status->ruby = r.status->ruby;
    c.constants.emplace();
    for (auto& [k, v] : *r.constants) (*c.constants)[k] = v;
    return c;
}

// The sample is built on the first call and shared by all four benchmarks, so none of them may
// change it.
const std::shared_ptr<Response>& Ours() {
    static const auto r = MakeResponse();
    return r;
}

void BM_WireEncode(benchmark::State& state) {
    // Declared outside the loop because the last encoding's size is needed after it. Every
    // iteration encodes the same data, so that size times the iteration count is the total.
    WireBuffer bytes;
    for (auto _ : state) {
        bytes = WireSerializer::Encode(Ours());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_WireDecode(benchmark::State& state) {
    // Encoded once before the loop, so only decoding is timed.
    WireBuffer bytes = WireSerializer::Encode(Ours());
    for (auto _ : state) {
        // The decoded tree is released at the end of each iteration, so freeing its records counts
        // towards the time as well as creating them.
        auto r = WireSerializer::Decode<std::shared_ptr<Response>>(bytes);
        benchmark::DoNotOptimize(r.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_MsgpackCxxPack(benchmark::State& state) {
    // The conversion to plain structs happens before timing starts.
    CxxResponse data = ToCxx(*Ours());
    size_t size = 0;
    for (auto _ : state) {
        // A fresh buffer for each iteration puts its allocation and growth inside the timing; size
        // carries the length out, since the buffer is gone after the loop.
        msgpack::sbuffer buffer;
        msgpack::pack(buffer, data);
        size = buffer.size();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}

void BM_MsgpackCxxUnpack(benchmark::State& state) {
    msgpack::sbuffer buffer;
    msgpack::pack(buffer, ToCxx(*Ours()));
    // Both sides handle the same bytes, or the comparison means nothing.
    WireBuffer ours = WireSerializer::Encode(Ours());
    // Checked before the loop, so a mismatch reports an error instead of a timing.
    if (ours != WireBuffer(buffer.data(), buffer.data() + buffer.size())) {
        state.SkipWithError("msgpack-cxx and the wire records encode different bytes");
        return;
    }
    for (auto _ : state) {
        // Unpacking takes two steps, both timed: the bytes are parsed into a tree of objects owned
        // by the handle, then as() converts that tree into the structs. The handle has to live
        // until the conversion is done.
        msgpack::object_handle handle = msgpack::unpack(buffer.data(), buffer.size());
        CxxResponse r = handle.get().as<CxxResponse>();
        benchmark::DoNotOptimize(r.dramas);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * buffer.size()));
}

// Registration order is the run order, which puts each encoder and decoder next to its peer in the
// report.
BENCHMARK(BM_WireEncode);
BENCHMARK(BM_MsgpackCxxPack);
BENCHMARK(BM_WireDecode);
BENCHMARK(BM_MsgpackCxxUnpack);

}  // namespace wire_bench
