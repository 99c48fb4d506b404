#include "platform/QtLinePrinter.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include "platform/LineLayout.h"

namespace platform {

namespace {
constexpr double kTwipsPerInch = 1440.0;

// The width of one column of a font. The reports' columns were laid out for the average
// character width Windows gives a font, which weighs the lower-case letters and the blank by how
// often they occur in English text (Arial 8 pt: 3.53 pt). The average over all of a font's
// glyphs, which Qt reports, is a third wider for the same font (Liberation Sans 8 pt: 4.71 pt)
// and pushes the right-hand columns off the page; with the weighted width every line of a report
// stays where its layout put it, inside the printable area.
double ColumnWidth(const QFontMetricsF& fm) {
    static constexpr int kWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                         56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};
    double sum = 0;
    int weights = 0;
    for (int i = 0; i < 27; ++i) {
        const QChar c = i < 26 ? QChar(u'a' + i) : QChar(u' ');
        sum += kWeights[i] * fm.horizontalAdvance(c);
        weights += kWeights[i];
    }
    return sum / weights;
}
}  // namespace

struct QtLinePrinter::State {
    std::unique_ptr<QPrinter> printer;
    QPainter painter;
    LineLayout layout;
    QFont font;
    int leftTwips = 0;
    int topTwips = 0;
    bool failed = false;  // the document could not be begun or continued

    QFontMetricsF metrics() const { return QFontMetricsF(font, printer.get()); }

    void applyLineStart() {
        layout.setLineStart(leftTwips * printer->logicalDpiX() / kTwipsPerInch,
                            topTwips * printer->logicalDpiY() / kTwipsPerInch);
    }

    void applyFont() {
        const QFontMetricsF fm = metrics();
        layout.setFont(ColumnWidth(fm), fm.lineSpacing());
        if (painter.isActive()) painter.setFont(font);
    }

    // Begins the document on its first output; false when the printer refuses it.
    bool begin() {
        if (failed) return false;
        if (painter.isActive()) return true;
        if (!painter.begin(printer.get())) {
            failed = true;
            return false;
        }
        painter.setFont(font);
        painter.setPen(Qt::black);
        return true;
    }

    // Stops the document begun; a half-written PDF file is removed, as a printer drops the job.
    void drop() {
        printer->abort();
        painter.end();
        if (printer->outputFormat() == QPrinter::PdfFormat && !printer->outputFileName().isEmpty())
            QFile::remove(printer->outputFileName());
    }

    // Ready for the next document, with the font and line start kept.
    void restart() {
        failed = false;
        layout.setPageHeight(printer->height());
        applyLineStart();
        layout.reset();
    }
};

QtLinePrinter::QtLinePrinter(std::unique_ptr<QPrinter> printer) : d_(std::make_unique<State>()) {
    d_->printer = std::move(printer);
    d_->applyFont();
    d_->restart();
}

QtLinePrinter::~QtLinePrinter() {
    // A document left unfinished (a report that stopped on an error) is dropped, not sent half.
    abortDoc();
}

std::unique_ptr<QtLinePrinter> QtLinePrinter::toPdf(const QString& path, const QString& documentName) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(path);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setDocName(documentName);
    return std::make_unique<QtLinePrinter>(std::move(printer));
}

void QtLinePrinter::setFont(const QString& family, double pointSize, bool bold) {
    QFont font(family);
    if (pointSize > 0) font.setPointSizeF(pointSize);
    font.setBold(bold);
    d_->font = font;
    d_->applyFont();
}

void QtLinePrinter::setLineStart(int leftTwips, int topTwips) {
    d_->leftTwips = leftTwips;
    d_->topTwips = topTwips;
    d_->applyLineStart();
}

void QtLinePrinter::tab(int column) {
    d_->layout.tab(column);
}

void QtLinePrinter::print(const QString& text) {
    // An empty text moves nothing, so it must not start a page either.
    if (text.isEmpty() || !d_->begin()) return;
    const QFontMetricsF fm = d_->metrics();
    const LineLayout::Spot spot = d_->layout.place(fm.horizontalAdvance(text));
    if (spot.pageBreak && !d_->printer->newPage()) {
        d_->failed = true;
        return;
    }
    d_->painter.drawText(QPointF(spot.x, spot.y + fm.ascent()), text);
}

void QtLinePrinter::newLine() {
    d_->layout.newLine();
}

void QtLinePrinter::newPage() {
    if (!d_->begin()) return;
    if (!d_->printer->newPage()) {
        d_->failed = true;
        return;
    }
    d_->layout.newPage();
}

bool QtLinePrinter::endDoc() {
    bool ok = !d_->failed;
    if (d_->painter.isActive()) {
        if (d_->failed) {
            d_->drop();
        } else {
            ok = d_->painter.end() && d_->printer->printerState() != QPrinter::Error;
        }
    }
    d_->restart();
    return ok;
}

void QtLinePrinter::abortDoc() {
    if (d_->painter.isActive()) d_->drop();
    d_->restart();
}

}  // namespace platform
