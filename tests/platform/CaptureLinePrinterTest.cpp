#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "support/CaptureLinePrinter.h"

using testkit::CaptureLinePrinter;

namespace {

const std::string FF = CaptureLinePrinter::pageBreak().toStdString();

// The lines as standard strings, so that a failure shows them readably.
std::vector<std::string> linesOf(const CaptureLinePrinter& p) {
    std::vector<std::string> out;
    for (const QString& line : p.lines()) out.push_back(line.toStdString());
    return out;
}

std::string blanks(int n) {
    return std::string(n, ' ');
}

TEST(CaptureLinePrinter, PlacesTextAtColumnsAndBreaksLinesOnTabsToTheLeft) {
    CaptureLinePrinter p;
    p.tab(16);
    p.print("Tag");
    p.tab(51);
    p.print("VALUE");
    p.tab(16);  // left of the position: next line
    p.print("Descr");
    p.print("iptor");  // continues behind the text
    p.tab(26);         // exactly at the position: same line
    p.print("x");
    p.tab(1);
    p.print("end");
    EXPECT_EQ(linesOf(p), (std::vector<std::string>{blanks(15) + "Tag" + blanks(32) + "VALUE",
                                                    blanks(15) + "Descriptorx", "end"}));
}

TEST(CaptureLinePrinter, NewLinesAfterTextAndOnEmptyLinesBothCount) {
    CaptureLinePrinter p;
    p.newLine();  // an empty first line
    p.print("a");
    p.newLine();
    p.newLine();  // an empty line between
    p.tab(3);
    p.print("b");
    p.newLine();  // ends "b"; the line after it holds nothing and is not there
    EXPECT_EQ(linesOf(p), (std::vector<std::string>{"", "a", "", "  b"}));
}

TEST(CaptureLinePrinter, BreaksThePageWhenTheNextLineDoesNotFit) {
    CaptureLinePrinter p(3);
    for (const char* text : {"1", "2", "3", "4", "5"}) {
        p.tab(2);
        p.print(text);
    }
    EXPECT_EQ(linesOf(p), (std::vector<std::string>{" 1", " 2", " 3", FF, " 4", " 5"}));

    // Empty lines beyond the bottom start no page of their own; the next text does.
    CaptureLinePrinter q(2);
    q.print("a");
    for (int i = 0; i < 5; ++i) q.newLine();
    EXPECT_EQ(linesOf(q), (std::vector<std::string>{"a", ""}));
    q.print("b");
    EXPECT_EQ(linesOf(q), (std::vector<std::string>{"a", "", FF, "b"}));
}

TEST(CaptureLinePrinter, NewPageStartsAtTheTopOfTheNextPage) {
    CaptureLinePrinter p;
    p.print("one");
    p.newPage();
    p.tab(5);
    p.print("two");
    EXPECT_EQ(linesOf(p), (std::vector<std::string>{"one", FF, "    two"}));
    EXPECT_EQ(p.documents().back().pages.size(), 2);
}

TEST(CaptureLinePrinter, RecordsFontChangesWhereTheyHappen) {
    CaptureLinePrinter p;
    p.setFont("Arial", 8);
    p.newLine();
    p.setFont("Arial", 14, true);
    p.tab(10);
    p.print("Title");
    using F = CaptureLinePrinter::FontChange;
    EXPECT_EQ(p.documents().back().fonts, (QList<F>{{"Arial", 8, false, 1, 0}, {"Arial", 14, true, 1, 1}}));
}

TEST(CaptureLinePrinter, LineStartMovesNewLinesButNotTheColumns) {
    CaptureLinePrinter p;
    p.setLineStart(500, 0);  // 500 twips: three whole columns of the grid
    p.print("ERRORS");
    p.tab(12);
    p.print("0");
    p.newLine();
    p.tab(2);  // left of where the line starts: the line after
    p.print("x");
    EXPECT_EQ(linesOf(p), (std::vector<std::string>{"   ERRORS  0", "", " x"}));
}

TEST(CaptureLinePrinter, EachEndedDocumentIsKeptAndTheNextStartsFresh) {
    CaptureLinePrinter p(2);
    p.print("first");
    p.newLine();
    p.print("page");
    EXPECT_TRUE(p.endDoc());
    p.print("second");
    p.abortDoc();
    p.failEndDoc();
    p.print("third");
    EXPECT_FALSE(p.endDoc());

    using S = CaptureLinePrinter::DocState;
    ASSERT_EQ(p.documents().size(), 3);
    EXPECT_EQ(p.documents()[0].state, S::Ended);
    EXPECT_EQ(p.documents()[0].pages, (QList<QStringList>{{"first", "page"}}));
    EXPECT_EQ(p.documents()[1].state, S::Aborted);
    EXPECT_EQ(p.documents()[2].state, S::Failed);
    EXPECT_EQ(linesOf(p), std::vector<std::string>{"third"});
}

}  // namespace
