#pragma once

#include <QString>

#include "logreader/link/LinkState.h"
#include "logreader/log/LogDecodeState.h"
#include "logreader/log/LogFrame.h"
#include "logreader/log/RecordStore.h"

// What saving, opening and exporting logs need of the log page: its rows and decoding state, the
// link members a log file restores, and the page operations they call. The log page implements it.
class LogFileHost {
public:
    virtual ~LogFileHost() = default;

    virtual RecordStore& Records() = 0;
    virtual LogDecodeState& Decoding() = 0;
    virtual LinkState& Link() = 0;

    // The page's ClearRows and AppendRow(frame, fromFile, flush).
    virtual void ClearRows() = 0;
    virtual void AppendRow(LogFrame& frame, bool fromFile, bool flush) = 0;

    // `OnlineRows`.
    virtual void SetOnlineRows(bool online) = 0;
    // Before a file's rows: `FrameTimeout` in seconds; `FirstRuntime` and `CurrentKind` 0.
    virtual void ResetReadProgress(int frameTimeoutSeconds) = 0;
    // `SelectedRow`.
    virtual void SetSelectedRow(int row) = 0;
    // `CancelRequested`: the File.. button reads "Cancel" while a file is parsed.
    virtual bool CancelRequested() const = 0;
    virtual void SetCancelRequested(bool cancel) = 0;

    // The parse moved on: `position` of `size` bytes of the opened file (both 0 once it has ended).
    // Rows may have been appended.
    virtual void ParseStateChanged(std::size_t position, std::size_t size) = 0;
    // The end of a parse: the diagram's FitTimeScale, and the event categories it shows become
    // those present in the rows.
    virtual void FitDiagramToRows() = 0;
    virtual void RefreshLogPage() = 0;
    // Puts the file name into the main dialog's caption.
    virtual void UpdateCaption(const QString& fileName) = 0;
    // The wait cursor while a file is written, the normal one after.
    virtual void ShowWaitCursor(bool wait) = 0;
};
