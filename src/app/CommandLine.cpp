/*
 * Turns the program's arguments into a CommandLine and vets the folders and server address that a
 * run may use. Parse has AddOptions bind each option to a field, lets CLI11 fill and check them,
 * then records what the fields alone cannot show, such as whether --frames was given at all. The
 * Unusable functions share one convention: a reason as text, or nothing when the thing is usable.
 * UnusableServerUrl doubles as the check of --server during parsing, while the folder functions
 * are not called here, so a successful Parse proves nothing about the folders.
 */
#include "app/CommandLine.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace player::app {

namespace {

// For a CLI11 validator an empty result means the value passed, and other text is the error shown.
const CLI::Validator kNotEmpty(
    [](const std::string& value) { return value.empty() ? std::string("the value is empty") : std::string(); }, "");

// The usage's descriptions wrapped at the width of a terminal, under their own column.
class WrappingFormatter : public CLI::Formatter {
public:
    static constexpr size_t kWidth = 100;
    std::string make_option_desc(const CLI::Option* option) const override {
        const std::string& text = option->get_description();
        // With the column width of 20 that Parse sets, 100 > 30 holds and the room is 80
        // characters. A column of 90 or more would leave too little, so 40 is used instead.
        const size_t room = kWidth > get_column_width() + 10 ? kWidth - get_column_width() : 40;
        std::string out, line;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find(' ', at);
            if (end == std::string::npos) end = text.size();
            std::string word = text.substr(at, end - at);
            // Steps over the space; after the last word this lands one past the end of the text,
            // which ends the loop.
            at = end + 1;
            // The extra 1 is the joining space: in a room of 80, a line of 74 takes a word of 5
            // (exactly 80) but not one of 6. A word longer than the room is never split; it gets a
            // line to itself.
            if (!line.empty() && line.size() + 1 + word.size() > room) {
                out += line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        return out + line;
    }
};

const CLI::Validator kServerUrl(
    [](const std::string& value) {
        // The value is checked as typed, before Parse strips trailing slashes.
        auto why = UnusableServerUrl(value);
        return why ? value + ": " + *why : std::string();
    },
    "");

// The options keep references to the fields of o and write to them during the parse, so o must
// outlive app.
void AddOptions(CLI::App& app, CommandLine& o) {
    // The blank descriptions keep CLI11's own range text out of the usage; the limits still apply.
    // Zero is refused for --frames but allowed for --frame-every, where it has a meaning.
    const auto frames = CLI::Range(1, CommandLine::kMaxFrames).description("");
    const auto every = CLI::Range(0, CommandLine::kMaxFrames).description("");
    app.add_option("--frames", o.frames, "frames to run, 1 to 1000000 (default 90); in a window without it, "
                                         "until the window is closed")->type_name("N")->check(frames);
    app.add_option("--frame-every", o.frameEvery, "headless: write every N-th frame as PNG (0: only the last; "
                                                  "default 30)")->type_name("N")->check(every);
    app.add_option("--out", o.outDir, "where a headless run writes its log, frames and sound (default ./out)")
        ->type_name("DIR")->check(kNotEmpty);
    app.add_option("--data-dir", o.dataDir, "the player's data folder: saves, settings, downloads (default the "
                                            "XDG one, ~/.local/share/storyplayer)")->type_name("DIR")->check(kNotEmpty);
    // The option texts stand in for the value's name, so the usage shows no validator or exclusion beside it.
    auto* story = app.add_option("--story", o.storyDir, "play this story folder offline, with no server (no DIR: "
                                                        "the sample story shipped with the player); not with "
                                                        "--server")
                      ->option_text("[DIR]")->expected(0, 1)->check(kNotEmpty);
    app.add_option("--server", o.serverUrl, "the story server at URL: its API at URL/api, its token at "
                                            "URL/oauth/token (default: the build settings' server); not with "
                                            "--story")
        ->option_text("URL")->check(kServerUrl)->excludes(story);
    app.add_flag("--window", o.window, "show the player in a window when a display exists");
    app.add_option("--ca-file", o.caFile, "trust the certificates in FILE for https (default: "
                                          "$STORYPLAYER_CA_FILE)")->option_text("FILE")->check(CLI::ExistingFile);
    app.add_option("--deep-link", o.deepLink, "a deferred app link, as the social SDK would hand it over")
        ->type_name("URL");
    app.add_option("--input", o.inputFile, "taps and keys at given frames, one a line: \"<frame> tap <x> <y>\" "
                                           "(pixels from the top-left), \"<frame> tap choice <n>\", \"<frame> key "
                                           "Space|Return|Escape\"; and steps taken in turn once their screen shows: "
                                           "\"dialog ok\", \"name <text>\", \"choice <n>\", \"list <text>\", "
                                           "\"line\", \"end\", \"review later|<stars>\", \"menu\", \"minigame\", "
                                           "\"spin\", \"exit\", \"buy <n>\", \"advert\", \"wait <n>\", \"pause\", "
                                           "\"resume\", \"quit\" (\"if\" before one: only when it shows before the "
                                           "next; \"key Space|Return\" before a line, dialog, name or list step: that "
                                           "key in place of its tap); a headless run fails when a step was never taken")
        ->type_name("FILE")->check(kNotEmpty);
    app.add_option("--fake-store", o.fakeStore, "buy in a stand-in store instead of none: it sells the products of "
                                                "FILE (JSON: \"key\" and \"products\") and signs its receipts "
                                                "with the key, as the story server's \"store_key\"")
        ->option_text("FILE")->check(CLI::ExistingFile);
    app.add_option("--seed", o.seed, "seed the random draws (particles) with N, so a run with --input repeats "
                                      "frame for frame")->type_name("N");
}

}  // namespace

std::optional<CommandLine> CommandLine::Parse(int argc, const char* const* argv, int& exitCode) {
    // Declared before app, so it is destroyed after the options that refer to it.
    CommandLine o;
    CLI::App app("Plays interactive illustrated stories. Headless by default: runs the given number of frames\n"
                 "as fast as the machine goes (30 frames to a second of story time) and writes its log, frames\n"
                 "and sound into an output folder; in an SDL2 window with --window when a display exists.",
                 "storyplayer");
    auto formatter = std::make_shared<WrappingFormatter>();
    formatter->column_width(20);
    app.formatter(formatter);
    AddOptions(app, o);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);  // the usage on stdout for --help, the error on stderr otherwise
        // CLI11 has a different nonzero code for each kind of error; all of them become 2 here,
        // and only help keeps 0.
        exitCode = code == 0 ? 0 : 2;
        return std::nullopt;
    }
    // The count is needed because "--frames 90" and no option at all leave the same number in the
    // field.
    o.framesGiven = app.count("--frames") > 0;
    // A bare --story leaves storyDir empty, so the field cannot tell offline play from its
    // absence.
    o.offline = app.count("--story") > 0;
    // An optional value escapes the option's check, and an empty one looks like none: "--story ''" is a
    // mistake, not the sample story.
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Covers both spellings, "--story=" and "--story" followed by an empty argument. The i + 1
        // < argc test must precede the look at the next argument, since --story may be the last
        // one.
        if (a == "--story=" || (a == "--story" && i + 1 < argc && argv[i + 1][0] == '\0')) {
            std::fprintf(stderr, "--story: the value is empty\nRun with --help for more information.\n");
            exitCode = 2;
            return std::nullopt;
        }
    }
    while (o.serverUrl.size() > 1 && o.serverUrl.back() == '/') o.serverUrl.pop_back();
    return o;
}

