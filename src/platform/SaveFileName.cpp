#include "platform/SaveFileName.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace platform {

namespace {

// The extensions that `filter`'s patterns name ("*.qzf *.QZF" gives "qzf" and "QZF").
QStringList FilterExtensions(const QString& filter) {
    const qsizetype open = filter.lastIndexOf(u'(');
    const qsizetype close = filter.lastIndexOf(u')');
    const QString patterns = open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : filter;
    static const QRegularExpression kNamed(QStringLiteral("^\\*\\.([^*?\\[\\]./]+)$"));
    QStringList extensions;
    for (const QString& pattern : patterns.split(u' ', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = kNamed.match(pattern);
        if (m.hasMatch()) extensions << m.captured(1);
    }
    return extensions;
}

}  // namespace

QString FilterExtension(const QString& filter) {
    return FilterExtensions(filter).value(0);
}

QString FirstFilter(const QString& filters) {
    return filters.section(QStringLiteral(";;"), 0, 0);
}

QString WithFilterExtension(const QString& path, const QString& filter) {
    const QString name = path.section(u'/', -1);
    if (name.trimmed().isEmpty()) return path;
    const QStringList extensions = FilterExtensions(filter);
    if (extensions.isEmpty()) return path;
    // The filter lists a file by its ending, whatever case it is typed in: "sys1.CFG" stays,
    // "line 2.5m" and "sys1.old" get the extension.
    for (const QString& extension : extensions)
        if (name.size() > extension.size() + 1 && name.endsWith(u'.' + extension, Qt::CaseInsensitive))
            return path;
    return path + u'.' + extensions.first();
}

void SaveFileDialog::accept() {
    // The name the file gets is the one the dialog asks about replacing: the dialog's own suffix
    // rule adds none to a name that holds a dot.
    const QStringList files = selectedFiles();
    if (files.size() == 1 && !QFileInfo(files.first()).isDir()) {
        const QString named = WithFilterExtension(files.first(), selectedNameFilter());
        if (named != files.first()) selectFile(named);
    }
    QFileDialog::accept();
}

}  // namespace platform
