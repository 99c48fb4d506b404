#pragma once

// An independent decoder for HART frames: tshark's HART-IP dissector. Frames (delimiter through
// check byte) are wrapped in HART-IP pass-through messages on UDP port 5094, written to a
// capture file and decoded field by field.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <map>
#include <vector>

namespace testkit {

using FrameBytes = std::vector<std::uint8_t>;

// The frame without its leading preambles and without the bytes behind its check byte.
FrameBytes BareHartFrame(const FrameBytes& sent);

// One decoded message: the last part of each field name ("command", "payload") to its value.
using TsharkRow = std::map<QString, QString>;

struct TsharkResult {
    bool available = false;  // false: tshark is not installed
    QString error;           // set when tshark failed
    std::vector<TsharkRow> rows;
};

// Decodes `frames` as pass-through requests (`response` false) or responses, reading `fields`
// ("hart_ip.pt.command", ...), one row per frame.
TsharkResult DecodeWithTshark(const std::vector<FrameBytes>& frames, bool response,
                              const QStringList& fields);

}  // namespace testkit
