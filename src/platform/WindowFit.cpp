#include "platform/WindowFit.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace platform {

namespace {

// The dialog base units of the 8-point Windows font the layouts were made for.
constexpr int kWindowsBaseWidth = 6;
constexpr int kWindowsBaseHeight = 13;
// What a grown control keeps between itself and the next control, when there was room for it.
constexpr int kGap = 2;
// Room a check box or option button keeps after its text.
constexpr int kButtonPadding = 3;

// The least frame a window system puts around a window: a title bar of 30 px (its top border
// included) and borders of 4 px on the other sides. A window's own frame is known only once it
// was shown.
constexpr int kTitleBar = 30;
constexpr int kBorder = 4;
// A window keeps around its controls at most this much more than the margin they keep at its
// top left; a larger empty band is cut off.
constexpr int kSpareBand = 16;

const char* const kScaledProperty = "windowFitScaled";
const char* const kScrollName = "windowFitScroll";
const char* const kCommandRowName = "windowFitCommandRow";
const char* const kReservedProperty = "windowFitReserved";

// Qt widgets that place children of their own (scroll bars, the tab bar, a list's viewport):
// those children are none of the layout's.
bool PlacesOwnChildren(const QWidget& w) {
    return qobject_cast<const QAbstractScrollArea*>(&w) || qobject_cast<const QTabWidget*>(&w) ||
           qobject_cast<const QComboBox*>(&w) || qobject_cast<const QAbstractSpinBox*>(&w) ||
           qobject_cast<const QLineEdit*>(&w) || qobject_cast<const QMenuBar*>(&w) ||
           qobject_cast<const QToolBar*>(&w) || qobject_cast<const QTabBar*>(&w) ||
           qobject_cast<const QAbstractButton*>(&w) || qobject_cast<const QProgressBar*>(&w) ||
           qobject_cast<const QSplitter*>(&w);
}

// The widgets inside `w` that the rule looks into: a tab control's pages, a scroll area's
// content, or a plain container's child widgets.
std::vector<QWidget*> Inner(QWidget& w) {
    std::vector<QWidget*> inner;
    if (auto* tabs = qobject_cast<QTabWidget*>(&w)) {
        for (int i = 0; i < tabs->count(); ++i) inner.push_back(tabs->widget(i));
    } else if (auto* scroll = qobject_cast<QScrollArea*>(&w)) {
        if (scroll->widget()) inner.push_back(scroll->widget());
    } else if (!PlacesOwnChildren(w)) {
        for (QWidget* child : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow()) inner.push_back(child);
    }
    return inner;
}

void CollectLaidOut(const QLayout& layout, std::set<const QWidget*>& widgets) {
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (QWidget* w = item->widget()) widgets.insert(w);
        if (const QLayout* inner = item->layout()) CollectLaidOut(*inner, widgets);
    }
}

// The children of `w` placed by position, not by a layout.
std::vector<QWidget*> Placed(QWidget& w) {
    if (PlacesOwnChildren(w)) return {};
    std::set<const QWidget*> laidOut;
    if (const QLayout* layout = w.layout()) CollectLaidOut(*layout, laidOut);
    std::vector<QWidget*> placed;
    for (QWidget* child : Inner(w))
        if (!laidOut.count(child)) placed.push_back(child);
    return placed;
}

bool IsFixed(const QWidget& w) {
    return w.minimumSize() == w.maximumSize();
}

void SetRect(QWidget& w, const QRect& r) {
    if (IsFixed(w)) {
        w.setFixedSize(r.size());
    } else {
        w.setMinimumSize(w.minimumSize().boundedTo(r.size()));
        w.setMaximumSize(w.maximumSize().expandedTo(r.size()));
    }
    w.setGeometry(r);
}

// The text a control shows as drawn: a mnemonic's "&" is not drawn.
QString Shown(const QString& text) {
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown;
}

