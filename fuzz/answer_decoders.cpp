// Every command's answer decoder: any data bytes stored as the answer of any command, and the
// memory values of a command-151 answer decoded in every format.

#include <QChar>

#include "FuzzSupport.h"
#include "link/LiveDeviceData.h"
#include "link/CommandCatalogue.h"
#include "link/HgsFormat.h"
#include "platform/Ansi.h"

namespace {

const TextCodePage kAnsi{[](QStringView t) { return platform::UnicodeToAnsi(t); },
                         [](std::string_view b) { return platform::AnsiToUnicode(b); }};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in({data, size});
    const int command = in.byte();
    const std::int16_t format = static_cast<std::int16_t>(in.byte() % 7) - 1;  // -1 to 5
    const std::uint8_t elemSize = in.byte();
    const std::uint8_t elemCount = in.byte();
    const std::span<const std::uint8_t> answer = in.rest();

    static LiveDeviceData live;
    StoreAnswerData(command, answer, live);

    // A read request as haHGSData makes it, then the answer stored and decoded.
    HgsTransfer transfer;
    transfer.HgsElemSize = elemSize;
    transfer.HgsElemCount = elemCount;
    if (!PrepareHgsRequest(transfer, 0, 3, 100, QString(), format, u'.', kAnsi)) return 0;
    StoreHgsReadAnswer(transfer, answer);
    QString value;
    FinishHgsRead(transfer, format, value, u',', kAnsi);
    return 0;
}
