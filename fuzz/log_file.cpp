// Log files (*.qzf): any bytes as a file opened from the log page, parsed into rows, simulated
// into a CALC item, then exported as data lines and as the laboratory sample table. Refused headers, skipped frames and odd
// sample texts are fine; nothing else may happen.

#include <QFile>
#include <memory>

#include "FuzzSupport.h"
#include "logreader/device/SpecialFunctions.h"
#include "logreader/log/HeadlessLogPage.h"
#include "logreader/log/LogFile.h"
#include "logreader/log/TextExport.h"
#include "platform/Services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::ScratchFolder() + "/fuzz.qzf";
    fuzz::WriteFile(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    platform::Services services;
    services.clock = std::make_unique<platform::VirtualClock>();
    services.dialogs = std::make_unique<OneFileDialogs>(path);
    HeadlessLogPage page(4096);
    LogFile file(page, services);
    file.OpenLogFile();
    while (file.Parsing()) file.ParseStep();
    RecalculateCalcItem(page.Records(), page.Decoding(), {1.0f, 2.0f, 0.0f, 0.5f, 3.0f}, kFirstCalcItem);
    TextExport exporter(page, services);
    exporter.ExportText(kExportDataAndEvents);
    exporter.ExportText(kExportSamples);
    return 0;
}
