#pragma once

// The independent tools the boot-loader client is checked against: srec_cat (SRecord) makes
// the HEX files and reads them into a flash image of its own; stm32flash talks to a boot loader.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// Runs `program` with `arguments`; its standard output and error together, and whether it ended
// with status 0 within `timeoutMs`.
inline bool RunTool(const QString& program, const QStringList& arguments, QByteArray* output = nullptr,
                    int timeoutMs = 60000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    const bool ended = p.waitForFinished(timeoutMs);
    if (output) *output = p.readAll();
    return ended && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// srec_cat's reading of an Intel HEX file as the 512 KiB image of 0x08000000 to 0x0807FFFF:
// what lies outside is cut off, holes are 0xFF.
inline std::vector<std::uint8_t> SrecImage(const QString& hexPath, const QString& binPath) {
    const bool ok =
        RunTool("srec_cat", {hexPath, "-intel", "-crop", "0x08000000", "0x08080000", "-fill", "0xFF",
                             "0x08000000", "0x08080000", "-offset", "-0x08000000", "-o", binPath, "-binary"});
    if (!ok) return {};
    QFile f(binPath);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = f.readAll();
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace testkit
