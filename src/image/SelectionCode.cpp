/*
 * Turns an order code into construction codes and a model prefix. A code of the current form is
 * decoded from its characters alone, by fixed positions; for any other code the link is used to
 * read four of the codes from the transmitter's memory. SelectionCodeFields is updated in place,
 * so fields that a path does not set keep their earlier values.
 */
#include "image/SelectionCode.h"

#include <array>

#include "image/DeviceExchange.h"
#include "program/ProgramContext.h"

namespace {

constexpr std::array<std::string_view, 9> kModels{"NKM", "NKF", "NKD", "NQT", "NQF",
                                                  "NQA", "NQB", "NQK", "NQL"};

// The digit's value when `c` is one of `digits`, else `other`.
template <typename T>
T DigitIn(char c, std::string_view digits, T other) {
    // The character must be listed to count: with "2368", '6' gives 6, while '5' gives the
    // fallback.
    return digits.find(c) != std::string_view::npos ? static_cast<T>(c - '0') : other;
}

// The 1-based position of a letter `c` in `letters`, else 0.
template <typename T>
T LetterCode(char c, std::string_view letters) {
    // In "STUV" the letter U is at index 2 and gives 3, so 0 stays free for an unknown letter.
    const auto at = letters.find(c);
    return at == std::string_view::npos ? T{0} : static_cast<T>(at + 1);
}

}  // namespace

bool DecodeCurrentSelectionCode(std::string_view code, SelectionCodeFields& f, QString& modelCode) {
    // Positions count from 1. Past the end a blank is returned, which none of the sets below
    // contains, so a short code needs no other check.
    auto at = [&](int position) {
        return position <= static_cast<int>(code.size()) ? code[position - 1] : ' ';
    };
    // Tested before anything is written, so a rejected code leaves the fields and the model
    // untouched.
    if (std::string_view("STUV").find(at(11)) == std::string_view::npos) return false;

    modelCode = "NK";
    const std::string_view prefix = code.substr(0, 3);
    for (std::string_view m : kModels) {
        if (prefix == m) {
            modelCode = QString::fromLatin1(m.data(), static_cast<int>(m.size()));
            break;
        }
    }
    f.ProcessTempCode = LetterCode<std::uint8_t>(at(4), "NH");
    f.BodyMatCode = DigitIn<std::int16_t>(at(6), "2368", 0);
    f.LensCode = DigitIn<std::int16_t>(at(7), "123", 0);
    // The one field that falls back to its previous value instead of 0.
    f.SealCode = DigitIn<std::int16_t>(at(8), "123", f.SealCode);
    f.HousingCode = LetterCode<std::int16_t>(at(9), "HENPL");
    f.RemoteProbe = at(10) == 'R' ? 1 : 0;
    f.ConnectionCode = LetterCode<std::uint8_t>(at(11), "STUV");
    f.CableMaterialCode = DigitIn<std::uint8_t>(at(12), "1234", 0);
    f.CableLengthCode = DigitIn<std::uint8_t>(at(13), "12345", 0);
    f.LedCode = DigitIn<std::uint8_t>(at(14), "123456789", 0);
    constexpr std::array<std::string_view, 5> kConnections{"G1", "TA", "TB", "B1", "TN"};
    const std::string_view connection = code.size() >= 16 ? code.substr(14, 2) : std::string_view();
    // 5 stands for no match: "TB" gives 2, while an unlisted pair or a code under 16 characters
    // keeps 5.
    f.ProcessConnectionCode = 5;
    for (std::size_t i = 0; i < kConnections.size(); ++i)
        if (connection == kConnections[i]) f.ProcessConnectionCode = static_cast<std::uint8_t>(i);
    f.DetectorCode = 0;
    return true;
}

void DecodeSelectionCode(ProgramContext& ctx, LinkWatch& watch, const std::function<void()>& midStep) {
    SelectionCodeFields& f = ctx.live().SelectionCodeFields;
    if (DecodeCurrentSelectionCode(ctx.live().DeviceInfo.SelectionCode.view(), f,
                                   ctx.state().DeviceIdentity.ModelCode))
        return;

    f.ProcessTempCode = 0;
    f.RemoteProbe = 0;
    f.ConnectionCode = 0;
    f.CableMaterialCode = 0;
    f.CableLengthCode = 0;
    f.ProcessConnectionCode = 0;
    // Stores only after a successful read, so a failure keeps the code held before.
    auto read = [&](const MemoryValue& m, auto& code) {
        if (const auto text = ReadMemoryText(ctx, m, watch))
            code = static_cast<std::remove_reference_t<decltype(code)>>(TextToInt16(text->trimmed()));
    };
    read(Mem::OldLedCode, f.LedCode);
    read(Mem::OldDetectorCode, f.DetectorCode);
    if (midStep) midStep();
    read(Mem::OldLensCode, f.LensCode);
    read(Mem::OldSealCode, f.SealCode);
}
