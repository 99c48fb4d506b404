#pragma once

// What the benchmarks over a pseudo-terminal share: the nk-sim program answering at 1200 baud,
// and a program context connected to it with long frames, in real time.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QString>
#include <chrono>
#include <string>

#include "link/clsComm.h"
#include "link/modCOMM.h"
#include "program/ProgramContext.h"
#include "sim/NkSimProcess.h"

namespace bench {

inline double WallMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// nk-sim of this build answering at 1200 baud, linked as port `port` in `dataFolder`.
inline bool StartNkSim(sim::NkSimProcess& nkSim, const QString& dataFolder, int port) {
    return nkSim.start({"--pacing", "--turnaround", "0", "--data-folder", dataFolder.toStdString(), "--port",
                        std::to_string(port)});
}

inline std::string NkSimProgram() {
    return (QCoreApplication::applicationDirPath() + "/nk-sim").toStdString();
}

// Services on the system clock for a data folder.
inline platform::Services RealTimeServices(const QString& dataFolder) {
    platform::Services s;
    s.dataFolder = dataFolder;
    s.clock = std::make_unique<platform::SystemClock>();
    s.dialogs = std::make_unique<platform::QtDialogs>();
    s.serialPorts.setDataFolder(dataFolder.toStdString());
    return s;
}

// Opens the port and identifies the transmitter with command 0, then addresses it with long
// frames; what failed, or nothing.
inline const char* Connect(ProgramContext& ctx, std::int16_t port) {
    QString portText = QString("COM%1").arg(port);
    if (ctx.serial().CommOpen(port, portText, "baud=1200 parity=O data=8 stop=1") != 0)
        return "the port did not open";
    ctx.ComPort = port;
    clsComm& comm = ctx.comm();
    comm.haInitCommunication(port);
    ctx.linkState().AddrMode = 1;
    if (comm.haCommand(0) != 0) return "no identification";
    ctx.linkState().AddrMode = 2;
    return nullptr;
}

// The benchmark program: an offscreen application around the benchmarks.
inline int Main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
