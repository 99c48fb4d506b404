/*
 * Lays out the configuration of a transmitter as a printed report, column by column, on a line
 * printer. The report runs in a fixed order: heading, identity, curves or ranges, output settings,
 * I/O and device information, with the firmware date choosing the curve layout and the I/O variant
 * choosing the I/O part. Labels come from a numbered text table. The values are not just read:
 * some sections store cleaned or derived texts back into them, and a later section uses one of
 * these. A run-time error on the way makes the outer function drop the document and show the
 * error.
 */
#include "image/ConfigurationReport.h"

#include "common/NumberText.h"
#include "common/RuntimeError.h"
#include "link/HartUnits.h"
#include "platform/Ansi.h"
#include "program/ProgramContext.h"
#include "ui/WindowRoutines.h"

namespace {

// The error a printer that could not produce the document gives.
constexpr int kPrinterError = 482;

// Both the single-curve and the recipe layout ask this, so the same codes lead to a table of
// points in either one; other codes print only the two range limits.
bool IsCurve(std::int16_t transferFunctionCode) {
    return transferFunctionCode == 4 || transferFunctionCode == 5 || transferFunctionCode == 244 ||
           transferFunctionCode == 245;
}

QString LeftTrimmed(const QString& text) {
    // Only blanks on the left are dropped. Tabs and trailing blanks stay, and a text made up of
    // blanks becomes empty.
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    return text.mid(i);
}

// Holds references only, so printer, values, texts and locale must live as long as the run. The
// helpers at and line place text at a column; a row stays open until end or line closes it.
class Report {
public:
    Report(platform::LinePrinter& printer, ReportValues& values, const ReportTexts& texts,
           const platform::Locale& locale)
        : p_(printer), v_(values), t_(texts), locale_(locale), sep_(locale.decimalSeparator) {}

    void run() {
        p_.setFont("Arial", 8);
        header();
        identity();
        // The limit itself still belongs to the single-curve layout; a larger number prints the
        // four recipes. The comparison works on the date as one plain integer.
        if (v_.FirmwareDate <= 20100111)
            singleCurve();
        else
            recipes();
        outputSettings();
        // A variant other than 1 or 2 prints no I/O section, and the device information follows
        // directly.
        if (v_.IOVariant == 1)
            integratedIO();
        else if (v_.IOVariant == 2)
            remoteIO();
        // Has to come after outputSettings, which fills TempUnitText; the temperature rows at the
        // end would otherwise show whatever unit text the values came in with.
        deviceInformation();
    }

private:
    // ---- printing -------------------------------------------------------------------------
    void at(int column, const QString& text) {
        p_.tab(column);
        p_.print(text);
    }
    void end() { p_.newLine(); }
    QString L(int number) const { return t_.text(number); }
    QString num(float value) const { return SingleText(value, sep_); }
    static QString integer(long long value) { return QString::number(value); }
    // A number as BASIC's Print gave it: a blank (or the minus sign) before, a blank after.
    QString printed(long long value) const { return (value < 0 ? "" : " ") + integer(value) + " "; }
    // 12.5 is printed with a blank on either side and -3 with its minus sign in place of the first
    // blank, so the digits of both begin in the same column.
    QString printed(float value) const { return (value < 0 ? "" : " ") + num(value) + " "; }
    void dash() {
        at(16, " " + QString(162, '-'));
        end();
    }
    void line(int column, const QString& text) {
        at(column, text);
        end();
    }

    // ---- sections ---------------------------------------------------------------------------
    void header() {
        end();
        at(94, L(877));
        at(114, v_.PrintedAt.toString(locale().shortDateFormat) + "   " +
                    v_.PrintedAt.toString(locale().timeFormat));
        end();
        at(94, L(1007));
        at(114, integer(v_.ProgVersion) + " ," + QString(7, ' ') + v_.ProgDate);
        end();
        end();
        end();
        // Only the title uses the larger size. The size stays set until changed, so it is put back
        // below before the sections are printed.
        p_.setFont("Arial", 14);
        line(10, L(878));
        end();
        p_.setFont("Arial", 8);
    }

