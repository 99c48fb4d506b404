/*
 * Paints a fixed-size splash box in the main dialog's colours; the constructor settles its text
 * and place, and paintEvent only draws them.
 */
#include "logreader/windows/TFVLStartupWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include "logreader/windows/TFVLMainDialog.h"

TFVLStartupWindow::TFVLStartupWindow(TFVLMainDialog& dialog)
    : QWidget(&dialog, Qt::SplashScreen | Qt::FramelessWindowHint),
      Text(QStringLiteral("Starting  Fervelo (v. %1)").arg(dialog.ProductVersion)) {
    setObjectName(QStringLiteral("TFVLStartupWindow"));
    setEnabled(false);
    const QScreen* screen = QGuiApplication::primaryScreen();
    setGeometry(Placement(screen ? screen->geometry().size() : QSize(384, 72)));
}

QRect TFVLStartupWindow::Placement(QSize screen) {
    // A 1920 x 1080 screen gives left 960 - 192 = 768 and top 540 - 36 = 504.
    return QRect(screen.width() / 2 - 192, screen.height() / 2 - 36, 384, 72);
}

void TFVLStartupWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The window is disabled; it should not look so.
    const QPalette& colors = palette();
    painter.setPen(QPen(colors.color(QPalette::Active, QPalette::WindowText), 1));
    painter.setBrush(colors.color(QPalette::Active, QPalette::Button));
    // With a 1-pixel pen, drawRect puts the right and bottom edges one pixel beyond the rectangle,
    // so it is shrunk to keep them inside.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    const int top = int(0.35 * height());
    painter.drawText(QRect(0, top, width(), height() - top), Qt::AlignHCenter | Qt::AlignTop, Text);
}
