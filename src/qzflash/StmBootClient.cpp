/*
 * Talks to the STM32 boot loader in strict turns: a frame is sent, its answer is collected until
 * the line falls silent, and the length and first byte decide whether to go on. Sending and
 * receiving share one receive buffer and its length, so an answer must be judged or copied before
 * the next send. Connect has to succeed before an erase or a block transfer; without a port
 * nothing is sent, the answer is empty and the step ends as a bad answer. A failed step is not
 * repeated here.
 */
#include "qzflash/StmBootClient.h"

#include <algorithm>
#include <cstdio>

namespace qzflash {

namespace {

constexpr std::int64_t kResetWaitMs = 3000;
constexpr std::int64_t kPollMs = 1;
constexpr int kPausesBeforeFirstByte = 1000;
constexpr int kEmptyReadsAfterAnswer = 3;

// 115200 baud, 8 data bits, even parity, 1 stop bit; DTR off, RTS on.
platform::SerialSettings BootLineSettings() {
    platform::SerialSettings s;
    platform::ParseCommSettings("baud=115200 parity=E data=8 stop=1", s);
    s.dtrOn = false;
    s.rtsOn = true;
    return s;
}

}  // namespace

std::uint8_t BootChecksum(std::span<const std::uint8_t> bytes) {
    std::uint8_t x = 0;
    for (std::uint8_t b : bytes) x ^= b;
    return x;
}

// The length is compared with the room left: from 0x0803FF00 there are 0x100 bytes to the end, so
// 0x100 fits and 0x200 is refused. A length of 0 passes, even at the window's end, and the
// transfers then finish without sending anything.
bool InWindow(std::uint32_t start, std::uint32_t length) {
    if (start < kFlashBase || start > kWindowEnd) return false;
    if (length > kWindowEnd - start) return false;
    return start % kBlock == 0 && length % kBlock == 0;
}

void StmBootClient::StmSend(std::span<const std::uint8_t> bytes) {
    if (!port_) return;
    // Input left from an earlier exchange would otherwise be taken for the start of the answer to
    // this frame. It is read into the receive buffer, which overwrites the previous answer.
    std::size_t got = 0;
    port_->read(receive_, got, platform::ReadTimeouts::atOnce());
    received_ = 0;
    std::size_t written = 0;
    port_->write(bytes, written);
}

std::size_t StmBootClient::StmReceive(std::size_t count) {
    count = std::min(count, receive_.size());
    received_ = 0;
    int pauses = 0;
    int empties = 0;
    while (received_ < count) {
        std::size_t got = 0;
        if (!port_ || port_->read(std::span(receive_).subspan(received_, count - received_), got,
                                  platform::ReadTimeouts::atOnce()) != 0) {
            // A failed read discards the bytes that had already come, so a partial answer is never
            // judged.
            received_ = 0;
            break;
        }
        if (got > 0) {
            received_ += got;
            // A gap inside an answer is allowed as long as it stays under three empty reads in a
            // row.
            empties = 0;
            if (received_ == count) break;
        } else if (received_ > 0 ? ++empties >= kEmptyReadsAfterAnswer : pauses >= kPausesBeforeFirstByte) {
            break;
        }
        clock_->sleepMs(kPollMs);
        ++pauses;
    }
    return received_;
}

// NACK is looked for before the length, so a refusal is reported as 246 even when a longer answer
// was expected.
std::int32_t StmBootClient::StmAnswerCode(std::size_t expected) const {
    if (received_ == 0) return kNoAnswer;
    if (receive_[0] == kNack) return kAnsweredNack;
    if (expected != 0 && expected != received_) return kWrongAnswer;
    return receive_[0] == kAck ? kDone : kWrongAnswer;
}

bool StmBootClient::Acked(std::span<const std::uint8_t> bytes) {
    StmSend(bytes);
    // Up to 512 bytes are asked for although one is wanted: an ACK followed by anything else then
    // shows as a longer answer and fails, where asking for one byte would hide the rest.
    return StmReceive(kMaxAnswer) == 1 && receive_[0] == kAck;
}

bool StmBootClient::SendAddress(std::uint32_t address) {
    // High byte first, then the XOR of the four: 0x08000100 goes out as 08 00 01 00 09.
    std::array<std::uint8_t, 5> a{std::uint8_t(address >> 24), std::uint8_t(address >> 16),
                                  std::uint8_t(address >> 8), std::uint8_t(address), 0};
    a[4] = BootChecksum(std::span(a).first(4));
    return Acked(a);
}

void StmBootClient::SetLine(platform::SerialLine line, bool on) {
    // A port without modem lines still works; the reset is then the user's.
    if (port_) port_->setLine(line, on);
}

void StmBootClient::ClosePort() {
    if (port_) port_->close();
    port_.reset();
}

std::int32_t StmBootClient::Connect(std::int32_t port) {
    // A port an earlier connection left open would keep this one from opening.
    ClosePort();
    port_ = ports_->create(port);
    if (!port_ || port_->open() != 0 || port_->configure(BootLineSettings()) != 0) {
        ClosePort();
        return kNoPort;
    }
    // DTR holds the processor in reset, RTS selects the boot loader when it starts again.
    using platform::SerialLine;
    // RTS must already be on when DTR lets go of the reset, because the processor picks its start
    // mode at that moment.
    SetLine(SerialLine::Dtr, true);
    SetLine(SerialLine::Rts, true);
    SetLine(SerialLine::Dtr, false);
    clock_->sleepMs(kResetWaitMs);
    // The content does not matter, but the bytes must be gone before the sync byte's answer is
    // awaited.
    StmReceive(100);  // what the transmitter sent while starting

    // Takes the code from the answer still in the buffer, then closes the port, so a failed
    // Connect leaves the client as if never connected.
    const auto fail = [this](std::size_t expected) {
        const std::int32_t code = StmAnswerCode(expected);
        ClosePort();
        return code;
    };
    static constexpr std::uint8_t kSync[] = {0x7F};
    StmSend(kSync);
    if (StmReceive(kMaxAnswer) != 1 || receive_[0] != kAck) {
        std::fputs("Errrrrr...\n", stdout);
        std::fflush(stdout);
        return fail(1);
    }
    static constexpr std::uint8_t kGet[] = {0x00, 0xFF};
    StmSend(kGet);
    // The length of this answer depends on how many commands the boot loader lists, so just its
    // first byte is checked and 0 is passed as the expected length.
    if (StmReceive(kMaxAnswer) == 0 || receive_[0] != kAck) return fail(0);
    static constexpr std::uint8_t kGetVersion[] = {0x01, 0xFE};
    StmSend(kGetVersion);
    if (StmReceive(kMaxAnswer) != 5 || receive_[0] != kAck) return fail(5);
    static constexpr std::uint8_t kGetId[] = {0x02, 0xFD};
    StmSend(kGetId);
    if (StmReceive(kMaxAnswer) != 5 || receive_[0] != kAck) return fail(5);
    return kDone;
}

std::int32_t StmBootClient::Disconnect() {
    if (!port_) return kNoPort;
    using platform::SerialLine;
    // The same reset pulse as in Connect, but with RTS off before DTR is released, so the
    // processor starts outside the boot loader.
    SetLine(SerialLine::Dtr, true);
    SetLine(SerialLine::Rts, false);
    SetLine(SerialLine::Dtr, false);
    clock_->sleepMs(kResetWaitMs);
    ClosePort();
    return kDone;
}

std::int32_t StmBootClient::Erase() {
    static constexpr std::uint8_t kExtendedErase[] = {0x44, 0xBB};
    // The special code 0xFFFE (mass erase of bank 1) and its checksum.
    static constexpr std::uint8_t kBankOne[] = {0xFF, 0xFE, 0x01};
    // The erase code is sent only after the command itself was acknowledged.
    if (!Acked(kExtendedErase) || !Acked(kBankOne)) return kBadAnswer;
    return kDone;
}

std::int32_t StmBootClient::Read(std::uint32_t start, std::uint32_t length, std::uint8_t* buffer,
                                 FlashProgress progress) {
    if (!buffer || !InWindow(start, length)) return kOutsideWindow;
    static constexpr std::uint8_t kReadMemory[] = {0x11, 0xEE};
    // The count is sent as one less than the number of bytes, 0xFF for 256, followed by its
    // complement.
    static constexpr std::uint8_t kCount[] = {0xFF, 0x00};
    for (std::uint32_t done = 0; done < length; done += kBlock) {
        if (progress) progress(2, int(length - done), int(length), 0);
        if (!Acked(kReadMemory) || !SendAddress(start + done)) return kBadAnswer;
        StmSend(kCount);
        // The ACK comes in front of the data, hence 257 bytes. A short block is refused before the
        // copy, so the caller's buffer holds the earlier blocks and nothing of this one.
        if (StmReceive(kMaxAnswer) != kBlock + 1 || receive_[0] != kAck) return kBadAnswer;
        std::copy_n(receive_.begin() + 1, kBlock, buffer + done);
    }
    return kDone;
}

std::int32_t StmBootClient::Write(std::uint32_t start, std::uint32_t length, const std::uint8_t* buffer,
                                  FlashProgress progress) {
    if (!buffer || !InWindow(start, length)) return kOutsideWindow;
    static constexpr std::uint8_t kWriteMemory[] = {0x31, 0xCE};
    for (std::uint32_t done = 0; done < length; done += kBlock) {
        if (progress) progress(1, int(length - done), int(length), 0);
        if (!Acked(kWriteMemory) || !SendAddress(start + done)) return kBadAnswer;
        send_[0] = 0xFF;  // 256 bytes follow
        std::copy_n(buffer + done, kBlock, send_.begin() + 1);
        // The checksum covers the count byte as well as the data: 257 bytes summed, 258 sent.
        send_[kBlock + 1] = BootChecksum(std::span(send_).first(kBlock + 1));
        if (!Acked(std::span(send_).first(kBlock + 2))) return kBadAnswer;
    }
    return kDone;
}

}  // namespace qzflash
