#pragma once

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

// A text that is always exactly N characters long: shorter values are padded with blanks, longer
// ones cut. The transmitter's texts (tag, message, codes) have fixed lengths on the wire and in
// the configuration files, so the record keeps that length whatever a window assigns.
template <std::size_t N>
class FixedText {
  public:
    FixedText() { chars_.fill(' '); }
    explicit FixedText(std::string_view text) { assign(text); }

    FixedText& operator=(std::string_view text) {
        assign(text);
        return *this;
    }

    static constexpr std::size_t size() { return N; }
    std::string_view view() const { return {chars_.data(), N}; }
    std::string str() const { return std::string(view()); }
    operator std::string_view() const { return view(); }

    bool operator==(const FixedText&) const = default;
    friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }
    friend std::ostream& operator<<(std::ostream& os, const FixedText& t) {
        return os << '"' << t.view() << '"';
    }

  private:
    void assign(std::string_view text) {
        chars_.fill(' ');
        text.copy(chars_.data(), N);
    }

    std::array<char, N> chars_;
};