// A wrapping label keeps the lines it was laid out for and grows wider until its text fits
// them; only a text that does not fit them even unwrapped makes it taller.
QSize WrappedRoom(const QLabel& label) {
    const QSize own = label.size();
    if (label.heightForWidth(own.width()) <= own.height()) return own;
    const QMargins frame = label.contentsMargins();
    int wide = frame.left() + frame.right() + 2 * label.margin() + std::max(label.indent(), 0);
    int longest = 0;
    for (const QString& line : label.text().split(u'\n'))
        longest = std::max(longest, QFontMetrics(label.font()).horizontalAdvance(line));
    wide += longest + 1;
    if (label.heightForWidth(wide) > own.height()) return {own.width(), label.heightForWidth(own.width())};
    int narrow = own.width();  // too narrow; `wide` is wide enough
    while (wide - narrow > 1) {
        const int middle = (narrow + wide) / 2;
        (label.heightForWidth(middle) <= own.height() ? wide : narrow) = middle;
    }
    return {wide, own.height()};
}

// The room `w` needs to show `text` whole with its own font (at least its own size).
QSize RoomFor(const QWidget& w, const QString& text) {
    const QSize own = w.size();
    if (text.isEmpty()) return own;
    const QFontMetrics fm(w.font());
    if (auto* label = qobject_cast<const QLabel*>(&w)) {
        const QMargins frame = label->contentsMargins();
        const int indent = label->indent() >= 0      ? label->indent()
                           : label->frameWidth() > 0 ? fm.horizontalAdvance(u'x') / 2
                                                     : 0;
        const QSize size = fm.size(0, text);
        return own.expandedTo({size.width() + frame.left() + frame.right() + 2 * label->margin() + indent,
                               size.height() + frame.top() + frame.bottom() + 2 * label->margin()});
    }
    if (auto* check = qobject_cast<const QCheckBox*>(&w); check || qobject_cast<const QRadioButton*>(&w)) {
        const QStyle::PixelMetric width =
            check ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth;
        const QStyle::PixelMetric height =
            check ? QStyle::PM_IndicatorHeight : QStyle::PM_ExclusiveIndicatorHeight;
        const QStyle::PixelMetric spacing =
            check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing;
        const QStyle& style = *w.style();
        return own.expandedTo({style.pixelMetric(width, nullptr, &w) +
                                   style.pixelMetric(spacing, nullptr, &w) +
                                   fm.horizontalAdvance(Shown(text)) + kButtonPadding,
                               std::max(style.pixelMetric(height, nullptr, &w), fm.height())});
    }
    if (auto* button = qobject_cast<const QPushButton*>(&w)) {
        QStyleOptionButton option;
        option.initFrom(button);
        if (button->isDefault() || button->autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        const QRect contents = w.style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        // The text keeps the style's button margin from the bevel on either side.
        const int margin = w.style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
        int width = fm.size(Qt::TextShowMnemonic, text).width() + 2 * margin;
        if (!button->icon().isNull()) width += button->iconSize().width() + 4;
        return own.expandedTo(
            {width + own.width() - contents.width(), fm.height() + own.height() - contents.height()});
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(&w)) {
        const int frame =
            edit->hasFrame() ? w.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &w) : 0;
        const QMargins margins = edit->textMargins();
        // The box keeps two pixels of its own on each side of the text, one above and below.
        return own.expandedTo({fm.horizontalAdvance(text) + 2 * frame + 4 + margins.left() + margins.right(),
                               fm.height() + 2 * frame + 2 + margins.top() + margins.bottom()});
    }
    return own;
}

// The room a control needs to show its whole text, and the widest text kept for it, with its
// own font; its own size where it shows no text.
QSize TextRoom(const QWidget& w) {
    QSize reserved = w.size();
    for (const QString& text : w.property(kReservedProperty).toStringList())
        reserved = reserved.expandedTo(RoomFor(w, text));
    if (auto* label = qobject_cast<const QLabel*>(&w)) {
        if (label->text().isEmpty()) return reserved;
        if (label->wordWrap()) return WrappedRoom(*label).expandedTo(reserved);
        return reserved.expandedTo(label->sizeHint());
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(&w)) {
        // What the user types scrolls; what the program shows must fit.
        return edit->isReadOnly() ? RoomFor(w, edit->text()).expandedTo(reserved) : reserved;
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(&w))
        return RoomFor(w, button->text()).expandedTo(reserved);
    if (auto* group = qobject_cast<const QGroupBox*>(&w)) {
        if (group->title().isEmpty()) return w.size();
        return w.size().expandedTo({group->minimumSizeHint().width(), 0});
    }
    return w.size();
}

