/*
 * Translates between the live device data and the data bytes of the commands, in both directions.
 * BuildRequestData() collects fields through Request, which remembers whether a value failed to
 * fit, and appends them to the caller's buffer only when the whole request is valid.
 * StoreAnswerData() reads through Answer, which skips fields the answer is too short for, so these
 * keep their earlier values. Some layouts depend on the maker code in the stored address, which
 * the answer to command 0 fills in; that answer has to be stored before commands 130, 131 and 145
 * are handled.
 */
#include "link/CommandCatalogue.h"

#include <algorithm>
#include <string_view>

#include "common/ByteOrder.h"
#include "link/LiveDeviceData.h"
#include "link/PackedAscii.h"

namespace {

// Transmitters of the maker and of NORLAN share the device-specific layouts of 130, 131 and 145;
// code 38 has its own layout of 130 and 131.
constexpr int kOtherMakerWithOwnLayout = 38;

// Reads the code from element 1 of the address, where StoreIdentity() puts byte 1 of the command 0
// answer.
bool HasMakersLayout(const LiveDeviceData& live) {
    const int code = live.HartIdentity.UniqueAddress[1];
    return code == KALVENTO_MAKER_CODE || code == KALVENTO_NORLAN_CODE;
}

int ManufacturerCode(const LiveDeviceData& live) {
    return live.HartIdentity.UniqueAddress[1];
}

// Request data in the catalogue's order. A value that does not fit its bytes marks the whole
// request as refused instead of being narrowed.
class Request {
  public:
    // The byte is appended even when it does not fit, but fits_ then stays false: 256 would become
    // 0, and Fits() refuses the request.
    void Byte(int value) {
        fits_ = fits_ && value >= 0 && value <= 0xFF;
        bytes_.push_back(static_cast<std::uint8_t>(value));
    }
    // Accepts 0 to 16777215, the range of three unsigned bytes.
    void U24(std::int32_t value) {
        fits_ = fits_ && value >= 0 && value <= 0xFFFFFF;
        Append(3, static_cast<std::uint32_t>(value));
    }
    // Sends the IEEE 754 bits, most significant byte first: 20.0 is 41 A0 00 00 (hex). There is no
    // range check, so fits_ is not affected.
    void Float(float value) { Append(4, std::bit_cast<std::uint32_t>(value)); }
    // Packed ASCII puts four 6-bit characters into three bytes, so 8 characters take 6 bytes and
    // 32 take 24. The count has to be a multiple of four, because the division drops a remainder.
    void Text(std::string_view text, std::size_t characters) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + characters / 4 * 3);
        PackAscii(text, bytes_, at, characters);
    }
    template <typename T, std::size_t N>
    void Bytes(const std::array<T, N>& values) {
        // Goes through Byte(), so an array of wider elements gets the same range check.
        for (const T v : values) Byte(v);
    }

    // Also limits the total length; to be asked after the last field has been added.
    bool Fits() const { return fits_ && bytes_.size() <= kMaxRequestData; }
    const std::vector<std::uint8_t>& Data() const { return bytes_; }

  private:
    // Writes n bytes at the end of the buffer. Range checks are the caller's task, as U24() does.
    void Append(std::size_t n, std::uint32_t value) {
        const std::size_t at = bytes_.size();
        bytes_.resize(at + n);
        bytes::PutBE(std::span(bytes_).subspan(at), n, value);
    }

    std::vector<std::uint8_t> bytes_;
    // Only ever changes from true to false, so one bad value decides for the whole request.
    bool fits_ = true;
};

// Answer data by data-byte position. A field is stored only when all its bytes arrived.
class Answer {
  public:
    // Keeps a view and no copy, so the answer's bytes must outlive this object.
    explicit Answer(std::span<const std::uint8_t> data) : data_(data) {}

    bool Has(std::size_t pos, std::size_t n) const { return pos + n <= data_.size(); }
    // Unchecked: call Has() for the position first.
    std::uint8_t At(std::size_t pos) const { return data_[pos]; }

