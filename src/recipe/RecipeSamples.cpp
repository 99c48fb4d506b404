/*
 * Turns sample rows, flags and raw texts into record numbers, write decisions and display texts,
 * with no exchange with the transmitter. View rows and sample records are numbered differently, so
 * SampleRecordOfRow and SampleIndexOfEntry translate between them. SampleRowFailures gathers
 * failed rows during an action and words them as one note at its end.
 */
#include "recipe/RecipeSamples.h"

#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <limits>

#include "link/MemoryMap.h"

namespace {

constexpr int kDeleteSamplesOneToNine = 10, kDeleteAll = 11;

// Parses as 64 bits first, so a number too large for 32 bits meets the range test and gives 0
// instead of a wrapped value.
std::int32_t Int32OfText(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (!ok || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return 0;
    return std::int32_t(value);
}

}  // namespace

int SampleRecordOfRow(int row) {
    return row == 0 ? kWaterSample : row - 1;
}

void SampleRowFailures::note(int row, HartResult r) {
    if (r == hart::SUCCESS) return;
    // Must come before the push: an empty list is the sign that no result has been kept yet.
    if (rows.empty()) first = r;
    rows.push_back(row);
}

QString SampleRowFailures::text(const QString& what) const {
    QStringList names;
    for (int row : rows) names << (row == 0 ? QString("H2O") : QString::number(row));
    return QString("%1: samples %2 (result %3).").arg(what, names.join(", ")).arg(first);
}

std::vector<int> RowsToDelete(int listIndex) {
    if (listIndex >= 0 && listIndex <= 9) return {listIndex};
    std::vector<int> rows;
    if (listIndex == kDeleteAll) rows.push_back(0);
    if (listIndex == kDeleteSamplesOneToNine || listIndex == kDeleteAll)
        for (int row = 1; row <= 9; ++row) rows.push_back(row);
    return rows;
}

std::optional<SampleWrite> SampleWriteFor(SampleFlag flag, bool labBoxIsNumber) {
    switch (flag) {
        case SampleFlag::Taken:
            // A taken sample whose lab box holds no number goes out as state 1, not 2.
            return labBoxIsNumber ? SampleWrite{2, true} : SampleWrite{1, false};
        case SampleFlag::Empty:
            return SampleWrite{255, false};
        case SampleFlag::Unknown:
            break;
    }
    return std::nullopt;
}

QString FormatRunTime(const QString& seconds) {
    const std::int32_t s = Int32OfText(seconds);
    const std::int32_t rest = s % 3600;
    return QString("%1:%2:%3").arg(s / 3600).arg(rest / 60).arg(rest % 60);
}

// The sum is made in UTC, so the PC's zone cannot shift it. "86400" gives the date alone, "86461"
// the date and one minute, one second past midnight.
QString FormatTimeStamp(const QString& seconds, const platform::Locale& locale) {
    const QDateTime at =
        QDateTime(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc()).addSecs(Int32OfText(seconds));
    const QString date = at.date().toString(locale.shortDateFormat);
    if (!at.isValid() || date.isEmpty()) return "---.--.-- 00:00:00";
    if (at.time() == QTime(0, 0)) return date;
    return date + ' ' + at.time().toString(locale.timeFormat);
}

std::optional<int> SampleIndexOfEntry(const QString& entry) {
    if (entry.isEmpty()) return std::nullopt;
    const QChar last = entry.back();
    if (last == 'O') return kWaterSample;
    // An entry ending in 0 names no sample; one ending in 3 gives record 2.
    if (last >= '1' && last <= '9') return last.digitValue() - 1;
    return std::nullopt;
}

QString RecipeCalStatusText(int status) {
    switch (status) {
        case 3:
            return "Error, (receivebyteformat!=1 Or recipeidx<1 or recipeidx>4)";
        case 4:
            return "Error, (sampleidx1>9)";
        case 5:
            return "Error, (sampleidx2>9 or (sampleidx2!=255))";
        case 6:
            return "Error, (sampleidx1==sampleidx2)";
        case 7:
            return "Error, (sampleidx1, Lab Value Missing)";
        case 8:
            return "Error, (sampleidx2, Lab Value Missing)";
        case 9:
            return "Error, (span==0)";
        default:
            return QString();
    }
}

// The percentages carry their own sign and are added at both ends: reference 200, -10, 10 and
// display 50 give FU 180 and 220, display 40 and 60.
ReferenceEnds ReferenceEndsOf(float reference, float minusPercent, float plusPercent, float display) {
    const float r = reference;
    return {r + r * minusPercent / 100.0f, r + r * plusPercent / 100.0f, display + minusPercent,
            display + plusPercent};
}

// A NaN fails the first comparison and so is refused.
bool ReferenceInLimits(float reference) {
    return reference > 0.0f && reference <= 10000.0f;
}
