/*
 * Feeds a Qt table view from LogRows without storing the texts. Sync compares the generation and
 * row count with what the view was last told and announces the difference; data then answers for
 * announced rows, making texts through RowText and keeping the latest row's.
 */
#include "logreader/log/LogListModel.h"

#include "logreader/log/LogRows.h"

const char* const LogListModel::kHeadings[kColumns] = {"Runtime", "D&T (approx)", "Type", "Item"};

LogListModel::LogListModel(const LogRows& rows, QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), generation_(rows.Generation()) {}

bool LogListModel::Sync() {
    const int count = static_cast<int>(rows_.RecordCount());
    if (rows_.Generation() != generation_) {
        beginResetModel();
        generation_ = rows_.Generation();
        shown_ = count;
        cachedRow_ = -1;
        endResetModel();
        return true;
    }
    // With 100 rows shown and 103 stored, rows 100 to 102 are announced as one insertion.
    if (count <= shown_) return false;
    beginInsertRows({}, shown_, count - 1);
    shown_ = count;
    endInsertRows();
    return true;
}

int LogListModel::rowCount(const QModelIndex& parent) const {
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : shown_;
}

int LogListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant LogListModel::data(const QModelIndex& index, int role) const {
    // The store can be emptied or refilled before the next Sync, so the row must lie within both
    // counts.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= shown_ ||
        index.row() >= rows_.RecordCount())
        return {};
    const int row = index.row();
    // The runtime comes straight from the frame, which spares a full decode and leaves the cached
    // row alone.
    if (index.column() == 0) return QString::fromStdString(LogRows::RuntimeText(rows_.Store().Record(row)));
    if (row != cachedRow_) {
        cached_ = rows_.RowText(row);
        cachedRow_ = row;
    }
    switch (index.column()) {
        case 1:
            return QString::fromStdString(cached_.Date);
        case 2:
            return QString::fromStdString(cached_.Kind);
        case 3:
            return QString::fromStdString(cached_.Text);
        default:
            return {};
    }
}

QVariant LogListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return {};
    return QString::fromLatin1(kHeadings[section]);
}
