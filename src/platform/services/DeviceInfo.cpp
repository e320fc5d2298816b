/*
 * Answers questions about the device by looking first at a process-wide set of overrides and then
 * at the host or the build. Name, operating system and memory are probed once, on the first call
 * without an override, and kept; the country is read from the environment again on each such call.
 * Probing uses small system text files and system calls, and falls back to a generic answer when
 * they give nothing usable.
 */
#include "platform/services/DeviceInfo.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>

#include "platform/services/Files.h"

namespace platform {

namespace {

constexpr int32_t kMaxTextureSize = 8192;

struct Overrides {
    std::optional<std::string> deviceName;
    // The outer optional says whether an override is set and the inner one is the answer, so a
    // test can also force "no country".
    std::optional<std::optional<std::string>> countryCode;
    std::optional<std::string> appVersion;
    std::optional<std::string> operatingSystem;
    std::optional<int32_t> memoryMB;
    std::optional<int32_t> maxTextureSize;
};
Overrides& State() {
    static Overrides s;
    return s;
}

// Strips spaces and control characters from both ends. The casts matter: where char is signed, the
// bytes of non-ASCII UTF-8 letters are negative and would count as blanks.
std::string Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return std::string(text.substr(b, e - b));
}

// A file that cannot be read gives the same empty string as a blank one, which IsPlaceholder then
// rejects.
std::string ReadTrimmed(const std::string& path) {
    auto text = Files::ReadText(path);
    return text ? Trim(*text) : std::string();
}

// DMI fills unknown fields with placeholders that say nothing about the machine.
bool IsPlaceholder(const std::string& text) {
    static const char* const placeholders[] = {"To Be Filled By O.E.M.", "System Product Name",
                                               "System manufacturer", "Default string", "Not Specified"};
    if (text.empty()) return true;
    for (const char* p : placeholders)
        if (text == p) return true;
    return false;
}

// A vendor without a product is not enough for a name; that case falls through to the
// architecture, e.g. "Linux x86_64".
std::string HostDeviceName() {
    std::string vendor = ReadTrimmed("/sys/class/dmi/id/sys_vendor");
    std::string product = ReadTrimmed("/sys/class/dmi/id/product_name");
    if (IsPlaceholder(vendor)) vendor.clear();
    if (IsPlaceholder(product)) product.clear();
    if (!vendor.empty() && !product.empty()) return vendor + " " + product;
    if (!product.empty()) return product;
    struct utsname u {};
    if (uname(&u) == 0) return std::string("Linux ") + u.machine;
    return "Linux";
}

// The locale that decides, as the C library picks it; the C (or POSIX) locale, also with a codeset, names
// no territory but keeps the conventions of the United States, so a device left in it (a container, a
// fresh machine) is one there rather than one that knows no country.
std::optional<std::string> HostCountryCode() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // An empty variable counts as unset. The first non-empty one decides alone: with LC_ALL
        // "de" and LANG "de_AT" the answer is no country, not "AT".
        if (!value || !*value) continue;
        std::string_view locale = value;
        // "C.UTF-8" is cut to "C". Without a separator, npos keeps the whole string.
        std::string_view base = locale.substr(0, locale.find_first_of(".@"));
        if (base == "C" || base == "POSIX") return std::string("US");
        return DeviceInfo::CountryFromLocale(locale);
    }
    return std::string("US");  // nothing set: the C locale
}

std::string HostOperatingSystem() {
    std::string pretty;
    if (auto release = Files::ReadText("/etc/os-release")) {
        std::string_view rest = *release;
        while (!rest.empty()) {
            size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            // Moves on before the line is tested, so the continue below cannot meet the same line
            // again. The last line may lack its newline.
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
            // 12 is the length of "PRETTY_NAME=". Quotes come off only as a matching pair, and a
            // later PRETTY_NAME line replaces an earlier one.
            std::string value = Trim(line.substr(12));
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            pretty = value;
        }
    }
    std::string kernel;
    struct utsname u {};
    if (uname(&u) == 0) kernel = std::string(u.sysname) + " " + u.release;
    if (pretty.empty()) return kernel.empty() ? "Linux" : kernel;
    return kernel.empty() ? pretty : pretty + " / " + kernel;
}

int32_t HostMemoryMB() {
    if (auto meminfo = Files::ReadText("/proc/meminfo")) {
        if (auto mb = DeviceInfo::MemoryMBFromMeminfo(*meminfo)) return *mb;
    }
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0) {
        // Multiplied in 64 bits: 4,000,000 pages of 4096 bytes are 16,384,000,000 bytes, too many
        // for 32 bits, and give 15625 MB.
        int64_t mb = static_cast<int64_t>(pages) * pageSize / (1024 * 1024);
        return mb > INT32_MAX ? INT32_MAX : static_cast<int32_t>(mb);
    }
    return 0;
}

}  // namespace

