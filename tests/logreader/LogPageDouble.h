#pragma once

// A stand-in for the log page as the log file and the export see it: rows appended in the order
// given (an opened file's order), each decoded as the list decodes it, frames before
// `RequestedStart` or beyond the store's capacity dropped; the page calls are counted.

#include <QString>
#include <string>
#include <vector>

#include "logreader/log/DecodeRecord.h"
#include "logreader/log/LogFileHost.h"

class LogPageDouble : public LogFileHost {
public:
    explicit LogPageDouble(RecordStore& rows) : rows_(rows) {}

    RecordStore& Records() override { return rows_; }
    LogDecodeState& Decoding() override { return decoding; }
    LinkState& Link() override { return link; }

    void ClearRows() override {
        rows_.Clear();
        const auto keep = decoding;
        decoding = LogDecodeState{};
        decoding.FirmwareDate = keep.FirmwareDate;
        decoding.TimeOffset = keep.TimeOffset;
        decoding.LogZoneOffset = keep.LogZoneOffset;
        ++clears;
    }
    void AppendRow(LogFrame& frame, bool fromFile, bool) override {
        fromFileRows += fromFile;
        if (FrameRuntime(frame) < link.RequestedStart) return;
        if (!rows_.Append(frame)) return;
        ListRowText row;
        DecodeRecord(decoding, frame, row, false);
    }
    void SetOnlineRows(bool online) override { OnlineRows = online; }
    void ResetReadProgress(int frameTimeoutSeconds) override { FrameTimeout = frameTimeoutSeconds; }
    void SetSelectedRow(int row) override { SelectedRow = row; }
    bool CancelRequested() const override { return cancel; }
    void SetCancelRequested(bool c) override { cancel = c; }
    void ParseStateChanged(std::size_t position, std::size_t size) override {
        parseStates.push_back({position, size});
    }
    void FitDiagramToRows() override { ++fits; }
    void RefreshLogPage() override { ++refreshes; }
    void UpdateCaption(const QString& fileName) override { Caption = fileName; }
    void ShowWaitCursor(bool wait) override { waitCursor += wait ? 1 : -1; }

    // The rows as the list shows them: date, kind and text.
    std::vector<std::string> ListRows() {
        LogDecodeState fresh = decoding;
        fresh.ClearClockAnchors();
        std::vector<std::string> out;
        for (long i = 0; i < rows_.RecordCount(); ++i) {
            ListRowText row;
            DecodeRecord(fresh, rows_.Record(i), row, false);
            out.push_back(row.Date + " | " + row.Kind + " | " + row.Text);
        }
        return out;
    }

    LinkState link;
    LogDecodeState decoding;
    bool OnlineRows = true;
    int FrameTimeout = 0;
    int SelectedRow = 7;
    bool cancel = false;
    QString Caption = "before";
    std::vector<std::pair<std::size_t, std::size_t>> parseStates;
    int clears = 0, fits = 0, refreshes = 0, fromFileRows = 0, waitCursor = 0;

private:
    RecordStore& rows_;
};
