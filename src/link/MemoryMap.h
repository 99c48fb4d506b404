#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "link/HgsFormat.h"

// The transmitter's memory as the program uses it: areas, the addresses several windows share,
// the three records read and written as blocks (I/O pin, recipe, lab sample) with their codecs,
// and the firmware dates that decide whether an address exists.

namespace MemArea {
constexpr std::int16_t Trim = 1;      // sensor and turbidity trims, old order code bytes, I/O board code
constexpr std::int16_t AdValues = 2;  // A/D and raw measured values
constexpr std::int16_t Config = 3;    // the non-volatile configuration
constexpr std::int16_t RemoteIO = 7;  // the remote display's I/O board
constexpr std::int16_t Live = 12;     // live values and states
constexpr std::int16_t Control = 13;  // control bytes that make the transmitter act
}  // namespace MemArea

// One memory value: where it lies and the format it is read and written in.
struct MemoryValue {
    std::int16_t area;
    std::int32_t address;
    std::int16_t format;
};

namespace Mem {
using F = MemoryValue;
// Shared by several subsystems.
constexpr F FirmwareDate{MemArea::Live, 0, HgsFormat::Int32};     // YYYYMMDD
constexpr F WriteProtect{MemArea::Config, 241, HgsFormat::Byte};  // 0 off, 1 on (set by command 149)
constexpr F BurstOption{MemArea::Config, 370, HgsFormat::Byte};   // 1..4, 4 = off
constexpr F MeasType{MemArea::Config, 524, HgsFormat::Byte};      // 28 consistency transmitter
constexpr F MeasCycles{MemArea::Config, 525, HgsFormat::Byte};    // 100, 50, 20, 10, 5 or 2
constexpr F LedCurrent{MemArea::Config, 526, HgsFormat::Float};   // percent
// 128, 64 by digital input, 1..4 fixed; the recipe window reads it as 16-bit (3:532 high byte).
constexpr F RecipeControlMode{MemArea::Config, 531, HgsFormat::Byte};
constexpr F FlushFlags{MemArea::Config, 533, HgsFormat::Byte};  // bit 0 manual, 1 timer, 2 output not frozen
constexpr F FlushTime{MemArea::Config, 534, HgsFormat::Int16};  // seconds
constexpr F FlushInterval{MemArea::Config, 536, HgsFormat::Int16};  // minutes
constexpr F Signal2{MemArea::Config, 539, HgsFormat::Byte};         // 12 = PV2 with recipes 5 and 6
constexpr F DampingValue2{MemArea::Config, 542, HgsFormat::Float};
constexpr F UpperRangeValue2{MemArea::Config, 546, HgsFormat::Float};
constexpr F LowerRangeValue2{MemArea::Config, 550, HgsFormat::Float};
constexpr F UnitsTxt2{MemArea::Config, 718, HgsFormat::Block};    // 1 x 9 bytes
constexpr F IOVariant{MemArea::Config, 730, HgsFormat::Byte};     // 0 none, 1 integrated, 2 remote display
constexpr F NkUnitsMask{MemArea::Config, 756, HgsFormat::Int16};  // bits 0..11
constexpr F AppTypeCode{MemArea::Config, 943, HgsFormat::Byte};
constexpr F LiveValues{MemArea::Live, 112, HgsFormat::Block};  // 4 x 5 floats: AV, CV, FV, UT, PV
constexpr F LiveFuValue{MemArea::Live, 124, HgsFormat::Float};
constexpr F ActiveRecipeIndex{MemArea::Live, 182, HgsFormat::Byte};  // 1..4
constexpr F ChangedMark{MemArea::Control, 12, HgsFormat::Byte};  // 1 after the alarm mask or samples changed
// Used by one subsystem.
constexpr F IOBoardCode{MemArea::Trim, 291, HgsFormat::Byte};
constexpr F OldLensCode{MemArea::Trim, 319, HgsFormat::Byte};
constexpr F OldSealCode{MemArea::Trim, 320, HgsFormat::Byte};
constexpr F TrbTrimUserGain{MemArea::Trim, 358, HgsFormat::Float};
constexpr F TrbTrimUserOffset{MemArea::Trim, 362, HgsFormat::Float};
constexpr F SensorTempAd{MemArea::AdValues, 32, HgsFormat::Float};
constexpr F ElectronicsTempAd{MemArea::AdValues, 36, HgsFormat::Float};
constexpr F AlarmCurrentMask{MemArea::Config, 262, HgsFormat::Int32};
constexpr F CpuId{MemArea::Config, 306, HgsFormat::Int32};
constexpr F Loop1TrimUserOffset{MemArea::Config, 352, HgsFormat::Float};
constexpr F Loop1TrimUserGain{MemArea::Config, 356, HgsFormat::Float};
constexpr F BurstModeState{MemArea::Config, 369, HgsFormat::Byte};
constexpr F ManualRev{MemArea::Config, 404, HgsFormat::Int32};
constexpr F Loop2TrimUserOffset{MemArea::Config, 512, HgsFormat::Float};
constexpr F Loop2TrimUserGain{MemArea::Config, 516, HgsFormat::Float};
constexpr F RtcEnable{MemArea::Config, 532, HgsFormat::Byte};
constexpr F Mode2{MemArea::Config, 538, HgsFormat::Byte};
constexpr F LinFunc2{MemArea::Config, 541, HgsFormat::Byte};
constexpr F OldLedCode{MemArea::Config, 728, HgsFormat::Byte};
constexpr F OldDetectorCode{MemArea::Config, 729, HgsFormat::Byte};
constexpr F Pv2RecipeControl{MemArea::Config, 914, HgsFormat::Byte};  // 5 or 6
constexpr F Pv2DisplayMode{MemArea::Config, 929, HgsFormat::Byte};
constexpr F AppTypeUnit{MemArea::Config, 3293, HgsFormat::Byte};
constexpr F RDUIOBoardRevision{MemArea::RemoteIO, 52, HgsFormat::Int16};
constexpr F RDUIOBoardSerial{MemArea::RemoteIO, 56, HgsFormat::Int16};  // also read as 32-bit
constexpr F MonitorBlock{MemArea::Live, 92, HgsFormat::Block};
constexpr F DigitalInputStates{MemArea::Live, 180, HgsFormat::Byte};   // bits 0..2
constexpr F DigitalOutputStates{MemArea::Live, 181, HgsFormat::Byte};  // bits 0..2
constexpr F FactoryTrimmedValue{MemArea::Live, 204, HgsFormat::Float};
constexpr F StatusFlagSource1{MemArea::Live, 213, HgsFormat::Byte};
constexpr F StatusFlagSource2{MemArea::Live, 214, HgsFormat::Byte};
constexpr F StatusFlagSource3{MemArea::Live, 215, HgsFormat::Byte};
constexpr F RelayTest{MemArea::Control, 75, HgsFormat::Byte};  // 0 normal; 128 + one bit per output
constexpr F TrbTrimControl{MemArea::Control, 76, HgsFormat::Byte};
}  // namespace Mem

