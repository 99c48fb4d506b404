#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <memory>

#include "platform/serial/SerialDevice.h"

class LinkContext;

// The serial port layer of the HART modem: ports by number (1 to 256), the last failure as
// an error record, and the reads and writes of the link state's receive and transmit frames.
// Every operation returns 0 or an error number (CommRead: the count or -1; CommWrite: the
// count written) and records each failure.
class modCOMM {
  public:
    explicit modCOMM(LinkContext& ctx);
    ~modCOMM();

    enum Line : std::int16_t { LineBreak = 1, LineDtr = 2, LineRts = 3 };

    std::int32_t CommOpen(std::int16_t port, QString& portText, const QString& settings);
    std::int32_t CommClose(std::int16_t port);
    std::int32_t CommApplySettings(std::int16_t port, const QString& portText, const QString& settings);
    std::int32_t CommFlush(std::int16_t port);
    // Reads up to `wanted` bytes (0 to 255) into RxFrame.
    std::int32_t CommRead(std::int16_t port, int unused, int wanted);
    // Sends TxFrame bytes 0 to `lastIndex`.
    std::int32_t CommWrite(std::int16_t port, int unused, int lastIndex);
    std::int32_t CommSetLine(std::int16_t port, std::int16_t line, std::int16_t state);
    // "Error (", number, "): ", source, " - ", description; returns CommErrNumber.
    std::int32_t CommErrorText(QString& text) const;

    static QString SystemErrorText(std::int32_t number);

    // The error record: the last failure of this layer, never cleared by a success.
    std::int32_t CommErrNumber = 0;
    QString CommErrSource;
    QString CommErrDescription;

    // Whether the entry of `port` counts as open (also after a failed open, until CommClose).
    bool IsMarkedOpen(std::int16_t port) const;

  private:
    struct PortEntry {
        std::unique_ptr<platform::SerialDevice> device;
        std::int16_t open = 0;              // -1 while the entry counts as open
        platform::SerialSettings settings;  // kept between calls, like the device-control block
        platform::ReadTimeouts timeouts;
    };

    // The entry of `port`, or null after recording the failure under `operation`.
    PortEntry* entry(std::int16_t port, const char* operation);
    void RecordOutOfRange(const char* operation);
    std::int32_t SetCommError(const QString& source, int number);
    std::int32_t SetCommErrorEx(const QString& source, int number, PortEntry& entry);
    // Applies the settings text with the given RTS mode; the failing step's number or 0.
    std::int32_t ApplyLineSettings(PortEntry& e, const QString& settings, bool rtsToggle);

    LinkContext& ctx_;
    std::array<PortEntry, 257> PortTable;  // index 0 unused: entry n is port n
};
