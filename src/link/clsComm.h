#pragma once

#include <QStringList>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/HartFrame.h"
#include "link/HartMonitorCounters.h"
#include "link/HartResult.h"

class LinkContext;

// The HART master of the main program: one exchange at a time, on the user-interface thread.
// A caller puts the request values into the live device data, calls haCommand and reads the
// answer back from the live device data.
class clsComm {
public:
    explicit clsComm(LinkContext& ctx);

    // Writes a frame as hexadecimal into the bus monitor's list (28 lines, newest last).
    void haMonitor(std::span<const std::uint8_t> frame, int byteCount, HartResult result);
    const QStringList& monitorLines() const { return monitorLines_; }
    // Command 129 with a 16-bit memory address and a 3-byte value.
    HartResult haWriteEEInt(std::uint16_t address, std::span<const std::uint8_t, 3> value);
    // Command 129 cannot carry a float: refused, nothing is sent.
    HartResult haWriteEEFp(std::uint16_t address, float value);
    // One exchange with up to three attempts; the answer data go into the live device data.
    HartResult haCommand(const std::int16_t& command);
    // Reads (command 151) or, with `write` 1, writes (command 150) one value of transmitter
    // memory named by area, address and format; values pass as decimal text, raw blocks
    // (format -1) through HgsBuffer. A read that fails leaves `value` and HgsBuffer as they
    // were; a request that cannot be built (a value that does not fit its format, a block too
    // long for one frame) is refused with FRAME_ERROR before anything is sent.
    HartResult haHGSData(std::int16_t write, std::int16_t area, std::int32_t& address, QString& value,
                         std::int16_t format);
    // Keeps the port number and prepares the preambles of the request frame; sends nothing.
    void haInitCommunication(std::int16_t port);
    // Receives one answer; its code, and the number of bytes read in `byteCount`.
    HartResult haReceiveMonitor(std::int16_t& byteCount);
    void haShortwait() {}

    // True while an exchange runs: a call made then is refused (1003), nothing is sent.
    bool busy() const { return busy_; }

private:
    HartResult ClassifyResult(HartResult& code);
    HartResult ReceiveFrame();
    std::string UnpackAscii(std::span<const std::uint8_t> frame, int index, int bytes) const;
    void SendFrame(int L);
    void PackAscii(std::string_view text, std::span<std::uint8_t> data, int offset, int characters) const;
    int BuildRequest(int command);
    int FrameChecksum(std::span<const std::uint8_t> frame, int first, int end) const;
    HartResult ParseResponse();

    // Decodes one checked frame: its mapped result, or nullopt when it is not the answer to
    // the running request (a burst frame, stored, or an answer to another command).
    std::optional<HartResult> DecodeFrame(const CheckedFrame& f);
    void count(HartCounter counter);
    // A call made while an exchange runs or the program ends: nothing sent, no counter moved.
    HartResult refuse();

    LinkContext& ctx_;
    int command_ = 0;
    CheckedFrame checked_;
    bool busy_ = false;
    QStringList monitorLines_;
};
