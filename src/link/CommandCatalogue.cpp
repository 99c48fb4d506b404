// A small stand-in for the command catalogue: the commands the link's own tests exchange.
// Other commands carry no request data and store nothing.
#include "link/CommandCatalogue.h"

#include "common/ByteOrder.h"
#include "common/LiveDeviceData.h"

namespace {

float FloatAt(std::span<const std::uint8_t> d, std::size_t at) {
    return at + 4 <= d.size() ? bytes::GetFloatBE(d.subspan(at, 4)) : 0.0f;
}
std::uint8_t ByteAt(std::span<const std::uint8_t> d, std::size_t at) {
    return at < d.size() ? d[at] : 0;
}

}  // namespace

bool BuildRequestData(int command, const LiveDeviceData& live, std::vector<std::uint8_t>& data) {
    if (command == 34) {
        data.resize(data.size() + 4);
        bytes::PutFloatBE(std::span(data).last(4), live.PrimaryOutputInfo.DampingValue);
    } else if (command == 129) {
        data.insert(data.end(), live.EEWriteBuffer.begin(), live.EEWriteBuffer.end());
    }
    return true;
}

int StoreAnswerData(int command, std::span<const std::uint8_t> d, LiveDeviceData& live) {
    switch (command) {
        case 0: {
            HartIdentity& id = live.HartIdentity;
            id.UniqueAddress[1] = ByteAt(d, 1);
            id.UniqueAddress[2] = ByteAt(d, 2);
            id.MfrDeviceType = ByteAt(d, 2);
            id.UniversalRev = ByteAt(d, 4);
            id.XmtrSpecRev = ByteAt(d, 5);
            id.SWRev = ByteAt(d, 6);
            id.HWRev = ByteAt(d, 7);
            id.UniqueAddress[3] = ByteAt(d, 9);
            id.UniqueAddress[4] = ByteAt(d, 10);
            id.UniqueAddress[5] = ByteAt(d, 11);
            id.DeviceID = ByteAt(d, 9) * 65536 + ByteAt(d, 10) * 256 + ByteAt(d, 11);
            break;
        }
        case 1:
            live.DynamicVariables.PVUnitsCode = ByteAt(d, 0);
            live.DynamicVariables.PVValue = FloatAt(d, 1);
            break;
        case 2:
            live.DynamicVariables.LoopCurrent = FloatAt(d, 0);
            live.DynamicVariables.PercentOfRange = FloatAt(d, 4);
            break;
        case 3: {
            DynamicVariables& v = live.DynamicVariables;
            v.LoopCurrent = FloatAt(d, 0);
            v.PVUnitsCode = ByteAt(d, 4);
            v.PVValue = FloatAt(d, 5);
            v.SVUnitsCode = ByteAt(d, 9);
            v.SVValue = FloatAt(d, 10);
            v.TVUnitsCode = ByteAt(d, 14);
            v.TVValue = FloatAt(d, 15);
            v.QVUnitsCode = ByteAt(d, 19);
            v.QVValue = FloatAt(d, 20);
            break;
        }
        case 15: {
            PrimaryOutputInfo& p = live.PrimaryOutputInfo;
            p.AlarmSelectCode = ByteAt(d, 0);
            p.TransferFunctionCode = ByteAt(d, 1);
            p.RangeUnitsCode = ByteAt(d, 2);
            p.UpperRangeValue = FloatAt(d, 3);
            p.LowerRangeValue = FloatAt(d, 7);
            p.DampingValue = FloatAt(d, 11);
            p.WriteProtectCode = ByteAt(d, 15);
            p.PrivateLabel = ByteAt(d, 16);
            break;
        }
        default:
            break;
    }
    return 0;
}
