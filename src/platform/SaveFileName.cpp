#include "platform/SaveFileName.h"

#include <QRegularExpression>
#include <QStringList>

namespace platform {

QString FilterExtension(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(u'(');
    const qsizetype close = filter.lastIndexOf(u')');
    const QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    static const QRegularExpression kNamed(QStringLiteral("^\\*\\.([^*?\\[\\]./]+)$"));
    for (const QString& pattern : patterns.split(u' ', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = kNamed.match(pattern);
        if (m.hasMatch()) return m.captured(1);
    }
    return {};
}

QString FirstFilter(const QString& filters) {
    return filters.section(QStringLiteral(";;"), 0, 0);
}

QString WithFilterExtension(const QString& path, const QString& filter) {
    const QString name = path.section(u'/', -1);
    // A leading dot makes a hidden name, not an extension.
    if (name.trimmed().isEmpty() || name.lastIndexOf(u'.') > 0) return path;
    const QString extension = FilterExtension(filter);
    return extension.isEmpty() ? path : path + u'.' + extension;
}

}  // namespace platform
