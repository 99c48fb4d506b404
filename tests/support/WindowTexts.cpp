#include "support/WindowTexts.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocument>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/DrawnMarks.h"

namespace testkit {

namespace {

QString Describe(const QWidget& w, const QString& text) {
    const QString name =
        w.objectName().isEmpty() ? QString::fromLatin1(w.metaObject()->className()) : w.objectName();
    return text.isEmpty() ? name : QString("%1 \"%2\"").arg(name, text);
}

// Whether `w` is what a scroll area scrolls.
bool ScrolledContent(const QWidget& w) {
    const QWidget* viewport = w.parentWidget();
    auto* scroll = qobject_cast<const QScrollArea*>(viewport ? viewport->parentWidget() : nullptr);
    return scroll && scroll->widget() == &w;
}

// The control's rectangle `r` (its own coordinates) as far as the user sees it: clipped by every
// parent up to the window, in the window's coordinates. Inside a scroll area, as far as its
// scroll bars bring it into view: clipped up to the scrolled content.
QRect Seen(const QWidget& window, const QWidget& w, const QRect& r) {
    QRect seen(w.mapTo(&window, r.topLeft()), r.size());
    for (const QWidget* p = w.parentWidget(); p && p != &window; p = p->parentWidget()) {
        seen &= QRect(p->mapTo(&window, QPoint(0, 0)), p->size());
        if (ScrolledContent(*p)) return seen;
    }
    return seen & window.rect();
}

// The scroll area's content that `w` lies in (itself, or null outside any). The area's view cuts
// what lies in it: it never meets what lies outside the area.
const QWidget* ScrollRoot(const QWidget& w) {
    for (const QWidget* p = &w; p; p = p->parentWidget())
        if (ScrolledContent(*p)) return p;
    return nullptr;
}

// `r` (in the window) as far as the view of `w`'s scroll area shows it now.
QRect InView(const QWidget& window, const QWidget& w, const QRect& r) {
    const QWidget* root = ScrollRoot(w);
    if (!root) return r;
    const QWidget& viewport = *root->parentWidget();
    return r & QRect(viewport.mapTo(&window, QPoint(0, 0)), viewport.size());
}

// The control's rectangle as the window shows it now, without scrolling.
QRect InViewNow(const QWidget& window, const QWidget& w) {
    QRect seen(w.mapTo(&window, QPoint(0, 0)), w.size());
    for (const QWidget* p = w.parentWidget(); p && p != &window; p = p->parentWidget())
        seen &= QRect(p->mapTo(&window, QPoint(0, 0)), p->size());
    return seen & window.rect();
}

// The drawn size of a text without its mnemonic marks.
QSize TextSize(const QFont& font, const QString& text, int flags = Qt::TextShowMnemonic) {
    return QFontMetrics(font).size(flags, text);
}

struct Need {
    QString text;
    QSize size;  // what the text takes
    QRect room;  // the control's room for it, its own coordinates
};

// What the control must show whole, or nothing when it shows no text that the check covers.
std::optional<Need> TextNeed(const QWidget& w) {
    if (auto* label = qobject_cast<const QLabel*>(&w)) {
        const QString text = label->text();
        if (text.isEmpty()) return std::nullopt;
        QRect room = label->contentsRect().marginsRemoved(
            QMargins(label->margin(), label->margin(), label->margin(), label->margin()));
        QSize size;
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setDocumentMargin(0);
            document.setHtml(text);
            if (label->wordWrap()) document.setTextWidth(room.width());
            size = QSize(int(std::ceil(label->wordWrap() ? room.width() : document.idealWidth())),
                         int(std::ceil(document.size().height())));
        } else if (label->wordWrap()) {
            size = QFontMetrics(label->font())
                       .boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, text)
                       .size();
        } else {
            size = TextSize(label->font(), text, label->buddy() ? Qt::TextShowMnemonic : 0);
        }
        return Need{text, size, room};
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(&w)) {
        const QString text = button->text();
        if (text.isEmpty()) return std::nullopt;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = text;
        QStyle::SubElement contents;
        if (qobject_cast<const QCheckBox*>(button))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton*>(button))
            contents = QStyle::SE_RadioButtonContents;
        else if (auto* push = qobject_cast<const QPushButton*>(button)) {
            contents = QStyle::SE_PushButtonContents;
            if (push->isDefault() || push->autoDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
        } else
            return std::nullopt;
        QSize size = TextSize(button->font(), text);
        if (!button->icon().isNull()) size.rwidth() += button->iconSize().width() + 4;
        QRect room = button->style()->subElementRect(contents, &option, button);
        // A push button's text keeps the style's margin from the bevel on either side.
        if (contents == QStyle::SE_PushButtonContents) {
            const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
            room.adjust(margin, 0, -margin, 0);
        }
        return Need{text, size, room};
    }
    if (auto* group = qobject_cast<const QGroupBox*>(&w)) {
        if (group->title().isEmpty()) return std::nullopt;
        const int margin = group->isFlat() ? 0 : 8;  // where the style starts the title
        const QRect room = group->rect().adjusted(margin, 0, -margin, 0);
        return Need{group->title(), TextSize(group->font(), group->title() + ' '), room};
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(&w)) {
        if (!edit->isReadOnly() || edit->text().isEmpty()) return std::nullopt;
        const int frame =
            edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
        // The box draws its text two pixels in from each side and one from the top and bottom.
        const QRect room = edit->rect()
                               .adjusted(frame, frame, -frame, -frame)
                               .marginsRemoved(edit->textMargins())
                               .adjusted(2, 1, -2, -1);
        return Need{edit->text(), TextSize(edit->font(), edit->text(), 0), room};
    }
    return std::nullopt;
}

