/*
 * Ties the log file and text export code to the log page and the main dialog. Menu commands and
 * the page's parse step go in through File and Export. These two reach the rows, the link state,
 * the diagram, the caption and the cursor through the host calls below. Besides File and Export
 * the object holds just references, so the page and the main dialog must outlive it.
 */
#include "logreader/windows/TFVLLogFiles.h"

#include "logreader/program/FerveloContext.h"
#include "logreader/windows/TFVLLogDialog.h"
#include "logreader/windows/TFVLMainDialog.h"

// Members are set up in the order of their declaration, so File and Export receive this host
// before page_ and main_ are bound. Their constructors must therefore not call back into it.
TFVLLogFiles::TFVLLogFiles(TFVLLogDialog& page, TFVLMainDialog& main, FerveloContext& context)
    : QObject(&page),
      File(*this, context.services()),
      Export(*this, context.services()),
      page_(page),
      main_(main) {
    page.FileMenuHandlers[logcmd::kOpenLogFile] = [this] { File.OpenLogFile(); };
    page.FileMenuHandlers[logcmd::kSaveLogFile] = [this] { File.SaveLogFile(); };
    page.FileMenuHandlers[logcmd::kExportData] = [this] { Export.ExportText(kExportData); };
    page.FileMenuHandlers[logcmd::kExportEvents] = [this] { Export.ExportText(kExportEvents); };
    page.FileMenuHandlers[logcmd::kExportDataAndEvents] = [this] { Export.ExportText(kExportDataAndEvents); };
    page.FileMenuHandlers[logcmd::kExportSamples] = [this] { Export.ExportText(kExportSamples); };
    page.ParseStep = [this] { File.ParseStep(); };
}

RecordStore& TFVLLogFiles::Records() {
    return page_.Rows.Store();
}

LogDecodeState& TFVLLogFiles::Decoding() {
    return page_.Rows.Decode;
}

LinkState& TFVLLogFiles::Link() {
    return page_.Link;
}

void TFVLLogFiles::ClearRows() {
    page_.Rows.ClearRows();
    page_.SyncList();
}

void TFVLLogFiles::AppendRow(LogFrame& frame, bool fromFile, bool flush) {
    page_.Rows.AppendRow(frame, fromFile, flush);
}

void TFVLLogFiles::SetOnlineRows(bool online) {
    page_.OnlineRows = online;
}

void TFVLLogFiles::ResetReadProgress(int frameTimeoutSeconds) {
    // The factor is widened to 64 bits before the multiplication, so a large timeout cannot
    // overflow an int; 30 seconds become 30000.
    page_.Rows.FrameTimeoutMs = std::int64_t{frameTimeoutSeconds} * 1000;
    page_.Rows.FirstRuntime = 0;
    page_.Rows.CurrentKind = 0;
}

void TFVLLogFiles::SetSelectedRow(int row) {
    page_.SelectedRow = row;
}

bool TFVLLogFiles::CancelRequested() const {
    return page_.CancelRequested;
}

void TFVLLogFiles::SetCancelRequested(bool cancel) {
    page_.CancelRequested = cancel;
}

void TFVLLogFiles::ParseStateChanged(std::size_t position, std::size_t size) {
    page_.ParsePosition = static_cast<std::int64_t>(position);
    page_.ParseFileSize = static_cast<std::int64_t>(size);
    page_.SyncList();
}

void TFVLLogFiles::FitDiagramToRows() {
    // The diagram page fills these hooks when it is made, after this object; until then they are
    // empty and are skipped.
    if (page_.Diagram.FitTimeScale) page_.Diagram.FitTimeScale();
    if (page_.Diagram.ShowPresentEventCategories) page_.Diagram.ShowPresentEventCategories();
}

void TFVLLogFiles::RefreshLogPage() {
    page_.RefreshLogPage();
}

void TFVLLogFiles::UpdateCaption(const QString& fileName) {
    main_.UpdateCaption(fileName);
}

void TFVLLogFiles::ShowWaitCursor(bool wait) {
    if (wait)
        main_.setCursor(main_.WaitCursor);
    else
        main_.unsetCursor();
}
