#pragma once

#include <QString>

// The program's own version, set by the build. The splash shows it and the transmitter's event
// log records it when Fervelo connects.
class TProjectRCVersion {
public:
    // False, with an empty text, when the build gave no version.
    bool GetProductVersion(QString& text) const;
};

// The product version, or an empty text when there is none.
QString ProductVersionText();
