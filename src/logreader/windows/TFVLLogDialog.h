#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "logreader/device/LinkThread.h"
#include "logreader/link/LinkState.h"
#include "logreader/link/PortListState.h"
#include "logreader/log/LogRows.h"
#include "logreader/windows/TFVLMainDialog.h"

class FerveloContext;
class LogListModel;
class PortWatch;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QTimer;

// Commands of the log page's pop-up menus.
namespace logcmd {
inline constexpr int kExportData = 12324;
inline constexpr int kExportEvents = 12325;
inline constexpr int kExportDataAndEvents = 12326;
inline constexpr int kExportSamples = 12327;
inline constexpr int kSaveLogFile = 12328;
inline constexpr int kOpenLogFile = 12329;
inline constexpr int kRawRead = 12330;
inline constexpr int kFirmwareNxp = 12336;
inline constexpr int kFirmwareStm = 12337;
inline constexpr int kSpecialFunction = 12338;
}  // namespace logcmd

// The first page of Fervelo: connect to a transmitter, choose what to read, read the logs or go
// online, erase them, and list the rows in time order. The page never talks to the device
// itself: it hands command words to the device-link thread, and its 200 ms timer watches what
// the thread reports and moves the frames that arrived into the rows. It holds the state the
// link thread, the diagram page and the dialogs share.
class TFVLLogDialog : public QWidget, public LogPageStatus {
    Q_OBJECT
public:
    static constexpr int kTimerMs = 200;
    static constexpr int kFramesPerTick = 201;

    TFVLLogDialog(TFVLMainDialog& main, FerveloContext& context);
    ~TFVLLogDialog() override;

    // Once the settings are loaded: the device-link thread, the list's columns, the buttons the
    // settings open, the first refresh and the timer.
    void SetupWindow();

    void RefreshLogPage();
    void LogPageTimer();
    // The timer runs while there is something to follow (a word, a read, a parse, a message, a
    // port change); otherwise it stands, and these start it again.
    bool TimerHasWork() const;
    void WakeTimer();
    bool TimerRunning() const;
    void StartRead();
    void GoOnline();
    void ToggleTrack();
    void ConfirmErase(int kind);
    void SetReadRange(int mode);
    void ShowFileMenu();
    void ShowFirmwareMenu();
    void RawRead();
    void WriteFixedFu();
    int TakeSelectedRow();
    void SelectListRow(int row);

    // LogPageStatus
    bool Busy() const override;
    bool Online() const override;
    bool ConfigModified() const override { return ConfigModifiedFlag; }

    // --- where later parts of the program plug in; each is optional ---
    // The File.. menu: one handler per command (logcmd::k...). Open, save, the exports and the
    // special-function dialog are filled in by their owners; the raw read is the page's own.
    std::map<int, std::function<void()>> FileMenuHandlers;
    // The firmware update, NXP (false) or STM (true), run modally with the page as parent.
    std::function<void(bool stm)> RunFirmwareUpdate;
    // An opened log file's parse: one step of it per timer tick while ParseFileSize > 0.
    std::function<void()> ParseStep;
    std::int64_t ParseFileSize = 0;
    std::int64_t ParsePosition = 0;
    // The configuration group, refreshed first by RefreshLogPage.
    std::function<void()> RefreshConfigGroup;
    // The diagram page: fit its time scale, show all event categories or those the rows hold,
    // restart its live follow, and draw the newest record online (its time key).
    struct DiagramHooks {
        std::function<void()> FitTimeScale;
        std::function<void()> ShowAllEventCategories;
        std::function<void()> ShowPresentEventCategories;
        std::function<void()> ResetLiveFollow;
        std::function<void(std::int64_t timeKey)> LiveUpdate;
    } Diagram;
    // What the device-link thread runs for other parts, on its own thread, looked up when it is
    // needed: ConfigToItemRates, ItemRatesToConfig, RunFirmwareUpdate (word 245) and
    // SpecialFunctions (246, 247). Its ReadStarted and FitTimeScale are the page's own.
    LinkHooks ThreadWork;
    // Probes a port for a transmitter (the device type, 0 none); by default through the link.
    std::function<int(int portIndex)> ProbePort;

