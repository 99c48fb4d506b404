/*
 * Turns a recorder header and the samples of the store into the bytes of a log file and back
 * again. Writing and reading are two field lists in the same order: Writer collects typed fields
 * into lines, Reader hands the fields back one by one, so a field added, dropped or moved on one
 * side needs the same change on the other. ReadRecorderFile fills a separate RecorderFileContents,
 * so an error halfway leaves the store as it was; PutRecorderRows copies the finished rows into it
 * afterwards.
 */
#include "monitor/RecorderFile.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "common/InputFields.h"
#include "common/NumberText.h"
#include "common/OleDate.h"
#include "common/RuntimeError.h"
#include "platform/Ansi.h"

namespace {

constexpr int kInputPastEnd = 62;

// The line of column names; the last name has no column.
const char* const kColumns[] = {"Mno", "L1Value", "L1_mA",  "L2Value", "L2_mA", "SenTemp", "EleTemp", "DI1",
                                "DI2", "DI3",     "DO1",    "DO2",     "DO3",   "RspInx",  "Date",    "sec./meas"};

// Blanks at both ends go, as the Windows program trimmed its texts.
QString TrimBlanks(const QString& text) {
    // Only the space character goes; tabs and other white space stay, unlike with trimmed(). For a
    // text of nothing but blanks the first loop runs up to the end, the second stops at once and
    // the result is empty.
    qsizetype from = 0, to = text.size();
    while (from < to && text[from] == ' ') ++from;
    while (to > from && text[to - 1] == ' ') --to;
    return text.mid(from, to - from);
}

// Fields gather in line_ and reach out_ as ANSI bytes only in endLine(), so bytes() lacks a line
// that has not been ended.
class Writer {
public:
    void text(const QString& value) {
        // Texts are the only fields with free content, and a quote or line break inside one would
        // upset the field borders. The change is not undone on reading: 5" comes back as 5', and a
        // CR LF pair as two blanks.
        QString safe = value;
        safe.replace('"', '\'');
        safe.replace('\r', ' ');
        safe.replace('\n', ' ');
        field('"' + safe + '"');
    }
    void integer(long long value) { field(IntegerText(value)); }
    // The point is passed explicitly because a decimal comma would split one number into two
    // fields.
    void single(float value) { field(SingleText(value, '.')); }
    void stamp(double value) { field(RecorderStampText(value)); }
    void endLine() {
        line_ += "\r\n";
        out_ += platform::UnicodeToAnsiBytes(line_);
        line_.clear();
    }
    // A labelled line of the header.
    template <class F>
    void labelled(const char* label, F&& value) {
        // Each labelled line is exactly two fields, such as "Tag: ","X1", which is what the
        // reader's own labelled step counts on. The callback must therefore write one field and no
        // line end.
        text(label);
        value();
        endLine();
    }
    QByteArray bytes() const { return out_; }

private:
    void field(const QString& f) {
        // An empty line_ means that this is the line's first field. An empty text still adds its
        // two quotes, so the comma after it is not lost.
        if (!line_.isEmpty()) line_ += ',';
        line_ += f;
    }
    QString line_;
    QByteArray out_;
};

// The position in the fields is the only state, and every read or skip moves it on. One call too
// many or too few shifts all values after it.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : fields_(platform::AnsiToUnicode(bytes)) {}