// Firmware dates (YYYYMMDD) from which an address exists.
namespace FirmwareGate {
constexpr std::int32_t FlushingAfter = 20101104;         // 3:533, 3:534, 3:536: later than this
constexpr std::int32_t IOVariantFrom = 20130909;         // 3:730 in the read-out, 7:52, 7:56
constexpr std::int32_t AppTypeFrom = 20120823;           // 3:943
constexpr std::int32_t PerRecipeSamplesFrom = 20130611;  // before, only recipe 1's samples
constexpr std::int32_t SampleFuValueFrom = 20130514;     // sample +24
constexpr std::int32_t AppUnitAfter = 20151222;          // 3:3293: later than this
constexpr std::int32_t Pv2UnitAfter = 20161213;          // PV2 has its own unit and range: later than this
constexpr std::int32_t AlarmMaskFixedFrom = 20091102;    // older firmware may carry the faulty 3:262 mask
}  // namespace FirmwareGate

inline bool HasFlushing(std::int32_t firmwareDate) {
    return firmwareDate > FirmwareGate::FlushingAfter;
}
inline bool HasIOVariant(std::int32_t firmwareDate) {
    return firmwareDate >= FirmwareGate::IOVariantFrom;
}
inline bool HasAppType(std::int32_t firmwareDate) {
    return firmwareDate >= FirmwareGate::AppTypeFrom;
}
inline bool HasPerRecipeSamples(std::int32_t firmwareDate) {
    return firmwareDate >= FirmwareGate::PerRecipeSamplesFrom;
}
inline bool HasSampleFuValue(std::int32_t firmwareDate) {
    return firmwareDate >= FirmwareGate::SampleFuValueFrom;
}
inline bool HasAppUnit(std::int32_t firmwareDate) {
    return firmwareDate > FirmwareGate::AppUnitAfter;
}
inline bool HasPv2Unit(std::int32_t firmwareDate) {
    return firmwareDate > FirmwareGate::Pv2UnitAfter;
}
inline bool MayHaveFaultyAlarmMask(std::int32_t firmwareDate) {
    return firmwareDate < FirmwareGate::AlarmMaskFixedFrom;
}