// Widgets whose child widgets are parts of their own (a list's viewport, a box's button).
bool OwnParts(const QWidget& w) {
    return qobject_cast<const QAbstractScrollArea*>(&w) || qobject_cast<const QComboBox*>(&w) ||
           qobject_cast<const QLineEdit*>(&w) || qobject_cast<const QAbstractButton*>(&w) ||
           qobject_cast<const QTabWidget*>(&w);
}

// A frame drawn around other controls: a group box, or a control without a text of its own.
bool IsFrame(const QWidget& w) {
    return qobject_cast<const QGroupBox*>(&w) || !TextNeed(w).has_value();
}

bool Filled(const QWidget& w) {
    return w.autoFillBackground() || w.styleSheet().contains("background");
}

// A frame or container that shows controls of its own.
bool HoldsControls(const QWidget& w) {
    if (OwnParts(w)) return false;
    for (const QWidget* child : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && child->isVisible()) return true;
    return false;
}

// A control that a filled control above it in the same parent hides whole (a cover frame): no
// user sees it.
bool Covered(const QWidget& w) {
    const QWidget* parent = w.parentWidget();
    if (!parent || w.isWindow()) return false;
    const QObjectList& siblings = parent->children();  // bottom to top
    for (qsizetype k = siblings.indexOf(&w) + 1; k < siblings.size(); ++k) {
        auto* above = qobject_cast<const QWidget*>(siblings[k]);
        if (!above || above->isWindow() || !above->isVisible()) continue;
        if (Filled(*above) && above->geometry().contains(w.geometry())) return true;
    }
    return false;
}

void Visit(const QWidget& w, const std::function<void(const QWidget&)>& f) {
    if (Covered(w)) return;
    f(w);
    if (auto* tabs = qobject_cast<const QTabWidget*>(&w)) {
        if (tabs->currentWidget()) Visit(*tabs->currentWidget(), f);
        return;
    }
    if (auto* scroll = qobject_cast<const QScrollArea*>(&w)) {
        if (scroll->widget() && scroll->widget()->isVisible()) Visit(*scroll->widget(), f);
        return;
    }
    if (OwnParts(w)) return;
    for (const QWidget* child : w.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && child->isVisible()) Visit(*child, f);
}

}  // namespace

std::vector<std::string> CutTexts(const QWidget& window) {
    std::vector<std::string> faults;
    Visit(window, [&](const QWidget& w) {
        const std::optional<Need> need = TextNeed(w);
        if (!need) return;
        const QRect room = Seen(window, w, need->room);
        // Laid beyond the window's edge on purpose: no user sees it.
        if (Seen(window, w, w.rect()).isEmpty()) return;
        if (room.width() < need->size.width())
            faults.push_back(QString("%1: %2 is %3 px wide, its room %4 px")
                                 .arg(window.objectName(), Describe(w, need->text))
                                 .arg(need->size.width())
                                 .arg(std::max(room.width(), 0))
                                 .toStdString());
        else if (room.height() < need->size.height())
            faults.push_back(QString("%1: %2 is %3 px high, its room %4 px")
                                 .arg(window.objectName(), Describe(w, need->text))
                                 .arg(need->size.height())
                                 .arg(std::max(room.height(), 0))
                                 .toStdString());
    });
    return faults;
}