    QString text() {
        // All the reading methods and skip() fetch their fields here, so a file cut short raises
        // the error at the first field it lacks instead of yielding empty texts or zeros.
        if (fields_.exhausted()) throw RuntimeError(kInputPastEnd, "Input past end of file");
        return fields_.next();
    }
    void skip(int count = 1) {
        for (int i = 0; i < count; ++i) text();
    }
    double number() { return ParseNumber(text(), u"."); }
    std::int16_t integer() { return RoundToInteger<std::int16_t>(number()); }
    std::uint8_t byte() {
        // The range is tested on the wider int, because a direct narrowing would turn 256 into 0
        // without notice.
        const int v = RoundToInteger<int>(number());
        if (v < 0 || v > 255) throw RuntimeError(RuntimeError::Overflow);
        return std::uint8_t(v);
    }
    float single() {
        const QString t = text().trimmed();
        // What the writer writes for the values that are no number.
        if (t == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (t == "Inf") return std::numeric_limits<float>::infinity();
        if (t == "-Inf") return -std::numeric_limits<float>::infinity();
        return ParseSingle(t, u".");
    }
    double stamp() {
        const QString t = text();
        // The length is tested as well, since a lone number sign both starts and ends with one.
        // Two signs with nothing between them pass here and fail below as an invalid date.
        if (t.size() < 2 || !t.startsWith('#') || !t.endsWith('#')) throw RuntimeError(RuntimeError::TypeMismatch);
        const QString inner = t.mid(1, t.size() - 2).trimmed();
        const qsizetype blank = inner.indexOf(' ');
        const QString datePart = blank < 0 ? inner : inner.left(blank);
        const QString timePart = blank < 0 ? QString() : inner.mid(blank + 1).trimmed();
        // A stamp without a date part is a time on the zero date.
        const bool timeOnly = blank < 0 && inner.contains(':');
        // A date alone means midnight, the form RecorderStampText writes for it. A time alone,
        // such as #08:15:00#, lands on 1899-12-30, day 0 of OLE dates, and so gives 0.34375.
        const QDate date = timeOnly ? QDate(1899, 12, 30) : QDate::fromString(datePart, "yyyy-MM-dd");
        const QTime time = timeOnly            ? QTime::fromString(inner, "HH:mm:ss")
                           : timePart.isEmpty() ? QTime(0, 0)
                                                : QTime::fromString(timePart, "HH:mm:ss");
        // fromString() reports text that does not match by an invalid date or time, not by an
        // exception, so a month 13 or an hour 25 is caught here.
        if (!date.isValid() || !time.isValid()) throw RuntimeError(RuntimeError::TypeMismatch);
        return OleDateOf(QDateTime(date, time));
    }
    bool atEnd() { return fields_.atEnd(); }

private:
    InputFields fields_;
};

}  // namespace

QString RecorderStampText(double oleDate) {
    // Reduced to whole seconds before the midnight test, so the test and both printed parts see
    // the same value. A stamp of 0 gives #1899-12-30#, which reads back as 0.
    const QDateTime t = WholeSecond(DateTimeOfOleDate(oleDate));
    const QString date = t.date().toString("yyyy-MM-dd");
    if (t.time() == QTime(0, 0)) return '#' + date + '#';
    return '#' + date + ' ' + t.time().toString("HH:mm:ss") + '#';
}

QByteArray RecorderFileBytes(const RecorderFileHeader& h, const SampleStore& store) {
    Writer w;
    // These five texts lose their outer blanks in the file; the unit texts and recipe names below
    // are written as they stand.
    w.labelled("Tag: ", [&] { w.text(TrimBlanks(h.Tag)); });
    w.labelled("Description: ", [&] { w.text(TrimBlanks(h.Descriptor)); });
    w.labelled("Message: ", [&] { w.text(TrimBlanks(h.Message)); });
    w.labelled("Type: ", [&] { w.text(TrimBlanks(h.ModelCode)); });
    w.labelled("Sno: ", [&] { w.text(TrimBlanks(h.SerialNoText)); });
    w.labelled("sec/meas: ", [&] { w.integer(h.SampleIntervalSecs); });
    w.labelled("TempUnit: ", [&] { w.text(h.TempUnitText); });
    w.labelled("Loop2: ", [&] { w.text("-"); });
    w.labelled("LRV2: ", [&] { w.single(h.LowerRangeValue2); });
    w.labelled("URV2: ", [&] { w.single(h.UpperRangeValue2); });
    w.labelled("UnitLoop2: ", [&] { w.text(h.Units2Text); });
    w.labelled("Offset2: ", [&] { w.single(h.Offset2); });
    w.labelled("Gain2: ", [&] { w.single(h.Gain2); });
    w.labelled("TransferFunctionCode2: ", [&] { w.integer(h.TransferFunctionCode2); });
    w.labelled("CalibCurvePoints2: ", [&] { w.integer(h.CalibCurvePoints2); });
    // A separator line holds this one field without a label, and the reader skips exactly one
    // field for it.
    w.text("-");
    w.endLine();
    for (int r = 1; r <= 4; ++r) {
        const RecorderRecipe& recipe = h.Recipes[std::size_t(r - 1)];
        // The number is for people only: the reader skips it and assigns the blocks to recipes by
        // their position.
        w.labelled("Loop1-Recipe No: ", [&] { w.integer(r); });
        w.labelled("RecipeName: ", [&] { w.text(recipe.RecipeName); });
        w.labelled("LRV: ", [&] { w.single(recipe.LRV); });
        w.labelled("URV: ", [&] { w.single(recipe.URV); });
        w.labelled("UnitLoop: ", [&] { w.integer(recipe.UnitLoop); });
        w.labelled("Offset: ", [&] { w.single(recipe.Offset); });
        w.labelled("Gain: ", [&] { w.single(recipe.Gain); });
        w.labelled("TransferFunctionCode: ", [&] { w.integer(recipe.TransferFunctionCode); });
        w.labelled("CalibCurvePoints : ", [&] { w.integer(recipe.CalibCurvePoints); });
        w.text("-");
        w.endLine();
    }
    for (const char* column : kColumns) w.text(column);
    w.endLine();

    // The lower bound makes slot 0 a row in any case, even when RecLastIndex is negative.
    const int last = std::clamp(store.RecLastIndex, 0, SampleStore::kLastRecorded);
    const RecSamples& s = store.RecSamples;
    for (int i = 0; i <= last; ++i) {
        const auto at = std::size_t(i);
        w.integer(i);
        // This order, with the state bytes and the stamp after it, must match kColumns and the
        // reading loop in ReadRecorderFile.
        for (float v : {s.L1Value[at], s.L1_mA[at], s.L2Value[at], s.L2_mA[at], s.SenTemp[at], s.EleTemp[at]})
            w.single(v);
        for (std::uint8_t b : {s.DI1[at], s.DI2[at], s.DI3[at], s.DO1[at], s.DO2[at], s.DO3[at], s.RspInx[at]})
            w.integer(b);
        w.stamp(store.RecTime[at]);
        w.endLine();
    }
    return w.bytes();
}