// ---- I/O pins -------------------------------------------------------------------------------

constexpr int kPinCount = 3;
constexpr std::size_t kPinBlockSize = 28;

// Offsets within a pin's memory block (its own order: Type, Function, Switch, Source).
namespace PinOffset {
constexpr int Type = 0, Function = 1, Switch = 2, Source = 3, HiLimit = 4, LoLimit = 8, DeadBand = 12,
              OnDelay = 16, OffDelay = 18, OverFeedTimer = 20, InFunction = 22, InSwitch = 23;
}

// The parts of a pin block the program transfers, each as one raw block.
struct PinSubBlock {
    int offset;
    std::int16_t elemSize;
    std::int16_t elemCount;
};
constexpr PinSubBlock kPinSubBlocks[] = {{0, 1, 4}, {4, 4, 3}, {16, 2, 3}, {22, 1, 2}};

// Address of pin n (1 to 3) plus `offset`; another pin number raises RuntimeError 9.
std::int32_t PinAddress(int pin, int offset = 0);

// One I/O pin as the program keeps it; the members stand in this order, not the block's.
// The byte fields hold 0 to 255 in 16 bits.
struct IOPinSettings {
    std::int16_t Type = 0;  // 0 none, 1 digital input, 2 digital output, 3 second current loop
    std::int16_t Source = 0;
    std::int16_t Function = 0;
    std::int16_t Switch = 0;
    float HiLimit = 0;
    float LoLimit = 0;
    float DeadBand = 0;
    std::int16_t OnDelay = 0;        // seconds
    std::int16_t OffDelay = 0;       // seconds
    std::int16_t OverFeedTimer = 0;  // seconds, 0 off
    std::int16_t InFunction = 0;
    std::int16_t InSwitch = 0;
};

// The three pins and the flushing values.
struct IOChannelConfig {
    std::array<IOPinSettings, kPinCount> Pin{};  // pin n at Pin[n - 1]
    std::int16_t FlushTime = 0;                  // 3:534, seconds
    std::int16_t FlushInterval = 0;              // 3:536, minutes
    std::uint8_t FlushFlags = 0;                 // 3:533
};

IOPinSettings UnpackPinBlock(std::span<const std::uint8_t, kPinBlockSize> block);
// Writes the members into `block`, leaving its unused bytes 24 to 27 as they are. False, and
// nothing written, when a byte member lies outside 0 to 255.
bool PackPinBlock(const IOPinSettings& pin, std::span<std::uint8_t, kPinBlockSize> block);
// Copies into `pin` the members that a piece read at `offset` of the pin's block holds whole;
// the others keep their values.
void CopyPinPiece(IOPinSettings& pin, int offset, std::span<const std::uint8_t> bytes);

