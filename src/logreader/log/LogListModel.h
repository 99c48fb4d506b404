#pragma once

#include <QAbstractTableModel>
#include <cstdint>

#include "logreader/log/DecodeRecord.h"

class LogRows;

// The log page's list: a view onto the rows, with the texts made when a row is shown (millions
// of stored texts would not fit). Rows appended since the last Sync reach the view in one batch.
class LogListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;
    // Headings and widths in pixels of the four columns.
    static const char* const kHeadings[kColumns];
    static constexpr int kWidths[kColumns] = {125, 145, 50, 1600};

    explicit LogListModel(const LogRows& rows, QObject* parent = nullptr);

    // Brings the view in line with the rows: a reset after they were replaced, else the new
    // rows inserted at the end. True when rows were added or replaced.
    bool Sync();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const LogRows& rows_;
    int shown_ = 0;
    std::uint64_t generation_ = 0;
    // The last row made, since a view asks for its columns one after the other.
    mutable int cachedRow_ = -1;
    mutable ListRowText cached_;
};