RecorderFileContents ReadRecorderFile(const QByteArray& bytes) {
    Reader in(bytes);
    RecorderFileContents c;
    RecorderFileHeader& h = c.header;
    const auto labelled = [&](auto&& read) {
        in.skip();
        read();
    };
    labelled([&] { h.Tag = in.text(); });
    labelled([&] { h.Descriptor = in.text(); });
    labelled([&] { h.Message = in.text(); });
    labelled([&] { h.ModelCode = in.text(); });
    labelled([&] { h.SerialNoText = in.text(); });
    labelled([&] {
        // One field serves twice: its text for RecorderIntervalText, its number for the header.
        // Calling in.integer() as well would consume the next line's label.
        h.IntervalValue = in.text().trimmed();
        h.SampleIntervalSecs = RoundToInteger<std::int16_t>(ParseNumber(h.IntervalValue, u"."));
    });
    labelled([&] { h.TempUnitText = in.text(); });
    in.skip(2);  // "Loop2: ", "-"
    labelled([&] { h.LowerRangeValue2 = in.single(); });
    labelled([&] { h.UpperRangeValue2 = in.single(); });
    labelled([&] { h.Units2Text = in.text(); });
    labelled([&] { h.Offset2 = in.single(); });
    labelled([&] { h.Gain2 = in.single(); });
    labelled([&] { h.TransferFunctionCode2 = in.integer(); });
    labelled([&] { h.CalibCurvePoints2 = in.integer(); });
    in.skip();  // "-"
    for (RecorderRecipe& recipe : h.Recipes) {
        in.skip(2);  // the recipe's number
        labelled([&] { recipe.RecipeName = in.text(); });
        labelled([&] { recipe.LRV = in.single(); });
        labelled([&] { recipe.URV = in.single(); });
        labelled([&] { recipe.UnitLoop = in.integer(); });
        labelled([&] { recipe.Offset = in.single(); });
        labelled([&] { recipe.Gain = in.single(); });
        labelled([&] { recipe.TransferFunctionCode = in.integer(); });
        labelled([&] { recipe.CalibCurvePoints = in.integer(); });
        in.skip();  // "-"
    }
    // Sixteen names are skipped although a row has fifteen fields. Skipping fifteen would take the
    // last name for the first row's Mno and shift every value by one.
    in.skip(int(std::size(kColumns)));

    while (!in.atEnd()) {
        // The size is the index of the row about to be read, so the row for kLastSlot itself is
        // still accepted and the next one raises the error.
        if (c.rows.size() > std::size_t(SampleStore::kLastSlot))
            throw RuntimeError(RuntimeError::SubscriptOutOfRange);
        RecorderFileRow row;
        in.skip();  // Mno: the rows count themselves
        for (float* v : {&row.L1Value, &row.L1_mA, &row.L2Value, &row.L2_mA, &row.SenTemp, &row.EleTemp})
            *v = in.single();
        for (auto& b : row.DI) b = in.byte();
        for (auto& b : row.DO) b = in.byte();
        const std::int16_t r = in.integer();
        // Tested before narrowing to a byte, where 256 would pass as 0. TakeRecorderRow later uses
        // the number as an index into the recipes without another test.
        if (!RecorderState::IsRecipeRow(r)) throw RuntimeError(RuntimeError::SubscriptOutOfRange);
        row.RspInx = std::uint8_t(r);
        row.Date = in.stamp();
        c.rows.push_back(row);
    }
    return c;
}

