// Number texts from files and fields: the leading number, the whole text as a number, the
// rounding into the integer types, and a single's text read back to the same single.

#include <QString>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "common/NumberText.h"

namespace {

template <typename F>
void Guarded(F f) {
    try {
        f();
    } catch (const RuntimeError& e) {
        if (e.number() != RuntimeError::Overflow && e.number() != RuntimeError::TypeMismatch) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Guarded([&] { RoundToInteger<std::int16_t>(LeadingNumber(text, u".,")); });
    Guarded([&] { RoundToInteger<std::uint8_t>(LeadingNumber(text)); });
    Guarded([&] { RoundToInteger<std::int32_t>(ParseNumber(text, u".,")); });
    Guarded([&] { ParseSingle(text, u","); });

    // A single's text reads back as that single (seven digits are not always enough for the
    // last bit, so only within a relative 1e-6).
    if (size >= sizeof(float)) {
        float value;
        std::memcpy(&value, data, sizeof value);
        for (const QChar separator : {QChar(u'.'), QChar(u',')}) {
            const QString t = SingleText(value, separator);
            if (!std::isfinite(value)) continue;
            const float back = ParseSingle(t, QString(separator));
            if (std::fabs(back - value) > std::fabs(value) * 1e-6f) std::abort();
        }
    }
    return 0;
}
