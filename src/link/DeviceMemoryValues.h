#pragma once

#include <QString>
#include <cstdint>
#include <span>

#include "link/ExchangeSteps.h"
#include "link/HartResult.h"

class LinkContext;
struct LanguageTable;
struct LinkWatch;

// Single values of transmitter memory that many windows need: the one place that reads them.
// A read that fails keeps the variable's previous value (nothing is shown); a window that must
// know tests the value it gets. A sequence that must know whether the link held passes its
// LinkWatch, which then sees every exchange of the helper.
struct DeviceMemoryValues {
    std::int32_t FirmwareDate = 0;        // YYYYMMDD
    std::int16_t AppTypeCode = 0;         // 255 for firmware before application types existed
    std::int16_t Signal2 = 0;             // signal type of the second output; 12 = PV2
    QString UnitsTxt2 = QString(8, ' ');  // exactly 8 characters, zero characters kept
    std::int16_t MeasType = 0;            // stored by the callers of ReadMeasType
    std::int16_t NkUnitsMask = 0;         // 3:756, the units the recipes may take
};

// FirmwareDate from 12:0; false when the read failed.
bool GetFirmwareDate(LinkContext& ctx, LinkWatch* watch = nullptr);
// AppTypeCode from 3:943, or 255 without a read for firmware older than the application type.
void ReadAppTypeCode(LinkContext& ctx, std::int32_t firmwareDate, LinkWatch* watch = nullptr);
// The unit text of the application type (reads the firmware date and the type anew), or "?".
QString AppTypeUnitText(LinkContext& ctx, LinkWatch* watch = nullptr);
// The same one exchange per step, for a sequence that gives the user's input a turn between two;
// the text lands in `unit`.
ExchangeSteps AppTypeUnitTextSteps(LinkContext& ctx, LinkWatch* watch, QString& unit);
// FirmwareDate, then Signal2 from 3:539.
void ReadSignal2(LinkContext& ctx, LinkWatch* watch = nullptr);
// Signal2 alone, for a sequence that reads FirmwareDate as an exchange of its own.
void ReadSignal2Alone(LinkContext& ctx, LinkWatch* watch = nullptr);
// The measurement type (3:524) as text without surrounding blanks; empty when the read fails.
QString ReadMeasType(LinkContext& ctx, LinkWatch* watch = nullptr);
// UnitsTxt2 from the 9-byte block at 3:718; false when the read failed.
bool ReadUnitsTxt2(LinkContext& ctx, LinkWatch* watch = nullptr);
// Writes `data` as raw elements of `size` bytes to the configuration area (3) at `address`, so
// that floats and 16-bit values reach the transmitter exactly; the write's result.
HartResult WriteConfigBlock(LinkContext& ctx, std::int32_t address, std::int16_t size,
                            std::span<const std::uint8_t> data);
// Writes `text` (at most 8 characters, surrounding blanks dropped) to 3:718, ended by a zero.
void WriteUnitsTxt2(LinkContext& ctx, const QString& text);

// The unit text of a second-output signal type: `unitCode` serves type 1, the temperature
// unit codes types 4 and 5. Type 12 consults the FirmwareDate already read.
QString VarTypeUnitText(LinkContext& ctx, std::int16_t type, std::int16_t unitCode, std::int16_t tempUnitA,
                        std::int16_t tempUnitB, LinkWatch* watch = nullptr);
// The name of a signal type, or "UNKNOWN".
QString VarTypeName(const LanguageTable& language, std::int16_t type);