    template <typename T>
    void Byte(std::size_t pos, T& field) const {
        // A missing byte leaves the field as it was, which lets one layout serve shorter answers
        // too.
        if (Has(pos, 1)) field = data_[pos];
    }
    void U24(std::size_t pos, std::int32_t& field) const {
        if (Has(pos, 3)) field = static_cast<std::int32_t>(bytes::GetU24BE(data_.subspan(pos)));
    }
    void Float(std::size_t pos, float& field) const {
        if (Has(pos, 4)) field = bytes::GetFloatBE(data_.subspan(pos));
    }
    template <std::size_t N>
    void Text(std::size_t pos, std::size_t packedBytes, FixedText<N>& field) const {
        // The text is stored whole or not at all; the length counts packed bytes, not characters.
        if (Has(pos, packedBytes)) field = UnpackAscii(data_, pos, packedBytes);
    }
    // Consecutive answer bytes into consecutive elements, from element `first`.
    template <typename T, std::size_t N>
    void Bytes(std::size_t pos, std::size_t count, std::array<T, N>& field, std::size_t first = 0) const {
        // Each byte is checked on its own, so a short answer still updates the leading elements.
        // Only the answer's length is checked, hence first + count must not exceed N.
        for (std::size_t i = 0; i < count; ++i) Byte(pos + i, field[first + i]);
    }

  private:
    std::span<const std::uint8_t> data_;
};

// After the current come four groups of a unit byte and a float, five bytes apart at 4, 9, 14 and
// 19. A transmitter that sends fewer variables leaves the later groups unchanged.
void StoreDynamicVariables(const Answer& a, DynamicVariables& dv) {
    a.Float(0, dv.LoopCurrent);
    a.Byte(4, dv.PVUnitsCode);
    a.Float(5, dv.PVValue);
    a.Byte(9, dv.SVUnitsCode);
    a.Float(10, dv.SVValue);
    a.Byte(14, dv.TVUnitsCode);
    a.Float(15, dv.TVValue);
    a.Byte(19, dv.QVUnitsCode);
    a.Float(20, dv.QVValue);
}

// Byte 2 is kept both as part of the address and as the device type. Bytes 9 to 11 likewise serve
// twice, as address elements 3 to 5 and as one 24-bit number.
void StoreIdentity(const Answer& a, HartIdentity& id) {
    a.Byte(1, id.UniqueAddress[1]);
    a.Byte(2, id.UniqueAddress[2]);
    a.Byte(2, id.MfrDeviceType);
    a.Byte(4, id.UniversalRev);
    a.Byte(5, id.XmtrSpecRev);
    a.Byte(6, id.SWRev);
    a.Byte(7, id.HWRev);
    a.Bytes(9, 3, id.UniqueAddress, 3);
    a.U24(9, id.DeviceID);
}

}  // namespace

