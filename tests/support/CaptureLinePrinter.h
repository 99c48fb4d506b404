#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/LineLayout.h"
#include "platform/LinePrinter.h"

namespace testkit {

// The line printer for tests: what a report prints, as text. Every character is one column
// (a fixed-pitch grid whatever the font), each text stands at its column padded with blanks,
// and a page holds `linesPerPage` lines. Line breaks and page breaks follow the same rules as
// on paper; font changes are recorded with the place where they happened.
class CaptureLinePrinter : public platform::LinePrinter {
  public:
    // The grid's size for the line start: 10 columns and 6 lines to the inch.
    static constexpr int kTwipsPerColumn = 144;
    static constexpr int kTwipsPerLine = 240;
    // The line that stands between two pages in lines().
    static QString pageBreak() { return QStringLiteral("\f"); }

    struct FontChange {
        QString family;
        double pointSize = 0;
        bool bold = false;
        int page = 1;  // where the next text goes: page from 1, line from 0
        int line = 0;
        bool operator==(const FontChange&) const = default;
    };
    enum class DocState { Open, Ended, Aborted, Failed };
    struct Document {
        QList<QStringList> pages;
        QList<FontChange> fonts;
        DocState state = DocState::Open;
    };

    explicit CaptureLinePrinter(int linesPerPage = 80);

    // endDoc answers false from now on (a printer that fails).
    void failEndDoc(bool fail = true) { failEndDoc_ = fail; }

    // Every document begun, in order; the last one may still be open.
    const QList<Document>& documents() const { return documents_; }
    // The last document's lines, with pageBreak() between pages; empty when none was begun.
    QStringList lines() const;
    QString text() const { return lines().join(QLatin1Char('\n')); }

    void setFont(const QString& family, double pointSize, bool bold = false) override;
    void setLineStart(int leftTwips, int topTwips) override;
    void tab(int column) override;
    void print(const QString& text) override;
    void newLine() override;
    void newPage() override;
    bool endDoc() override;
    void abortDoc() override;

  private:
    Document& current();
    // Makes a line exist, so that an empty line shows.
    void touch(int page, int line);
    // Makes the line at the position exist.
    void endLine();
    // Ends the open document in `state`.
    void finish(DocState state);

    int linesPerPage_;
    bool failEndDoc_ = false;
    platform::LineLayout layout_;
    QList<Document> documents_;
};

// A printer that hands everything to a capture the test keeps, for a seam that takes the
// printer it is given.
class ForwardingPrinter : public platform::LinePrinter {
  public:
    explicit ForwardingPrinter(CaptureLinePrinter& to) : to_(to) {}
    void setFont(const QString& f, double s, bool b) override { to_.setFont(f, s, b); }
    void setLineStart(int l, int t) override { to_.setLineStart(l, t); }
    void tab(int c) override { to_.tab(c); }
    void print(const QString& t) override { to_.print(t); }
    void newLine() override { to_.newLine(); }
    void newPage() override { to_.newPage(); }
    bool endDoc() override { return to_.endDoc(); }
    void abortDoc() override { to_.abortDoc(); }

  private:
    CaptureLinePrinter& to_;
};

}  // namespace testkit
