#pragma once

#include <QString>
#include <cstdint>
#include <span>
#include <string_view>

// The byte trace "DU.TXT": every open, close, sleep and byte the companion's port layer sends or
// receives, one record a line, while the `Dump` setting is on. The file is opened and closed for
// each record, so it can be read while the program runs.
class ByteTrace {
public:
    ByteTrace() = default;  // off
    ByteTrace(QString folder, bool dump) : folder_(std::move(folder)), dump_(dump) {}

    bool enabled() const { return dump_; }
    QString path() const;

    // "INIT: " or "RESTORE: " and the port handle as eight hex digits.
    void handle(std::string_view tag, std::uint32_t handle) const;
    // "TX: ", "RX: " or "DX: " and each byte as two hex digits.
    void bytes(std::string_view tag, std::span<const std::uint8_t> bytes) const;
    void sleep(int ms) const;

private:
    void append(const std::string& record) const;

    QString folder_;
    bool dump_ = false;
};
