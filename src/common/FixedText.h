#pragma once

#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

// A text that is always exactly N characters long: shorter values are padded with blanks, longer
// ones cut. The transmitter's texts (tag, message, codes) have fixed lengths on the wire and in
// the configuration files, so the record keeps that length whatever a window assigns.
// Until its first assignment it is "never filled": it shows as blanks but holds no characters,
// so a configuration file gets an empty value for it, as the Windows program wrote.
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
    bool filled() const { return filled_; }
    // The characters held: all N once filled, none before.
    std::string_view stored() const { return filled_ ? view() : std::string_view{}; }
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
        filled_ = true;
    }

    std::array<char, N> chars_;
    bool filled_ = false;
};