// ---- Recipes --------------------------------------------------------------------------------

constexpr int kRecipeCount = 6;  // 1..4 the PV recipes, 5 and 6 the PV2 recipes
constexpr std::size_t kRecipeRecordSize = 192;
constexpr int kRecipeCurvePoints = 17;
constexpr std::size_t kRecipeNameSize = 8;

namespace RecipeOffset {
constexpr int RecipeName = 0, ReadPvUnitsCode = 9, TransferFunctionCode = 10, CalibCurvePoints = 11,
              RecipePActive = 12, UpperRangeValue = 16, LowerRangeValue = 20, OffsetValue = 24,
              GainValue = 28;
constexpr int CurveX(int point) {
    return 32 + 8 * point;
}
constexpr int CurveY(int point) {
    return 36 + 8 * point;
}
}  // namespace RecipeOffset

// Address of recipe r (1 to 6) plus `offset`; another recipe number raises RuntimeError 9.
std::int32_t RecipeAddress(int recipe, int offset = 0);

// One recipe in memory. The byte fields hold 0 to 255 in 16 bits, as the program's recipes do.
struct RecipeRecord {
    std::string RecipeName;  // 8 bytes of the system's code page once read
    std::int16_t ReadPvUnitsCode = 0;
    std::int16_t TransferFunctionCode = 0;  // 0 linear, 4 point table, 5 spline
    std::int16_t CalibCurvePoints = 0;      // 2 to 16
    std::int16_t RecipePActive = 0;
    float UpperRangeValue = 0;
    float LowerRangeValue = 0;
    float OffsetValue = 0;
    float GainValue = 0;
    std::array<std::array<float, 2>, kRecipeCurvePoints> CalibCurve{};  // point i: [0] X, [1] Y
};

RecipeRecord UnpackRecipeRecord(std::span<const std::uint8_t, kRecipeRecordSize> block);
// Writes the members into `block`, leaving its unused bytes as they are; a name is cut or
// filled with blanks to 8 bytes. False, and nothing written, when a byte member lies outside
// 0 to 255.
bool PackRecipeRecord(const RecipeRecord& recipe, std::span<std::uint8_t, kRecipeRecordSize> block);

// ---- Lab samples ----------------------------------------------------------------------------

constexpr int kSamplesPerRecipe = 10;
constexpr int kWaterSample = 9;  // the last record of a recipe is the water (H2O) reference
constexpr std::size_t kSampleRecordSize = 32;

namespace SampleOffset {
constexpr int State = 0, RunTime = 4, TimeStamp = 8, DisplayValue = 12, LabValue = 20, FuValue = 24;
}

// Address of sample record k (0 to 9) of recipe r (1 to 4) plus `offset`. Firmware before
// 20130611 keeps only recipe 1's samples, whatever recipe is asked for. Another recipe or record
// number raises RuntimeError 9.
std::int32_t SampleAddress(int recipe, int sample, std::int32_t firmwareDate, int offset = 0);

struct SampleRecord {
    std::uint8_t State = 255;    // 1 taken, 2 taken with a lab value, 255 empty
    std::int32_t RunTime = 0;    // seconds
    std::int32_t TimeStamp = 0;  // seconds since 1970-01-01 00:00:00
    float DisplayValue = 0;
    float LabValue = 0;
    float FuValue = 0;  // from firmware 20130514
};

SampleRecord UnpackSampleRecord(std::span<const std::uint8_t, kSampleRecordSize> block);
// Writes the members into `block`, leaving its unused bytes as they are.
void PackSampleRecord(const SampleRecord& sample, std::span<std::uint8_t, kSampleRecordSize> block);
