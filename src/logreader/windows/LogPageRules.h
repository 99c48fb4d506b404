#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// What the log page's controls show, decided from the link's and the page's state.
struct LogPageState {
    bool Connected = false;
    bool Reading = false;
    bool Online = false;
    bool Parsing = false;  // an opened log file is being parsed
    std::int32_t CommandWord = 0;
    std::uint8_t ReadMask = 3;
    std::int32_t RangeMode = 1;
    bool UseUsb = true;
    bool HartOnlineEnabled = false;
    bool LongConfiguration = false;
    bool TrackOnline = true;
};

struct LogPageControls {
    bool Events = false, Data = false;  // the kind boxes
    bool Ranges = false;                // the range radios
    bool RuntimeEdit = false, DateEdit = false;
    bool EraseData = false;
    bool File = false, Read = false;
    bool Port = false, Hart = false, Usb = false;
    bool FirmwareUpdate = false, Connect = false;
    bool Track = false, Online = false;  // on the diagram page
    bool Gauges = false;                 // the memory gauges are shown
    const char* FileText = "File..";
    const char* ReadText = "Read";
    const char* ConnectText = "Connect";
    const char* OnlineText = "Go online";
};

LogPageControls DecideLogPageControls(const LogPageState& s);

// How full a log memory is, in percent (at most 99): the bytes between tail and head of a ring
// of `pages` pages of 4096 bytes, or of `defaultSize` bytes when the page count is 0.
int MemoryFillPercent(std::uint32_t head, std::uint32_t tail, std::uint16_t pages, std::uint32_t defaultSize);
inline constexpr std::uint32_t kDefaultEventMemory = 1'024'000;
inline constexpr std::uint32_t kDefaultDataMemory = 3'072'000;

// The percentage of a running read: how far the last frame's runtime came from the first
// frame's towards the device's runtime now; -1 when that cannot be told.
int ReadPercent(std::int64_t runtimeNow, std::uint32_t firstRuntime, std::uint32_t lastRuntime);

// The start a user typed for a read. A date "yyyy-mm-dd  hh:mm:ss" (a real date and time) gives
// its PC time; a runtime "ddddd-hh:mm:ss.t" (the tenths may be left out) gives its seconds.
// nullopt when the text does not hold the whole form.
std::optional<std::uint32_t> ScanRangeDate(const QString& text);
std::optional<std::uint32_t> ScanRangeRuntime(const QString& text);
// The forms, as the edits show them.
inline constexpr const char* kRangeDateForm = "YYYY-MM-DD  HH:MM:SS";
inline constexpr const char* kRangeRuntimeForm = "DDDDD-HH:MM:SS.T";
