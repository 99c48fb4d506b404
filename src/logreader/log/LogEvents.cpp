/*
 * Turns the codes of an event frame into names and into a colour group. Class and source names
 * share one range-checked lookup, while an event type without a name is written as its number.
 * EventCategory reads the frame itself and looks at the class before the type.
 */
#include "logreader/log/LogEvents.h"

#include <array>
#include <charconv>

namespace {

constexpr std::string_view kUnknown = "???";

constexpr std::array<std::string_view, 8> kClasses = {"",         "Error",   "Warning", "Info",
                                                      "Advanced", "Factory", "R&D",     "R&D2"};
constexpr std::array<std::string_view, 7> kSources = {"System",   "Display",  "HART",   "Dunavel",
                                                      "Profibus", "Kalvento", "Fervelo"};
constexpr std::array<std::string_view, 15> kTypes = {
    "",      "Startup",   "Test", "HartMsg", "DisplayMsg", "ConfChange", "Diagnostic", "AlarmFlags",
    "Other", "HartError", "RTC",  "Boot",    "Flush",      "LabSample",  "Profibus"};

template <std::size_t N>
std::string_view NameIn(const std::array<std::string_view, N>& names, int code) {
    if (code < 0 || code >= static_cast<int>(N) || names[code].empty()) return kUnknown;
    return names[code];
}

}  // namespace

std::string_view EventClassName(int code) {
    return NameIn(kClasses, code);
}

std::string_view ChangeSourceName(int code) {
    return NameIn(kSources, code);
}

void AppendEventTypeName(std::string& out, int code) {
    if (code > 0 && code < static_cast<int>(kTypes.size())) {
        out += kTypes[code];
        return;
    }
    // The longest int, -2147483648, takes 11 characters, so to_chars always has room; type 15
    // comes out as "15 ".
    char buf[12];
    const auto r = std::to_chars(buf, buf + sizeof buf, code);
    out.append(buf, r.ptr);
    out += ' ';
}

int EventCategory(const LogFrame& f) {
    // Error and Warning win over the type: a Boot event of class Error is in group 0, not 3.
    const int eventClass = PayloadByte(f, 8);
    if (eventClass == kClassError) return 0;
    if (eventClass == kClassWarning) return 1;
    switch (PayloadByte(f, 10)) {
        case kEventStartup:
        case kEventBoot:
            return 3;
        case kEventConfChange:
            return 4;
        case kEventDiagnostic:
            return 5;
        case kEventAlarmFlags:
            return 2;
        case kEventHartError:
            return 7;
        case kEventLabSample:
            return 8;
        case kEventRtc:
            return 9;
        // HartMsg and the types without a case end here; no branch gives 6.
        default:
            return 10;
    }
}