std::vector<std::string> Overlaps(const QWidget& window,
                                  const std::set<std::pair<QString, QString>>& stacked) {
    std::vector<std::string> faults;
    const auto isStacked = [&](const QWidget& a, const QWidget& b) {
        return stacked.count({a.objectName(), b.objectName()}) ||
               stacked.count({b.objectName(), a.objectName()});
    };
    // What a control draws: a label without frame or background and a check box draw only their
    // text (and box), where their alignment puts it; other controls their whole rectangle.
    const auto drawn = [](const QWidget& w) {
        const QRect r = w.geometry();
        const std::optional<Need> need = TextNeed(w);
        auto* label = qobject_cast<const QLabel*>(&w);
        const bool bare = (label && label->frameWidth() == 0 && !label->autoFillBackground()) ||
                          qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w);
        if (!need || !bare) return r;
        const Qt::Alignment alignment = label ? label->alignment() : Qt::AlignLeft | Qt::AlignVCenter;
        QRect text = QStyle::alignedRect(w.layoutDirection(), alignment,
                                         need->size.boundedTo(need->room.size()), need->room);
        if (!label) text.setLeft(0);  // the check box or option circle before the text
        return text.translated(r.topLeft());
    };
    Visit(window, [&](const QWidget& parent) {
        if (OwnParts(parent)) return;
        // A plain widget without a background only holds or draws other things (a contact
        // sketch over its labels); the controls are the rest.
        const auto control = [](const QWidget& w) {
            return w.metaObject() != &QWidget::staticMetaObject || w.autoFillBackground() ||
                   w.styleSheet().contains("background");
        };
        std::vector<const QWidget*> controls;
        for (const QWidget* child : parent.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && child->isVisible() && control(*child)) controls.push_back(child);
        for (std::size_t i = 0; i < controls.size(); ++i) {
            for (std::size_t j = i + 1; j < controls.size(); ++j) {
                const QWidget& a = *controls[i];
                const QWidget& b = *controls[j];
                const QRect ra = drawn(a), rb = drawn(b);
                // Neighbours may share their border line, as the layouts often have them (one
                // pixel, two where a layout was stretched for a larger font).
                const QRect common = ra & rb;
                if (common.width() <= 2 || common.height() <= 2 || isStacked(a, b)) continue;
                // A frame around a control is no overlap, unless the frame holds controls of its
                // own that show through the other (or it through them): stacked frames, a frame
                // laid over a control. A filled one above hides what lies below.
                const QWidget& upper = parent.children().indexOf(&a) > parent.children().indexOf(&b) ? a : b;
                const auto around = [&](const QWidget& frame, const QWidget& other) {
                    return frame.geometry().contains(other.geometry()) && IsFrame(frame) &&
                           (!HoldsControls(frame) || Filled(upper));
                };
                if (around(a, b) || around(b, a)) continue;
                faults.push_back(QString("%1: %2 and %3 overlap")
                                     .arg(window.objectName(),
                                          Describe(a, TextNeed(a) ? TextNeed(a)->text : ""),
                                          Describe(b, TextNeed(b) ? TextNeed(b)->text : ""))
                                     .toStdString());
            }
        }
    });
    return faults;
}

namespace {

// The largest client area of a window on its screen: the screen's work area less a frame of a
// 30-px title bar and 4-px borders on the other sides.
QSize LargestClient(const QWidget& window) {
    const QScreen* screen = window.screen();
    return screen->availableGeometry().size() - QSize(2 * 4, 30 + 4);
}

}  // namespace

std::vector<std::string> OutOfReach(const QWidget& window) {
    std::vector<std::string> faults;
    const QSize largest = LargestClient(window);
    const QSize size = window.size();
    if (size.width() > largest.width() || size.height() > largest.height())
        faults.push_back(QString("%1 is %2 x %3 px, larger than its screen's work area shows (%4 x %5)")
                             .arg(window.objectName())
                             .arg(size.width())
                             .arg(size.height())
                             .arg(largest.width())
                             .arg(largest.height())
                             .toStdString());
    // Scrolled content: each control inside it, where the scroll bars reach.
    for (const QScrollArea* scroll : window.findChildren<QScrollArea*>()) {
        const QWidget* content = scroll->widget();
        if (!content || !scroll->isVisible()) continue;
        for (const QWidget* w : content->findChildren<QWidget*>()) {
            if (w->isWindow() || !w->isVisibleTo(content)) continue;
            const QRect r(w->mapTo(content, QPoint(0, 0)), w->size());
            if (!content->rect().contains(r))
                faults.push_back(QString("%1: %2 lies beyond the scrolled content")
                                     .arg(window.objectName(), Describe(*w, ""))
                                     .toStdString());
        }
    }
    return faults;
}

// ---- The window's size and its command row -------------------------------------------------------

