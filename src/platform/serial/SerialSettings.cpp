/*
 * Turns a settings text into a SerialSettings. ParseCommSettings lowers the text, cuts it at
 * blanks and hands each key and value to ApplyKey, which checks the value and stores it in a
 * working copy. Keys the text leaves out keep the caller's values, and a repeated key takes its
 * last value.
 */
#include <cctype>
#include <charconv>
#include <string>

#include "platform/serial/SerialDevice.h"

namespace platform {

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool ParseInt(std::string_view text, int& value) {
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing characters, so "8x" fails although from_chars reads the 8; a
    // number too large for int fails through the error code.
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseOnOff(std::string_view value, bool& on) {
    if (value == "on") {
        on = true;
    } else if (value == "off") {
        on = false;
    } else {
        return false;
    }
    return true;
}

bool ApplyKey(std::string_view key, std::string_view value, SerialSettings& s) {
    if (key == "baud") {
        int baud = 0;
        // Any positive rate is taken here; one the driver cannot run fails when it is applied.
        if (!ParseInt(value, baud) || baud <= 0) return false;
        s.baud = baud;
        return true;
    }
    if (key == "parity") {
        // The length check comes first, so an empty value never reaches value[0].
        if (value.size() != 1 || std::string_view("noems").find(value[0]) == std::string_view::npos)
            return false;
        // Stored in upper case, the form ApplyFormat switches on.
        s.parity = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
        return true;
    }
    if (key == "data") {
        int bits = 0;
        if (!ParseInt(value, bits) || bits < 5 || bits > 8) return false;
        s.dataBits = bits;
        return true;
    }
    if (key == "stop") {
        if (value == "1") {
            s.stopBits10 = 10;
        } else if (value == "1.5") {
            // Five data bits are not required here; ApplyFormat refuses 15 with any other size.
            s.stopBits10 = 15;
        } else if (value == "2") {
            s.stopBits10 = 20;
        } else {
            return false;
        }
        return true;
    }
    if (key == "dtr") return ParseOnOff(value, s.dtrOn);
    if (key == "rts") {
        if (value == "tg" || value == "toggle") {
            // The rtsOn value stays as it was; a later "rts=on" or "rts=off" ends the toggling.
            s.rtsToggle = true;
            return true;
        }
        if (!ParseOnOff(value, s.rtsOn)) return false;
        s.rtsToggle = false;
        return true;
    }
    return false;
}

}  // namespace

bool ParseCommSettings(std::string_view text, SerialSettings& settings) {
    // Keys and values are case-insensitive and separated by blanks; nothing changes unless the
    // whole text is good.
    const std::string lower = Lower(text);
    SerialSettings result = settings;
    bool anyKey = false;
    std::size_t pos = 0;
    while (pos < lower.size()) {
        if (std::isspace(static_cast<unsigned char>(lower[pos]))) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < lower.size() && !std::isspace(static_cast<unsigned char>(lower[end]))) ++end;
        const std::string_view token = std::string_view(lower).substr(pos, end - pos);
        // Blanks around the sign are not allowed: "baud = 1200" yields the token "baud", which has
        // no sign and fails the whole text.
        const std::size_t equals = token.find('=');
        if (equals == std::string_view::npos) return false;
        if (!ApplyKey(token.substr(0, equals), token.substr(equals + 1), result)) return false;
        anyKey = true;
        pos = end;
    }
    // An empty or blank text is refused too.
    if (!anyKey) return false;
    settings = result;
    return true;
}

}  // namespace platform