    void identity() {
        const QString message = platform::AnsiToUnicode(v_.Text.Message.view());
        const QString trimmed = message.trimmed();
        // A message that begins with ERR or .AL once trimmed is shown as a dash. This affects the
        // printed row only; the text stored back below is still the message itself.
        const QString messageText =
            trimmed.startsWith("ERR") || trimmed.startsWith(".AL") ? QString("-") : LeftTrimmed(message);
        const QString manufacturer = platform::AnsiToUnicode(v_.Manufacturer.view());
        // The caller's values change here: message and manufacturer lose their leading blanks for
        // good. The comparison further down uses a copy trimmed on both sides, so trailing padding
        // does not spoil the match.
        v_.Text.Message = platform::UnicodeToAnsi(LeftTrimmed(message));
        v_.Manufacturer = platform::UnicodeToAnsi(LeftTrimmed(manufacturer));
        const QString maker = manufacturer.trimmed();
        const auto& d = v_.Text.Hadate;
        // The three numbers are day, month and years since 1900, so 5, 3, 124 becomes 2024-3-5,
        // without leading zeros.
        v_.HadateText = integer(d[2] + 1900) + "-" + integer(d[1]) + "-" + integer(d[0]);

        const auto row = [this](int label, const QString& value) {
            at(16, L(label));
            at(51, value);
            end();
        };
        row(879, platform::AnsiToUnicode(v_.Text.Tag.view()));
        row(880, platform::AnsiToUnicode(v_.Text.Descriptor.view()));
        row(881, messageText);
        row(882, v_.Boxes.txtDeviceID);
        // The type row appears only for these two manufacturer texts, compared exactly and with
        // regard to case; for others the row is left out entirely, not printed empty.
        if (maker == "TERVIK" || maker == "ZELTA") row(883, v_.Boxes.txtType);
        row(884, v_.Boxes.txtSelection);
        row(885, v_.HadateText);
        dash();
        line(16, L(886));
        end();
    }

    // Output current of a curve point: 4 to 20 mA over the span of the curve's Y values.
    QString pointCurrent(float y, float firstY, float lastY) const {
        // With Y running from 0 to 200, a point at 50 gives 50 * 16 / 200 + 4 = 8 mA. A falling
        // curve works too: from 100 down to 0, a point at 25 gives -75 * 16 / -100 + 4 = 16 mA.
        float span = lastY - firstY;
        // A single point, or a curve that ends at the value it began with, has no span. Dividing
        // by 1 instead keeps the result finite, and the first point still comes out at 4 mA.
        if (span == 0.0f) span = 1.0f;
        const float current = (y - firstY) * 16.0f / span + 4.0f;
        // Rounded to thousandths of a milliampere: 9.33333 becomes 9333 after scaling and is
        // printed as 9.333.
        return num(float(RoundHalfEven(double(current * 1000.0f)) / 1000.0));
    }

    void curveHeading(const QString& unit, bool currentColumn) {
        line(16, L(887));
        at(16, L(888) + L(889));
        at(46, L(890));
        if (currentColumn) at(76, L(891));
        end();
        at(27, "FU");
        at(47, unit);
        if (currentColumn) at(78, "mA");
        end();
    }

    void singleCurve() {
        const PrimaryOutputInfo& o = v_.PrimaryOutputInfo;
        const QString unit = HartUnitText(o.RangeUnitsCode);
        // Without a curve the two range limits are the whole section, and the calibration points
        // are never looked at.
        if (!IsCurve(o.TransferFunctionCode)) {
            at(16, L(894));
            line(51, num(o.LowerRangeValue) + unit);
            at(16, L(895));
            line(51, num(o.UpperRangeValue) + unit);
            return;
        }
        const UserCalibration& c = v_.UserCalibration;
        curveHeading(unit, true);
        const int points = c.CalibCurvePoints;
        // X of point i at i, its Y at i + 17: 17 points each.
        if (points < 1 || points > 17) throw RuntimeError(RuntimeError::SubscriptOutOfRange);
        // Y of the first point is at index 17 and Y of the seventeenth at 33. The count check
        // above keeps both this access and the one to the last point inside the table.
        const auto y = [&c](int i) { return c.CalibCurve[std::size_t(i + 17)]; };
        for (int i = 0; i < points; ++i) {
            at(16, integer(i + 1) + ".");
            at(27, num(c.CalibCurve[std::size_t(i)]));
            at(47, num(y(i)));
            at(78, pointCurrent(y(i), y(0), y(points - 1)));
            end();
        }
    }