std::vector<std::string> CommandRowOutOfView(const QWidget& window) {
    // The buttons in reading order: those above a scroll area of the window, then those it
    // scrolls, then those below it; each with its rectangle where the user reaches it.
    struct Button {
        const QWidget* w;
        int region;
        QRect r;
    };
    const QScrollArea* scrolled = nullptr;
    for (const QScrollArea* s : window.findChildren<QScrollArea*>())
        if (s->isVisible() && s->widget()) scrolled = s;
    std::vector<Button> buttons;
    Visit(window, [&](const QWidget& w) {
        if (!qobject_cast<const QPushButton*>(&w)) return;
        const QRect reached = Seen(window, w, w.rect());
        if (reached.isEmpty()) return;  // laid beyond the window's edge on purpose
        if (scrolled && scrolled->widget()->isAncestorOf(&w)) {
            buttons.push_back({&w, 1, QRect(w.mapTo(scrolled->widget(), QPoint(0, 0)), w.size())});
            return;
        }
        const bool below =
            scrolled && reached.top() >= scrolled->mapTo(&window, QPoint(0, scrolled->height())).y();
        buttons.push_back({&w, below ? 2 : 0, reached});
    });
    if (buttons.empty()) return {};
    const Button& lowest =
        *std::max_element(buttons.begin(), buttons.end(), [](const Button& a, const Button& b) {
            return std::pair(a.region, a.r.bottom()) < std::pair(b.region, b.r.bottom());
        });
    std::vector<std::string> faults;
    for (const Button& b : buttons) {
        if (b.region != lowest.region || b.r.bottom() < lowest.r.top() || b.r.top() > lowest.r.bottom())
            continue;
        const QRect whole(b.w->mapTo(&window, QPoint(0, 0)), b.w->size());
        if (InViewNow(window, *b.w) != whole)
            faults.push_back(
                QString("%1: the command row's %2 is not in view")
                    .arg(window.objectName(), Describe(*b.w, static_cast<const QPushButton*>(b.w)->text()))
                    .toStdString());
    }
    return faults;
}

std::vector<std::string> NeedlessScrollBars(const QWidget& window) {
    std::vector<std::string> faults;
    const auto fault = [&](const QWidget& w, const QString& what) {
        faults.push_back(QString("%1: %2 %3").arg(window.objectName(), Describe(w, ""), what).toStdString());
    };
    const QSize largest = LargestClient(window);
    Visit(window, [&](const QWidget& w) {
        auto* area = qobject_cast<const QAbstractScrollArea*>(&w);
        if (!area) return;
        const bool across = area->horizontalScrollBar()->isVisible(),
                   down = area->verticalScrollBar()->isVisible();
        if (!across && !down) return;
        if (auto* scroll = qobject_cast<const QScrollArea*>(area); scroll && scroll->widget()) {
            // A window scrolls only what its screen cannot show: at its largest size in that
            // direction, and across only when its content is wider than the screen shows.
            const QWidget& content = *scroll->widget();
            const QSize least = content.layout() ? content.minimumSizeHint() : content.minimumSize();
            if (down && window.height() < largest.height())
                fault(w, QString("scrolls down, though the window is %1 px high and its screen shows %2")
                             .arg(window.height())
                             .arg(largest.height()));
            if (across && least.width() <= largest.width())
                fault(w, QString("scrolls across, though its content (%1 px) fits the screen's %2 px")
                             .arg(least.width())
                             .arg(largest.width()));
            return;
        }
        auto* view = qobject_cast<const QAbstractItemView*>(area);
        if (!view || !view->model() || !across) return;
        // A list scrolls across only when its texts are wider than it: the headings and the rows
        // in sight.
        int texts = 0;
        const QHeaderView* header = nullptr;
        if (auto* table = qobject_cast<const QTableView*>(view)) header = table->horizontalHeader();
        if (auto* tree = qobject_cast<const QTreeView*>(view)) header = tree->header();
        const int columns = header ? view->model()->columnCount(view->rootIndex()) : 1;
        for (int c = 0; c < columns; ++c) {
            if (header && header->isSectionHidden(c)) continue;
            texts += std::max({view->sizeHintForColumn(c), header ? header->sectionSizeHint(c) : 0, 0});
        }
        if (texts <= view->viewport()->width())
            fault(w, QString("scrolls across, though its texts take %1 px of its %2 px")
                         .arg(texts)
                         .arg(view->viewport()->width()));
    });
    return faults;
}