int Lo(const QRect& r, bool across) {
    return across ? r.x() : r.y();
}
int Hi(const QRect& r, bool across) {
    return across ? r.x() + r.width() : r.y() + r.height();
}
// Whether two rectangles share rows (across) or columns (down).
bool SideBySide(const QRect& a, const QRect& b, bool across) {
    return across ? a.y() < b.y() + b.height() && b.y() < a.y() + a.height()
                  : a.x() < b.x() + b.width() && b.x() < a.x() + a.width();
}
QRect Moved(const QRect& r, int by, bool across) {
    return across ? r.translated(by, 0) : r.translated(0, by);
}
QRect Widened(const QRect& r, int lo, int hi, bool across) {
    return across ? r.adjusted(-lo, 0, hi, 0) : r.adjusted(0, -lo, 0, hi);
}
// How far inside a frame its contents start.
int Inset(const QWidget& w) {
    auto* frame = qobject_cast<const QFrame*>(&w);
    return frame ? frame->frameWidth() : 0;
}

bool TextRightAligned(const QWidget& w) {
    if (auto* label = qobject_cast<const QLabel*>(&w)) return label->alignment() & Qt::AlignRight;
    if (auto* edit = qobject_cast<const QLineEdit*>(&w)) return edit->alignment() & Qt::AlignRight;
    return false;
}

// Inserts `room` pixels at `cut` in the placed children of `w` (its own coordinates): what lies
// beyond moves, what spans the cut grows (with its own placed children).
void InsertRoom(QWidget& w, int cut, int room, bool across, const QWidget* except = nullptr,
                const QRect& growing = {}) {
    for (QWidget* child : Placed(w)) {
        if (child == except) continue;
        const QRect r = child->geometry();
        if (Lo(r, across) >= cut) {
            child->move(Moved(r, room, across).topLeft());
        } else if (Hi(r, across) > cut || (growing.isValid() && r.contains(growing))) {
            InsertRoom(*child, cut - Lo(r, across), room, across);
            SetRect(*child, Widened(r, 0, room, across));
        }
    }
}

QSize Fit(QWidget& w);

bool StartsInside(const QWidget& child, const QWidget& container) {
    return child.x() < container.width() && child.y() < container.height();
}