    void recipes() {
        // This measurement type changes the recipe layout in three ways: the table has no mA
        // column, the two range limits follow the offset and gain, and a blank line also closes
        // the fourth recipe.
        const bool consistency = v_.MeasType == 28;
        for (int r = 1; r <= 4; ++r) {
            // Recipes are counted from 1 in the array as well as on paper, and ActiveRecipeIndex
            // is compared with the same number.
            const ReportRecipe& rec = v_.Recipe[std::size_t(r)];
            QString unit = HartUnitText(rec.ReadPvUnitsCode);
            // The general word is replaced by the unit text kept for this recipe. It matters only
            // for the curve heading, since a recipe without a curve prints its limits in FU.
            if (unit == "CUSTOM") unit = v_.RecipeUnitText[std::size_t(r)];
            line(16, L(796) + "(" + integer(r) + "): " + rec.RecipeName +
                         (r == v_.ActiveRecipeIndex ? " (Active)" : ""));
            if (IsCurve(rec.TransferFunctionCode)) {
                curveHeading(unit, !consistency);
                const int points = rec.CalibCurvePoints;
                // Lines of the report are already out when this throws; PrintConfiguration catches
                // it and drops the document. At least one point is needed because the current
                // column reads the first and the last point.
                if (points < 1 || points > 18) throw RuntimeError(RuntimeError::SubscriptOutOfRange);
                const auto& curve = rec.CalibCurve;
                for (int j = 0; j < points; ++j) {
                    at(16, integer(j + 1) + ".");
                    at(27, num(curve[std::size_t(j)][0]));
                    at(47, num(curve[std::size_t(j)][1]));
                    if (!consistency)
                        at(78, pointCurrent(curve[std::size_t(j)][1], curve[0][1],
                                            curve[std::size_t(points - 1)][1]));
                    end();
                }
                at(16, L(892) + num(rec.OffsetValue));
                line(47, L(893) + num(rec.GainValue));
                if (consistency) {
                    at(16, L(1051) + ": " + num(rec.LowerRangeValue));
                    line(47, L(1052) + ": " + num(rec.UpperRangeValue));
                }
            } else {
                at(16, L(894));
                line(51, num(rec.LowerRangeValue) + " FU");
                at(16, L(895));
                line(51, num(rec.UpperRangeValue) + " FU");
            }
            // Separates the recipes. After the fourth one the line is normally left out, as
            // outputSettings begins with a dashed line of its own.
            if (consistency || r < 4) end();
        }
    }

    void outputSettings() {
        const PrimaryOutputInfo& o = v_.PrimaryOutputInfo;
        v_.TempUnitText = HartUnitText(v_.SVUnitsCode);
        dash();
        at(16, L(897));
        at(34, num(o.DampingValue) + " sec");
        at(59, L(898));
        at(77, v_.TempUnitText);
        at(102, L(899));
        // An alarm code other than 0 or 1 leaves the value empty behind its label.
        at(120, o.AlarmSelectCode == 1 ? "Lo, 3.7 mA" : o.AlarmSelectCode == 0 ? "Hi, 22.5 mA" : "");
        end();
        at(16, L(902));
        at(34, integer(v_.MeasCycles) + " Hz");
        at(59, L(903));
        at(77, integer(v_.LedCurrent));
        at(102, L(904));
        at(120, o.WriteProtectCode == 1 ? "ON" : "OFF");
        end();
        dash();
    }

