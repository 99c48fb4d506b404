/*
 * Decodes a selection code by copying it into a blank-filled buffer of 24 characters and looking
 * up single positions, or one pair, in small tables written inside the calls. The first three
 * characters select no text themselves; they set two flags that switch the temperature ranges and
 * two of the LED texts. Every lookup stands alone, so an unlisted character empties its own text
 * and leaves the others intact.
 */
#include "image/ConstructionTexts.h"

#include <array>
#include <initializer_list>

namespace {

struct Entry {
    std::string_view code;
    const char* text;  // UTF-8
};

// Compares the whole slice with each key, so a key must be as long as the slice passed in: a
// one-character key can't match a two-character slice. The first match wins, and no match gives a
// null QString.
QString Lookup(std::string_view code, std::initializer_list<Entry> table) {
    for (const Entry& e : table)
        if (e.code == code) return QString::fromUtf8(e.text);
    return {};
}

// Changes ASCII letters only and ignores the C locale; other bytes pass through as they are.
char Upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

}  // namespace

ConstructionTexts RX418rev9Texts(std::string_view selectionCode) {
    std::array<char, 24> code;
    code.fill(' ');
    // Copies at most 24 characters, so a longer code is cut and a shorter one keeps the blanks
    // behind it. No terminator is written, which is why the buffer is read through views with an
    // explicit length.
    selectionCode.copy(code.data(), code.size());
    // Position p (from 1), or positions p and p + 1.
    const auto at = [&code](int p, int n = 1) {
        // Position 1 is code[0], so at(15, 2) covers code[14] and code[15]. The view points into
        // the local buffer, and p + n - 1 must not exceed 24.
        return std::string_view(code.data() + p - 1, std::size_t(n));
    };

    const std::string prefix{Upper(code[0]), Upper(code[1]), Upper(code[2])};
    const bool lowTemperature = prefix == "NKM" || prefix == "NKD";
    const bool multiWavelength = prefix == "NKA" || prefix == "NQA" || prefix == "NQB" || prefix == "NQK";

    ConstructionTexts t;
    // For example, "nkdH" becomes prefix NKD and gives the -5... +140°C text, while "nkdh" gives
    // none because position 4 is not capitalised. Any prefix other than NKM and NKD, blanks
    // included, takes the ranges starting at 0.
    t.ProcessTemp = lowTemperature ? Lookup(at(4), {{"N", "N:  Normal version -5... +100°C"},
                                                    {"H", "H:  High temperature -5... +140°C"}})
                                   : Lookup(at(4), {{"N", "N:  Normal version 0... +100°C"},
                                                    {"H", "H:  High temperature 0... +140°C"}});
    t.Output = Lookup(at(5), {{"S", "S:  4... 20mA DC + HART (230VAC 50Hz)"},
                              {"J", "J:  4... 20mA DC + HART (110VAC 60Hz)"}});
    t.BodyMat = Lookup(at(6), {{"2", "2:  AISI316L"},
                               {"3", "3:  Hastelloy_C276"},
                               {"6", "6:  Titanium"},
                               {"8", "8:  Duplex (En 1.4462)"},
                               {"9", "9:  PEEK"}});
    t.LensMat = Lookup(at(7), {{"1", "1:  Quartz glass"},
                               {"2", "2:  Sapphire glass"},
                               {"3", "3:  PC plastic"},
                               {"4", "4:  Spinel"}});
    t.Seal = Lookup(at(8), {{"1", "1:  EPDM"}, {"2", "2:  FPM (Viton)"}, {"3", "3:  FFPM(Kalrez)"}});
    t.Housing = Lookup(at(9), {{"H", "H:  No display (Only one mA output)"},
                               {"N", "N:  Display and pushbuttons"},
                               {"L", "L:  Remote electronics housing with display"}});
    t.ProbeType = Lookup(at(10), {{"0", "0:  No remote probe "}, {"R", "R:  Remote measuring probe "}});
    t.CableInlet = Lookup(at(11), {{"S", "S:  DIN43650 with PG9, IP66"},
                                   {"T", "T:  M12, IP67"},
                                   {"U", "U:  M12 & USB, IP67"},
                                   {"V", "V:  PG9, IP66"}});
    t.CableMat = Lookup(at(12), {{"0", "0:  No NKD, L or R selected"},
                                 {"1", "1:  PUR cable"},
                                 {"2", "2:  AISI316L braided PTFE hose"},
                                 {"3", "3:  Steel reinforced PUR hose"},
                                 {"4", "4:  PVC cable"}});
    t.CableLength = Lookup(at(13), {{"0", "0:  No L or R option selected"},
                                    {"1", "1:  5 meter"},
                                    {"2", "2:  10 meter"},
                                    {"3", "3:  15 meter"},
                                    {"4", "4:  20 meter"},
                                    {"5", "5:  25 meter"}});
    // Only codes 4 and 7 depend on the model group: with prefix NKA, 4 names three wavelengths,
    // with NKM just 540nm.
    t.LedType = Lookup(at(14), {{"1", "1:  320nm"},
                                {"2", "2:  365nm"},
                                {"3", "3:  460nm"},
                                {"4", multiWavelength ? "4:  880nm / 640nm / 540nm" : "4:  540nm"},
                                {"5", "5:  580nm"},
                                {"6", "6:  640nm"},
                                {"7", multiWavelength ? "7:  880nm / 640nm / 465nm" : "7:  880nm"},
                                {"8", "8:  950nm"},
                                {"9", "9:  1300nm"}});
    // Both characters must match together, so "G" followed by a blank finds nothing.
    t.ProcessConnection = Lookup(at(15, 2), {{"G1", "G1:  Standard G1 thread + O-ring"},
                                             {"TA", "TA:  Tri-Clamp 25/38 (ISO 2852)"},
                                             {"TB", "TB:  Tri-Clamp 40/51 (ISO 2852)"},
                                             {"B1", "B1:  G1A ball valve insertion"},
                                             {"BX", "BX:"},
                                             {"HX", "HX:"}});
    return t;
}
