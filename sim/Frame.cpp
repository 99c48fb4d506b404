/*
 * Turns received bytes into requests and answers into bytes. RequestReader::feed keeps unfinished
 * input in buffer_ between calls, so a frame may arrive in any pieces, and AnswerFrame::encode
 * builds the frame for the way back. Both rely on XorOf for the check byte. The packed ASCII pair
 * works on its own and shares no state with them.
 */
#include "sim/Frame.h"

#include <algorithm>

namespace sim {

std::uint8_t XorOf(std::span<const std::uint8_t> bytes) {
    std::uint8_t x = 0;
    for (std::uint8_t b : bytes) x ^= b;
    return x;
}

// Keeps the low six bits of each character, so the text should be upper case: "a" (0x61) would
// come back as "!". "ABCD" gives the codes 1, 2, 3, 4 and the bytes 04 20 C4.
std::vector<std::uint8_t> PackAscii(std::string_view text, std::size_t characters) {
    std::string t(text.substr(0, std::min(text.size(), characters)));
    t.resize(characters, ' ');
    std::vector<std::uint8_t> out;
    for (std::size_t g = 0; g + 4 <= characters; g += 4) {
        const auto c = [&](std::size_t i) { return static_cast<std::uint8_t>(t[g + i]) & 0x3F; };
        out.push_back(static_cast<std::uint8_t>((c(0) << 2) | (c(1) >> 4)));
        out.push_back(static_cast<std::uint8_t>(((c(1) & 0x0F) << 4) | (c(2) >> 2)));
        out.push_back(static_cast<std::uint8_t>(((c(2) & 0x03) << 6) | c(3)));
    }
    return out;
}

std::string UnpackAscii(std::span<const std::uint8_t> bytes) {
    std::string text;
    for (std::size_t g = 0; g + 3 <= bytes.size(); g += 3) {
        const std::uint32_t v = (bytes[g] << 16) | (bytes[g + 1] << 8) | bytes[g + 2];
        for (int shift = 18; shift >= 0; shift -= 6) {
            std::uint8_t c = (v >> shift) & 0x3F;
            // Codes below 0x20 stand for 0x40 to 0x5F, so 1 becomes 0x41, "A"; the others already
            // are the characters 0x20 to 0x3F.
            if (!(c & 0x20)) c |= 0x40;
            text.push_back(static_cast<char>(c));
        }
    }
    return text;
}

std::vector<Request> RequestReader::feed(std::span<const std::uint8_t> bytes) {
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    std::vector<Request> found;
    std::size_t pos = 0;
    while (true) {
        // Two preambles in a row, then the first byte after the run is the delimiter.
        std::size_t i = pos;
        while (i + 1 < buffer_.size() && !(buffer_[i] == kPreamble && buffer_[i + 1] == kPreamble)) ++i;
        // No pair yet. A single preamble at the very end stays buffered, as its partner may open
        // the next call.
        if (i + 1 >= buffer_.size()) {
            pos = (i < buffer_.size() && buffer_[i] == kPreamble) ? i : buffer_.size();
            break;
        }
        std::size_t d = i;
        while (d < buffer_.size() && buffer_[d] == kPreamble) ++d;
        // Of a run of preambles only the last two are kept: an endless run costs no rescans.
        const std::size_t keep = d - 2;
        if (d == buffer_.size()) {
            pos = keep;
            break;
        }
        const std::uint8_t delimiter = buffer_[d];
        // Some other frame, such as an answer: the search for a preamble pair goes on right behind
        // its delimiter.
        if (delimiter != kShortRequest && delimiter != kLongRequest) {
            pos = d + 1;
            continue;
        }
        const bool longFrame = delimiter == kLongRequest;
        // The count follows the address (one or five bytes) and the command, at d + 3 or d + 7.
        const std::size_t countIndex = d + (longFrame ? 7 : 3);
        if (countIndex >= buffer_.size()) {
            pos = keep;
            break;
        }
        const std::size_t check = countIndex + 1 + buffer_[countIndex];
        if (check >= buffer_.size()) {
            pos = keep;
            break;
        }
        Request r;
        r.longFrame = longFrame;
        const std::size_t addressBytes = longFrame ? 5 : 1;
        std::copy_n(buffer_.begin() + static_cast<std::ptrdiff_t>(d + 1), addressBytes, r.address.begin());
        r.command = buffer_[d + 1 + addressBytes];
        r.data.assign(buffer_.begin() + static_cast<std::ptrdiff_t>(countIndex + 1),
                      buffer_.begin() + static_cast<std::ptrdiff_t>(check));
        r.raw.assign(buffer_.begin() + static_cast<std::ptrdiff_t>(d),
                     buffer_.begin() + static_cast<std::ptrdiff_t>(check + 1));
        // A request with a wrong check byte is still handed out and consumed; this flag tells it
        // apart.
        r.checksumOk = XorOf(std::span(r.raw).first(r.raw.size() - 1)) == r.raw.back();
        found.push_back(std::move(r));
        pos = check + 1;
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos));
    return found;
}

std::vector<std::uint8_t> AnswerFrame::encode(int preambles) const {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(std::max(preambles, 0)), kPreamble);
    const std::size_t start = out.size();
    if (longFrame) {
        out.push_back(burst ? kLongBurst : kLongAnswer);
        out.insert(out.end(), address.begin(), address.end());
    } else {
        out.push_back(burst ? kShortBurst : kShortAnswer);
        out.push_back(address[0]);
    }
    out.push_back(command);
    // The count takes in the two status bytes, so at most 253 data bytes fit.
    out.push_back(static_cast<std::uint8_t>(data.size() + 2));
    out.push_back(responseCode);
    out.push_back(deviceStatus);
    out.insert(out.end(), data.begin(), data.end());
    // The check starts at the delimiter; the preambles stay out of it.
    out.push_back(XorOf(std::span(out).subspan(start)));
    return out;
}

}  // namespace sim