std::vector<std::string> TouchingTexts(const QWidget& window) {
    // What each control shows: a bare label's text where its alignment puts it, a check box's box
    // and text, a framed label or a button whole; whether it runs over several lines; whether it
    // is a button.
    struct Shown {
        const QWidget* w;
        QRect r;     // in the window
        bool lines;  // a text of several lines
        bool button;
        QString text;
    };
    std::vector<Shown> shown;
    Visit(window, [&](const QWidget& w) {
        const std::optional<Need> need = TextNeed(w);
        auto* label = qobject_cast<const QLabel*>(&w);
        if (!need || !(label || qobject_cast<const QAbstractButton*>(&w))) return;
        const QRect seen = Seen(window, w, w.rect());
        if (seen.isEmpty()) return;
        QRect r = seen;
        const bool bare = (label && label->frameWidth() == 0 && !label->autoFillBackground()) ||
                          qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w);
        if (bare) {
            const Qt::Alignment alignment = label ? label->alignment() : Qt::AlignLeft | Qt::AlignVCenter;
            QRect text = QStyle::alignedRect(w.layoutDirection(), alignment,
                                             need->size.boundedTo(need->room.size()), need->room);
            if (!label) text.setLeft(0);
            // Blanks before and after the text draw nothing.
            const QString& t = need->text;
            qsizetype lead = 0, trail = t.size();
            while (lead < trail && t[lead].isSpace()) ++lead;
            while (trail > lead && t[trail - 1].isSpace()) --trail;
            const QFontMetrics metrics(w.font());
            if (label && !t.contains(u'\n') && need->size.height() < 2 * metrics.height())
                text.adjust(metrics.horizontalAdvance(t.left(lead)), 0,
                            -metrics.horizontalAdvance(t.mid(trail)), 0);
            r = QRect(w.mapTo(&window, text.topLeft()), text.size()) & seen;
        }
        const int line = QFontMetrics(w.font()).height();
        shown.push_back({&w, r, need->size.height() >= 2 * line,
                         qobject_cast<const QPushButton*>(&w) != nullptr, need->text});
    });
    // The gap between two beside each other, or above each other (less than none where they
    // overlap; more than a shared border line is an overlap, not a touch).
    const auto across = [](const Shown& a, const Shown& b) {
        return std::max(a.r.left(), b.r.left()) - std::min(a.r.right(), b.r.right()) - 1;
    };
    const auto down = [](const Shown& a, const Shown& b) {
        return std::max(a.r.top(), b.r.top()) - std::min(a.r.bottom(), b.r.bottom()) - 1;
    };
    const auto stackedButtons = [&](const Shown& a, const Shown& b) {
        return a.button && b.button && across(a, b) < 0 && down(a, b) >= -2 && down(a, b) < 2;
    };
    // Buttons alike (as wide, in line) stacked in a column of three or more are the rows of a
    // table: each one's column, as the first button of it.
    std::vector<std::size_t> column(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) column[i] = i;
    const auto first = [&](std::size_t i) {
        while (column[i] != i) i = column[i];
        return i;
    };
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
            if (stackedButtons(shown[i], shown[j]) && shown[i].r.left() == shown[j].r.left() &&
                shown[i].r.width() == shown[j].r.width())
                column[first(j)] = first(i);
    const auto tableRow = [&](std::size_t i) {
        std::size_t rows = 0;
        for (std::size_t k = 0; k < shown.size(); ++k) rows += first(k) == first(i);
        return rows >= 3;
    };
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            Shown a = shown[i];
            Shown b = shown[j];
            // On either side of a scroll area's edge: as far as its view shows them now.
            if (ScrollRoot(*a.w) != ScrollRoot(*b.w)) {
                a.r = InView(window, *a.w, a.r);
                b.r = InView(window, *b.w, b.r);
                if (a.r.isEmpty() || b.r.isEmpty()) continue;
            }
            // Texts of one line each may follow each other as the lines of a text do; a text of
            // several lines keeps a gap from the next, or both read as one paragraph; two buttons
            // keep apart, but for the rows of a table.
            const int x = across(a, b), y = down(a, b);
            const bool touch = (y < 0 && x >= -2 && x < 2) ||
                               ((a.lines || b.lines) && x < 0 && y >= -2 && y < 3) ||
                               (stackedButtons(a, b) && !(tableRow(i) && tableRow(j)));
            if (touch)
                faults.push_back(QString("%1: %2 and %3 touch")
                                     .arg(window.objectName(), Describe(*a.w, a.text), Describe(*b.w, b.text))
                                     .toStdString());
        }
    }
    return faults;
}

