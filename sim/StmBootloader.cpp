/*
 * Plays a serial boot loader over a flash held in memory, one byte at a time. After the sync byte,
 * each command arrives with its complement; commands with parameters then move through further
 * stages that gather bytes in field_ until need_ of them are there. Whoever sets a gathering stage
 * must set need_ with it, and field_ must be empty when a new group starts. Finished or refused
 * commands go back to the Command stage, so the next byte is again read as a command.
 */
#include "sim/StmBootloader.h"

#include <algorithm>
#include <cstdio>

namespace sim {

namespace {

constexpr std::uint8_t kAck = 0x79;
constexpr std::uint8_t kNack = 0x1F;
// Serves both as the list of accepted commands and as the answer to command 0x00, so a new entry
// also needs a case in command().
constexpr std::uint8_t kCommands[] = {0x00, 0x01, 0x02, 0x11, 0x31, 0x44};

// Run over a block together with its check byte, this gives 0 when the block is intact.
std::uint8_t Xor(std::span<const std::uint8_t> bytes) {
    std::uint8_t x = 0;
    for (std::uint8_t b : bytes) x ^= b;
    return x;
}

std::string Hex8(std::uint32_t v) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", v);
    return text;
}

}  // namespace

// The flash contents and the read counter are left alone, so what one session wrote can be read in
// the next.
void StmBootloader::restart() {
    synced_ = false;
    stage_ = Stage::Command;
    field_.clear();
}

std::vector<std::uint8_t> StmBootloader::feed(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> out;
    for (std::uint8_t b : bytes) take(b, out);
    return out;
}

void StmBootloader::take(std::uint8_t b, std::vector<std::uint8_t>& out) {
    if (!synced_) {
        if (b != 0x7F) return;  // the boot loader listens for nothing else before it
        // The three faulty replies return before synced_ is set, so the loader stays
        // unsynchronised and treats the next 0x7F the same way.
        switch (faults.sync) {
            case StmBootFaults::Sync::Silent:
                return;
            case StmBootFaults::Sync::Nack:
                out.push_back(kNack);
                return;
            case StmBootFaults::Sync::TwoBytes:
                out.insert(out.end(), {kAck, kAck});
                return;
            case StmBootFaults::Sync::Ack:
                break;
        }
        synced_ = true;
        note("sync");
        out.push_back(kAck);
        return;
    }
    switch (stage_) {
        case Stage::Command:
            if (b == 0x7F) {
                out.push_back(kNack);  // already synchronised
                return;
            }
            command_ = b;
            stage_ = Stage::Complement;
            return;
        case Stage::Complement:
            // The stage goes back first, so a refusal leaves the loader ready for a new command.
            // command() moves it on again when parameters follow.
            stage_ = Stage::Command;
            // Command 0x11 must be followed by 0xEE. The cast is needed because ~ works on an int,
            // whose upper bits would make the comparison fail.
            if (b != std::uint8_t(~command_) || !std::ranges::count(kCommands, command_)) {
                out.push_back(kNack);
                return;
            }
            command(command_, out);
            return;
        default:
            break;
    }
    field_.push_back(b);
    if (field_.size() < need_) return;
    switch (stage_) {
        case Stage::Address:
            afterAddress(out);
            break;
        // Only requests with a good count pair advance reads_. The one whose number equals
        // silentRead gets no byte back, not even the acknowledgement.
        case Stage::Count:
            stage_ = Stage::Command;
            if (field_[1] != std::uint8_t(~field_[0])) {
                out.push_back(kNack);
            } else if (reads_++ != faults.silentRead) {
                // The count is sent as one less than the number of bytes, so 0xFF asks for 256. A
                // read that runs past the end of the flash returns just the bytes up to it.
                const std::size_t n = std::size_t(field_[0]) + 1;
                const std::size_t at = address_ - kFlashBase;
                out.push_back(kAck);
                out.insert(out.end(), flash_.begin() + at, flash_.begin() + std::min(at + n, flash_.size()));
                note("read " + Hex8(address_));
            }
            break;
        case Stage::Data:
            // A count of 3 means 4 data bytes; with the count itself and the checksum, field_ must
            // reach 6. The count stays in field_ because the checksum covers it.
            if (field_.size() == 1) {  // the count: N + 1 bytes and the checksum follow
                need_ = std::size_t(field_[0]) + 3;
                return;
            }
            stage_ = Stage::Command;
            // Two of the gathered bytes are the count and the checksum, hence the minus 2. A block
            // reaching past the end is refused before any byte is stored.
            if (Xor(field_) != 0 || address_ - kFlashBase + field_.size() - 2 > kFlashSize) {
                out.push_back(kNack);
                break;
            }
            // Starts after the count and stops before the checksum. The byte at corruptAddress is
            // stored inverted but still acknowledged, so only reading it back reveals it.
            for (std::size_t i = 1; i + 1 < field_.size(); ++i) {
                const std::uint32_t a = address_ + std::uint32_t(i - 1);
                flash_[a - kFlashBase] = a == faults.corruptAddress ? std::uint8_t(~field_[i]) : field_[i];
            }
            note("write " + Hex8(address_));
            out.push_back(kAck);
            break;
        case Stage::EraseCount: {
            const std::uint16_t n = std::uint16_t(field_[0] << 8 | field_[1]);
            // Values from 0xFFF0 up are special codes with just a check byte after them. Otherwise
            // n is one less than the number of pages, each sent as two bytes: n = 1 needs 2 + 4 +
            // 1 = 7 bytes.
            if (n >= 0xFFF0) {
                stage_ = Stage::EraseCheck;
                need_ = 3;
            } else {
                stage_ = Stage::ErasePages;
                need_ = 2 + (std::size_t(n) + 1) * 2 + 1;
            }
            return;
        }
        case Stage::ErasePages:
        case Stage::EraseCheck:
            afterErase(out);
            break;
        default:
            break;
    }
}

