#pragma once

#include <QString>
#include <cstdint>

#include "image/ConfigurationReport.h"
#include "image/InfoFormats.h"

// What the information window and its report take from the rest of the program: the full
// read-out, the identity values of the transmitter and of the configuration file last read,
// and the values the report prints. The window reaches them only through here.
class InfoSources {
public:
    virtual ~InfoSources() = default;
    // Reads the connected transmitter's whole configuration and identity into the program.
    // False when the link was lost on the way: some values were then not read.
    virtual bool ReadAllFromDevice() = 0;
    // The identity values as the program holds them now.
    virtual InfoValues live() const = 0;
    // The identity values of the configuration file last read (CfgFileValues).
    virtual InfoValues file() const = 0;
    virtual QString ConfigFileName() const = 0;
    // Resets what the read-out fills, so that a value whose read fails shows as reset.
    virtual void ResetReadValues() = 0;
    // The program values the report prints (all but the window's boxes).
    virtual ReportValues reportValues() const = 0;
    // Hands the values the report stored back on to the program.
    virtual void keepReportResults(const ReportValues& values) = 0;
    virtual ReportTexts reportTexts() const = 0;
};