std::vector<std::string> LostFonts(const QWidget& window) {
    std::vector<std::string> faults;
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        const QWidget* parent = w->parentWidget();
        // A font of its own, set directly or by its style sheet, is meant.
        if (w->isWindow() || !parent || w->testAttribute(Qt::WA_SetFont) ||
            w->styleSheet().contains("font") || !TextNeed(*w))
            continue;
        if (OwnParts(*parent)) continue;  // a Qt control's own parts take its fonts as it wants
        if (w->font() != parent->font())
            faults.push_back(QString("%1: %2 draws with %3, its parent with %4")
                                 .arg(window.objectName(), Describe(*w, TextNeed(*w)->text),
                                      w->font().toString(), parent->font().toString())
                                 .toStdString());
    }
    return faults;
}

namespace {

// ---- Drawn lines and axis labels ---------------------------------------------------------------

// The stretch of `l`'s parameter (0 at its start, 1 at its end) that lies inside `r`, when one does.
std::optional<std::pair<double, double>> Inside(const QLineF& l, const QRectF& r) {
    // Liang-Barsky: the line's parameter range inside each of the four edges.
    double t0 = 0, t1 = 1;
    const double dx = l.dx(), dy = l.dy();
    const double p[] = {-dx, dx, -dy, dy};
    const double q[] = {l.x1() - r.left(), r.right() - l.x1(), l.y1() - r.top(), r.bottom() - l.y1()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return std::nullopt;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return std::nullopt;
    return std::pair{t0, t1};
}

// The part of `l` that lies inside `r`, when one does.
std::optional<QLineF> Clipped(const QLineF& l, const QRectF& r) {
    const auto range = Inside(l, r);
    if (!range) return std::nullopt;
    return QLineF(l.pointAt(range->first), l.pointAt(range->second));
}

// The parts of `l` that none of `covers` hides.
std::vector<QLineF> Uncovered(const QLineF& l, const std::vector<QRectF>& covers) {
    std::vector<std::pair<double, double>> open{{0, 1}};
    for (const QRectF& cover : covers) {
        const auto hidden = Inside(l, cover);
        if (!hidden) continue;
        std::vector<std::pair<double, double>> rest;
        for (const auto& [a, b] : open) {
            if (hidden->first > a) rest.emplace_back(a, std::min(b, hidden->first));
            if (hidden->second < b) rest.emplace_back(std::max(a, hidden->second), b);
        }
        open = rest;
    }
    std::vector<QLineF> parts;
    for (const auto& [a, b] : open)
        if (b > a) parts.emplace_back(l.pointAt(a), l.pointAt(b));
    return parts;
}

// Whether `l` runs into the inside of `r`, beyond the pixel a line may share with what it borders.
bool RunsThrough(const QLineF& l, const QRectF& r) {
    const QRectF inside = r.adjusted(1, 1, -1, -1);
    if (inside.isEmpty()) return false;
    const std::optional<QLineF> part = Clipped(l, inside);
    if (!part) return false;
    // A line along an edge of the inside, or one that only touches a corner, stays outside.
    const QPointF middle = part->center();
    return part->length() > 0.5 && middle.x() > inside.left() && middle.x() < inside.right() &&
           middle.y() > inside.top() && middle.y() < inside.bottom();
}

QRectF InWindow(const QWidget& window, const QWidget& w, const QRectF& r) {
    return r.translated(QPointF(w.mapTo(&window, QPoint(0, 0))));
}

// The group box's own style option, as it paints itself with.
struct GroupAccess : QGroupBox {
    using QGroupBox::initStyleOption;
};

QRect GroupTitle(const QGroupBox& group) {
    QStyleOptionGroupBox option;
    (group.*(&GroupAccess::initStyleOption))(&option);
    return group.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &group);
}

// Where the group box draws its frame, found in what it paints without its controls (styles
// place the frame's top line differently against the title): the first and last painted row
// near its right edge and column at half its height.
QRect GroupFrame(const QGroupBox& group) {
    QImage painted(group.size(), QImage::Format_ARGB32);
    painted.fill(Qt::transparent);
    const_cast<QGroupBox&>(group).render(&painted, QPoint(), QRegion(), QWidget::RenderFlags());
    const auto ink = [&](int x, int y) { return qAlpha(painted.pixel(x, y)) > 0; };
    const int column = std::max(0, group.width() - 8), row = group.height() / 2;
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < group.height(); ++y)
        if (ink(column, y)) {
            if (top < 0) top = y;
            bottom = y;
        }
    for (int x = 0; x < group.width(); ++x)
        if (ink(x, row)) {
            if (left < 0) left = x;
            right = x;
        }
    if (top < 0 || left < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

struct Line {
    QLineF line;            // in the window
    const QWidget* source;  // the drawing or the group box
    QString what;
};

struct Obstacle {
    QRectF box;  // in the window
    const QWidget* owner;
    QString what;
    bool drawnText;  // drawn by `owner` itself
    bool opaque;     // a control that hides what lies under it
};

// What `w` shows that no line may run through: a bare label's or check box's text where its
// alignment puts it, a group's title, or a whole control; nothing for a plain container or
// frame (whose own controls are checked one by one).
std::optional<Obstacle> ObstacleOf(const QWidget& window, const QWidget& w) {
    const QRectF seen = Seen(window, w, w.rect());
    // Containers: what they hold is checked one by one.
    if (seen.isEmpty() || qobject_cast<const QTabWidget*>(&w) || qobject_cast<const QScrollArea*>(&w))
        return std::nullopt;
    if (auto* group = qobject_cast<const QGroupBox*>(&w)) {
        if (group->title().isEmpty()) return std::nullopt;
        const QRectF title = InWindow(window, w, GroupTitle(*group)) & seen;
        return Obstacle{title, &w, Describe(w, group->title()), false, false};
    }
    const std::optional<Need> need = TextNeed(w);
    auto* label = qobject_cast<const QLabel*>(&w);
    const bool bare = (label && label->frameWidth() == 0 && !label->autoFillBackground()) ||
                      qobject_cast<const QCheckBox*>(&w) || qobject_cast<const QRadioButton*>(&w);
    if (bare) {
        if (!need) return std::nullopt;
        const Qt::Alignment alignment = label ? label->alignment() : Qt::AlignLeft | Qt::AlignVCenter;
        QRect text = QStyle::alignedRect(w.layoutDirection(), alignment,
                                         need->size.boundedTo(need->room.size()), need->room);
        if (!label) text.setLeft(0);  // the box or circle before the text
        return Obstacle{InWindow(window, w, text) & seen, &w, Describe(w, need->text), false, false};
    }
    const bool control = need || OwnParts(w) || qobject_cast<const QAbstractSlider*>(&w) ||
                         qobject_cast<const QProgressBar*>(&w) || label || platform::MarksOf(w);
    if (!control) return std::nullopt;
    return Obstacle{seen, &w, Describe(w, need ? need->text : QString()), false, true};
}

// The filled controls stacked above `w` or above one of its parents: they hide what `w` draws
// beneath them (a cover frame over a sketch), in the window's coordinates.
std::vector<QRectF> CoversOver(const QWidget& window, const QWidget& w) {
    std::vector<QRectF> covers;
    for (const QWidget* at = &w; at != &window && at->parentWidget(); at = at->parentWidget()) {
        const QObjectList& siblings = at->parentWidget()->children();
        for (qsizetype k = siblings.indexOf(at) + 1; k < siblings.size(); ++k) {
            auto* above = qobject_cast<const QWidget*>(siblings[k]);
            if (above && !above->isWindow() && above->isVisible() && Filled(*above))
                covers.push_back(InWindow(window, *above, above->rect()));
        }
    }
    return covers;
}

// A group's frame as lines in the window: its top line broken where the title stands.
void AddGroupFrame(const QWidget& window, const QGroupBox& group, std::vector<Line>& lines) {
    const QRect drawn = GroupFrame(group);
    if (drawn.isEmpty()) return;
    const QRectF frame = InWindow(window, group, drawn);
    const QString what = "the frame of " + Describe(group, group.title());
    const std::vector<QRectF> covers = CoversOver(window, group);
    const auto add = [&](QPointF a, QPointF b) {
        for (const QLineF& shown : Uncovered(QLineF(a, b), covers)) lines.push_back({shown, &group, what});
    };
    const QPointF tl = frame.topLeft(), tr = frame.topRight(), bl = frame.bottomLeft(),
                  br = frame.bottomRight();
    if (!group.title().isEmpty()) {
        const QRectF title = InWindow(window, group, GroupTitle(group));
        if (title.left() > tl.x()) add(tl, QPointF(title.left(), tl.y()));
        if (title.right() < tr.x()) add(QPointF(title.right(), tr.y()), tr);
    } else {
        add(tl, tr);
    }
    if (group.isFlat()) return;
    add(tr, br);
    add(br, bl);
    add(bl, tl);
}

// Visit, into the content of the window's scroll areas too: a window larger than the screen
// shows its controls there.
void VisitScrolled(const QWidget& window, const std::function<void(const QWidget&)>& f) {
    Visit(window, f);
    for (const QScrollArea* scroll : window.findChildren<QScrollArea*>())
        if (scroll->isVisible() && scroll->widget()) Visit(*scroll->widget(), f);
}

// The control's rectangle in the window as far as its parents leave it, scrolling aside: a
// scroll area's view cuts only what the user can scroll to.
QRectF Unclipped(const QWidget& window, const QWidget& w) {
    QRectF r = InWindow(window, w, w.rect());
    for (const QWidget* p = w.parentWidget(); p && p != &window; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(p->parentWidget())) break;
        r &= InWindow(window, *p, p->rect());
    }
    return r;
}

bool Within(const QWidget& w, const QWidget& ancestor) {
    return &w == &ancestor || ancestor.isAncestorOf(&w);
}

}  // namespace

