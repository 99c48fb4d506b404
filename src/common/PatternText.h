#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

// A number in a digit pattern of the windows' read-outs: "0", or "0." followed by required
// digits "0" and then optional digits "#" ("0.00", "0.0######", "0.###"). The value is rounded
// to the pattern's last place; the optional digits drop their trailing zeros, and the separator
// stays even when no digit follows it ("0.#" gives "50." for 50). A value that rounds to zero
// has no sign. NaN and the infinities read "NaN", "Inf" and "-Inf".
QString PatternText(double value, QStringView pattern, QChar decimalSeparator);
