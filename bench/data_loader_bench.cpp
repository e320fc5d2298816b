// Loading a large drama-like file: the typed and untyped readings against plain zlib inflate of the same
// payload (the floor any reader of a compressed file pays), in one run.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "storage/DataLoader.h"

namespace {

using namespace player;
using platform::Bytes;

// Defines a small family of drama-like records, builds one big tree of them and times reading,
// copying and writing it. Fixture serializes the tree once with Deflate, and Data() hands that one
// file to the benchmarks that read it. The typed, untyped and plain inflate runs report their rate
// over the inflated payload size, so they can be set side by side. The two copy benchmarks show
// how much of a reading goes into making the tree rather than decoding it.
struct Command : Record {
    std::string id;
    float startTime = 0;
    PLAYER_RECORD(Command)
};
struct TextCommand : Command {
    std::string speaker;
    std::string text;
    bool disableTyping = false;
    PLAYER_RECORD(TextCommand)
};
struct ImageCommand : Command {
    std::string layer;
    std::string image;
    float x = 0, y = 0, alpha = 1;
    int32_t order = 0;
    PLAYER_RECORD(ImageCommand)
};
struct SoundCommand : Command {
    std::string clip;
    float volume = 1;
    bool loop = false;
    PLAYER_RECORD(SoundCommand)
};
struct BenchChapter : Record {
    std::string id, path;
    OrderedMap<std::string, std::string> modules;
    std::vector<std::string> assets;
    // Pointers to the base type, so one list can mix texts, images and sounds; code that copies an
    // entry has to find its real type first, as CopyCommand does.
    std::vector<std::shared_ptr<Command>> commands;
    PLAYER_RECORD(BenchChapter)
};
struct BenchEpisode : Record {
    std::string id, name, thumbnail;
    std::vector<std::shared_ptr<BenchChapter>> chapters;
    PLAYER_RECORD(BenchEpisode)
};
struct BenchDrama : Record {
    std::string id, package, lang, defaultPlayerName;
    int32_t orientation = 0;
    std::vector<std::shared_ptr<BenchEpisode>> episodes;
    PLAYER_RECORD(BenchDrama)
};

PLAYER_DEFINE_RECORD(Command, "Bench.Command", Record) {
    r.field("id", &Command::id).field("startTime", &Command::startTime);
}
// Lists just what this type adds. The fields id and startTime are listed once, under Command,
// which is named here as the parent; the image and sound records do the same.
PLAYER_DEFINE_RECORD(TextCommand, "Bench.Text", Command) {
    r.field("speaker", &TextCommand::speaker).field("text", &TextCommand::text).field("disableTyping", &TextCommand::disableTyping);
}
PLAYER_DEFINE_RECORD(ImageCommand, "Bench.Image", Command) {
    r.field("layer", &ImageCommand::layer)
        .field("image", &ImageCommand::image)
        .field("x", &ImageCommand::x)
        .field("y", &ImageCommand::y)
        .field("alpha", &ImageCommand::alpha)
        .field("order", &ImageCommand::order);
}
PLAYER_DEFINE_RECORD(SoundCommand, "Bench.Sound", Command) {
    r.field("clip", &SoundCommand::clip).field("volume", &SoundCommand::volume).field("loop", &SoundCommand::loop);
}
PLAYER_DEFINE_RECORD(BenchChapter, "Bench.Chapter", Record) {
    r.field("id", &BenchChapter::id)
        .field("path", &BenchChapter::path)
        .field("modules", &BenchChapter::modules)
        .field("assets", &BenchChapter::assets)
        .field("commands", &BenchChapter::commands);
}
PLAYER_DEFINE_RECORD(BenchEpisode, "Bench.Episode", Record) {
    r.field("id", &BenchEpisode::id)
        .field("name", &BenchEpisode::name)
        .field("thumbnail", &BenchEpisode::thumbnail)
        .field("chapters", &BenchEpisode::chapters);
}
PLAYER_DEFINE_RECORD(BenchDrama, "Bench.Drama", Record) {
    r.field("id", &BenchDrama::id)
        .field("package", &BenchDrama::package)
        .field("lang", &BenchDrama::lang)
        .field("defaultPlayerName", &BenchDrama::defaultPlayerName)
        .field("orientation", &BenchDrama::orientation)
        .field("episodes", &BenchDrama::episodes);
}

// 8 episodes of 8 chapters of 400 commands: about 25,000 commands, texts that repeat (speakers, layers,
// images, clips) and texts that do not (dialogue lines).
std::shared_ptr<BenchDrama> MakeDrama() {
    // Everything below follows from the loop indexes, so each call builds an equal tree;
    // BM_SerializeDeflate relies on that to write the same content as the fixture.
    auto d = std::make_shared<BenchDrama>();
    d->id = "drama-1";
    d->package = "com.example.story";
    d->lang = "en";
    d->defaultPlayerName = "Alex";
    const char* speakers[] = {"Mia", "Leo", "Narrator", "Alex", "Grandma"};
    for (int e = 0; e < 8; ++e) {
        auto ep = std::make_shared<BenchEpisode>();
        ep->id = "ep-" + std::to_string(e);
        ep->name = "Episode " + std::to_string(e + 1);
        ep->thumbnail = "thumbs/ep" + std::to_string(e) + ".png";
        for (int c = 0; c < 8; ++c) {
            auto ch = std::make_shared<BenchChapter>();
            // Ids nest, which keeps them unique in the whole drama: "ep-2-ch-5" is the chapter,
            // "chapters/ep-2-ch-5.bin" its path and "ep-2-ch-5-17" one of its commands.
            ch->id = ep->id + "-ch-" + std::to_string(c);
            ch->path = "chapters/" + ch->id + ".bin";
            ch->modules.insert("content", "1");
            ch->modules.insert("scene", "2");
            // Twenty entries over twelve names, so bg0 to bg7 occur twice in each chapter.
            for (int a = 0; a < 20; ++a) ch->assets.push_back("images/bg" + std::to_string(a % 12) + ".png");
            for (int i = 0; i < 400; ++i) {
                std::shared_ptr<Command> cmd;
                // Half of the commands are texts, a quarter images and a quarter sounds: 200, 100
                // and 100 in each chapter.
                switch (i % 4) {
                    case 0:
                    case 1: {
                        auto t = std::make_shared<TextCommand>();
                        // The 5 is the number of speakers in the array above; the two have to
                        // change together, or the index runs past the end or leaves names out.
                        t->speaker = speakers[i % 5];
                        t->text = "Line " + std::to_string(i) + " of chapter " + ch->id +
                                  ": and then the story went on, as stories do.";
                        cmd = t;
                        break;
                    }
                    case 2: {
                        auto im = std::make_shared<ImageCommand>();
                        // Only 2, 6, 10 and so on reach this case, so i % 8 is 2 or 6 and the two
                        // layers take turns.
                        im->layer = i % 8 < 4 ? "background" : "characters";
                        im->image = "images/bg" + std::to_string(i % 12) + ".png";
                        im->x = static_cast<float>(i % 7) * 10.5f;
                        im->y = -3.25f;
                        im->order = i % 3;
                        cmd = im;
                        break;
                    }
                    default: {
                        auto s = std::make_shared<SoundCommand>();
                        s->clip = "audio/theme" + std::to_string(i % 3) + ".ogg";
                        s->volume = 0.8f;
                        s->loop = i % 2;
                        cmd = s;
                    }
                }
                // Set through the base pointer after the switch, because every kind has these two:
                // command 3 starts at 750.
                cmd->id = ch->id + "-" + std::to_string(i);
                cmd->startTime = static_cast<float>(i) * 250.0f;
                ch->commands.push_back(cmd);
            }
            ep->chapters.push_back(ch);
        }
        d->episodes.push_back(ep);
    }
    return d;
}

struct Fixture {
    Bytes file;
    size_t payloadSize = 0;
    Fixture() {
        WriteOptions o;
        o.compression = Compression::Deflate;
        file = *DataLoader::Serialize(MakeDrama(), o);
        // Reads the inflated size from the file's header, four bytes from offset 6 with the lowest
        // first: 00 10 02 00 would be 0x21000, or 135168. It depends on the layout DataLoader
        // writes, as does the offset 14 in BM_PlainInflate.
        payloadSize = static_cast<size_t>(file[6] | file[7] << 8 | file[8] << 16 | file[9] << 24);
    }
};
const Fixture& Data() {
    // Built on the first call and kept for the whole run. The benchmarks call Data() before their
    // loops, so building and serializing are not timed.
    static Fixture f;
    return f;
}

void BM_DeserializeTyped(benchmark::State& state) {
    auto& f = Data();
    for (auto _ : state) {
        auto drama = DataLoader::Deserialize<BenchDrama>(f.file);
        // The 8 is the episode count of MakeDrama and has to follow it. A failed reading is
        // reported as an error and not as a fast time.
        if (!drama || drama->episodes.size() != 8) state.SkipWithError("no drama");
        benchmark::DoNotOptimize(drama);
    }
    // Counts inflated bytes, not the size of the compressed file.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.payloadSize));
    state.counters["file_kb"] = static_cast<double>(f.file.size()) / 1024;
    state.counters["payload_kb"] = static_cast<double>(f.payloadSize) / 1024;
}
BENCHMARK(BM_DeserializeTyped)->Unit(benchmark::kMillisecond);

void BM_DeserializeUntyped(benchmark::State& state) {
    auto& f = Data();
    for (auto _ : state) {
        // Without a record type the result is a generic DataValue tree, the one BM_CopyUntypedTree
        // copies.
        auto tree = DataLoader::Deserialize(f.file);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.payloadSize));
}
BENCHMARK(BM_DeserializeUntyped)->Unit(benchmark::kMillisecond);

