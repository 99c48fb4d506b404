/*
 * Lets the user edit the five parameters of three output functions, exchange them with the device
 * and try them on stored records. A transfer crosses two threads: StartTransfer clears the result
 * fields in State and sets a command word on the page's link, the link thread works through the
 * ThreadWork hook and leaves its results in State, and the timer's UpdateButtons sees the word
 * gone and has FinishTransfer show the outcome. pendingWord_ marks the time between. Simulation
 * needs no link: it takes the typed values, changes the stored records directly and has the views
 * redraw.
 */
#include "logreader/windows/TFVLSpecialFunction1Dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTableView>
#include <QTimer>

#include "common/Palette.h"
#include "logreader/diagram/TypedNumber.h"
#include "logreader/program/FerveloContext.h"
#include "logreader/windows/DialogUnits.h"
#include "logreader/windows/TFVLLogDialog.h"
#include "logreader/windows/TFVLMainDialog.h"
#include "logreader/windows/TFVLScopeDialog.h"
#include "platform/WindowFit.h"

namespace {

// Firmware dated exactly this still counts as having no FTV3, since SetupWindow asks for a later
// date.
constexpr std::uint32_t kLastDateWithoutFtv3 = 20161122;
constexpr const char* kFunctionNames[] = {"FTV", "FTV2", "FTV3"};
// Indexed by p, like kRowY and the second index of ParameterBox and State.FunctionParameters: 0 to
// 3 are FuA to FuD and 4 is FuN, which comes last here though it stands first on the screen.
constexpr const char* kParameterRoles[] = {"(Var1)", "(Var2)", "(Var3)", "(Var4)", "   (Int)"};
constexpr int kFtv3 = 2;
constexpr qsizetype kParameterTextMax = 128;
// A box the transmitter sent no value for: yellow, as fields that do not show the device's value.

QString ParameterName(int f, int p) {
    return QString::fromStdString(FunctionParameterName(f, p));
}

}  // namespace

TFVLSpecialFunction1Dialog::TFVLSpecialFunction1Dialog(TFVLLogDialog& page, TFVLMainDialog& main,
                                                       FerveloContext& context)
    : QDialog(&page), page_(page), main_(main), ctx_(context) {
    setObjectName(QStringLiteral("15000"));
    setWindowTitle(QStringLiteral("NQ Output simulation"));
    const DialogUnits du(font());
    setFixedSize(du.x(455), du.y(135));
    platform::FitOnShow(*this, platform::WindowUnits::DialogUnits);
    // Screen rows of the boxes: FuN at the top, then FuA..FuD, 16 apart in every column (the
    // Windows layout had FuDM2 and FuDM3 2 units lower than FuDM1).
    constexpr int kRowY[kFunctionParameters] = {40, 56, 72, 88, 24};
    for (int f = 0; f < kOutputFunctions; ++f) {
        (new QLabel(QString::fromLatin1(kFunctionNames[f]), this))->setGeometry(du.rect(60 + 130 * f, 12, 60, 8));
        for (int p = 0; p < kFunctionParameters; ++p) {
            const int y = kRowY[p];
            (new QLabel(ParameterName(f, p) + ' ' + QString::fromLatin1(kParameterRoles[p]), this))
                ->setGeometry(du.rect(8 + 130 * f, y + 2, 56, 8));
            // Id and place both follow from f and p: FTV2 (f = 1) with p = 2 gets the name 15010 +
            // 5 + 2 = 15017, left edge 60 + 130 = 190 and row 72.
            auto* box = new QLineEdit(this);
            box->setObjectName(QString::number(15010 + 5 * f + p));
            box->setGeometry(du.rect(60 + 130 * f, y, 60, 12));
            ParameterBox[f][p] = box;
        }
    }
    const auto button = [&](int id, const char* text, const QRect& place) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        b->setObjectName(QString::number(id));
        b->setGeometry(place);
        // In a QDialog push buttons are auto-default, so Enter could click one; here Enter belongs
        // to NextParameterBox.
        b->setAutoDefault(false);
        return b;
    };
    ReadButton = button(15030, "Read", du.rect(400, 23, 40, 14));
    SimulateButton = button(15032, "Simulate", du.rect(400, 55, 40, 14));
    CloseButton = button(2, "Close", du.rect(400, 87, 40, 14));
    for (int f = 0; f < kOutputFunctions; ++f)
        WriteButton[f] = button(15042 + f, (QStringLiteral("Write ") + kFunctionNames[f]).toLatin1().constData(),
                                du.rect(65 + 130 * f, 110, 50, 14));
    connect(ReadButton, &QPushButton::clicked, this, &TFVLSpecialFunction1Dialog::ReadFunctions);
    connect(SimulateButton, &QPushButton::clicked, this, &TFVLSpecialFunction1Dialog::ShowSimulateMenu);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    for (int f = 0; f < kOutputFunctions; ++f)
        connect(WriteButton[f], &QPushButton::clicked, this, [this, f] { WriteFunction(f); });

    timer_ = new QTimer(this);
    connect(timer_, &QTimer::timeout, this, &TFVLSpecialFunction1Dialog::UpdateButtons);
    // The dialog lives as long as the page, whose link thread runs this.
    page_.ThreadWork.SpecialFunctions = [this](std::int32_t w, CompanionHart& hart, int portNumber) {
        // This runs on the link thread, so it works on State and leaves the widgets alone. Carried
        // is set last: FailureText and ShowWriteResult take it as the sign that the word was
        // worked through and not just dropped.
        CarrySpecialFunctionWord(w, hart, portNumber, State);
        State.Carried = true;
    };
}