    // ---- I/O texts --------------------------------------------------------------------------
    enum class InputPlace { Pin1, IntegratedPin23, RemoteInput12, RemoteInput3 };

    // The same code can read differently depending on the input: code 0 takes text 927 on
    // integrated pins 2 and 3 but 906 elsewhere. Codes without a text give an empty string, so the
    // label stands alone.
    QString inputFunctionText(std::int16_t code, InputPlace place) const {
        const bool pin23 = place == InputPlace::IntegratedPin23;
        if (code == 0) return L(pin23 ? 927 : 906);
        // Has to be tested before the range below, which includes 11. These two places print
        // nothing for it, whereas integrated pin 1 and remote inputs 1 and 2 go on to text 911.
        if (code == 11 && (pin23 || place == InputPlace::RemoteInput3)) return {};
        // The texts are numbered in the order of the codes: 7 gives 907 and 14 gives 914.
        if (code >= 7 && code <= 14) return L(907 + code - 7);
        if (code == 16) return L(1137);
        if (code == 17) return L(1138);
        if (code == 18) return L(1149);
        return {};
    }
    QString outputFunctionText(std::int16_t code) const {
        // Codes 0 to 6 map to texts 927 to 933, so 927 is also the text of an output with function
        // 0. Code 15 lies apart and takes the next number, 934.
        if (code >= 0 && code <= 6) return L(927 + code);
        if (code == 15) return L(934);
        return {};
    }
    QString sourceText(std::int16_t source) const {
        if (source >= 0 && source <= 3) return L(923 + source);
        return {};
    }
    // Follows the same codes as sourceText. Only source 0 depends on the device's settings, as it
    // takes the unit of the primary range; the others are fixed, and an unknown source gives a
    // bare number.
    QString sourceUnit(std::int16_t source) const {
        switch (source) {
            case 0:
                return HartUnitText(v_.PrimaryOutputInfo.RangeUnitsCode);
            case 1:
                return "mA";
            case 2:
                return QString::fromUtf8("°C");
            case 3:
                return "%";
            default:
                return {};
        }
    }
    QString switchText(std::int16_t value) const {
        if (value == 0) return L(915);
        if (value == 1) return L(916);
        return {};
    }
    QString limit(float value, const IOPinSettings& pin) const { return num(value) + sourceUnit(pin.Source); }
    static QString seconds(std::int16_t value) { return integer(value) + " sec"; }
    QString signal2Name() const {
        QString name = t_.varTypeName(v_.Signal2);
        // Signal 12 is the one that depends on a recipe, so its number is added to the name;
        // offsetGain2 tests for the same signal.
        if (v_.Signal2 == 12) name += " (Recipe " + integer(v_.RecipeNumber2) + ")";
        return name;
    }
    QString range2(float value) const { return num(value) + " " + v_.Units2Text; }

    // ---- integrated I/O ---------------------------------------------------------------------
    void integratedIO() {
        line(16, L(965));
        for (int p = 1; p <= 3; ++p) {
            const IOPinSettings& pin = v_.IOChannelConfig.Pin[std::size_t(p - 1)];
            // The first pin stands under the section title printed above, so only pins 2 and 3 get
            // a dashed line and a heading.
            if (p > 1) {
                dash();
                line(16, L(p == 2 ? 971 : 972));
            }
            at(16, L(966));
            switch (pin.Type) {
                case 0:
                    at(34, L(p == 1 ? 906 : 927));
                    end();
                    break;
                case 1:
                    at(34, L(967));
                    at(59, L(960));
                    at(69, L(968));
                    at(94, L(917));
                    line(104, inputFunctionText(pin.Function,
                                                p == 1 ? InputPlace::Pin1 : InputPlace::IntegratedPin23));
                    at(16, L(918));
                    line(34, switchText(pin.Switch));
                    break;
                case 2:
                    integratedOutput(pin);
                    break;
                case 3:
                    // Type 3 depends on the pin: pin 2 prints a fixed text, pin 3 describes the
                    // second output, and pin 1 falls through to the question mark given for
                    // unknown types. Each break inside these ifs leaves the switch, not just the
                    // if.
                    if (p == 2) {
                        line(34, L(502));
                        break;
                    }
                    if (p == 3) {
                        integratedSecondOutput();
                        break;
                    }
                    [[fallthrough]];
                default:
                    line(34, "?");
            }
        }
    }

