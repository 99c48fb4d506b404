#pragma once

// The commands the simulated transmitter knows: one small function each, listed in one table.

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "sim/Frame.h"
#include "sim/TransmitterState.h"

namespace sim {

// HART response codes the simulator gives on its own.
namespace rc {
inline constexpr std::uint8_t kSuccess = 0;
inline constexpr std::uint8_t kInvalidSelection = 2;
inline constexpr std::uint8_t kTooLarge = 3;
inline constexpr std::uint8_t kTooSmall = 4;
inline constexpr std::uint8_t kTooFewBytes = 5;
inline constexpr std::uint8_t kWriteProtected = 7;
inline constexpr std::uint8_t kBusy = 32;
inline constexpr std::uint8_t kNotImplemented = 64;
}  // namespace rc

struct Reply {
    std::uint8_t responseCode = rc::kSuccess;
    std::vector<std::uint8_t> data;
};

using CommandHandler = std::function<Reply(TransmitterState&, const Request&)>;

// Command number -> handler. Adding a command is one entry here.
const std::map<int, CommandHandler>& CommandTable();

// The data of a burst frame of command 1 (PV), 2 (loop current, percent) or 3 (as command 3).
std::vector<std::uint8_t> BurstData(int command, const DynamicValues& v);

// Answer data as HART carries it: most significant byte first.
class AnswerData {
public:
    AnswerData& byte(std::uint8_t b);
    AnswerData& u24(std::uint32_t v);
    AnswerData& f32(float v);
    AnswerData& packed(const std::string& text, std::size_t characters);
    AnswerData& bytes(std::span<const std::uint8_t> b);
    Reply done() { return {rc::kSuccess, std::move(data_)}; }

private:
    std::vector<std::uint8_t> data_;
};

// Request data read field by field from the start, most significant byte first.
class RequestFields {
public:
    explicit RequestFields(const Request& r) : data_(r.data) {}
    std::size_t size() const { return data_.size(); }
    std::uint8_t byte();
    std::uint32_t u24();
    float f32();
    std::string packed(std::size_t characters);

private:
    std::span<const std::uint8_t> take(std::size_t n);
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

// A write command with `size` request bytes: too few are refused with response code 5;
// otherwise `apply` stores the fields and gives the response code, and a successful answer
// echoes the request bytes, as HART writes do.
using WriteFields = std::function<std::uint8_t(TransmitterState&, RequestFields&)>;
CommandHandler Writes(std::size_t size, WriteFields apply);

}  // namespace sim
