#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "logreader/log/DecodeRecord.h"
#include "logreader/log/LogFileHost.h"
#include "platform/Dialogs.h"

// The log page's part in opening and exporting a log file, without a window: rows are appended in
// the order the file gives them, each decoded as the list decodes it; the page's other duties do
// nothing. For the benchmarks and fuzz targets, which open and export files without the page.
class HeadlessLogPage : public LogFileHost {
public:
    explicit HeadlessLogPage(std::size_t capacity = RecordStore::kDefaultCapacity) : rows(capacity) {}

    RecordStore& Records() override { return rows; }
    LogDecodeState& Decoding() override { return decoding; }
    LinkState& Link() override { return link; }
    void ClearRows() override {
        rows.Clear();
        decoding = LogDecodeState{};
    }
    void AppendRow(LogFrame& frame, bool, bool) override {
        if (FrameRuntime(frame) < link.RequestedStart || !rows.Append(frame)) return;
        DecodeRecord(decoding, frame, text_, false);
    }
    void SetOnlineRows(bool) override {}
    void ResetReadProgress(int) override {}
    void SetSelectedRow(int) override {}
    bool CancelRequested() const override { return false; }
    void SetCancelRequested(bool) override {}
    void ParseStateChanged(std::size_t, std::size_t) override {}
    void FitDiagramToRows() override {}
    void RefreshLogPage() override {}
    void UpdateCaption(const QString&) override {}
    void ShowWaitCursor(bool) override {}

    RecordStore rows;
    LogDecodeState decoding;
    LinkState link;

private:
    ListRowText text_;
};

// Dialogs that choose one file: the open dialog gives `path`, the save dialog `path` + ".txt";
// every message box is answered Ok, and no pop-up menu entry is chosen.
class OneFileDialogs : public platform::Dialogs {
public:
    explicit OneFileDialogs(QString path) : path_(std::move(path)) {}
    platform::MsgResult message(const platform::MessageBox&) override { return platform::MsgResult::Ok; }
    std::optional<QString> input(const QString&, const QString&, const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> openFile(const platform::FileDialog&) override { return path_; }
    std::optional<QString> saveFile(const platform::FileDialog&) override { return path_ + ".txt"; }
    std::unique_ptr<platform::LinePrinter> choosePrinter(const QString&) override { return nullptr; }
    std::optional<int> popupMenu(const platform::PopupMenu&) override { return std::nullopt; }
    void beep() override {}

private:
    QString path_;
};
