/*
 * Turns printer calls into plain text by asking one layout object where each text lands and
 * writing it into a page grid at that spot. Printing, tabbing or setting a font begins a document
 * when none is open. Ending or aborting closes it and resets the layout, so the next such call
 * starts a new one at the layout's start.
 */
#include "support/CaptureLinePrinter.h"

namespace testkit {

CaptureLinePrinter::CaptureLinePrinter(int linesPerPage) : linesPerPage_(linesPerPage) {
    layout_.setPageHeight(linesPerPage);
    // With a font of one by one, the layout's x and y can be read directly as column and line.
    layout_.setFont(1, 1);
    layout_.reset();
}

// Call this before reading the layout's position, because beginning a document resets it.
CaptureLinePrinter::Document& CaptureLinePrinter::current() {
    if (documents_.isEmpty() || documents_.back().state != DocState::Open) {
        documents_.append(Document{});
        layout_.reset();
    }
    return documents_.back();
}

void CaptureLinePrinter::touch(int page, int line) {
    if (line >= linesPerPage_) return;  // an empty line below the page's end is not printed
    Document& doc = current();
    while (doc.pages.size() < page) doc.pages.append(QStringList{});
    QStringList& lines = doc.pages[page - 1];
    while (lines.size() <= line) lines.append(QString{});
}

void CaptureLinePrinter::finish(DocState state) {
    if (!documents_.isEmpty() && documents_.back().state == DocState::Open) documents_.back().state = state;
    layout_.reset();
}

QStringList CaptureLinePrinter::lines() const {
    QStringList out;
    if (documents_.isEmpty()) return out;
    const QList<QStringList>& pages = documents_.back().pages;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) out << pageBreak();
        out << pages[i];
    }
    return out;
}

void CaptureLinePrinter::setFont(const QString& family, double pointSize, bool bold) {
    Document& doc = current();
    // The layout is not told of the font, so a larger size shifts no column.
    doc.fonts.append(FontChange{family, pointSize, bold, layout_.page(), static_cast<int>(layout_.y())});
}

void CaptureLinePrinter::setLineStart(int leftTwips, int topTwips) {
    // Whole-number division drops the remainder: 800 twips give column 5.
    layout_.setLineStart(leftTwips / kTwipsPerColumn, topTwips / kTwipsPerLine);
}

void CaptureLinePrinter::endLine() {
    current();
    touch(layout_.page(), static_cast<int>(layout_.y()));
}

void CaptureLinePrinter::tab(int column) {
    current();
    const int page = layout_.page();
    const int line = static_cast<int>(layout_.y());
    layout_.tab(column);
    // A tab that went on to the next line has ended this one.
    if (static_cast<int>(layout_.y()) != line) touch(page, line);
}

void CaptureLinePrinter::print(const QString& text) {
    if (text.isEmpty()) return;
    current();
    const platform::LineLayout::Spot spot = layout_.place(text.size());
    const int row = static_cast<int>(spot.y);
    touch(layout_.page(), row);
    if (row >= linesPerPage_) return;  // only a line start below the page's end gets here
    QString& line = documents_.back().pages[layout_.page() - 1][row];
    const int column = static_cast<int>(spot.x);
    // Overwrites in place: "XY" at column 2 turns "abcdef" into "abXYef", and at column 5 it turns
    // "abc" into "abc  XY".
    line = line.left(column).leftJustified(column, QLatin1Char(' ')) + text + line.mid(column + text.size());
}

void CaptureLinePrinter::newLine() {
    endLine();
    layout_.newLine();
}

void CaptureLinePrinter::newPage() {
    Document& doc = current();
    layout_.newPage();
    while (doc.pages.size() < layout_.page()) doc.pages.append(QStringList{});
}

bool CaptureLinePrinter::endDoc() {
    const bool ok = !failEndDoc_;
    // Ending with nothing printed still records a document, one without pages.
    current();
    finish(ok ? DocState::Ended : DocState::Failed);
    return ok;
}

void CaptureLinePrinter::abortDoc() {
    finish(DocState::Aborted);
}

}  // namespace testkit