void StmBootloader::command(std::uint8_t c, std::vector<std::uint8_t>& out) {
    field_.clear();
    switch (c) {
        case 0x00:
            out.push_back(kAck);
            // Seven bytes follow, the version and six commands, so the value sent is 6.
            out.push_back(std::uint8_t(std::size(kCommands)));  // bytes that follow, less one
            out.push_back(kVersion);
            out.insert(out.end(), std::begin(kCommands), std::end(kCommands));
            out.push_back(kAck);
            note("get");
            return;
        case 0x01:
            out.push_back(kAck);
            if (!faults.loneAckToGetVersion) out.insert(out.end(), {kVersion, 0x00, 0x00, kAck});
            note("version");
            return;
        case 0x02:
            out.insert(out.end(),
                       {kAck, 0x01, std::uint8_t(kProductId >> 8), std::uint8_t(kProductId), kAck});
            note("id");
            return;
        case 0x11:
        case 0x31:
            out.push_back(kAck);
            stage_ = Stage::Address;
            // Four address bytes, highest first, and their check byte.
            need_ = 5;
            return;
        case 0x44:
            if (faults.nackErase) {
                out.push_back(kNack);
                return;
            }
            out.push_back(kAck);
            stage_ = Stage::EraseCount;
            need_ = 2;
            return;
        default:
            out.push_back(kNack);
    }
}

void StmBootloader::afterAddress(std::vector<std::uint8_t>& out) {
    const std::uint32_t a = std::uint32_t(field_[0]) << 24 | std::uint32_t(field_[1]) << 16 |
                            std::uint32_t(field_[2]) << 8 | field_[3];
    // The lower bound is tested before the subtraction, which would wrap for an address below the
    // flash.
    const bool ok =
        Xor(std::span(field_).first(4)) == field_[4] && a >= kFlashBase && a - kFlashBase < kFlashSize;
    field_.clear();
    if (!ok) {
        stage_ = Stage::Command;
        out.push_back(kNack);
        return;
    }
    address_ = a;
    out.push_back(kAck);
    stage_ = command_ == 0x11 ? Stage::Count : Stage::Data;
    // A read needs its count and the complement. A write waits for the count alone, since the
    // length of the rest depends on it.
    need_ = command_ == 0x11 ? 2 : 1;
}

// The check covers everything gathered, the count or code included, and nothing is erased unless
// it holds.
void StmBootloader::afterErase(std::vector<std::uint8_t>& out) {
    stage_ = Stage::Command;
    const std::uint16_t n = std::uint16_t(field_[0] << 8 | field_[1]);
    if (Xor(field_) != 0) {
        out.push_back(kNack);
        return;
    }
    if (n == 0xFFFF) {
        erase(0, kFlashSize);
        note("erase all");
    } else if (n == 0xFFFE) {
        erase(0, kFlashSize / 2);
        note("erase bank1");
    } else if (n == 0xFFFD) {
        erase(kFlashSize / 2, kFlashSize);
        note("erase bank2");
    } else if (n >= 0xFFF0) {
        // The codes 0xFFF0 to 0xFFFC have no meaning here and are refused, though only after their
        // check byte was read.
        out.push_back(kNack);
        return;
    } else {
        std::uint32_t first = 0xFFFF, last = 0;
        for (std::size_t i = 2; i + 1 < field_.size(); i += 2) {
            const std::uint32_t page = std::uint32_t(field_[i]) << 8 | field_[i + 1];
            // Pages are erased as the list is walked, so those listed before an out-of-range page
            // are already blank when the refusal goes out.
            if ((page + 1) * kPageSize > kFlashSize) {
                out.push_back(kNack);
                return;
            }
            erase(page * kPageSize, (page + 1) * kPageSize);
            first = std::min(first, page);
            last = std::max(last, page);
        }
        note("erase pages " + std::to_string(first) + "-" + std::to_string(last));
    }
    out.push_back(kAck);
}

}  // namespace sim