void TFVLSpecialFunction1Dialog::SetupWindow() {
    const LinkState& link = page_.Link;
    // Settled before the loop and UpdateButtons, which both depend on it.
    Ftv3Supported = link.DeviceType == 126 && link.FirmwareDate > kLastDateWithoutFtv3;
    for (int f = 0; f < kOutputFunctions; ++f)
        for (QLineEdit* box : ParameterBox[f]) {
            // A missing FTV3 column is left empty, while the other boxes start at 0.
            box->setText(f == kFtv3 && !Ftv3Supported ? QString() : QStringLiteral("0"));
            MarkNotRead(*box, false);
        }
    UpdateButtons();
    // With stepByHand set no timer runs, so the end of a transfer is noticed only when something
    // calls UpdateButtons.
    if (!ctx_.stepByHand) timer_->start(kTimerMs);
}

// Closed by its button, the close box or Escape. A transfer still running is seen to its end:
// what a write did is said even after the window went.
void TFVLSpecialFunction1Dialog::hideEvent(QHideEvent* event) {
    // While a transfer is pending the timer runs on behind the hidden window; UpdateButtons then
    // finishes the transfer and stops the timer itself.
    if (pendingWord_ == word::kNone) timer_->stop();
    QDialog::hideEvent(event);
}

bool TFVLSpecialFunction1Dialog::Ready() const {
    const LinkState& link = page_.Link;
    // Not during a log read either: its stop would take the place of the word.
    return link.Connected && link.CommandWord == word::kNone && !link.Online && !link.Reading && !page_.Parsing();
}

void TFVLSpecialFunction1Dialog::UpdateButtons() {
    // Any other value in CommandWord means the pending word has left the link, whether carried out
    // or dropped. The result is shown first, and only then may a hidden dialog stop its timer.
    // Simulate is not switched here, as it works without the link.
    if (pendingWord_ != word::kNone && page_.Link.CommandWord != pendingWord_) FinishTransfer();
    if (pendingWord_ == word::kNone && !isVisible()) timer_->stop();
    const bool ready = Ready();
    ReadButton->setEnabled(ready);
    WriteButton[0]->setEnabled(ready);
    WriteButton[1]->setEnabled(ready);
    WriteButton[kFtv3]->setEnabled(ready && Ftv3Supported);
}

void TFVLSpecialFunction1Dialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        NextParameterBox();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFVLSpecialFunction1Dialog::NextParameterBox() {
    // The box that has (or, while the window is not active, will have) the keyboard focus.
    const QWidget* focused = focusWidget();
    // Stays -1 when the focus is on something other than a parameter box, and Enter then does
    // nothing.
    int i = -1;
    for (int f = 0; f < kOutputFunctions; ++f)
        for (int p = 0; p < kFunctionParameters; ++p)
            if (ParameterBox[f][p] == focused) i = 5 * f + p;
    if (i < 0) return;
    // Follows the screen order with i = 5 f + p. FuN steps back 4 to FuA; FuD (p = 3) steps 6 on
    // to FuN of the next column: 3 to 9, 8 to 14, and 13 to 19 % 15 = 4, the first column again.
    // Without FTV3 the loop walks on from 14 through 10, 11, 12 and 13 until it lands on 4.
    do {
        const int p = i % 5;
        i = p == kParamFuN ? i - 4 : p == 3 ? (i + 6) % 15 : i + 1;
    } while (i >= 10 && !Ftv3Supported);
    QLineEdit* next = ParameterBox[i / 5][i % 5];
    next->setFocus();
    next->selectAll();
}

