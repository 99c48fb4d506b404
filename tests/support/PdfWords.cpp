/*
 * Runs pdftotext and picks the words and their boxes out of its markup with a regular expression.
 */
#include "support/PdfWords.h"

#include <QProcess>
#include <QRegularExpression>

namespace testkit {

QString PdfText(const QString& path, const QString& option) {
    QProcess pdftotext;
    pdftotext.start("pdftotext", {option, path, "-"});
    // Failing to start, running past 30 seconds and a nonzero exit code all give an empty text.
    if (!pdftotext.waitForFinished(30000) || pdftotext.exitCode() != 0) return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

std::vector<PdfWord> PdfWords(const QString& path) {
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<PdfWord> words;
    // Piece 0 is what precedes the first page, so a piece's index equals its page number. Empty
    // text leaves only piece 0 and so no words.
    const QStringList pages = PdfText(path, "-bbox").split("<page ");
    for (qsizetype page = 1; page < pages.size(); ++page)
        for (const auto& m : word.globalMatch(pages[page]))
            words.push_back({QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                    QPointF(m.captured(3).toDouble(), m.captured(4).toDouble())),
                             m.captured(5), int(page)});
    return words;
}

}  // namespace testkit
