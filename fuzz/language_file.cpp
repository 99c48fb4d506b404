// Language files: any bytes as the records "number,text" of a language file.

#include <QByteArray>
#include <memory>

#include "link/LanguageTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto table = std::make_unique<LanguageTable>();
    ReadLanguageRecords(*table,
                        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    return 0;
}
