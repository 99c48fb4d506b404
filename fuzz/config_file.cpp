// Configuration files: any bytes as the file the reader reads key by key. The reader ends in
// one of its run-time errors or reads the file; nothing else may happen.

#include <memory>

#include "FuzzSupport.h"
#include "common/RuntimeError.h"
#include "image/ConfigFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<ProgramContext> ctx = fuzz::MakeContext();
    const QString path = fuzz::ScratchFolder() + QStringLiteral("/fuzz.cfg");
    fuzz::WriteFile(path, QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    ctx->image().ConfigFileName = path;
    try {
        ReadConfigFile(*ctx);
    } catch (const RuntimeError&) {
    }
    return 0;
}
