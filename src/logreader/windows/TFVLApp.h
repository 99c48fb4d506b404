#pragma once

#include <QIcon>
#include <QWidget>
#include <memory>

class FerveloContext;
class TFVLMainDialog;

// The main window: a fixed-size frame around the main dialog, without maximise box or sizing
// border, so that the program never starts maximised.
class TSDIDecFrame : public QWidget {
    Q_OBJECT
public:
    // Without a client the frame makes the main dialog its client.
    TSDIDecFrame(FerveloContext& context, const QString& title, TFVLMainDialog* client = nullptr);

    TFVLMainDialog& Client() { return *client_; }

private:
    TFVLMainDialog* client_;
};

// The application: builds the frame with the main dialog, sets the dialog up while the splash
// shows, then shows the frame.
class TFVLApp {
public:
    static inline const QString Name = QStringLiteral("  Fervelo");

    explicit TFVLApp(FerveloContext& context) : ctx_(context) {}
    TSDIDecFrame& InitMainWindow();
    TSDIDecFrame* MainWindow() { return frame_.get(); }
    // Runs until the frame closes; the program's exit code.
    int Run();

    static QIcon Icon();

private:
    FerveloContext& ctx_;
    std::unique_ptr<TSDIDecFrame> frame_;
};
