#pragma once

#include <QRectF>
#include <QString>
#include <vector>

namespace testkit {

// A word of a PDF as pdftotext finds it, with its box in points from its page's top left.
struct PdfWord {
    QRectF box;
    QString text;
    int page = 1;
};

// What pdftotext (poppler-utils) makes of the PDF at `path` with `option` ("-layout", "-bbox");
// empty when it cannot.
QString PdfText(const QString& path, const QString& option);
// Every word of the PDF with its box, in the order pdftotext reads them.
std::vector<PdfWord> PdfWords(const QString& path);

}  // namespace testkit
