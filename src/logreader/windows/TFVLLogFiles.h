#pragma once

#include <QObject>

#include "logreader/log/LogFile.h"
#include "logreader/log/LogFileHost.h"
#include "logreader/log/TextExport.h"

class FerveloContext;
class TFVLLogDialog;
class TFVLMainDialog;

// The log page's log files and text exports: it gives the page's File.. menu its entries for
// open (12329), save (12328) and the exports (12324 to 12327), and the page's timer its parse
// step. A child of the page, made with it.
class TFVLLogFiles : public QObject, public LogFileHost {
    Q_OBJECT
public:
    TFVLLogFiles(TFVLLogDialog& page, TFVLMainDialog& main, FerveloContext& context);

    LogFile File;
    TextExport Export;

    // LogFileHost
    RecordStore& Records() override;
    LogDecodeState& Decoding() override;
    LinkState& Link() override;
    void ClearRows() override;
    void AppendRow(LogFrame& frame, bool fromFile, bool flush) override;
    void SetOnlineRows(bool online) override;
    void ResetReadProgress(int frameTimeoutSeconds) override;
    void SetSelectedRow(int row) override;
    bool CancelRequested() const override;
    void SetCancelRequested(bool cancel) override;
    void ParseStateChanged(std::size_t position, std::size_t size) override;
    void FitDiagramToRows() override;
    void RefreshLogPage() override;
    void UpdateCaption(const QString& fileName) override;
    void ShowWaitCursor(bool wait) override;

private:
    TFVLLogDialog& page_;
    TFVLMainDialog& main_;
};
