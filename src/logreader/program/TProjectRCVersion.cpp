/*
 * Hands out the version text that the build passes in as the FERVELO_VERSION macro, which must be
 * a string literal.
 */
#include "logreader/program/TProjectRCVersion.h"

#ifndef FERVELO_VERSION
#define FERVELO_VERSION ""
#endif

bool TProjectRCVersion::GetProductVersion(QString& text) const {
    text = QStringLiteral(FERVELO_VERSION);
    return !text.isEmpty();
}

QString ProductVersionText() {
    QString text;
    TProjectRCVersion().GetProductVersion(text);
    return text;
}