// Gives each placed child of `w` the room it needs, and returns the size `w` needs then.
QSize FitPlaced(QWidget& w, const std::vector<QWidget*>& placed) {
    std::vector<QSize> needs;
    for (QWidget* child : placed) needs.push_back(Fit(*child));
    QSize extra(0, 0);
    // What starts inside the container belongs in it; a control laid beyond its edge is kept out
    // of sight on purpose.
    QRect inside = w.contentsRect();
    std::vector<bool> inSight;
    for (const QWidget* child : placed) {
        inSight.push_back(StartsInside(*child, w));
        if (inSight.back()) inside = inside.united(child->geometry());
    }
    for (bool across : {true, false}) {
        std::vector<std::size_t> order(placed.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return Lo(placed[a]->geometry(), across) < Lo(placed[b]->geometry(), across);
        });
        for (std::size_t i : order) {
            QWidget& control = *placed[i];
            const QRect c = control.geometry();
            const int lack = (across ? needs[i].width() - c.width() : needs[i].height() - c.height());
            // A control kept beyond the edge stays out of sight as it is.
            if (lack <= 0 || !inSight[i]) continue;
            // The free room on either side: up to the next control beside it, the frame around
            // it or the container's edge; a control beside it that overlaps it already leaves
            // less than none.
            int end = std::max(Hi(inside, across) + (across ? extra.width() : extra.height()), Hi(c, across));
            int start = std::min(Lo(inside, across), Lo(c, across));
            int cut = Hi(c, across);
            for (const QWidget* other : placed) {
                if (other == &control) continue;
                const QRect o = other->geometry();
                if (o.contains(c)) {
                    end = std::min(end, std::max(Hi(o, across) - Inset(*other), Hi(c, across)));
                    start = std::max(start, std::min(Lo(o, across) + Inset(*other), Lo(c, across)));
                } else if (!c.contains(o) && SideBySide(o, c, across)) {
                    if (Lo(o, across) > Lo(c, across)) {
                        end = std::min(end, Lo(o, across) - kGap);
                        cut = std::min(cut, Lo(o, across));
                    } else if (Hi(o, across) < Hi(c, across)) {
                        start = std::max(start, Hi(o, across) + kGap);
                    }
                }
            }
            const int after = end - Hi(c, across);
            const int before = std::max(Lo(c, across) - start, 0);
            const int towardsStart = across && TextRightAligned(control) ? std::min(lack, before) : 0;
            const int towardsEnd = lack - towardsStart;
            const int room = towardsEnd > 0 ? std::max(towardsEnd - after, 0) : 0;
            if (room > 0) {
                InsertRoom(w, cut, room, across, &control, c);
                (across ? extra.rwidth() : extra.rheight()) += room;
            }
            SetRect(control, Widened(c, towardsStart, towardsEnd, across));
        }
    }
    // What started inside stays inside.
    const QMargins margins = w.contentsMargins();
    QSize need = w.size().expandedTo(
                     QSize(inside.right() + 1 + margins.right(), inside.bottom() + 1 + margins.bottom())) +
                 extra;
    for (const QWidget* child : placed) {
        const QRect r = child->geometry();
        if (r.x() < need.width() && r.y() < need.height())
            need = need.expandedTo(
                QSize(r.x() + r.width() + margins.right(), r.y() + r.height() + margins.bottom()));
    }
    return need;
}

// Fits what lies inside `w`; returns the size `w` needs (at least its own).
QSize Fit(QWidget& w) {
    if (auto* tabs = qobject_cast<QTabWidget*>(&w); tabs && tabs->currentWidget()) {
        // Every page gets the page area now, as it will when it is shown, so that what lies
        // inside a page is measured against the page's own edges.
        QResizeEvent resize(tabs->size(), tabs->size());
        QCoreApplication::sendEvent(tabs, &resize);
        for (int i = 0; i < tabs->count(); ++i) tabs->widget(i)->resize(tabs->currentWidget()->size());
    }
    const std::vector<QWidget*> placed = Placed(w);
    for (QWidget* child : Inner(w)) {
        if (std::find(placed.begin(), placed.end(), child) != placed.end()) continue;
        // A child that a layout or a tab control places keeps what it needs as its minimum; what a
        // scroll area holds scrolls. One that its layout has never placed yet (it lies in a view
        // not shown so far) still has the size it was made with: it is measured at the size the
        // layout will give it.
        if (!child->testAttribute(Qt::WA_Resized) && !child->layout() && child->sizeHint().isValid() &&
            !qobject_cast<QTabWidget*>(&w))
            child->resize(child->sizeHint().expandedTo(child->minimumSize()));
        const QSize need = Fit(*child);
        if (child->layout() || need == child->size() || qobject_cast<QScrollArea*>(child)) continue;
        if (IsFixed(*child))
            child->setFixedSize(need);
        else
            child->setMinimumSize(child->minimumSize().expandedTo(need));
    }
    QSize need = TextRoom(w);
    if (!placed.empty()) need = need.expandedTo(FitPlaced(w, placed));
    if (w.layout() || qobject_cast<QTabWidget*>(&w)) need = need.expandedTo(w.minimumSizeHint());
    return need;
}

QRect Scaled(const QRect& r, double sx, double sy) {
    const int left = int(std::lround(r.x() * sx)), top = int(std::lround(r.y() * sy));
    const int right = int(std::lround((r.x() + r.width()) * sx)),
              bottom = int(std::lround((r.y() + r.height()) * sy));
    return {left, top, right - left, bottom - top};
}

