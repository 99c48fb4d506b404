// Fervelo's command line: any bytes as its arguments (separated by NUL bytes), taken over into
// the settings file and read back. The file then holds no other key than the port and the
// connection, and those must be the ones the program took.

#include <QFile>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "logreader/program/FerveloSettings.h"
#include "logreader/program/StartArguments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words{"fervelo"};
    words.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += static_cast<char>(data[i]);
    }
    std::vector<const char*> argv;
    for (const std::string& w : words) argv.push_back(w.c_str());
    const StartArguments args = StartArguments::FromArgv(static_cast<int>(argv.size()), argv.data());

    FerveloSettings settings;
    settings.IniPath = fuzz::ScratchFolder() + "/Fervelo.ini";
    fuzz::WriteFile(settings.IniPath, "[Settings]\r\n");
    DiagramItemSettings items;
    LoadSettings(args, settings, items);
    if (settings.PortIndex < 0 || settings.PortIndex > 255) std::abort();
    // The arguments reach only the port's and the connection's line: no line, no key of their
    // own choosing.
    QFile written(settings.IniPath);
    if (!written.open(QIODevice::ReadOnly)) std::abort();
    for (const QByteArray& line : written.readAll().split('\n')) {
        if (!line.isEmpty() && line != "[Settings]\r" && !line.startsWith("Port=") &&
            !line.startsWith("Connection="))
            std::abort();
    }

    FerveloSettings again;
    again.IniPath = settings.IniPath;
    DiagramItemSettings againItems;
    LoadSettings(StartArguments::FromArgv(1, argv.data()), again, againItems);
    if (again.PortIndex != settings.PortIndex || again.UseUsb != settings.UseUsb) std::abort();
    return 0;
}
