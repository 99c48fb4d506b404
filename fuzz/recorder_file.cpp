// Recorder files: any bytes as a recorder file. The reader ends in one of its run-time errors or
// reads the file; what it read, written out again, must read back.

#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "common/RuntimeError.h"
#include "monitor/RecorderFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::unique_ptr<SampleStore> store = std::make_unique<SampleStore>();
    RecorderFileContents contents;
    try {
        contents = ReadRecorderFile(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    } catch (const RuntimeError&) {
        return 0;
    }
    PutRecorderRows(contents.rows, *store);
    try {
        ReadRecorderFile(RecorderFileBytes(contents.header, *store));
    } catch (const RuntimeError&) {
        std::abort();  // a file we write must read back
    }
    return 0;
}
