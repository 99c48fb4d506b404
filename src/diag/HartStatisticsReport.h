#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "platform/LinePrinter.h"

class ProgramContext;

// The printed HART statistics: one page of fixed English lines, each a label with, where it
// has one, a value at a text column.
struct HartStatisticsLine {
    QString text;
    int column = 0;  // where the value starts; 0: the line has no value column
    QString value;
    bool bold = false;
};

// The report's 52 lines. `field` gives the text a field of the statistics window shows, by the
// field's name ("txtEE_BUSY", "txtErr", "txtOKPros", ...); `date` is today's date as text.
std::vector<HartStatisticsLine> HartStatisticsLines(const QString& date, const QString& serialNoText,
                                                    const std::function<QString(const QString&)>& field);

// Prints the lines as one document: Arial 8 points, lines 500 twips from the left and the first
// 100 twips below the top. A document the printer could not produce is dropped; false then.
bool PrintHartStatistics(platform::LinePrinter& printer, const std::vector<HartStatisticsLine>& lines);