void ScaleInside(QWidget& w, double sx, double sy) {
    const std::vector<QWidget*> placed = Placed(w);
    for (QWidget* child : Inner(w)) {
        if (std::find(placed.begin(), placed.end(), child) != placed.end())
            SetRect(*child, Scaled(child->geometry(), sx, sy));
        else if (IsFixed(*child))
            child->setFixedSize(Scaled(QRect(QPoint(), child->size()), sx, sy).size());
        ScaleInside(*child, sx, sy);
    }
}

// Stretches a twips layout made for the 8-point Windows font to the default font it runs with.
void ScaleOnce(QWidget& window, WindowUnits units) {
    if (window.property(kScaledProperty).toBool()) return;
    window.setProperty(kScaledProperty, true);
    if (units != WindowUnits::Twips || window.font().family() != QApplication::font().family()) return;
    const QSize base = DialogBaseUnits(window.font());
    const double sx = std::max(1.0, double(base.width()) / kWindowsBaseWidth);
    const double sy = std::max(1.0, double(base.height()) / kWindowsBaseHeight);
    if (sx == 1.0 && sy == 1.0) return;
    ScaleInside(window, sx, sy);
    const QSize size = Scaled(QRect(QPoint(), window.size()), sx, sy).size();
    if (IsFixed(window))
        window.setFixedSize(size);
    else
        window.resize(size);
}

void CentreOnScreen(QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    // The frame's middle on the screen's: move() places the frame.
    if (screen)
        window.move(screen->availableGeometry().center() -
                    QRect(QPoint(), window.frameGeometry().size()).center());
}

const char* const kFilterName = "windowFit";

class FitFilter : public QObject {
public:
    FitFilter(QWidget& window, WindowUnits units) : QObject(&window), units_(units) {
        setObjectName(kFilterName);
    }
    bool centre = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show || watched != parent()) return false;
        auto& window = *static_cast<QWidget*>(watched);
        FitWindow(window, units_);
        if (centre) CentreOnScreen(window);
        centre = false;
        return false;
    }

private:
    WindowUnits units_;
};

QScrollArea* ScrollOf(const QWidget& window) {
    return window.findChild<QScrollArea*>(kScrollName, Qt::FindDirectChildrenOnly);
}

// Whether a control that `layout` places wants to grow in `direction` (a picture, a box).
bool ControlsGrow(const QLayout& layout, Qt::Orientations direction) {
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (const QLayout* inner = item->layout(); inner && ControlsGrow(*inner, direction)) return true;
        if (const QWidget* w = item->widget()) {
            if (w->sizePolicy().expandingDirections() & direction) return true;
            if (w->layout() && ControlsGrow(*w->layout(), direction)) return true;
        }
    }
    return false;
}

// Whether `item` shows a push button (not hidden).
bool ShowsButton(QLayoutItem& item) {
    if (QWidget* w = item.widget()) {
        if (w->isHidden()) return false;
        if (qobject_cast<QPushButton*>(w)) return true;
        for (const QPushButton* b : w->findChildren<QPushButton*>())
            if (!b->isHidden()) return true;
        return false;
    }
    if (QLayout* layout = item.layout())
        for (int i = 0; i < layout->count(); ++i)
            if (ShowsButton(*layout->itemAt(i))) return true;
    return false;
}

// The window's row of command buttons (Apply, Download, Close...): the last row its layout, a
// column, shows, when that row shows a push button and is a row, a line or two of controls high,
// with nothing that grows taller (a list, a picture). Its index in `layout`, or -1.
int CommandRow(const QWidget& window, QLayout& layout) {
    auto* column = qobject_cast<QBoxLayout*>(&layout);
    if (!column || column->direction() != QBoxLayout::TopToBottom) return -1;
    for (int i = layout.count() - 1; i >= 0; --i) {
        QLayoutItem& item = *layout.itemAt(i);
        if (item.isEmpty()) continue;  // a stretch, or a row hidden
        const bool grows = item.layout() ? ControlsGrow(*item.layout(), Qt::Vertical)
                                         : bool(item.expandingDirections() & Qt::Vertical);
        const bool row = item.minimumSize().height() <= 3 * QFontMetrics(window.font()).height();
        return ShowsButton(item) && row && !grows ? i : -1;
    }
    return -1;
}

