/*
 * Draws the busy window and runs it through a transfer. BusyTransfer shows it, moves the gauge and
 * blinks an arrow at each step, then hides it when it goes out of scope. The window also watches
 * an owner, taken anew each time it is shown, and hides itself when that owner closes. Changes are
 * repainted directly, because a transfer may not return to the event loop between steps.
 */
#include "ui/frmWait.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>

#include "platform/Application.h"
#include "platform/WindowFit.h"

namespace {

// Twips of the layout to pixels at 96 dpi.
constexpr int Px(int twips) { return twips * 96 / 1440; }

// In twips: 4740 x 1590 gives 316 x 106 pixels, and the note adds 330 twips, or 22 pixels.
constexpr int kWidth = 4740, kHeight = 1590, kNoteHeight = 330;

QPixmap DrawComputer(QSize size) {
    QPixmap pm(size);
    // A new pixmap has undefined content, so it is filled before the painter starts.
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 2));
    p.setBrush(QColor(70, 110, 160));
    const int w = size.width(), h = size.height();
    p.drawRect(w / 6, 2, w * 2 / 3, h * 3 / 5);             // screen
    p.setBrush(Qt::lightGray);
    // Starts 4 pixels under the screen. In the 67 x 54 image the screen is 32 high and the
    // keyboard runs from y = 36 to 49.
    p.drawRect(w / 12, h * 3 / 5 + 4, w * 5 / 6, h / 4);    // keyboard
    return pm;
}

QPixmap DrawTransmitter(QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 2));
    const int w = size.width(), h = size.height();
    p.setBrush(QColor(200, 200, 205));
    p.drawRoundedRect(w / 10, h / 5, w / 2, h * 3 / 5, 6, 6);  // housing
    p.setBrush(QColor(150, 150, 160));
    // Begins where the housing ends: at a width of 132 the housing spans 13 to 79, and the probe
    // starts at 79.
    p.drawRect(w * 6 / 10, h * 2 / 5, w * 3 / 10, h / 5);     // probe
    p.setBrush(QColor(120, 200, 120));
    p.drawRect(w / 10 + 8, h / 5 + 8, w / 4, h / 4);           // display
    return pm;
}

QLineEdit* Arrow(QWidget* parent, const char* name, const char* text, QRect geometry) {
    auto* arrow = new QLineEdit(text, parent);
    arrow->setObjectName(name);
    arrow->setGeometry(geometry);
    arrow->setReadOnly(true);
    arrow->setFrame(false);
    arrow->setAlignment(Qt::AlignCenter);
    arrow->setStyleSheet("background: rgb(255, 255, 0);");
    // The arrows are text fields used as pictures: read-only and without focus, so that they take
    // no input. They start hidden until a step shows them.
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->hide();
    return arrow;
}

}  // namespace

frmWait::frmWait() {
    setObjectName("frmWait");
    setWindowTitle(".");
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(Px(kWidth), Px(kHeight));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    QFont f("MS Sans Serif", 8);
    f.setBold(true);
    setFont(f);

    Shape1 = new QFrame(this);
    Shape1->setObjectName("Shape1");
    Shape1->setGeometry(Px(120), Px(120), Px(4575), Px(1335));
    Shape1->setStyleSheet("border: 4px solid rgb(0, 192, 192);");

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setGeometry(Px(240), Px(240), Px(1005), Px(810));
    Image1->setPixmap(DrawComputer(Image1->size()));

    txtPCW = Arrow(this, "txtPCW", " ==>", QRect(Px(1320), Px(360), Px(615), Px(285)));
    txtPCR = Arrow(this, "txtPCR", "<==", QRect(Px(1320), Px(600), Px(615), Px(285)));

    Image2 = new QLabel(this);
    Image2->setObjectName("Image2");
    Image2->setGeometry(Px(2160), Px(240), Px(1980), Px(840));
    Image2->setPixmap(DrawTransmitter(Image2->size()));

    Gauge1 = new QProgressBar(this);
    Gauge1->setObjectName("Gauge1");
    Gauge1->setGeometry(Px(240), Px(1200), Px(4335), Px(135));
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setTextVisible(false);

    lblCloseNote = new QLabel(this);
    lblCloseNote->setObjectName("lblCloseNote");
    // The label starts at 102 pixels, near the bottom edge of the 106-pixel window. It gets its
    // room only when setCloseNote makes the window taller.
    lblCloseNote->setGeometry(Px(240), Px(kHeight - 60), Px(4335), Px(kNoteHeight - 60));
    lblCloseNote->setAlignment(Qt::AlignCenter);
    lblCloseNote->hide();

    platform::CentreAtFirstShow(*this);
}

