#pragma once

#include <QString>
#include <memory>

#include "platform/LinePrinter.h"

class QPrinter;

namespace platform {

// The line printer on a QPrinter (a real printer or a PDF file), drawn with QPainter.
class QtLinePrinter : public LinePrinter {
public:
    explicit QtLinePrinter(std::unique_ptr<QPrinter> printer);
    ~QtLinePrinter() override;
    // A printer that writes a PDF file.
    static std::unique_ptr<QtLinePrinter> toPdf(const QString& path, const QString& documentName = {});

    void setFont(const QString& family, double pointSize, bool bold = false) override;
    void setLineStart(int leftTwips, int topTwips) override;
    void tab(int column) override;
    void print(const QString& text) override;
    void newLine() override;
    void newPage() override;
    bool endDoc() override;
    void abortDoc() override;

private:
    struct State;
    std::unique_ptr<State> d_;
};

}  // namespace platform