std::string DeviceInfo::DeviceName() {
    auto& s = State();
    if (s.deviceName) return *s.deviceName;
    static const std::string host = HostDeviceName();
    return host;
}

std::optional<std::string> DeviceInfo::CountryCode() {
    auto& s = State();
    if (s.countryCode) return *s.countryCode;
    return HostCountryCode();  // the environment may change while running; it is cheap to read
}

std::string DeviceInfo::AppVersion() {
    auto& s = State();
    if (s.appVersion) return *s.appVersion;
#ifdef PLAYER_APP_VERSION
    return PLAYER_APP_VERSION;
#else
    return "0.1.0";
#endif
}

std::string DeviceInfo::OperatingSystem() {
    auto& s = State();
    if (s.operatingSystem) return *s.operatingSystem;
    static const std::string host = HostOperatingSystem();
    return host;
}

int32_t DeviceInfo::SystemMemoryMB() {
    auto& s = State();
    if (s.memoryMB) return *s.memoryMB;
    static const int32_t host = HostMemoryMB();
    return host;
}

int32_t DeviceInfo::MaxTextureSize() {
    auto& s = State();
    return s.maxTextureSize ? *s.maxTextureSize : kMaxTextureSize;
}

void DeviceInfo::OverrideDeviceName(std::string name) { State().deviceName = std::move(name); }
void DeviceInfo::OverrideCountryCode(std::optional<std::string> code) { State().countryCode = std::move(code); }
void DeviceInfo::OverrideAppVersion(std::string version) { State().appVersion = std::move(version); }
void DeviceInfo::OverrideOperatingSystem(std::string text) { State().operatingSystem = std::move(text); }
void DeviceInfo::OverrideSystemMemoryMB(int32_t megabytes) { State().memoryMB = megabytes; }
void DeviceInfo::OverrideMaxTextureSize(int32_t size) { State().maxTextureSize = size; }
// Drops the overrides only; host answers already kept in the function statics stay as first
// probed.
void DeviceInfo::Reset() { State() = Overrides{}; }

// "de_AT.UTF-8" is cut to "de_AT" and gives "AT"; "sr_rs@latin" gives "RS". "de" has no territory
// and "es_419" has one of three characters, so both give nothing.
std::optional<std::string> DeviceInfo::CountryFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]
    size_t cut = locale.find_first_of(".@");
    std::string_view name = locale.substr(0, cut);
    size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) return std::nullopt;
    std::string_view territory = name.substr(underscore + 1);
    if (territory.size() != 2) return std::nullopt;
    std::string code;
    for (char c : territory) {
        // Plain ASCII ranges, so the result does not depend on the process's own C locale as
        // toupper would.
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') return std::nullopt;
        code += c;
    }
    return code;
}

std::optional<int32_t> DeviceInfo::MemoryMBFromMeminfo(std::string_view meminfo) {
    // "MemTotal:       16302524 kB"
    constexpr std::string_view key = "MemTotal:";
    size_t at = 0;
    while (at < meminfo.size()) {
        size_t end = meminfo.find('\n', at);
        std::string_view line = meminfo.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? meminfo.size() : end + 1;
        // substr clamps to the line's length, so a line shorter than the key simply fails to
        // match.
        if (line.substr(0, key.size()) != key) continue;
        std::string_view rest = line.substr(key.size());
        size_t digits = rest.find_first_not_of(' ');
        if (digits == std::string_view::npos) return std::nullopt;
        rest = rest.substr(digits);
        int64_t kb = 0;
        auto [ptr, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), kb);
        // Covers a missing number, one too large for 64 bits, and a negative one, since from_chars
        // accepts a minus sign.
        if (ec != std::errc() || kb < 0) return std::nullopt;
        // from_chars stops at the first character that is not part of the number, so ptr marks
        // where the unit begins. A unit other than "kB", or none, gives no answer.
        std::string unit = Trim(std::string_view(ptr, static_cast<size_t>(rest.data() + rest.size() - ptr)));
        if (unit != "kB") return std::nullopt;
        // Rounds down: 16302524 kB becomes 15920 MB. Values beyond int32_t are clamped, not
        // wrapped.
        int64_t mb = kb / 1024;
        return mb > INT32_MAX ? INT32_MAX : static_cast<int32_t>(mb);
    }
    return std::nullopt;
}

}  // namespace platform