std::optional<std::string> UnusableFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto status = fs::status(folder, ec);
    // Uses the status already fetched, so these tests neither touch the disk again nor throw. When
    // the status could not be determined, exists is false and the creation below reports the
    // reason.
    if (fs::exists(status) && !fs::is_directory(status)) return std::string("is a file, not a folder");
    if (!fs::exists(status)) {
        fs::create_directories(folder, ec);
        if (ec) return "cannot be created: " + ec.message();
    }
    // Creating files in a folder takes search permission as well as write permission, hence both
    // flags. This also runs on a folder that was just created.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return std::string("cannot be written: ") + std::strerror(errno);
    return std::nullopt;
}

std::optional<std::string> UnusableStoryFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto status = fs::status(folder, ec);
    if (!fs::exists(status)) return std::string("does not exist");
    if (!fs::is_directory(status)) return std::string("is a file, not a folder");
    // Only the presence and readability of this one file are tested, not its content.
    const fs::path drama = fs::path(folder) / "drama" / "story.bin";
    if (!fs::is_regular_file(drama, ec)) return std::string("holds no drama/story.bin");
    if (::access(drama.c_str(), R_OK) != 0) return std::string("cannot read drama/story.bin: ") + std::strerror(errno);
    return std::nullopt;
}

ServerAddresses AddressesUnder(const std::string& base) { return {base + "/api", base + "/oauth/token"}; }

std::optional<std::string> UnusableServerUrl(const std::string& url) {
    std::string_view rest = url;
    if (rest.starts_with("https://"))
        rest.remove_prefix(8);
    else if (rest.starts_with("http://"))
        rest.remove_prefix(7);
    else
        return std::string("not an http:// or https:// address");
    // Unsigned matters here: with a signed char, bytes from 0x80 up would be negative and count as
    // control characters.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return std::string("holds a blank or control character");
    if (rest.find_first_of("?#") != std::string_view::npos) return std::string("a server address has no query or fragment");
    std::string_view host = rest.substr(0, rest.find('/'));
    if (host.find('@') != std::string_view::npos) return std::string("a server address carries no user or password");
    if (host.empty() || host.front() == ':') return std::string("names no host");
    return std::nullopt;
}

}  // namespace player::app
