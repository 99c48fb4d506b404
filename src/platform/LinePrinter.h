#pragma once

#include <QString>

namespace platform {

// The printer as the reports use it: a line printer. Text is placed at character columns of
// the current font; a column left of the current print position continues on the next line;
// pages break by themselves when a line no longer fits.
class LinePrinter {
public:
    virtual ~LinePrinter() = default;

    virtual void setFont(const QString& family, double pointSize, bool bold = false) = 0;
    // Where each new line starts, in twips (1/1440 inch) from the left edge of the printable
    // area, and how far below the top of the printable area a page's first line starts.
    // Columns stay counted from the left edge. Both 0 until set.
    virtual void setLineStart(int leftTwips, int topTwips) = 0;
    // Moves to `column` (1 = left margin) of the current font; left of the position: next line.
    virtual void tab(int column) = 0;
    // Prints at the current position and moves behind the text.
    virtual void print(const QString& text) = 0;
    // Ends the current line (an empty print).
    virtual void newLine() = 0;
    virtual void newPage() = 0;
    // Finishes the document; false when it could not be produced.
    virtual bool endDoc() = 0;
    // Drops the document without producing it.
    virtual void abortDoc() = 0;
};

}  // namespace platform
