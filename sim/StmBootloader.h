#pragma once

// The STM32 system-memory boot loader as ST's application note AN3155 describes its USART
// protocol, the part a flashing tool needs: synchronisation (0x7F), Get, Get Version, Get ID,
// Read Memory, Write Memory and Extended Erase (mass erase FFFF, bank erases FFFE and FFFD, or a
// list of 2 KiB pages). It keeps 512 KiB of flash at 0x08000000, erased to 0xFF. Like the
// simulator's frame engine it never waits: bytes go in, the answer bytes come out.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sim {

struct StmBootFaults {
    enum class Sync { Ack, Silent, Nack, TwoBytes };
    Sync sync = Sync::Ack;                        // the answer to the synchronisation byte
    bool loneAckToGetVersion = false;             // Get Version answers with its first ACK only
    int silentRead = -1;                          // this Read Memory (counted from 0) sends no data
    std::optional<std::uint32_t> corruptAddress;  // a write there stores the byte inverted
    bool nackErase = false;                       // Extended Erase is refused
};

class StmBootloader {
public:
    static constexpr std::uint32_t kFlashBase = 0x08000000;
    static constexpr std::uint32_t kFlashSize = 0x80000;
    static constexpr std::uint32_t kPageSize = 2048;
    static constexpr std::uint16_t kProductId = 0x0414;  // STM32F10x high density
    static constexpr std::uint8_t kVersion = 0x31;

    StmBootloader() : flash_(kFlashSize, 0xFF) {}

    // The processor starts again: the boot loader waits for its synchronisation byte.
    void restart();
    // Bytes from the host; returns what the boot loader sends back.
    std::vector<std::uint8_t> feed(std::span<const std::uint8_t> bytes);
    bool synced() const { return synced_; }

    std::vector<std::uint8_t>& flash() { return flash_; }
    const std::vector<std::uint8_t>& flash() const { return flash_; }
    StmBootFaults faults;
    // The commands carried out, in order: "sync", "get", "version", "id", "read 08000100",
    // "write 08000100", "erase bank1", "erase all", "erase bank2", "erase pages 0-1".
    std::vector<std::string> log;
    // Called with each entry as it joins the log (tests look at the host's side at that moment).
    std::function<void(const std::string&)> onLog;

private:
    enum class Stage { Command, Complement, Address, Count, Data, EraseCount, ErasePages, EraseCheck };
    void take(std::uint8_t b, std::vector<std::uint8_t>& out);
    void command(std::uint8_t c, std::vector<std::uint8_t>& out);
    void afterAddress(std::vector<std::uint8_t>& out);
    void afterErase(std::vector<std::uint8_t>& out);
    void note(std::string entry) {
        log.push_back(std::move(entry));
        if (onLog) onLog(log.back());
    }
    void erase(std::uint32_t from, std::uint32_t to) {
        std::fill(flash_.begin() + from, flash_.begin() + to, std::uint8_t(0xFF));
    }

    std::vector<std::uint8_t> flash_;
    bool synced_ = false;
    Stage stage_ = Stage::Command;
    std::uint8_t command_ = 0;
    std::vector<std::uint8_t> field_;  // the bytes of the field being received
    std::uint32_t address_ = 0;
    std::size_t need_ = 0;
    int reads_ = 0;
};

}  // namespace sim
