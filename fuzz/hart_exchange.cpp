// The HART master's whole answer path: a request sent on a port whose answers are the fuzzer's
// bytes (chunk by chunk, as reads return them), through the frame check, the retries and the
// answer decoders into the live data; a memory read through haHGSData; a monitor read.

#include <memory>

#include "FuzzSupport.h"
#include "link/HgsFormat.h"
#include "link/clsComm.h"
#include "link/modCOMM.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in({data, size});
    const std::uint8_t op = in.byte();
    const std::uint8_t command = in.byte();
    const std::uint8_t detail = in.byte();

    const std::unique_ptr<ProgramContext> ctx = fuzz::MakeContext();
    constexpr std::int16_t kPort = 5;
    ctx->services().serialPorts.registerPort(
        kPort, [&] { return std::make_unique<fuzz::ScriptedPort>(in, ctx->clock()); });
    QString portText = QStringLiteral("COM5");
    ctx->serial().CommOpen(kPort, portText, QStringLiteral("baud=1200 parity=O data=8 stop=1"));
    ctx->ComPort = kPort;
    clsComm& comm = ctx->comm();
    comm.haInitCommunication(kPort);
    ctx->linkState().AddrMode = (op & 0x10) ? 1 : 2;

    switch (op % 3) {
        case 0:
            comm.haCommand(command);
            comm.haCommand(static_cast<std::int16_t>(detail));  // a second exchange on what is left
            break;
        case 1: {
            std::int32_t address = command | (detail << 8);
            QString value;
            ctx->live().HgsTransfer.HgsElemSize = static_cast<std::int16_t>(1 + detail % 16);
            ctx->live().HgsTransfer.HgsElemCount = static_cast<std::int16_t>(1 + command % 8);
            comm.haHGSData(0, op >> 5, address, value, static_cast<std::int16_t>(detail % 7) - 1);
            break;
        }
        default: {
            std::int16_t count = 0;
            comm.haReceiveMonitor(count);
            break;
        }
    }
    ctx->serial().CommClose(kPort);
    return 0;
}
