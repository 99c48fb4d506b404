#pragma once

namespace platform {

// Where the next text of a line printer goes, in the units of its device. The printer on
// paper and the capture for tests both keep their position here, so they break lines and
// pages alike. Lengths come from the device: the current font's column width (its average
// character width as Windows weighs it) and line height, the page's usable height and where lines start.
class LineLayout {
public:
    struct Spot {
        double x = 0;
        double y = 0;
        bool pageBreak = false;  // a new page had to be started before this text
    };

    // A new document: first page, first line.
    void reset();
    void setPageHeight(double height) { pageHeight_ = height; }
    // Where each new line starts and how far below the page's top the first line lies.
    void setLineStart(double x, double top);
    void setFont(double columnWidth, double lineHeight);

    // Moves to `column` (1 = left edge); a column left of the position continues on the next line.
    void tab(int column);
    // Places text `width` wide at the position and moves behind it. A line that no longer fits
    // on the page goes to the top of a new one, unless it is already the page's first line.
    Spot place(double width);
    void newLine();
    void newPage();

    double x() const { return x_; }
    double y() const { return y_; }
    double top() const { return top_; }
    int page() const { return page_; }

private:
    double pageHeight_ = 0;
    double lineStartX_ = 0;
    double top_ = 0;
    double columnWidth_ = 1;
    double lineHeight_ = 1;
    double x_ = 0;
    double y_ = 0;
    int page_ = 1;
};

}  // namespace platform