    // --- shared state ---
    LinkState Link;
    LogRows Rows;
    PortListState Ports;
    std::uint8_t ViewKinds = 3;
    bool CancelRequested = false;
    bool OnlineRows = false;
    bool ConfigModifiedFlag = false;
    int SelectedRow = -1;
    bool TrackOnline = true;
    bool FirmwareUseStm = false;

    LinkThread& Thread() { return *thread_; }
    LogListModel& ListModel() { return *model_; }
    bool Parsing() const { return ParseFileSize > 0; }
    // Brings the list in line with the rows (after rows were appended or cleared outside the
    // timer) and scrolls to the last row.
    void SyncList();

    // Controls, named by their ids.
    QTableView* List = nullptr;                // 12001
    QPushButton* EraseEventsButton = nullptr;  // 12302
    QPushButton* RawButton = nullptr;          // 12330
    QCheckBox* EventsBox = nullptr;            // 12303
    QCheckBox* DataBox = nullptr;              // 12304
    QLabel* ViewLabel = nullptr;
    QCheckBox* ViewEventsBox = nullptr;         // 12305
    QCheckBox* ViewDataBox = nullptr;           // 12306
    QLineEdit* EventMemoryPlace = nullptr;      // 12331
    QLineEdit* DataMemoryPlace = nullptr;       // 12332
    QProgressBar* EventMemoryGauge = nullptr;   // 12333
    QProgressBar* DataMemoryGauge = nullptr;    // 12334
    std::array<QRadioButton*, 8> RangeRadio{};  // by RangeMode 1..7: 12315, 12313, 12311, 12310 .. 12307
    QLineEdit* RuntimeEdit = nullptr;           // 12312
    QLineEdit* DateEdit = nullptr;              // 12314
    QPushButton* FileButton = nullptr;          // 12316
    QPushButton* EraseDataButton = nullptr;     // 12317
    QPushButton* ReadButton = nullptr;          // 12318
    QComboBox* PortCombo = nullptr;             // 12319
    QRadioButton* HartRadio = nullptr;          // 12320
    QRadioButton* UsbRadio = nullptr;           // 12321
    QLineEdit* DeviceTextEdit = nullptr;        // 12322
    QPushButton* ConnectButton = nullptr;       // 12323
    QPushButton* FirmwareButton = nullptr;      // 12335
    QLineEdit* LogoPlace = nullptr;             // 11004
    QLineEdit* FixedFuEdit = nullptr;           // 101
    QPushButton* FixedFuButton = nullptr;       // 102

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Ready() const;
    void ConnectClicked();
    void PortChosen(int entry);
    void ConnectionChosen(bool usb);
    void KindsChanged();
    void FillPortList();
    // The rows of the read that brought its first frame replace those shown.
    void ReplaceRows();
    // Moves frames of the read from the queue into the rows, at most `limit`.
    void TakeFrames(int limit = kFramesPerTick);
    // The rows of a read that ended: the held events, the time scale, the event categories.
    void FinishRows();
    void EndOfRead();
    // A read the link thread ended itself: the rows it left in the queue, then as at an end.
    void FinishCutRead();
    void ShowLinkMessage();
    void ListItemChanged();
    QPoint MenuPlace(const QWidget& button) const;
    void RefreshDiagramControls(bool trackEnabled, bool onlineEnabled, const char* onlineText);

    TFVLMainDialog& main_;
    FerveloContext& ctx_;
    std::unique_ptr<LinkThread> thread_;
    LogListModel* model_ = nullptr;
    QTimer* timer_ = nullptr;
    PortWatch* portWatch_ = nullptr;
    QButtonGroup* rangeGroup_ = nullptr;
    std::uint8_t ticks_ = 0;
    bool inTimer_ = false;
    // A read was asked for and has not brought a row yet: the rows shown are still the old ones.
    bool replaceRows_ = false;
    // How far the column right of the list stands right of its place in the layout: the page is
    // as wide as the widest page of the main dialog, and the list takes the rest.
    int rightShift_ = 0;
};