// Moves the command row of `layout` (the window's) into a strip of its own, with the margins the
// window kept around it; null when the window has none.
QWidget* TakeCommandRow(QWidget& window, QLayout& layout) {
    const int index = CommandRow(window, layout);
    if (index < 0) return nullptr;
    QLayoutItem* item = layout.takeAt(index);
    auto* strip = new QWidget(&window);
    strip->setObjectName(kCommandRowName);
    auto* row = new QVBoxLayout(strip);
    const QMargins margins = layout.contentsMargins();
    row->setContentsMargins(margins.left(), std::max(layout.spacing(), 0), margins.right(), margins.bottom());
    // The widgets move into the strip: each keeps whether it was hidden.
    std::vector<std::pair<QWidget*, bool>> hidden;
    for (QWidget* w : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        hidden.emplace_back(w, w->isHidden());
    if (QLayout* inner = item->layout()) {
        inner->setParent(nullptr);
        row->addLayout(inner);
    } else {
        row->addWidget(item->widget());
        delete item;
    }
    for (const auto& [w, wasHidden] : hidden)
        if (w->parentWidget() == strip) w->setVisible(!wasHidden);
    return strip;
}

// Moves what `window` shows into a scroll area, its layout included: the controls keep their
// places, now inside the scrolled content. The menu bar stays above the scroll area and the row of
// command buttons below it, in view.
QWidget& WrapInScroll(QWidget& window) {
    auto* content = new QWidget;
    content->setObjectName("windowFitContent");
    QWidget* menu = nullptr;
    QWidget* commands = nullptr;
    if (QLayout* layout = window.layout()) {
        menu = layout->menuBar();
        layout->setMenuBar(nullptr);
        commands = TakeCommandRow(window, *layout);
        content->setLayout(layout);  // takes the widgets the layout places along
    }
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || child == menu || child == commands) continue;
        const QRect r = child->geometry();
        const bool hidden = child->isHidden();
        child->setParent(content);
        child->setGeometry(r);
        child->setVisible(!hidden);
    }
    auto* scroll = new QScrollArea(&window);
    scroll->setObjectName(kScrollName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setBackgroundRole(QPalette::Window);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(&window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->setMenuBar(menu);
    outer->addWidget(scroll, 1);
    if (commands) {
        outer->addWidget(commands);
        commands->show();
    }
    scroll->show();  // a child made while its window shows is not shown by itself
    return *content;
}

// The size a window needs around its controls, give or take kSpareBand: the extent of what it
// places with, right and below, the margin its controls keep at its top left; with a layout, its
// preferred size in a direction where no control wants to grow (what lies beyond is empty).
// Null when it has no control.
QSize ContentExtent(QWidget& window) {
    if (const QLayout* layout = window.layout()) {
        QSize preferred = layout->sizeHint().expandedTo(layout->minimumSize());
        // Texts that wrap take the lines they need at the width the window keeps.
        if (const int width = std::min(window.width(), ControlsGrow(*layout, Qt::Horizontal)
                                                           ? window.width()
                                                           : preferred.width() + kSpareBand);
            layout->hasHeightForWidth())
            preferred.setHeight(std::max(layout->heightForWidth(width), layout->minimumSize().height()));
        preferred += QSize(kSpareBand, kSpareBand);
        return {ControlsGrow(*layout, Qt::Horizontal) ? QWIDGETSIZE_MAX : preferred.width(),
                ControlsGrow(*layout, Qt::Vertical) ? QWIDGETSIZE_MAX : preferred.height()};
    }
    QRect extent;
    for (const QWidget* child : Placed(window))
        if (StartsInside(*child, window)) extent = extent.united(child->geometry());
    if (extent.isEmpty()) return {};
    const int margin = std::max(std::min(extent.left(), extent.top()), 0);
    return {extent.right() + 1 + margin + kSpareBand, extent.bottom() + 1 + margin + kSpareBand};
}

// The largest client area `window` takes: the work area of its own screen, less its frame (at
// least a usual one: the frame of a window not yet shown is not known yet).
QSize LargestClient(const QWidget& window) {
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QRect frame = window.frameGeometry(), client = window.geometry();
    const int left = std::max(client.left() - frame.left(), kBorder);
    const int right = std::max(frame.right() - client.right(), kBorder);
    const int top = std::max(client.top() - frame.top(), kTitleBar);
    const int bottom = std::max(frame.bottom() - client.bottom(), kBorder);
    return screen->availableGeometry().size() - QSize(left + right, top + bottom);
}

// The room above and below the scroll area of a scrolled window: its menu bar and command row.
int ScrollChrome(const QWidget& window) {
    int chrome = 0;
    if (const QWidget* menu = window.layout() ? window.layout()->menuBar() : nullptr)
        chrome += menu->sizeHint().height();
    if (const QWidget* commands = window.findChild<QWidget*>(kCommandRowName, Qt::FindDirectChildrenOnly))
        chrome += commands->sizeHint().height();
    return chrome;
}

// The window's size for what it needs to show: no larger than the largest client area, with
// scroll bars to reach the rest. `need` is the whole window's, or its scrolled content's once it
// scrolls.
void KeepWithinWorkArea(QWidget& window, QSize need) {
    const QSize largest = LargestClient(window);
    QScrollArea* scroll = ScrollOf(window);
    if (!scroll && need.width() <= largest.width() && need.height() <= largest.height()) {
        if (need != need.boundedTo(window.size())) window.resize(need.expandedTo(window.size()));
        return;
    }
    if (!scroll) {
        WrapInScroll(window);
        scroll = ScrollOf(window);
        // What the menu bar and the command row take is no longer the content's.
        need.rheight() -= ScrollChrome(window);
    }
    QWidget& content = *scroll->widget();
    if (!content.layout()) content.setMinimumSize(need);
    need = need.expandedTo(content.minimumSizeHint());
    const int bar = scroll->verticalScrollBar()->sizeHint().width();
    const int chrome = ScrollChrome(window);
    const QSize room = largest - QSize(0, chrome);
    QSize size = need.boundedTo(room);
    if (need.height() > size.height()) size.setWidth(std::min(size.width() + bar, room.width()));
    if (need.width() > size.width()) size.setHeight(std::min(size.height() + bar, room.height()));
    size.rheight() += chrome;
    window.setMinimumSize(0, 0);
    window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window.resize(size);
    // The content takes its new size now, not at the next turn of the event loop: a view opened
    // while the window shows is laid out at once.
    if (content.layout()) content.layout()->activate();
    window.layout()->activate();
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scroll, &request);
}

}  // namespace