// Appends the request data of a command from the live settings, which the caller must have filled
// in beforehand. On false the buffer is unchanged, so no half-built request is left in it. A
// command without a case succeeds with no data.
bool BuildRequestData(int command, const LiveDeviceData& live, std::vector<std::uint8_t>& data) {
    if (command < 0 || command > 0xFF) return false;
    const auto& po = live.PrimaryOutputInfo;
    const auto& trim = live.TrimRequest;
    const auto& cal = live.UserCalibration;
    Request r;
    switch (command) {
        case 6:
            r.Byte(live.HartIdentity.Polling_Add);
            break;
        case 17:
            r.Text(live.HartTextInfo.Message, 32);
            break;
        case 18:
            r.Text(live.HartTextInfo.Tag, 8);
            r.Text(live.HartTextInfo.Descriptor, 16);
            // The date follows 6 bytes of tag and 12 of descriptor, which makes 21 bytes in all.
            r.Bytes(live.HartTextInfo.Hadate);
            break;
        case 19:
            r.U24(live.SensorInfo.FinalAssemblyNumber);
            break;
        case 34:
            r.Float(po.DampingValue);
            break;
        case 35:
            // Unit, upper and lower value, in the order in which the answer to this command is
            // read back.
            r.Byte(po.RangeUnitsCode);
            r.Float(po.UpperRangeValue);
            r.Float(po.LowerRangeValue);
            break;
        case 40:
            r.Float(trim.FixedCurrentMa);
            break;
        case 44:
            r.Byte(po.RangeUnitsCode);
            break;
        case 45:
        case 46:
            r.Float(trim.LoopTrimReference);
            break;
        case 47:
            r.Byte(po.TransferFunctionCode);
            break;
        case 49:
            r.U24(live.SensorInfo.SensorSerialNo);
            break;
        case 108:
            r.Byte(live.BurstCommand);
            break;
        case 109:
            r.Byte(live.BurstActive);
            break;
        case 129:
            r.Bytes(live.EEWriteBuffer);
            break;
        case 131:
            // The layout depends on the maker code; for a code that matches neither test the
            // request goes out empty.
            if (ManufacturerCode(live) == kOtherMakerWithOwnLayout) {
                r.Byte(po.RangeUnitsCode);
                r.Float(trim.SensorTrimLowRef);
            } else if (HasMakersLayout(live)) {
                r.Byte(0);
                r.Byte(0);
            }
            break;
        case 133:
            r.Byte(live.DynamicVariables.SVUnitsCode);
            r.Byte(po.AlarmSelectCode);
            break;
        case 135:
            r.Byte(live.Cmd134Byte);
            break;
        case 136:
            r.Float(trim.SensorTrimLowRef);
            break;
        case 137:
            r.Float(trim.SensorTrimHighRef);
            break;
        case 141:
            r.Byte(trim.TempTrimSelector);
            r.Float(trim.TempTrimReference);
            break;
        case 142:
            // Command 142 takes its point number from element 0, while command 143 takes it from
            // element 1.
            r.Byte(cal.UserPointIndex[0]);
            break;
        case 143:
            r.Byte(cal.UserPointIndex[1]);
            r.Float(cal.UserPointX);
            r.Float(cal.UserPointY);
            break;
        case 145:
            if (HasMakersLayout(live)) r.Byte(0);
            break;
        case 147:
            r.Byte(po.RangeUnitsCode);
            // Elements 16 and 33 are the two values of point 17, as the index rule for command
            // 142's answer shows: 17 - 1 and 17 + 16.
            r.Float(cal.CalibCurve[16]);
            r.Float(cal.CalibCurve[33]);
            break;
        case 149:
            r.Byte(po.WriteProtectCode);
            break;
        case 150:
        case 151:
            // Returns directly, because the frame data is already in bytes and the callee does its
            // own length check.
            return BuildMemoryRequestData(live.HgsTransfer.HgsFrameData, live.HgsTransfer.HgsFrameLength, data);
        case 204:
            // Bypasses Request as well; the callee compares the count with the ids held and with
            // the size limit.
            return AppendCmd204RequestData(live.Cmd204Request, data);
        case 152:
            r.Byte(0);
            r.Byte(0);
            break;
        case 153:
            r.Byte(live.DeviceStatus.StatusFlagSelector);
            break;
        case 155:
            r.Byte(0);
            r.Float(trim.SensorTrimLowRef);
            break;
        case 156:
            r.Byte(0);
            r.Float(trim.SensorTrimHighRef);
            break;
        case 166:
            r.Byte(cal.CalibCurvePoints);
            break;
        case 171:
            r.Float(trim.FixedCurrent2Ma);
            break;
        case 172:
        case 173:
            r.Float(trim.LoopTrim2Reference);
            break;
        case 177:
            r.Text(live.UserUnit_text, 8);
            break;
        case 183:
            r.Byte(live.Cmd182Byte);
            break;
        case 203: {
            const auto& rtc = live.RtcRecord;
            // The field order has to agree with the one in which the answer to command 202 is
            // stored.
            r.Bytes(std::array{rtc.EnableFlag, rtc.YearLow, rtc.YearHigh, rtc.Month, rtc.Day, rtc.Hour,
                               rtc.Minute, rtc.Second});
            break;
        }
        case 207: {
            const auto& rc = live.RecipeCalRequest;
            r.Bytes(std::array{rc.receivebyteformat, rc.action, rc.recipeidx, rc.sampleidx1, rc.sampleidx2});
            break;
        }
        default:
            break;  // every other command goes out without request data
    }
    // The single check after the switch covers the cases that used Request, before anything
    // reaches the caller's buffer.
    if (!r.Fits()) return false;
    data.insert(data.end(), r.Data().begin(), r.Data().end());
    return true;
}