    void integratedOutput(const IOPinSettings& pin) {
        const std::int16_t f = pin.Function;
        // The three groups of functions share this first row and differ only in the text at column
        // 77. It closes the row, so a group adds its own rows after calling it.
        const auto first = [&](const QString& what) {
            at(34, L(973));
            at(59, L(960));
            at(77, what);
            at(102, L(917));
            line(120, outputFunctionText(f));
        };
        // Functions 1 to 3 print limits and timers, 4 to 6 only the switch, and 15 the flush
        // settings. The row is already open from integratedIO, which is why the last branch still
        // has to close it.
        if (f >= 1 && f <= 3) {
            first(sourceText(pin.Source));
            limitLines(pin, L(927), L(927));
            at(16, L(918));
            line(34, switchText(pin.Switch));
        } else if (f >= 4 && f <= 6) {
            first(L(941));
            at(16, L(918));
            line(34, switchText(pin.Switch));
        } else if (f == 15) {
            first(L(942));
            flushLine(pin);
        } else {
            end();  // the type line keeps only its label
        }
    }

    // The limit, dead band and timer lines of a limit function; `noLow` and `noHigh` stand
    // where a high-limit or a low-limit function has no such limit.
    void limitLines(const IOPinSettings& pin, const QString& noLow, const QString& noHigh) {
        at(16, L(936));
        // Function 1 prints noLow and its high limit, function 2 its low limit and noHigh, and
        // function 3 both limits. The numbers carry the unit of the pin's source.
        at(34, pin.Function == 1 ? noLow : limit(pin.LoLimit, pin));
        at(59, L(937));
        at(77, pin.Function == 2 ? noHigh : limit(pin.HiLimit, pin));
        at(102, L(938));
        line(120, limit(pin.DeadBand, pin));
        at(16, L(969));
        at(34, seconds(pin.OnDelay));
        at(59, L(939));
        at(77, seconds(pin.OffDelay));
        at(102, L(940));
        line(120, seconds(pin.OverFeedTimer));
    }

    void flushLine(const IOPinSettings& pin) {
        at(16, L(943));
        // Time and interval are held once for the whole I/O configuration, so each pin with the
        // flush function shows the same two; only the switch belongs to the pin.
        at(34, seconds(v_.IOChannelConfig.FlushTime));
        at(59, L(944));
        at(77, integer(v_.IOChannelConfig.FlushInterval) + " min");
        at(102, L(918));
        line(120, switchText(pin.Switch));
    }

    void integratedSecondOutput() {
        // Without a second signal only one row is printed. The unit text is emptied in the
        // caller's values too, so no unit remains for an output that is not in use.
        if (v_.Signal2 == 0) {
            at(41, L(960));
            line(64, L(927));
            v_.Units2Text.clear();
            return;
        }
        at(39, L(974));
        at(64, L(960));
        at(87, signal2Name());
        at(105, L(962));
        line(123, num(v_.Loop2Settings.DampingValue2) + " sec");
        at(16, L(963));
        at(39, range2(v_.Loop2Settings.LowerRangeValue2));
        at(64, L(964));
        line(87, range2(v_.Loop2Settings.UpperRangeValue2));
        offsetGain2();
    }

    void offsetGain2() {
        // Offset and gain are printed only for the signal that is computed from a recipe.
        if (v_.Signal2 != 12) return;
        at(16, L(892));
        at(39, num(v_.OffsetValue2));
        at(64, L(893));
        line(87, num(v_.GainValue2));
    }