// The index is not checked, so the caller must keep it within the arrays. RecLastIndex stays as it
// is; moving it is the caller's task.
void PutRecorderRow(SampleStore& store, std::size_t k, const RecorderFileRow& row) {
    RecSamples& s = store.RecSamples;
    s.L1Value[k] = row.L1Value;
    s.L1_mA[k] = row.L1_mA;
    s.L2Value[k] = row.L2Value;
    s.L2_mA[k] = row.L2_mA;
    s.SenTemp[k] = row.SenTemp;
    s.EleTemp[k] = row.EleTemp;
    s.DI1[k] = row.DI[0];
    s.DI2[k] = row.DI[1];
    s.DI3[k] = row.DI[2];
    s.DO1[k] = row.DO[0];
    s.DO2[k] = row.DO[1];
    s.DO3[k] = row.DO[2];
    s.RspInx[k] = row.RspInx;
    store.RecTime[k] = row.Date;
}

void PutRecorderRows(const std::vector<RecorderFileRow>& rows, SampleStore& store) {
    RecSamples& s = store.RecSamples;
    // Slots above kLastRecorded are not cleared and keep their old content unless a row of the
    // file lands on them.
    const auto cleared = std::size_t(SampleStore::kLastRecorded) + 1;
    std::fill_n(store.RecTime.begin(), cleared, 0.0);
    for (auto* member : {&s.L1Value, &s.L1_mA, &s.L2Value, &s.L2_mA, &s.SenTemp, &s.EleTemp})
        std::fill_n(member->begin(), cleared, 0.0f);
    for (auto* member : {&s.DI1, &s.DI2, &s.DI3, &s.DO1, &s.DO2, &s.DO3, &s.RspInx})
        std::fill_n(member->begin(), cleared, std::uint8_t(0));
    const std::size_t count = std::min(rows.size(), std::size_t(SampleStore::kLastSlot) + 1);
    for (std::size_t k = 0; k < count; ++k) PutRecorderRow(store, k, rows[k]);
    // 250 rows give 249. The count is unsigned, so subtracting 1 from zero would wrap around.
    if (count > 0) store.RecLastIndex = std::int32_t(count - 1);
}

QString RecorderFileName(double firstStamp, const QDateTime& now) {
    // A stamp of 0 counts as no sample, which is also what a cleared slot holds.
    const QDateTime t = firstStamp != 0 ? DateTimeOfOleDate(firstStamp) : now;
    QString name = WholeSecond(t).toString("yyyy-MM-dd HH:mm:ss");
    name.replace(' ', 'T');
    // Windows allows no colon in file names; 14:30:05 ends up as T143005.
    name.remove(':');
    return name + ".log";
}

QString RecorderIntervalText(const QString& fileValue) {
    static const std::pair<const char*, const char*> kTexts[] = {
        {"1", "1 sec"},      {"2", "2 sec"},   {"5", "5 sec"}, {"10", "10 sec"}, {"20", "20 sec"},
        {"60", "1 min"},     {"120", "2 min"}, {"300", "5 min"}, {"600", "10 min"}, {"1800", "30 min."},
        {"3600", "1 h"},     {"7200", "2 h"},  {"18000", "5 h"}};
    // The comparison is by text, not by value: "60" gives "1 min", but "60.0" gives "-" although
    // it is the same number.
    const QString value = fileValue.trimmed();
    for (const auto& [file, shown] : kTexts)
        if (value == QLatin1String(file)) return shown;
    return "-";
}