// Stops at the first box that does not read as a number and names it in a message. Values ahead of
// it are already in State by then, so both callers give up on false and use none of them.
bool TFVLSpecialFunction1Dialog::ParseFunctionColumn(int function) {
    for (int p = 0; p < kFunctionParameters; ++p) {
        const QString text = ParameterBox[function][p]->text().left(kParameterTextMax);
        const std::optional<float> value = ReadTypedFloat(text, kParameterTextMax);
        if (!value) {
            ctx_.services().dialogs->message({QStringLiteral("Error"),
                                              QStringLiteral("Invalid parameter\n%1 %2").arg(ParameterName(function, p), text),
                                              platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
            return false;
        }
        State.FunctionParameters[static_cast<std::size_t>(function)][static_cast<std::size_t>(p)] = *value;
    }
    return true;
}

bool TFVLSpecialFunction1Dialog::StartTransfer(std::int32_t commandWord) {
    // Cleared while the link is free; the link thread fills them before it clears the word.
    State.MismatchCount = 0;
    State.Failure.clear();
    State.Carried = false;
    // If the link refuses the word, nothing is pending: the cursor stays as it was and no result
    // will be shown.
    if (!page_.Link.SetCommand(commandWord)) return false;
    // The window stays live while the link thread works: its timer sees the word done.
    pendingWord_ = commandWord;
    cursorBefore_ = main_.cursor();
    main_.setCursor(main_.WaitCursor);
    UpdateButtons();
    if (!ctx_.stepByHand) timer_->start(kTimerMs);
    return true;
}

void TFVLSpecialFunction1Dialog::FinishTransfer() {
    // Cleared before a result box opens, so a timer tick arriving while the box is up finds
    // nothing pending and does not finish the same transfer twice.
    const std::int32_t done = std::exchange(pendingWord_, word::kNone);
    main_.setCursor(cursorBefore_);
    if (done == word::kReadFunctions)
        ShowParameters();
    else
        ShowWriteResult();
}

QString TFVLSpecialFunction1Dialog::FailureText() const {
    // StartTransfer reset this flag and only the link thread's hook sets it, so false here means
    // the word vanished without being carried out and Failure has nothing to tell.
    if (!State.Carried) return QStringLiteral("\nThe device is no longer connected");
    return State.Failure.empty() ? QString() : "\n" + QString::fromStdString(State.Failure);
}

// The yellow base colour is itself the mark: no separate flag exists, and MarkedNotRead looks for
// this very colour. Clearing the mark takes the base colour from the dialog's own palette, which
// is never changed here.
void TFVLSpecialFunction1Dialog::MarkNotRead(QLineEdit& box, bool notRead) {
    QPalette colours = box.palette();
    colours.setColor(QPalette::Base, notRead ? RgbColour(Palette::Yellow) : palette().color(QPalette::Base));
    box.setPalette(colours);
    box.setToolTip(notRead ? QStringLiteral("Not read from the device") : QString());
}

bool TFVLSpecialFunction1Dialog::MarkedNotRead(const QLineEdit& box) const {
    return box.palette().color(QPalette::Base) == RgbColour(Palette::Yellow);
}

void TFVLSpecialFunction1Dialog::ShowParameters() {
    // A value that did not come would look read: its box keeps its text and is marked.
    QStringList notRead;
    for (std::size_t f = 0; f < kOutputFunctions; ++f) {
        // Skipped, or a device without FTV3 would have five parameters reported as not read each
        // time.
        if (f == kFtv3 && !Ftv3Supported) continue;
        for (std::size_t p = 0; p < kFunctionParameters; ++p) {
            QLineEdit& box = *ParameterBox[f][p];
            const bool read = State.ParameterRead[f][p];
            // Six decimals with a point, so 0.1 shows as 0.100000.
            if (read)
                box.setText(QString::asprintf("%f", double(State.FunctionParameters[f][p])));
            else
                notRead << ParameterName(int(f), int(p));
            MarkNotRead(box, !read);
        }
    }
    if (!notRead.isEmpty())
        ctx_.services().dialogs->message({QStringLiteral("Error"),
                                          QStringLiteral("Parameters not read from the device:\n") +
                                              notRead.join(QStringLiteral(", ")) + FailureText(),
                                          platform::MsgButtons::Ok, platform::MsgIcon::Exclamation});
}

void TFVLSpecialFunction1Dialog::ReadFunctions() {
    if (!Ready()) return;
    // Flags left from an earlier read would make old values pass for fresh ones if this read
    // brings nothing.
    State.ParameterRead = {};
    StartTransfer(word::kReadFunctions);
}

void TFVLSpecialFunction1Dialog::WriteFunction(int function) {
    // The typed values are checked before the question, so the user is not asked to confirm a
    // column that cannot be written.
    if (!ParseFunctionColumn(function)) return;
    const platform::MsgResult answer = ctx_.services().dialogs->message(
        {QStringLiteral("Write"), QStringLiteral("Parameters will be written to the device\nAre you sure?"),
         platform::MsgButtons::YesNo, platform::MsgIcon::Question});
    if (answer != platform::MsgResult::Yes) return;
    // The buttons may be stale: the link must still be free.
    if (!Ready()) return;
    // Must be in place before the word is set, as State is what the link thread works from.
    // ShowWriteResult uses it again to pick the column whose marks it clears.
    State.SelectedFunction = function;
    StartTransfer(word::kWriteFunctions);
}

void TFVLSpecialFunction1Dialog::ShowWriteResult() {
    // A zero MismatchCount alone proves nothing: StartTransfer set it to 0, and it would still be
    // 0 if the word was never carried out.
    if (State.Carried && State.MismatchCount == 0) {
        // The transmitter now holds what the boxes hold.
        for (QLineEdit* box : ParameterBox[static_cast<std::size_t>(State.SelectedFunction.load())])
            MarkNotRead(*box, false);
        ctx_.services().dialogs->message({QStringLiteral("Write"), QStringLiteral("Parameters written successfully"),
                                          platform::MsgButtons::Ok, platform::MsgIcon::None});
    } else {
        ctx_.services().dialogs->message({QStringLiteral("Write"),
                                          QStringLiteral("Error found") + FailureText(),
                                          platform::MsgButtons::Ok, platform::MsgIcon::Critical});
    }
}

void TFVLSpecialFunction1Dialog::ShowSimulateMenu() {
    // While the page is parsing, the button asks for that work to be cancelled and opens no menu.
    if (page_.Parsing()) {
        page_.CancelRequested = true;
        return;
    }
    platform::PopupMenu menu;
    const QWidget& b = *SimulateButton;
    menu.at = b.mapToGlobal(QPoint(b.width() / 10, b.height() * 3 / 4));
    for (int f = 0; f < kOutputFunctions; ++f) {
        if (f > 0) menu.entries.push_back({});
        // Three targets for each function: FTV2 into CALC3 is f = 1, n = 2, so 15033 + 3 + 2 =
        // 15038. Below, k = 5 is taken apart again as 5 / 3 = 1 and 5 % 3 = 2.
        for (int n = 0; n < 3; ++n)
            menu.entries.push_back({sfcmd::kFirstRecalculate + 3 * f + n,
                                    QStringLiteral("Recalculate %1 to CALC%2").arg(kFunctionNames[f]).arg(n + 1),
                                    f != kFtv3 || Ftv3Supported});
    }
    const std::optional<int> chosen = ctx_.services().dialogs->popupMenu(menu);
    if (!chosen) return;
    const int k = *chosen - sfcmd::kFirstRecalculate;
    // The range check keeps the function and item indexes valid, and FTV3 is checked again
    // although its entries are disabled without support.
    if (k >= 0 && k < 9 && (k / 3 != kFtv3 || Ftv3Supported)) RecalculateCalcItem(k / 3, k % 3);
}

void TFVLSpecialFunction1Dialog::RecalculateCalcItem(int function, int n) {
    // Uses what the boxes hold now, whether or not it was ever written to the device.
    if (!ParseFunctionColumn(function)) return;
    // Kept in a local and not in cursorBefore_, which may be holding the cursor of a transfer
    // still running.
    const QCursor before = main_.cursor();
    main_.setCursor(main_.WaitCursor);
    ::RecalculateCalcItem(page_.Rows.Store(), page_.Rows.Decode,
                          State.FunctionParameters[static_cast<std::size_t>(function)], kFirstCalcItem + n);
    // The traces and the cursor read-outs come from the changed records.
    if (main_.ScopeDialog) {
        main_.ScopeDialog->RefreshDiagram();
        main_.ScopeDialog->update();
    }
    page_.List->viewport()->update();
    // The wait cursor stays on through this pause, so even a quick recalculation shows it.
    ctx_.services().clock->sleepMs(1000);
    main_.setCursor(before);
}
