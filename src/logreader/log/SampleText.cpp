#include "logreader/log/SampleText.h"

#include <algorithm>
#include <charconv>

namespace {

constexpr std::size_t kTextLimit = 256;
constexpr int kWordLimit = 20;
constexpr std::size_t kNameLimit = 32;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The first 256 characters of the text (up to a zero byte) split at white space into at most
// 20 words. Any index outside them reads as an empty word.
class Words {
public:
    explicit Words(std::string_view text) {
        text = text.substr(0, std::min(text.size(), kTextLimit));
        text = text.substr(0, text.find('\0'));
        std::size_t at = 0;
        while (count_ < kWordLimit) {
            while (at < text.size() && IsBlank(text[at])) ++at;
            if (at >= text.size()) break;
            const std::size_t start = at;
            while (at < text.size() && !IsBlank(text[at])) ++at;
            words_[count_++] = text.substr(start, at - start);
        }
    }
    int Count() const { return count_; }
    std::string_view operator[](int k) const { return k >= 0 && k < count_ ? words_[k] : std::string_view(); }
    // Index of the first word equal to `keyword`, or -1.
    template <typename Equal>
    int Find(std::string_view keyword, Equal equal) const {
        for (int k = 0; k < count_; ++k)
            if (equal(words_[k], keyword)) return k;
        return -1;
    }
    int Find(std::string_view keyword) const {
        return Find(keyword, [](std::string_view a, std::string_view b) { return a == b; });
    }

private:
    std::array<std::string_view, kWordLimit> words_{};
    int count_ = 0;
};

// A word read as a decimal number, as the C library's atof reads it: the longest leading number,
// 0 when there is none.
float Number(std::string_view word) {
    if (!word.empty() && word[0] == '+') word.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(word.data(), word.data() + word.size(), v);
    return r.ec == std::errc() ? static_cast<float>(v) : 0.0f;
}

std::string Name(std::string_view word) {
    return std::string(word.substr(0, std::min(word.size(), kNameLimit)));
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

}  // namespace

int ParseSampleEvent(std::string_view text, std::span<const ExportSample> closed, ExportSample& sample) {
    const Words T(text);
    if (T[0] == "SAMPLESTART") return kSampleStart;
    if (T[0] == "SAMPLESTOP") return kSampleStop;

    if (T[0] == "LAB") {
        // The names stand four and three words before "FU"; with fewer words before it there are
        // no names to match.
        const int k = T.Find("FU");
        if (k < 4) return kSampleNothing;
        // A sample closed as missing is only ever written as such: it takes no laboratory value.
        for (const ExportSample& s : closed) {
            if (!s.Missing && s.Name1 == T[k - 4] && s.Name2 == T[k - 3]) {
                sample = s;
                sample.Lab = Number(T[k + 4]);
                return kSampleLab;
            }
        }
        return kSampleNothing;
    }

    if (const int k = T.Find("FU"); k >= 0) {
        sample.PV = Number(T[k - 1]);
        sample.Lab = T[k + 4] == "---" ? kSampleAbsentLow : Number(T[k + 4]);
        sample.Name1 = Name(T[k - 4]);
        sample.Name2 = Name(T[k - 3]);
        return kSampleFu;
    }
    if (const int k = T.Find("PV"); k >= 0) {
        sample.PV = Number(T[k + 2]);
        sample.FTV = Number(T[k + 5]);
        sample.FTV2 = Number(T[k + 8]);
        sample.PV2 = T[k + 9] == "PV2" ? Number(T[k + 11]) : kSampleAbsentHigh;
        sample.PV1_0 = T[k + 12] == "PV1_0" ? Number(T[k + 14]) : kSampleAbsentLow;
        sample.PV2_0 = T[k + 15] == "PV2_0" ? Number(T[k + 17]) : kSampleAbsentLow;
        return kSamplePv;
    }
    if (const int k = T.Find("FuA"); k >= 0) {
        sample.FuA = Number(T[k + 2]);
        sample.FuB = Number(T[k + 5]);
        sample.FuC = Number(T[k + 8]);
        sample.FuD = Number(T[k + 11]);
        return kSampleFuA;
    }
    if (const int k = T.Find("RawA"); k >= 0) {
        sample.RawA = Number(T[k + 2]);
        sample.RawB = Number(T[k + 5]);
        sample.RawC = Number(T[k + 8]);
        sample.RawD = Number(T[k + 11]);
        return kSampleRawA;
    }
    return kSampleNothing;
}

std::string FormatSampleText(std::string_view text) {
    const Words T(text);
    const int i = T.Find("FU", EqualIgnoringCase);
    if (i < 0) return std::string(text);
    std::string out;
    for (int k = 0; k < T.Count(); ++k) {
        out += T[k];
        if (k >= i - 3 && k != i + 2) out += ';';
        out += ' ';
    }
    return out;
}
