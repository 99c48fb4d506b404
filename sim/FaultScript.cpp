/*
 * Turns a text script into a list of faults, each with the trigger that decides which requests it
 * hits. The reader fetches the file and hands its text to the parser, which strips comments and
 * passes one line at a time to the line parser. That looks the first word up in a table, reads the
 * value the table calls for, then applies key=value words to the trigger or fault. The first bad
 * line ends the parse, and its message gains the line number and, for a file, the path on the way
 * out.
 */
#include "sim/FaultScript.h"

#include <charconv>
#include <map>
#include <optional>
#include <sstream>

#include "platform/RegularFile.h"

namespace sim {

namespace {

// The whole text must be consumed: "0x1F" gives 31, while "12ms" and a bare "0x" are refused.
bool number(std::string_view s, int& v) {
    int base = 10;
    if (s.starts_with("0x") || s.starts_with("0X")) {
        s.remove_prefix(2);
        base = 16;
    }
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// Items are hex without a prefix: "00,86,13" gives three bytes, but "0x86" stops at the x and is
// refused. One trailing comma passes, an empty item between commas does not. On failure `out` may
// already hold the earlier items.
bool hexBytes(std::string_view s, std::vector<std::uint8_t>& out) {
    while (!s.empty()) {
        const auto comma = s.find(',');
        const std::string_view item = s.substr(0, comma);
        int v = 0;
        const auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), v, 16);
        if (ec != std::errc() || p != item.data() + item.size() || item.empty() || v > 255) return false;
        out.push_back(static_cast<std::uint8_t>(v));
        s = comma == std::string_view::npos ? std::string_view() : s.substr(comma + 1);
    }
    return !out.empty();
}

enum class Arg { None, Number, Bytes };

struct Kind {
    Fault::Kind kind;
    Arg arg;
};

const std::map<std::string, Kind, std::less<>>& kinds() {
    using K = Fault::Kind;
    // A kind marked Number or Bytes needs its value in the script even where the matching Fault
    // factory has a default, so "late-start" alone is refused.
    static const std::map<std::string, Kind, std::less<>> m{
        {"silent", {K::Silent, Arg::None}},
        {"too-short", {K::TooShort, Arg::Number}},
        {"truncated", {K::Truncated, Arg::Number}},
        {"bad-checksum", {K::BadChecksum, Arg::None}},
        {"garbage", {K::Garbage, Arg::Bytes}},
        {"late-start", {K::LateStart, Arg::Number}},
        {"gap", {K::Gap, Arg::Number}},
        {"response-code", {K::ResponseCode, Arg::Number}},
        {"comm-error", {K::CommError, Arg::Number}},
        {"device-status", {K::DeviceStatus, Arg::Number}},
        {"other-command", {K::OtherCommand, Arg::Number}},
        {"address-byte", {K::AddressByte, Arg::Number}},
        {"burst-before", {K::BurstBefore, Arg::None}},
        {"raw", {K::Raw, Arg::Bytes}},
        {"busy-first", {K::BusyFirst, Arg::Number}},
        {"chatter", {K::Chatter, Arg::Number}},
    };
    return m;
}

// For example, "gap 400 at=3 cmd=151 nth=2" pauses 400 ms after byte 3, in the second matching
// answer to command 151. On failure `sf` may be half filled.
bool parseLine(const std::string& line, ScriptedFault& sf, std::string& why) {
    std::istringstream words(line);
    std::string name;
    words >> name;
    const auto k = kinds().find(name);
    if (k == kinds().end()) return why = "unknown fault \"" + name + "\"", false;
    Fault& f = sf.fault;
    f.kind = k->second.kind;
    std::string word;
    if (k->second.arg != Arg::None) {
        if (!(words >> word)) return why = "value missing", false;
        if (k->second.arg == Arg::Number ? !number(word, f.value) : !hexBytes(word, f.bytes))
            return why = "bad value \"" + word + "\"", false;
    }
    while (words >> word) {
        const auto eq = word.find('=');
        if (eq == std::string::npos) return why = "expected key=value, found \"" + word + "\"", false;
        const std::string key = word.substr(0, eq);
        const std::string value = word.substr(eq + 1);
        int n = 0;
        bool ok = true;
        // Handled ahead of the numeric keys because its value is a pair: mem=3:531 means area 3,
        // address 531.
        if (key == "mem") {
            const auto colon = value.find(':');
            ok = colon != std::string::npos &&
                 number(std::string_view(value).substr(0, colon), sf.trigger.area) &&
                 number(std::string_view(value).substr(colon + 1), sf.trigger.address);
        } else if (!number(value, n) || n < 0) {
            ok = false;
        } else if (key == "cmd") {
            sf.trigger.command = n;
        } else if (key == "at") {
            f.at = n;
        } else if (key == "nth") {
            // nth, first and from each set both the start and the count, so the last one on a line
            // wins; command and memory range are kept.
            sf.trigger = sf.trigger.nth(n);
        } else if (key == "first") {
            sf.trigger = sf.trigger.firstOnes(n);
        } else if (key == "from") {
            sf.trigger = sf.trigger.from(n);
        } else {
            return why = "unknown key \"" + key + "\"", false;
        }
        if (!ok) return why = "bad value in \"" + word + "\"", false;
    }
    return true;
}

}  // namespace

bool ParseFaultScript(std::string_view text, std::vector<ScriptedFault>& out, std::string& error) {
    std::vector<ScriptedFault> parsed;
    std::istringstream lines{std::string(text)};
    std::string line;
    // Blank and comment lines count too, so the reported number matches the script's own lines.
    for (int number = 1; std::getline(lines, line); ++number) {
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        ScriptedFault sf;
        std::string why;
        if (!parseLine(line, sf, why)) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        }
        parsed.push_back(std::move(sf));
    }
    // Replaced only once every line has parsed; after an error the caller's list is unchanged.
    out = std::move(parsed);
    return true;
}

bool ReadFaultScript(const std::string& path, std::vector<ScriptedFault>& out, std::string& error) {
    platform::FileFailure failure;
    const std::optional<QByteArray> text = platform::ReadRegularFile(
        path.c_str(), platform::InfoOf(platform::FileKind::FaultScript).cap, &failure);
    if (!text) {
        error = "'" + path + "' " + failure.reason().toStdString();
        return false;
    }
    std::string parseError;
    // The size is passed explicitly, so the view doesn't depend on a terminating zero.
    if (ParseFaultScript(std::string_view(text->constData(), std::size_t(text->size())), out, parseError))
        return true;
    error = "'" + path + "', " + parseError;
    return false;
}

}  // namespace sim