QSize DialogBaseUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"));
    return {(letters / 26 + 1) / 2, metrics.height()};
}

void FitWindow(QWidget& window, WindowUnits units) {
    ScaleOnce(window, units);
    if (QScrollArea* scroll = ScrollOf(window)) {
        Fit(window);  // the scrolled content and the command row below it
        QWidget& content = *scroll->widget();
        KeepWithinWorkArea(window, content.layout() ? content.minimumSizeHint() : content.minimumSize());
        return;
    }
    // A window far larger than its controls keeps only the room they need: a layout's controls
    // before they are fitted (the fit then gives them what their texts need), placed ones after.
    const bool own = window.isWindow();
    if (own && window.layout()) {
        const QSize shrunk = window.size().boundedTo(ContentExtent(window));
        if (IsFixed(window))
            window.setFixedSize(shrunk);
        else
            window.resize(shrunk);
        window.layout()->activate();
    }
    const QSize need = Fit(window);
    QSize size = window.size().expandedTo(need);
    if (own && !window.layout())
        if (const QSize extent = ContentExtent(window); extent.isValid()) size = size.boundedTo(extent);
    if (IsFixed(window))
        window.setFixedSize(size);
    else
        window.resize(size);
    // A layout takes the new minimum sizes now, not at its next turn of the event loop.
    if (QLayout* layout = window.layout()) {
        layout->invalidate();
        layout->activate();
    }
    if (own) KeepOnScreen(window);
}