// The peer: zlib's own inflate of the same raw deflate stream into a buffer of the known size.
void BM_PlainInflate(benchmark::State& state) {
    auto& f = Data();
    // Allocated once, outside the loop, so the floor contains no allocation of the output.
    Bytes out(f.payloadSize);
    for (auto _ : state) {
        // Zeroed because inflateInit2 reads the allocator fields; null there selects zlib's own.
        z_stream s{};
        // Negative window bits mean raw deflate data, with no zlib header to parse and no checksum
        // to verify.
        inflateInit2(&s, -MAX_WBITS);
        // The stream starts after 14 bytes of header. The cast is needed because next_in is not a
        // const pointer by default; inflate only reads from it.
        s.next_in = const_cast<Bytef*>(f.file.data() + 14);
        s.avail_in = static_cast<uInt>(f.file.size() - 14);
        s.next_out = out.data();
        s.avail_out = static_cast<uInt>(out.size());
        // Z_FINISH asks for everything in one call, which works because the buffer has the full
        // inflated size. With a smaller buffer the result would not be Z_STREAM_END and the run
        // would be marked as failed.
        int rc = inflate(&s, Z_FINISH);
        inflateEnd(&s);
        if (rc != Z_STREAM_END) state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.payloadSize));
}
BENCHMARK(BM_PlainInflate)->Unit(benchmark::kMillisecond);