std::vector<std::string> CrossedTexts(const QWidget& window) {
    std::vector<Line> lines;
    std::vector<Obstacle> obstacles;
    VisitScrolled(window, [&](const QWidget& w) {
        if (&w == &window) return;
        if (const std::optional<platform::DrawnMarks> marks = platform::MarksOf(w)) {
            const QRectF seen = Seen(window, w, w.rect());
            const std::vector<QRectF> covers = CoversOver(window, w);
            for (const QLineF& l : marks->lines)
                if (const auto part = Clipped(l.translated(QPointF(w.mapTo(&window, QPoint(0, 0)))), seen))
                    for (const QLineF& shown : Uncovered(*part, covers))
                        lines.push_back({shown, &w, "a line of " + Describe(w, QString())});
            for (const platform::DrawnMarks::Text& t : marks->texts)
                obstacles.push_back({InWindow(window, w, t.box) & seen, &w,
                                     QString("\"%1\" drawn on %2").arg(t.text, Describe(w, {})), true,
                                     false});
        }
        if (auto* group = qobject_cast<const QGroupBox*>(&w)) AddGroupFrame(window, *group, lines);
        if (std::optional<Obstacle> o = ObstacleOf(window, w)) obstacles.push_back(*o);
    });
    std::vector<std::string> faults;
    for (const Line& l : lines) {
        for (const Obstacle& o : obstacles) {
            if (!o.drawnText && Within(*l.source, *o.owner))
                continue;  // the line's own drawing, or around it
            if (ScrollRoot(*l.source) != ScrollRoot(*o.owner)) continue;  // a scroll area's edge parts them
            // A control laid over a drawing hides the drawing's lines beneath it.
            if (o.opaque && l.source->isAncestorOf(o.owner) && !qobject_cast<const QGroupBox*>(l.source))
                continue;
            if (!RunsThrough(l.line, o.box)) continue;
            faults.push_back(QString("%1: %2 (%3,%4 to %5,%6) runs through %7")
                                 .arg(window.objectName(), l.what)
                                 .arg(l.line.x1())
                                 .arg(l.line.y1())
                                 .arg(l.line.x2())
                                 .arg(l.line.y2())
                                 .arg(o.what)
                                 .toStdString());
        }
    }
    return faults;
}

