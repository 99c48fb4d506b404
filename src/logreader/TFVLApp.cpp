/*
 * Builds the main window and its icon, then runs the event loop. Run calls InitMainWindow, which
 * creates the frame, sets up its client and shows it. The frame wraps the client dialog in a
 * layout without margins.
 */
#include "logreader/TFVLApp.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>

#include "logreader/TFVLMainDialog.h"
#include "platform/WindowFit.h"

// Uses the client passed in, or creates one when it is null. Adding it to the layout makes the
// frame its parent, so the frame deletes it.
TSDIDecFrame::TSDIDecFrame(FerveloContext& context, const QString& title, TFVLMainDialog* client)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      client_(client ? client : new TFVLMainDialog(context)) {
    setObjectName(QStringLiteral("TSDIDecFrame"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // the frame fits its client
    layout->addWidget(client_);
    platform::FitOnShow(*this, platform::WindowUnits::DialogUnits);
}

TSDIDecFrame& TFVLApp::InitMainWindow() {
    frame_ = std::make_unique<TSDIDecFrame>(ctx_, Name);
    frame_->setWindowIcon(Icon());
    // The client is set up before the frame is shown, so the window first appears with its
    // contents ready.
    frame_->Client().SetupWindow();
    frame_->showNormal();
    return *frame_;
}

int TFVLApp::Run() {
    InitMainWindow();
    return QApplication::exec();
}

// Draws the icon at 16 and 32 pixels, with measures as fractions of the size: the bar is 2 pixels
// thick in the small one and 4 in the large.
QIcon TFVLApp::Icon() {
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(QColor(0, 96, 160));
        QPainter painter(&pixmap);
        painter.setPen(QPen(QColor(255, 200, 0), size / 8));
        painter.drawLine(size / 8, size / 4, size - size / 8, size / 4);
        QFont font = painter.font();
        font.setBold(true);
        font.setPixelSize(size * 5 / 8);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, size / 4, size, size * 3 / 4), Qt::AlignCenter, QStringLiteral("F"));
        // Painting must end before the pixmap is handed to the icon, while no painter is active on
        // it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
