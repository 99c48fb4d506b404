#pragma once

#include <QDialog>
#include <QTimer>
#include <array>
#include <cstdint>

#include "logreader/device/FirmwareUpdate.h"

class FerveloContext;
class QLabel;
class QProgressBar;
class QPushButton;
struct LinkState;

// "Firmware update": guides the user through choosing the HEX file and starting the update,
// hands the update to the device-link thread (word 245) and follows it with a 200 ms timer:
// the instruction lines of the state, the gauge, and which buttons may be pressed. It cannot be
// closed while the update runs.
class TFVLFWUpdateDialog : public QDialog {
    Q_OBJECT
public:
    // `stmUpdate`: the log page's STM choice (the NXP path otherwise).
    TFVLFWUpdateDialog(FerveloContext& ctx, LinkState& link, bool stmUpdate, QWidget* logPage);
    ~TFVLFWUpdateDialog() override;

    // Opens the dialog modal over the log page; it deletes itself when it closes.
    static TFVLFWUpdateDialog* Open(FerveloContext& ctx, LinkState& link, bool stmUpdate, QWidget* logPage);

    void OpenFirmwareFile();  // "Open firmware file..."
    void StartUpdate();       // "Start updating..."
    void OnUpdateTimer();     // every 200 ms
    void ShowUpdateCaption();

    // The update the link thread runs: UpdateState, FirmwarePath, FirmwareName, ErrorText,
    // ProgressRemaining.
    FirmwareUpdate Update;
    std::int32_t ShownState = 0;
    std::int32_t ProgressTotal = -1;

    std::array<QLabel*, 4> Lines{};         // 14954 to 14957
    QLabel* GaugePlace = nullptr;           // 14958
    QProgressBar* Gauge = nullptr;          // over the place, 0 to 100
    QPushButton* OpenFileButton = nullptr;  // 14951
    QPushButton* StartButton = nullptr;     // 14952
    QPushButton* CloseButton = nullptr;     // 2

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Message(const QString& text);

    FerveloContext& ctx_;
    LinkState& link_;
    QTimer timer_;
};