std::vector<std::string> AxisLabelsOffTheirLines(const QWidget& window) {
    std::vector<std::string> faults;
    VisitScrolled(window, [&](const QWidget& w) {
        const std::optional<platform::DrawnMarks> marks = platform::MarksOf(w);
        if (!marks) return;
        for (const platform::DrawnMarks::AxisLabel& a : marks->axisLabels) {
            const QString name = QString("%1: the axis label \"%2\" of %3")
                                     .arg(window.objectName(), a.text.text, Describe(w, QString()));
            const QRectF& box = a.text.box;
            const qreal middle = a.horizontalLine ? box.center().y() : box.center().x();
            if (std::abs(middle - a.line) > 1.0)
                faults.push_back(QString("%1 stands %2 px off its grid line")
                                     .arg(name)
                                     .arg(std::abs(middle - a.line), 0, 'f', 1)
                                     .toStdString());
            const QRectF whole =
                a.label ? InWindow(window, *a.label, a.label->rect()) : InWindow(window, w, box);
            const QRectF seen = a.label ? Unclipped(window, *a.label) : whole & Unclipped(window, w);
            if (seen != whole) faults.push_back((name + " is not seen whole").toStdString());
        }
    });
    return faults;
}

void SaveShot(QWidget& window, const QString& name) {
    const QString folder = qEnvironmentVariable("WINDOW_SHOTS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    window.grab().save(folder + "/" + name + ".png");
}

std::vector<std::string> LayoutFaults(const QWidget& window) {
    std::vector<std::string> faults;
    for (const auto& rule : {CrossedTexts, AxisLabelsOffTheirLines, CommandRowOutOfView, NeedlessScrollBars,
                             TouchingTexts}) {
        std::vector<std::string> found = rule(window);
        faults.insert(faults.end(), found.begin(), found.end());
    }
    return faults;
}

}  // namespace testkit