// What any reader that makes these records pays on top of inflating: the same tree copied by hand from one
// already in memory (every record and text allocated, then freed), with no decoding at all.
std::shared_ptr<Command> CopyCommand(const Command& c) {
    std::shared_ptr<Command> out;
    // Each branch copies through the real type, since copying a Command alone would drop the
    // derived fields. The three types are siblings, so the order of the tests does not matter, but
    // a new kind of command needs a branch here or it ends up in the last one, cut down to id and
    // startTime.
    if (auto* t = dynamic_cast<const TextCommand*>(&c)) {
        out = std::make_shared<TextCommand>(*t);
    } else if (auto* i = dynamic_cast<const ImageCommand*>(&c)) {
        out = std::make_shared<ImageCommand>(*i);
    } else if (auto* s = dynamic_cast<const SoundCommand*>(&c)) {
        out = std::make_shared<SoundCommand>(*s);
    } else {
        out = std::make_shared<Command>(c);
    }
    return out;
}

// Makes a new record at every level, because copying the lists of pointers would only share the
// children with the source. Each list is reserved to its final size, so no time goes into growing
// it. Null children are not expected: each one is dereferenced.
std::shared_ptr<BenchDrama> CopyDrama(const BenchDrama& d) {
    auto out = std::make_shared<BenchDrama>();
    out->id = d.id, out->package = d.package, out->lang = d.lang, out->defaultPlayerName = d.defaultPlayerName;
    out->orientation = d.orientation;
    out->episodes.reserve(d.episodes.size());
    for (auto& e : d.episodes) {
        auto ep = std::make_shared<BenchEpisode>();
        ep->id = e->id, ep->name = e->name, ep->thumbnail = e->thumbnail;
        ep->chapters.reserve(e->chapters.size());
        for (auto& c : e->chapters) {
            auto ch = std::make_shared<BenchChapter>();
            ch->id = c->id, ch->path = c->path, ch->modules = c->modules, ch->assets = c->assets;
            ch->commands.reserve(c->commands.size());
            for (auto& cmd : c->commands) ch->commands.push_back(CopyCommand(*cmd));
            ep->chapters.push_back(std::move(ch));
        }
        out->episodes.push_back(std::move(ep));
    }
    return out;
}

void BM_CopyTreeByHand(benchmark::State& state) {
    // Copies a tree that came out of the typed reading, so it has the same shape as what
    // BM_DeserializeTyped makes. Reading it takes place before the loop and is not timed.
    auto source = DataLoader::Deserialize<BenchDrama>(Data().file);
    for (auto _ : state) {
        auto copy = CopyDrama(*source);
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyTreeByHand)->Unit(benchmark::kMillisecond);

// The same for the untyped reading: its tree copied (every map, list and text made again, then freed).
void BM_CopyUntypedTree(benchmark::State& state) {
    DataValue source = DataLoader::Deserialize(Data().file);
    for (auto _ : state) {
        DataValue copy = source;
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_CopyUntypedTree)->Unit(benchmark::kMillisecond);

void BM_SerializeDeflate(benchmark::State& state) {
    // The tree is built once outside the loop; a pass covers encoding the records and compressing
    // them, with the same option as the fixture's file.
    auto drama = MakeDrama();
    WriteOptions o;
    o.compression = Compression::Deflate;
    for (auto _ : state) {
        auto bytes = DataLoader::Serialize(drama, o);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_SerializeDeflate)->Unit(benchmark::kMillisecond);

}  // namespace