    // ---- remote I/O -------------------------------------------------------------------------
    void remoteIO() {
        line(16, L(905));
        const auto& pins = v_.IOChannelConfig.Pin;
        // The pins are gone through twice: first for their input side, InFunction and InSwitch,
        // then for their output side, Function and Switch. One array element thus appears under
        // two headings.
        for (int p = 1; p <= 3; ++p) {
            if (p > 1) {
                dash();
                line(16, L(p == 2 ? 919 : 920));
            }
            const IOPinSettings& pin = pins[std::size_t(p - 1)];
            at(16, L(917));
            at(34, inputFunctionText(pin.InFunction,
                                     p == 3 ? InputPlace::RemoteInput3 : InputPlace::RemoteInput12));
            at(59, L(918));
            line(77, switchText(pin.InSwitch));
        }
        // One heading for each output, in order; the numbers do not run on, so they cannot be
        // computed from p.
        const int headings[] = {921, 922, 945};
        for (int p = 1; p <= 3; ++p) {
            dash();
            line(16, L(headings[p - 1]));
            remoteOutput(p, pins[std::size_t(p - 1)]);
        }
        dash();
        line(16, L(946));
        remoteSecondOutput();
    }

    void remoteOutput(int output, const IOPinSettings& pin) {
        const std::int16_t f = pin.Function;
        // There is no closing else: a function outside 1 to 6 and 15 prints nothing, and the
        // output's heading stands alone.
        if (f >= 1 && f <= 3) {
            at(16, L(output == 1 ? 935 : 960));
            at(34, sourceText(pin.Source));
            at(59, L(917));
            at(77, outputFunctionText(f));
            at(102, L(918));
            line(120, switchText(pin.Switch));
            // Output 2 has its own words for a missing limit; the other two use text 927 for both
            // sides.
            limitLines(pin, output == 2 ? QString("None") : L(927), L(output == 2 ? 906 : 927));
        } else if (f >= 4 && f <= 6) {
            const bool third = output == 3;
            at(16, L(960));
            at(34, L(output == 2 ? 970 : 941));
            at(59, L(917));
            at(77, outputFunctionText(f));
            // On the third output the switch label and its value stand two columns further left.
            at(third ? 100 : 102, L(918));
            line(third ? 118 : 120, switchText(pin.Switch));
        } else if (f == 15) {
            at(16, L(960));
            at(34, L(942));
            at(59, L(917));
            line(77, outputFunctionText(f));
            flushLine(pin);
        }
    }

    // Matches integratedSecondOutput in content, including the emptied unit text, but keeps its
    // own columns and range labels.
    void remoteSecondOutput() {
        at(16, L(960));
        if (v_.Signal2 == 0) {
            line(34, L(927));
            v_.Units2Text.clear();
            return;
        }
        at(34, signal2Name());
        at(59, L(962));
        line(77, num(v_.Loop2Settings.DampingValue2) + " sec");
        at(16, L(976));
        at(39, range2(v_.Loop2Settings.LowerRangeValue2));
        at(59, L(977));
        line(82, range2(v_.Loop2Settings.UpperRangeValue2));
        offsetGain2();
    }