// Stores an answer by command number and returns 0, except for the flag of command 184. A short
// answer is no error here: the fields it lacks keep their old values and the result is still 0.
int StoreAnswerData(int command, std::span<const std::uint8_t> data, LiveDeviceData& live) {
    const Answer a(data);
    auto& po = live.PrimaryOutputInfo;
    auto& dv = live.DynamicVariables;
    auto& cal = live.UserCalibration;
    auto& info = live.DeviceInfo;
    switch (command) {
        case 0:
            StoreIdentity(a, live.HartIdentity);
            break;
        case 151:
            StoreHgsReadAnswer(live.HgsTransfer, data);
            break;
        case 204: {
            // Decoding starts at data byte 6; with the single id 168 its value is that byte and
            // the position ends at 7.
            int pos = static_cast<int>(kCmd204SkippedBytes);
            // live.Cmd204Request must still be the request that was sent, since its ids tell how
            // to cut up the answer. A date found there also replaces the one that command 13
            // stores.
            if (const auto date = ReadHartCommand204SelectedValues(data, pos, live.Cmd204Request, live.Cmd204Values))
                std::copy(date->begin(), date->end(), live.HartTextInfo.Hadate.begin());
            break;
        }
        case 1:
            a.Byte(0, dv.PVUnitsCode);
            a.Float(1, dv.PVValue);
            break;
        case 2:
            a.Float(0, dv.LoopCurrent);
            a.Float(4, dv.PercentOfRange);
            break;
        case 3:
            StoreDynamicVariables(a, dv);
            break;
        case 12:
        case 17:
            // 24 packed bytes unpack to 32 characters, the length that command 17 sends.
            a.Text(0, 24, live.HartTextInfo.Message);
            break;
        case 13: {
            auto& text = live.HartTextInfo;
            a.Text(0, 6, text.Tag);
            a.Text(6, 12, text.Descriptor);
            // Bytes 18 to 20 follow the 6 bytes of tag and 12 of descriptor.
            a.Bytes(18, 3, text.Hadate);
            // The transmitter reports an unset year as 255; the program keeps it as 155 (2055).
            if (a.Has(20, 1) && text.Hadate[2] == 255) text.Hadate[2] = 155;
            break;
        }
        case 14: {
            auto& s = live.SensorInfo;
            a.U24(0, s.SensorSerialNo);
            a.Byte(3, s.SensorLimitsUnit);
            a.Float(4, s.UpperSensorLimit);
            a.Float(8, s.LowerSensorLimit);
            a.Float(12, s.SensorMinSpan);
            break;
        }
        case 15:
            a.Byte(0, po.AlarmSelectCode);
            a.Byte(1, po.TransferFunctionCode);
            a.Byte(2, po.RangeUnitsCode);
            a.Float(3, po.UpperRangeValue);
            a.Float(7, po.LowerRangeValue);
            a.Float(11, po.DampingValue);
            a.Byte(15, po.WriteProtectCode);
            a.Byte(16, po.PrivateLabel);
            break;
        case 16:
            a.U24(0, live.SensorInfo.FinalAssemblyNumber);
            break;
        case 35:
            a.Byte(0, po.RangeUnitsCode);
            a.Float(1, po.UpperRangeValue);
            a.Float(5, po.LowerRangeValue);
            break;
        case 40:
            a.Float(0, live.TrimRequest.FixedCurrentMa);
            break;
        case 47:
            a.Byte(0, po.TransferFunctionCode);
            break;
        case 130:
            // The maker's and NORLAN's layout of this answer (an entry of Cmd130Table) is not
            // known, and no part of the program sends 130: such answers are not kept.
            if (ManufacturerCode(live) == kOtherMakerWithOwnLayout) {
                a.Byte(0, po.RangeUnitsCode);
                a.Float(1, live.TrimRequest.SensorTrimHighRef);
            }
            break;
        case 132:
            a.Bytes(0, 4, info.Cmd132Bytes);
            // Byte 4 of the answer is not kept: bytes 0 to 3 fill elements 0 to 3, and bytes 5 to
            // 9 fill elements 4 to 8.
            a.Bytes(5, 5, info.Cmd132Bytes, 4);
            break;
        case 134:
            a.Byte(0, live.Cmd134Byte);
            break;
        case 139:
            a.Text(0, 18, info.SelectionCode);
            break;
        case 142: {
            // The point number comes from the answer; one outside the curve's 17 points is skipped.
            if (!a.Has(0, 1)) break;
            // The check above makes this read valid, and the range test below keeps a wrong number
            // from indexing outside the curve.
            const int p = a.At(0);
            if (p < 1 || p > 17) break;
            // The curve holds the first values of its 17 points in elements 0 to 16 and the second
            // ones in 17 to 33. Point 1 goes to elements 0 and 17, point 17 to 16 and 33.
            a.Float(1, cal.CalibCurve[p - 1]);
            a.Float(5, cal.CalibCurve[p + 16]);
            break;
        }
        case 144: {
            auto& st = live.DeviceStatus;
            // The first two bytes are kept as one word, high byte first, and once more as the
            // first elements of DeviceStatusBits.
            if (a.Has(0, 2)) st.StatusWord = static_cast<std::int16_t>(bytes::GetU16BE(data));
            a.Bytes(0, std::min<std::size_t>(data.size(), 12), st.DeviceStatusBits);
            break;
        }
        case 146:
            a.Byte(0, dv.PVUnitsCode);
            a.Float(1, cal.CalibCurve[16]);
            a.Float(5, cal.CalibCurve[33]);
            break;
        case 153:
        case 154:
            // Takes at most 16 bytes, however long the answer is.
            a.Bytes(0, std::min<std::size_t>(data.size(), 16), live.DeviceStatus.StatusFlags);
            break;
        case 165:
            a.Byte(0, cal.CalibCurvePoints);
            break;
        case 174:
            a.Text(0, 6, info.ModelCodeText);
            break;
        case 176:
            a.Text(0, 6, live.UserUnit_text);
            break;
        case 179:
            a.Text(0, 6, info.OpTime);
            break;
        case 180:
            a.Float(0, info.PSmin);
            a.Float(4, info.PSmax);
            a.Float(8, info.PSTempMin);
            a.Float(12, info.PSTempMax);
            a.Float(16, info.CaseTempMin);
            a.Float(20, info.CaseTempMax);
            break;
        case 182:
            a.Byte(0, live.Cmd182Byte);
            break;
        case 184:
            // Nothing is stored for this command; a set top bit in byte 0 is passed on as the
            // return value 1006.
            if (a.Has(0, 1) && (a.At(0) & 0x80)) return 1006;  // OVERFLOW
            break;
        case 185: {
            auto& l2 = live.Loop2Settings;
            // Bytes 0 to 2 of this answer are not stored.
            a.Float(3, l2.UpperRangeValue2);
            a.Float(7, l2.LowerRangeValue2);
            a.Float(11, l2.DampingValue2);
            break;
        }
        case 194: {
            auto& l2 = live.Loop2Values;
            a.Float(0, l2.PV2Value);
            a.Float(4, l2.Loop2Current);
            a.Float(8, l2.Loop2Percent);
            break;
        }
        case 198: {
            auto& states = live.Cmd198States;
            // Writes fields that commands 3 and 194 also fill, so they hold whatever arrived last.
            // Six floats take bytes 0 to 23, then come three inputs, three outputs and the recipe
            // at byte 30.
            a.Float(0, dv.PVValue);
            a.Float(4, dv.LoopCurrent);
            a.Float(8, live.Loop2Values.PV2Value);
            a.Float(12, live.Loop2Values.Loop2Current);
            a.Float(16, dv.SVValue);
            a.Float(20, dv.TVValue);
            a.Bytes(24, 3, states.DigitalInputs);
            a.Bytes(27, 3, states.DigitalOutputs);
            a.Byte(30, states.ActiveRecipe);
            break;
        }
        case 202: {
            auto& rtc = live.RtcRecord;
            // The position in this list is the byte position in the answer, so reordering it would
            // mix up the clock's fields.
            std::uint8_t* fields[] = {&rtc.EnableFlag, &rtc.YearLow, &rtc.YearHigh, &rtc.Month,
                                      &rtc.Day,        &rtc.Hour,    &rtc.Minute,   &rtc.Second};
            for (std::size_t i = 0; i < std::size(fields); ++i) a.Byte(i, *fields[i]);
            break;
        }
        case 207: {
            auto& rc = live.RecipeCalResult;
            a.Byte(0, rc.first);
            a.Byte(1, rc.status);
            // The two floats start at byte 2, right behind the two single bytes.
            a.Float(2, rc.offset);
            a.Float(6, rc.gain);
            break;
        }
        case 178:
            a.Byte(0, live.SelectionCodeFields.ProcessTempCode);
            break;
        // The answers of 128, 138, 148, 164, 181, 191, 192 and 193 are used by nothing; the rest
        // keep nothing.
        default:
            break;
    }
    return 0;
}

// Appends the first frameLength bytes of a prepared frame. The length may be neither negative, nor
// beyond the frame's data, nor above the request limit; otherwise the buffer stays unchanged.
// Length 0 succeeds and appends nothing.
bool BuildMemoryRequestData(std::span<const std::uint8_t> frameData, int frameLength,
                            std::vector<std::uint8_t>& data) {
    if (frameLength < 0 ||
        static_cast<std::size_t>(frameLength) > std::min(frameData.size(), kMaxRequestData))
        return false;
    data.insert(data.end(), frameData.begin(), frameData.begin() + frameLength);
    return true;
}

