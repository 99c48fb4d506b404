#pragma once

#include <QString>
#include <QWidget>

class TFVLMainDialog;

// The splash window: "Starting  Fervelo (v. ...)" in a plain box in the middle of the screen,
// shown while the main dialog sets itself up. It takes no input.
class TFVLStartupWindow : public QWidget {
    Q_OBJECT
public:
    explicit TFVLStartupWindow(TFVLMainDialog& dialog);

    // 384 x 72 pixels in the middle of a screen of the given size.
    static QRect Placement(QSize screen);

    const QString Text;

protected:
    void paintEvent(QPaintEvent* event) override;
};