    // ---- device information and history -----------------------------------------------------
    void deviceInformation() {
        const InfoTexts& b = v_.Boxes;
        const SensorInfo& s = v_.SensorInfo;
        // Prints one row from pairs of column and text in the order given, so the pairs are listed
        // from left to right. The row is closed here, and the callers add no end of their own.
        const auto row = [this](std::initializer_list<std::pair<int, QString>> items) {
            for (const auto& [column, text] : items) at(column, text);
            end();
        };
        dash();
        line(16, L(975));
        row({{16, L(976)},
             {40, printed(s.LowerSensorLimit)},
             {59, L(977)},
             {79, printed(s.UpperSensorLimit)},
             {93, L(978)},
             {123, num(s.SensorMinSpan) + "  Unit: FU"}});
        // The cast selects the long long form of printed. An integer of another type would convert
        // equally well to long long and to float, and the call would be ambiguous.
        row({{16, L(979)},
             {40, printed((long long)v_.ManufacturerIdCode)},
             {59, L(980)},
             {79, b.txtDeviceType},
             {93, L(981)},
             {123, b.txtXmtrSpecRev}});
        row({{16, L(982)},
             {40, b.txtManualrev},
             {59, L(983)},
             {79, b.txtCPUFirmwareRev},
             {93, L(984)},
             {123, b.txtUniRev}});
        row({{16, L(985)},
             {40, b.txtSWRev},
             {59, L(986)},
             {79, b.txtHWRev},
             {93, L(987)},
             {123, b.txtCPU_ID}});
        row({{16, L(988)},
             {40, printed((long long)s.SensorSerialNo)},
             {59, L(1042)},
             {79, b.txtIO_moduleNo}});
        dash();
        const ConstructionTexts& c = b.construction;
        row({{16, L(989)}, {40, b.txtManu}, {70, L(990)}, {93, b.txtFinal}});
        row({{16, L(991)}, {40, L(992)}, {70, L(993)}, {93, c.BodyMat}});
        // The seal as the information window last set it: the text of its seal box.
        row({{16, L(994)}, {40, c.Seal}, {70, L(995)}, {93, c.LensMat}});
        row({{16, L(996)}, {40, c.LedType}, {70, L(1037)}, {93, c.CableInlet}});
        row({{16, L(998)}, {40, c.Housing}, {70, L(1038)}, {93, c.CableMat}});
        // The cable length under its own label (the material stood here twice before).
        row({{16, L(1039)}, {40, c.ProbeType}, {70, L(1040)}, {93, c.CableLength}});
        row({{16, L(1041)}, {40, c.ProcessTemp}});
        dash();
        line(16, L(999));
        row({{16, L(1000)}, {46, b.txtOperatingTime + " h"}});
        end();
        row({{16, L(1001)}, {46, L(1002)}, {74, L(1003)}});
        const QString senUnit = platform::AnsiToUnicode(s.SenUnit);
        // The extremes of the measured value take the sensor's unit, while the two temperature
        // rows below take the unit text that outputSettings stored.
        row({{18, L(1004) + "PV value"}, {44, b.txtPSmin + " " + senUnit}, {72, b.txtPSmax + " " + senUnit}});
        row({{18, L(1005)},
             {46, b.txtPStempMin + " " + v_.TempUnitText},
             {74, b.txtPStempMax + " " + v_.TempUnitText}});
        row({{18, L(1006)},
             {46, b.txtCaseTempMin + " " + v_.TempUnitText},
             {74, b.txtCaseTempMax + " " + v_.TempUnitText}});
    }

    const platform::Locale& locale() const { return locale_; }

    platform::LinePrinter& p_;
    // Not const, because the sections write into it: the trimmed message and manufacturer,
    // HadateText, TempUnitText and, without a second signal, an empty Units2Text.
    ReportValues& v_;
    const ReportTexts& t_;
    const platform::Locale& locale_;
    QChar sep_;
};

}  // namespace

// Only fills the document. Ending or dropping it is left to the caller, and a RuntimeError from a
// bad point count passes through to it.
void WriteConfigurationReport(platform::LinePrinter& printer, ReportValues& values, const ReportTexts& texts,
                              const platform::Locale& locale) {
    Report(printer, values, texts, locale).run();
}

bool PrintConfiguration(ProgramContext& ctx, platform::LinePrinter& printer, ReportValues& values,
                        const ReportTexts& texts) {
    try {
        WriteConfigurationReport(printer, values, texts, ctx.locale());
        // A document that cannot be finished is turned into an error here, so that it takes the
        // same way out as a failed section: dropped, shown to the user, and reported as false.
        if (!printer.endDoc()) throw RuntimeError(kPrinterError, QStringLiteral("Printer error"));
        return true;
    } catch (const RuntimeError& e) {
        // A report that stopped half-way is dropped, not sent as far as it got.
        printer.abortDoc();
        // The texts that the sections have already stored in the values stay there after a
        // failure; only the printed document is given up.
        ShowRuntimeError(ctx, e.number(), e.description());
        return false;
    }
}