void frmWait::setCloseNote(const QString& text) {
    lblCloseNote->setText(text);
    lblCloseNote->setVisible(!text.isEmpty());
    // The size is fixed, so the window must be resized here: 106 pixels high without a note, 128
    // with one.
    setFixedSize(Px(kWidth), Px(text.isEmpty() ? kHeight : kHeight + kNoteHeight));
    repaint();
}

void frmWait::setOwner(QObject* owner) {
    // The owner is a guarded pointer that turns null when the object is destroyed, so the filter
    // is never removed from a dead object. At most one owner is watched at a time.
    if (owner == owner_) return;
    if (owner_) owner_->removeEventFilter(this);
    owner_ = owner;
    if (owner) owner->installEventFilter(this);
}

void frmWait::showEvent(QShowEvent* event) {
    // Shown by a window's code: it goes with that window.
    setOwner(platform::RunningWindow(this));
    platform::Form::showEvent(event);
}

bool frmWait::eventFilter(QObject* watched, QEvent* event) {
    // A hide event alone is not enough, since a window can be hidden without being closed. On a
    // close, the gauge, arrows and note are reset too, so the next show doesn't start with old
    // values.
    if (watched == owner_ && event->type() == QEvent::Hide && platform::WindowClosed(watched)) {
        hide();
        setGauge(0);
        setSendArrow(false);
        setReceiveArrow(false);
        setCloseNote(QString());
    }
    return platform::Form::eventFilter(watched, event);
}

void frmWait::setGauge(double percent) {
    // gauge() returns the exact value while the bar shows whole percents. QProgressBar ignores a
    // value outside its range of 0 to 100, so the bar then keeps its former position.
    gauge_ = percent;
    Gauge1->setValue(qRound(percent));
}

void frmWait::setSendArrow(bool visible) { txtPCW->setVisible(visible); }

void frmWait::setReceiveArrow(bool visible) { txtPCR->setVisible(visible); }

void frmWait::refresh() { repaint(); }

BusyTransfer::BusyTransfer(platform::WindowRegistry& windows, int steps) : windows_(windows), steps_(steps) {
    frmWait* w = window();
    // The window may still carry arrows from an earlier transfer, since the destructor resets only
    // the gauge. They are cleared here, and the repaint makes that visible before the first step.
    w->show();
    w->setSendArrow(false);
    w->setReceiveArrow(false);
    w->refresh();
}

BusyTransfer::~BusyTransfer() {
    // A run-time error may have unloaded the window meanwhile; then there is nothing to hide.
    if (auto* w = windows_.find<frmWait>()) {
        w->hide();
        w->setGauge(0);
    }
}

void BusyTransfer::step(int k, Direction direction) {
    frmWait* w = window();
    // With 8 steps, step 3 gives 37.5, shown as 38 with the arrow visible; step 4 gives 50 with
    // the arrow hidden. A transfer of no steps counts as complete, which also avoids dividing by
    // zero.
    w->setGauge(steps_ > 0 ? double(k) / double(steps_) * 100.0 : 100.0);
    const bool visible = k % 2 != 0;
    // Only the arrow of the given direction changes; the other keeps its state.
    if (direction == Direction::Read) {
        w->setReceiveArrow(visible);
    } else {
        w->setSendArrow(visible);
    }
    w->refresh();
}

// Asks the registry at each use instead of keeping a pointer, because the window can be unloaded
// between two steps.
frmWait* BusyTransfer::window() { return windows_.load<frmWait>(); }