void KeepOnScreen(QWidget& window) {
    if (QScrollArea* scroll = ScrollOf(window)) {
        QWidget& content = *scroll->widget();
        KeepWithinWorkArea(window, content.layout() ? content.minimumSizeHint() : content.minimumSize());
        return;
    }
    QSize need = window.size();
    if (const QLayout* layout = window.layout()) {
        need = need.expandedTo(window.minimumSizeHint());
        // Texts that wrap take the lines they need at the window's width.
        if (layout->hasHeightForWidth())
            need.setHeight(std::max(need.height(), layout->totalHeightForWidth(need.width())));
    }
    KeepWithinWorkArea(window, need);
}

void BringIntoSight(QWidget& view) {
    QScrollArea* scroll = ScrollOf(*view.window());
    if (!scroll || !scroll->widget() || !scroll->widget()->isAncestorOf(&view)) return;
    const QRect r(view.mapTo(scroll->widget(), QPoint(0, 0)), view.size());
    // Its top left first, then as much of it as the visible part holds.
    const auto into = [](QScrollBar& bar, int lo, int hi, int shown) {
        if (lo < bar.value() || hi - lo > shown)
            bar.setValue(lo);
        else if (hi > bar.value() + shown)
            bar.setValue(hi - shown);
    };
    into(*scroll->horizontalScrollBar(), r.left(), r.right() + 1, scroll->viewport()->width());
    into(*scroll->verticalScrollBar(), r.top(), r.bottom() + 1, scroll->viewport()->height());
}

namespace {

class LastColumnFit : public QObject {
public:
    explicit LastColumnFit(QTableView& list) : QObject(&list), list_(list) {
        list.viewport()->installEventFilter(this);
        connect(list.verticalScrollBar(), &QScrollBar::valueChanged, this, &LastColumnFit::fit);
        if (QAbstractItemModel* model = list.model()) {
            connect(model, &QAbstractItemModel::rowsInserted, this, &LastColumnFit::fit);
            connect(model, &QAbstractItemModel::rowsRemoved, this, &LastColumnFit::fit);
            connect(model, &QAbstractItemModel::modelReset, this, &LastColumnFit::fit);
        }
        fit();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) fit();
        return false;
    }

private:
    // Rows in sight are a screen's worth; more are never measured at once.
    static constexpr int kMostRows = 200;

    void fit() {
        const QAbstractItemModel* model = list_.model();
        if (!model || model->columnCount() == 0) return;
        const int last = model->columnCount() - 1;
        int others = 0;
        for (int c = 0; c < last; ++c)
            if (!list_.isColumnHidden(c)) others += list_.columnWidth(c);
        int widest = list_.horizontalHeader()->sectionSizeHint(last);
        const int top = list_.rowAt(0);
        if (top >= 0) {
            int bottom = list_.rowAt(list_.viewport()->height() - 1);
            if (bottom < 0) bottom = model->rowCount() - 1;
            for (int r = top; r <= std::min(bottom, top + kMostRows); ++r)
                widest = std::max(widest, list_.sizeHintForIndex(model->index(r, last)).width());
        }
        const int width = std::max(list_.viewport()->width() - others, widest);
        if (list_.columnWidth(last) == width) return;
        list_.setColumnWidth(last, width);
        list_.doItemsLayout();  // its scroll bars now, not at the next turn of the event loop
    }

    QTableView& list_;
};

}  // namespace

void FitLastColumn(QTableView& list) {
    new LastColumnFit(list);
}

void ReserveText(QWidget& control, const QStringList& texts) {
    control.setProperty(kReservedProperty, texts);
}

void FitOnShow(QWidget& window, WindowUnits units) {
    window.installEventFilter(new FitFilter(window, units));
}

void CentreAtFirstShow(QWidget& window) {
    if (auto* filter =
            dynamic_cast<FitFilter*>(window.findChild<QObject*>(kFilterName, Qt::FindDirectChildrenOnly)))
        filter->centre = true;
}

}  // namespace platform
