#include <gtest/gtest.h>
#include <QFile>
#include <QMap>
#include <QRectF>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/QtLinePrinter.h"
#include "support/PdfWords.h"

using platform::QtLinePrinter;

namespace {

using testkit::PdfText;

// Each word's box in points (the words of these tests are unique).
QMap<QString, QRectF> wordBoxes(const QString& path) {
    QMap<QString, QRectF> boxes;
    for (const testkit::PdfWord& word : testkit::PdfWords(path)) boxes.insert(word.text, word.box);
    return boxes;
}

class QtLinePrinterPdf : public testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed; scripts/setup installs it";
        ASSERT_TRUE(dir_.isValid());
    }
    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

TEST_F(QtLinePrinterPdf, ThreeLinesReadBackAtTheirColumns) {
    const QString pdf = path("three.pdf");
    auto printer = QtLinePrinter::toPdf(pdf, "three lines");
    printer->setFont("DejaVu Sans Mono", 10);
    printer->tab(1);
    printer->print("Alpha");
    printer->tab(21);
    printer->print("Beta");
    printer->tab(11);  // left of the position: the next line
    printer->print("Gamma");
    printer->tab(41);
    printer->print("Delta");
    printer->newLine();
    printer->setFont("DejaVu Sans Mono", 10, true);
    printer->print("Epsilon");
    ASSERT_TRUE(printer->endDoc());

    const QStringList lines = PdfText(pdf, "-layout").remove(QChar::FormFeed).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    EXPECT_EQ(lines[0].simplified(), "Alpha Beta");
    EXPECT_EQ(lines[1].simplified(), "Gamma Delta");
    EXPECT_EQ(lines[2].simplified(), "Epsilon");

    // pdftotext's layout only keeps the order of columns; the word boxes show where they are.
    const QMap<QString, QRectF> box = wordBoxes(pdf);
    ASSERT_EQ(box.size(), 5);
    const double column = (box["Beta"].left() - box["Alpha"].left()) / 20;
    EXPECT_NEAR(column, box["Alpha"].width() / 5, 0.01 * column);  // the font's character width
    EXPECT_NEAR(box["Gamma"].left() - box["Alpha"].left(), 10 * column, 0.01 * column);
    EXPECT_NEAR(box["Delta"].left() - box["Alpha"].left(), 40 * column, 0.01 * column);
    EXPECT_NEAR(box["Epsilon"].left(), box["Alpha"].left(), 0.01 * column);
    EXPECT_LT(box["Alpha"].left(), 3 * column);  // column 1 is the margin
    // Lines follow each other at one line's distance.
    EXPECT_NEAR(box["Epsilon"].top() - box["Gamma"].top(), box["Gamma"].top() - box["Alpha"].top(), 0.1);
}

TEST_F(QtLinePrinterPdf, PagesBreakByThemselvesAndOnRequest) {
    const QString pdf = path("pages.pdf");
    auto printer = QtLinePrinter::toPdf(pdf);
    printer->setFont("DejaVu Sans", 12);
    for (int i = 1; i <= 120; ++i) {  // more 12 pt lines than an A4 page holds
        printer->tab(5);
        printer->print(QString("line %1").arg(i));
    }
    printer->newPage();
    printer->print("last");
    ASSERT_TRUE(printer->endDoc());

    QStringList pages = PdfText(pdf, "-layout").split('\f', Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    EXPECT_EQ(pages.takeLast().trimmed(), "last");
    // Every line once, in order, none lost at a break and none below the page's end.
    const QStringList words = pages.join(' ').split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    QStringList numbers;
    for (qsizetype i = 1; i < words.size(); i += 2) numbers << words[i];
    ASSERT_EQ(numbers.size(), 120);
    for (int i = 0; i < 120; ++i) EXPECT_EQ(numbers[i], QString::number(i + 1));
    for (const QRectF& word : wordBoxes(pdf)) EXPECT_LT(word.bottom(), 842);  // A4 in points
}

TEST_F(QtLinePrinterPdf, LinesStartWhereTheyAreToldInTwips) {
    const QString pdf = path("start.pdf");
    auto printer = QtLinePrinter::toPdf(pdf);
    printer->setFont("DejaVu Sans Mono", 10);
    printer->print("Margin");  // at the left edge of the printable area
    printer->newPage();
    printer->setLineStart(720, 1440);  // half an inch in, an inch down
    printer->print("Indented");
    printer->tab(1);  // left of the line start: the next line, at the edge
    printer->print("Edge");
    ASSERT_TRUE(printer->endDoc());

    const QMap<QString, QRectF> box = wordBoxes(pdf);
    ASSERT_EQ(box.size(), 3);
    EXPECT_NEAR(box["Indented"].left() - box["Margin"].left(), 36, 0.5);
    EXPECT_NEAR(box["Indented"].top() - box["Margin"].top(), 72, 0.5);
    EXPECT_NEAR(box["Edge"].left(), box["Margin"].left(), 0.5);
    EXPECT_GT(box["Edge"].top(), box["Indented"].top());
}

TEST_F(QtLinePrinterPdf, ADocumentThatCannotBeWrittenIsNotReportedAsPrinted) {
    auto printer = QtLinePrinter::toPdf(path("no/such/folder/x.pdf"));
    printer->print("lost");
    EXPECT_FALSE(printer->endDoc());
}

TEST_F(QtLinePrinterPdf, AnAbortedDocumentIsNotProduced) {
    const QString pdf = path("aborted.pdf");
    {
        auto printer = QtLinePrinter::toPdf(pdf);
        printer->print("half a report");
        printer->abortDoc();
    }
    EXPECT_FALSE(QFile::exists(pdf) && PdfText(pdf, "-raw").contains("half"));
    {
        // Dropped unfinished: the same.
        auto printer = QtLinePrinter::toPdf(pdf);
        printer->print("half again");
    }
    EXPECT_FALSE(QFile::exists(pdf) && PdfText(pdf, "-raw").contains("half"));
}

}  // namespace
