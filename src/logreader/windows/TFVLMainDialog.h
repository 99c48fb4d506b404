#pragma once

#include <QCursor>
#include <QImage>
#include <QString>
#include <QWidget>
#include <optional>

class FerveloContext;
class QLabel;
class QPainter;
class QProgressBar;
class QTabWidget;
class TFVLLogDialog;
class TFVLScopeDialog;
class TFVLStartupWindow;

// What the main dialog asks of the log page and the link: whether the pages may be switched,
// whether an online read runs, whether the logging configuration was changed.
class LogPageStatus {
public:
    virtual ~LogPageStatus() = default;
    // A read that is not an online read runs, or an opened log file is still being parsed.
    virtual bool Busy() const = 0;
    virtual bool Online() const = 0;
    virtual bool ConfigModified() const = 0;
};

// Fervelo's main window: the log page and the diagram page under two tabs, a progress gauge
// with its status text, and the frame's caption.
class TFVLMainDialog : public QWidget {
    Q_OBJECT
public:
    // Chooses the settings folder.
    explicit TFVLMainDialog(FerveloContext& context, QWidget* parent = nullptr);
    ~TFVLMainDialog() override;

    // The start-up: shows the splash, loads the settings (and saves them at once when the program
    // got arguments), builds the pages, the tabs and the gauge with two 2 s waits, and hides the
    // splash. The pages exist from then on.
    void SetupWindow();

    // 0 the log page, 1 the diagram page, 2 neither.
    void SelectPage(int index);
    // Shows the gauge at `percent` with the status text of `kind` while the log page is shown;
    // a percent outside 0 to 100 hides both.
    void ShowProgress(int percent, int kind);
    // Rebuilds the frame's caption; a given text becomes the file name shown in it.
    void UpdateCaption(std::optional<QString> text = std::nullopt);
    // Draws the logo as large as fits, centred in `control`.
    void DrawLogo(QPainter& painter, const QRect& control) const;

    void LoadSettings();
    void SaveSettings();

    // The log page tells through this what it is doing (the log page itself, unless a test
    // stands in for it).
    void SetLogPageStatus(const LogPageStatus* status) { logPageStatus_ = status; }

    int CurrentTab() const { return currentTab_; }
    FerveloContext& context() { return ctx_; }

    // Where DrawLogo puts a bitmap of the given size: scaled by the smaller of the two ratios to
    // the control, truncated to whole pixels, centred.
    static QRect LogoPlacement(QSize bitmap, const QRect& control);
    static const QImage& LogoBitmap();

    QTabWidget* TabControl = nullptr;  // 11001
    QWidget* LogPage = nullptr;
    TFVLLogDialog* LogDialog = nullptr;  // the log page
    QWidget* ScopePage = nullptr;
    TFVLScopeDialog* ScopeDialog = nullptr;  // the diagram page
    QLabel* GaugePlace = nullptr;   // 11002: where the gauge goes
    QProgressBar* Gauge = nullptr;  // created at set-up
    QLabel* StatusText = nullptr;   // 11003
    TFVLStartupWindow* StartupWindow = nullptr;

    // The cursors the pages show.
    const QCursor SizeWECursor{Qt::SizeHorCursor};
    const QCursor SizeAllCursor{Qt::SizeAllCursor};
    const QCursor WaitCursor{Qt::BusyCursor};

    QString ProductVersion;
    QString CaptionFileText;

private:
    void BuildPages();
    void TabChanged(int index);
    bool Busy() const;

    FerveloContext& ctx_;
    const LogPageStatus* logPageStatus_ = nullptr;
    int currentTab_ = 0;
};
