/*
 * Lets the user choose the function of pins 1 to 3, exchanges these choices with the transmitter,
 * takes them from a configuration file and opens the editor for one pin. A list's position is the
 * pin type's own code, so the same number passes unconverted between lists, image and transfers.
 * Changing a list picks the wiring picture for that pin, and the rules of pins 2 and 3 call on
 * each other because one current loop can occupy both. The flag fileMode_ decides where an
 * editor's values come from: opening a file sets it, a successful upload clears it, a download
 * leaves it alone. The language texts must be loaded before a transfer or a file puts a kept text
 * in the note.
 */
#include "io/frmIOsetting.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

#include "common/Palette.h"
#include "common/RuntimeError.h"
#include "io/IOConfigFile.h"
#include "io/PinTypes.h"
#include "io/UiPinEditor.h"
#include "io/UiSelection.h"
#include "link/LostLink.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "program/UnwrittenWrites.h"
#include "ui/UiBusySteps.h"
#include "ui/UiHoldWindow.h"
#include "ui/UiLanguage.h"
#include "ui/WindowRoutines.h"

namespace {

// Texts 471 to 495 each belong to one fixed caption, matched by the object names that build()
// assigns; renaming a control there means renaming it here. The wiring pictures and txtIOGround
// have no entry, so they keep the captions given in build().
constexpr platform::TextItem kTexts[] = {
    {471, "frmIOsetting"}, {472, "cmdUpload"},  {473, "cmdOpenFile"}, {474, "cmdDownload"},
    {475, "cmdSetPar1"},   {476, "cmdSetPar2"}, {477, "cmdSetPar3"},  {478, "cmdClose"},
    {479, "Label1(23)"},   {480, "Label1(24)"}, {481, "Label3(0)"},   {482, "Label3(1)"},
    {483, "Label3(2)"},    {484, "Label3(3)"},  {485, "Label3(4)"},   {486, "Label3(5)"},
    {487, "Label2(0)"},    {488, "Label2(1)"},  {489, "Label2(2)"},   {490, "Label2(3)"},
    {491, "Label2(4)"},    {492, "Label2(5)"},  {493, "Label2(6)"},   {494, "Label2(7)"},
    {495, "Label2(8)"},
};

// Texts from here on have no control of their own: they fill the pin lists or the note. They are
// stored by offset from this number, so 507 is element 11 and 508 is element 12.
constexpr int kFirstKeptText = 496;
constexpr int kUploadNote = 507;
constexpr int kFileNoteLead = 508;
// The first list text of each pin: 496 to 498, 499 to 502, 503 to 506.
constexpr int kFirstListText[] = {496, 499, 503};

}  // namespace

// Only builds the controls, at 790 by 560 pixels; the language texts, the list entries and the
// first upload wait for Form_Load().
frmIOsetting::frmIOsetting(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmIOsetting");
    setWindowTitle("Selection window for I/O functions");
    resize(11850 / 15, 8400 / 15);
    build();
}

std::span<const platform::TextItem> frmIOsetting::TextBlock() {
    return kTexts;
}

void frmIOsetting::build() {
    // The three helpers make the window the parent, which therefore deletes the controls, and set
    // the object name by which kTexts refers to them.
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    const auto label = [this](const QString& name, const char* caption) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(name);
        return l;
    };
    const auto list = [this](const char* name) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        return c;
    };

    cmdUpload = button("cmdUpload", "Upload settings from transmitter");
    cmdOpenFile = button("cmdOpenFile", "Open settings from saved file");
    cmdDownload = button("cmdDownload", "Download to transmitter");
    cmdSetPar1 = button("cmdSetPar1", "Set parameters for Pin 1");
    cmdSetPar2 = button("cmdSetPar2", "Set parameters for Pin 2");
    cmdSetPar3 = button("cmdSetPar3", "Set parameters for Pin 3");
    cmdClose = button("cmdClose", "&Close");
    cmbPin1 = list("cmbPin1");
    cmbPin2 = list("cmbPin2");
    cmbPin3 = list("cmbPin3");

    // Every pin has a row of one height, its picture's line, "Pin n", its list and its button on
    // it; a picture over two pins keeps each pin's line on that pin's row.
    constexpr int kRowSpacing = 6;
    // Taken from the tallest of a list, a button and a text line, so it can be computed only after
    // cmbPin1 and cmdSetPar1 exist. The pictures and the window's grid both use it as their
    // minimum row height.
    const int rowHeight =
        std::max({cmbPin1->sizeHint().height(), cmdSetPar1->sizeHint().height(), fontMetrics().height()});
    // Holds the address of the member pointer, not the pointer, because the frame does not exist
    // yet: the loop below creates it and stores it through this address.
    struct Picture {
        QFrame** frame;
        const char* name;
        QStringList captions;
    };
    const Picture pictures[] = {
        {&fraPin1_BI, "fraPin1_BI", {"1. Dig In     Dig Out", "+Vi", "0 V"}},
        {&fraPin2_BI, "fraPin2_BI", {"2. Dig In     Dig Out", "+Vi", "0 V"}},
        {&fraPin3_BI, "fraPin3_BI", {"3. Dig In     Dig Out", "+Vi", "0 V"}},
        {&fraPin1_BO, "fraPin1_BO", {"1. Dig Out    Dig In", "Gi"}},
        {&fraPin2_BO, "fraPin2_BO", {"2. Dig Out     Dig In", "Gi"}},
        {&fraPin3_BO, "fraPin3_BO", {"3. Dig Out     Dig In", "Gi"}},
        {&fraPn23_IoutExt, "fraPn23_IoutExt", {"2.", "+24 V", "3. Iout2     Isig2 IN", "0 V"}},
        {&fraPin34_IoutInt, "fraPin34_IoutInt", {"3. Iout2     Isig2 IN", "Gi", "0 V"}},
        {&fraPin4_GND, "fraPin4_GND", {"4.", "+Vi", "Gi", "0 V"}},
        {&Frame1, "Frame1", {"1.", "+24 V", "150 mA min", "2. Iout1        Isig1 IN", "3.", "0 V"}},
        {&Frame3, "Frame3", {"Housing with M12 connectors"}},
    };
    // The pictures share their columns, so that every wire starts and ends where the others do.
    constexpr int kNotesColumn = 4;
    const auto notes = [](const WiringPin& pin) { return pin.notes.join("   "); };
    const int noteIndent = fontMetrics().horizontalAdvance("   ");
    // A first pass over all pictures finds the widest text of each column; the second pass can
    // then give every picture the same minimum widths. Measuring and building in one loop would
    // leave the earlier pictures too narrow.
    std::array<int, 5> columnWidth{};  // pin, transmitter's side, the wire, system's side, notes
    for (const Picture& p : pictures)
        for (const WiringPin& pin : WiringPins(p.captions)) {
            // Such a line is laid across all columns later, so counting it here would widen a
            // single column for nothing.
            if (pin.line.pin.isEmpty()) continue;  // a caption of the picture, not a pin
            // In column order. The empty third text stands for the wire, which has no text to
            // measure and gets its width from the stretch and its own minimum of 16.
            const QString texts[] = {
                pin.line.pin, pin.line.transmitterSide, {}, pin.line.systemSide, notes(pin)};
            for (std::size_t c = 0; c < columnWidth.size(); ++c)
                columnWidth[c] = std::max(columnWidth[c], fontMetrics().horizontalAdvance(texts[c]));
        }
    // A wiring picture: a borderless frame, one line per pin: its number, the transmitter's side,
    // a wire, the automation system's side and the pin's other terminals.
    for (const Picture& p : pictures) {
        auto* f = new QFrame(this);
        f->setObjectName(p.name);
        f->setFrameShape(QFrame::NoFrame);
        auto* grid = new QGridLayout(f);
        grid->setContentsMargins(4, 0, 4, 0);
        grid->setVerticalSpacing(kRowSpacing);
        for (std::size_t c = 0; c < columnWidth.size(); ++c)
            grid->setColumnMinimumWidth(int(c), columnWidth[c]);
        // The wire's column takes all the spare width, so the text columns stay at their measured
        // widths and the line fills the gap between them.
        grid->setColumnStretch(2, 1);
        int row = 0;
        for (const WiringPin& pin : WiringPins(p.captions)) {
            grid->setRowMinimumHeight(row, rowHeight);
            // The caption spans columns 0 to 4 and uses up a row of its own, hence the row++ in
            // this branch, which skips the increment at the loop's end.
            if (pin.line.pin.isEmpty()) {
                grid->addWidget(new QLabel(pin.line.systemSide, f), row++, 0, 1, kNotesColumn + 1,
                                Qt::AlignRight);
                continue;
            }
            grid->addWidget(new QLabel(pin.line.pin, f), row, 0);
            // A wire is drawn only for a pin that has a text on the transmitter's side; a line
            // with just a number or notes keeps these two columns blank.
            if (!pin.line.transmitterSide.isEmpty()) {
                grid->addWidget(new QLabel(pin.line.transmitterSide, f), row, 1);
                auto* wire = new QFrame(f);
                wire->setFrameShape(QFrame::HLine);
                wire->setMinimumWidth(16);
                grid->addWidget(wire, row, 2);
            }
            if (!pin.line.systemSide.isEmpty()) grid->addWidget(new QLabel(pin.line.systemSide, f), row, 3);
            if (!pin.notes.isEmpty()) {
                auto* other = new QLabel(notes(pin), f);
                other->setIndent(noteIndent);  // apart from the system's side before it
                grid->addWidget(other, row, kNotesColumn);
            }
            ++row;
        }
        *p.frame = f;
    }
    // A pin's pictures share one place: none shows until the pin's type picks one.
    for (QFrame* f : {fraPin1_BI, fraPin2_BI, fraPin3_BI, fraPin1_BO, fraPin2_BO, fraPin3_BO, fraPn23_IoutExt,
                      fraPin34_IoutInt})
        f->hide();

    Label1[23] = label("Label1(23)", "Connector 2     Pin No.");
    Label1[24] = label("Label1(24)", "Connector 1   Pin No.");
    const char* steps[] = {"NK transmitter",
                           "Automation system",
                           "Connected to the transmitter case",
                           "1. Select I/O pin functions for the Connector 2",
                           "2. Download settings to transmitter",
                           "3. Set parameters for each Pin"};
    // The array's size drives the loop while the captions come from steps, which has six entries,
    // so Label3 must not grow without a caption being added. The same holds for Label2 and the
    // nine entries of pins.
    for (std::size_t i = 0; i < Label3.size(); ++i) Label3[i] = label(QString("Label3(%1)").arg(i), steps[i]);
    const char* pins[] = {"+24 V",
                          "Connector 2 for I/O",
                          "Connector 1 for Iout 1 and power supply",
                          "0 V",
                          "Iout 1",
                          "Pin 1",
                          "Pin 2",
                          "Pin 3",
                          "Pin 4"};
    for (std::size_t i = 0; i < Label2.size(); ++i) Label2[i] = label(QString("Label2(%1)").arg(i), pins[i]);
    txtIOGround = new QLineEdit("Common for I/O", this);
    txtIOGround->setObjectName("txtIOGround");
    txtIOGround->setReadOnly(true);
    LblNote = label("LblNote", "");
    // A label does not paint its own background by default; without this the yellow that
    // setFileMode() puts in the palette would not be seen.
    LblNote->setAutoFillBackground(true);
    LblNote->setFrameShape(QFrame::Panel);
    LblNote->setFrameShadow(QFrame::Sunken);

    // Connector 2's pins, each on its row: the picture (a pin's pictures share one place, the
    // loop over pins 2 and 3 spans both), "Pin n", its list, the download and its button. Below:
    // connector 1's pins with the automation system's terminal of each, and the housing.
    auto* grid = new QGridLayout(this);
    // Must equal the spacing inside the pictures: the second line of a two-pin picture starts one
    // rowHeight plus 6 pixels below the first, just as pin 3's row does below pin 2's.
    grid->setVerticalSpacing(kRowSpacing);
    grid->addWidget(cmdUpload, 0, 0);
    grid->addWidget(cmdOpenFile, 0, 1, 1, 2);
    grid->addWidget(Label3[0], 1, 0);
    grid->addWidget(Label3[1], 1, 1, 1, 2);
    grid->addWidget(Label1[23], 2, 0);
    grid->addWidget(Label3[3], 2, 2);
    grid->addWidget(Label3[4], 2, 3);
    grid->addWidget(Label3[5], 2, 4);
    constexpr int kPinRow = 3, kConnector1Row = 9;
    // Rows 3 to 6 and 9 to 11, the ones that a picture's lines have to match. The other rows take
    // whatever height their contents need.
    for (int row : {kPinRow, kPinRow + 1, kPinRow + 2, kPinRow + 3, kConnector1Row, kConnector1Row + 1,
                    kConnector1Row + 2})
        grid->setRowMinimumHeight(row, rowHeight);
    // Several frames may share a cell because the click handlers hide a pin's frames before they
    // show one, and a hidden widget takes no room in the layout.
    for (QFrame* f : {fraPin1_BI, fraPin1_BO}) grid->addWidget(f, kPinRow, 0);
    for (QFrame* f : {fraPin2_BI, fraPin2_BO}) grid->addWidget(f, kPinRow + 1, 0);
    for (QFrame* f : {fraPin3_BI, fraPin3_BO, fraPin34_IoutInt}) grid->addWidget(f, kPinRow + 2, 0);
    // Covers the cells of pins 2 and 3 at once, so while it shows, the frames belonging to either
    // pin alone have to be hidden.
    grid->addWidget(fraPn23_IoutExt, kPinRow + 1, 0, 2, 1);
    grid->addWidget(fraPin4_GND, kPinRow + 3, 0);
    const std::array<QComboBox*, 3> lists{cmbPin1, cmbPin2, cmbPin3};
    const std::array<QPushButton*, 3> setPars{cmdSetPar1, cmdSetPar2, cmdSetPar3};
    for (int i = 0; i < 4; ++i) grid->addWidget(Label2[std::size_t(5 + i)], kPinRow + i, 1);
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(lists[std::size_t(i)], kPinRow + i, 2);
        grid->addWidget(setPars[std::size_t(i)], kPinRow + i, 4);
    }
    grid->addWidget(txtIOGround, kPinRow + 3, 2);
    grid->addWidget(cmdDownload, kPinRow, 3, 3, 1);
    grid->addWidget(Label2[1], kPinRow + 4, 0, 1, 2);
    grid->addWidget(Label1[24], kConnector1Row - 1, 0);
    grid->addWidget(Frame1, kConnector1Row, 0, 3, 1);
    const std::size_t connector1[] = {0, 4, 3};  // "+24 V", "Iout 1", "0 V" on pins 1 to 3
    for (int i = 0; i < 3; ++i) grid->addWidget(Label2[connector1[i]], kConnector1Row + i, 1, 1, 2);
    grid->addWidget(Label2[2], kConnector1Row + 3, 1, 1, 2);
    grid->addWidget(Frame3, kConnector1Row + 4, 0);
    grid->addWidget(Label3[2], kConnector1Row + 4, 1, 1, 2);
    grid->addWidget(LblNote, kConnector1Row + 5, 0, 1, 5);
    grid->setRowStretch(kConnector1Row + 6, 1);
    grid->addWidget(cmdClose, kConnector1Row + 7, 4);

    // Connected once all frames and buttons exist, since these handlers show, hide and enable them
    // without checking for null.
    OnListClick(*cmbPin1, [this] { cmbPin1_Click(); });
    OnListClick(*cmbPin2, [this] { cmbPin2_Click(); });
    OnListClick(*cmbPin3, [this] { cmbPin3_Click(); });
    connect(cmdUpload, &QPushButton::clicked, this, [this] { cmdUpload_Click(); });
    connect(cmdDownload, &QPushButton::clicked, this, [this] { cmdDownload_Click(); });
    connect(cmdOpenFile, &QPushButton::clicked, this, [this] { cmdOpenFile_Click(); });
    // The pin number is captured by value, so each button keeps its own 1, 2 or 3 after the loop
    // variable has gone.
    for (int pin = 1; pin <= 3; ++pin)
        connect(setPars[std::size_t(pin - 1)], &QPushButton::clicked, this,
                [this, pin] { cmdSetPar_Click(pin); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { ctx_.windows().unload("frmIOsetting"); });
}

// Besides setting the captions, refreshes the kept texts that the notes use. It does not refill
// the pin lists; Form_Load() reads their entries itself.
void frmIOsetting::DispLang() {
    DispLangBlock(*this, ctx_.language(), kTexts);
    for (std::size_t i = 0; i < keptTexts_.size(); ++i)
        keptTexts_[i] = ctx_.text(kFirstKeptText + static_cast<int>(i));
}

// Takes the text number, not the index, and does not check it: a number below 496 or past the end
// of keptTexts_ would read outside the array.
const QString& frmIOsetting::kept(int number) const {
    return keptTexts_[static_cast<std::size_t>(number - kFirstKeptText)];
}

// Pins count from 1 and the array from 0. The caller must pass 1 to 3, as there is no range check.
QComboBox& frmIOsetting::pinList(int pin) const {
    const std::array<QComboBox*, 3> lists{cmbPin1, cmbPin2, cmbPin3};
    return *lists[static_cast<std::size_t>(pin - 1)];
}

// Callable without a window at hand: it looks for the open one and answers false when there is
// none, so file mode does not outlast the window.
bool frmIOsetting::IOSettingsFromFile(ProgramContext& ctx) {
    const frmIOsetting* window = ctx.windows().find<frmIOsetting>();
    return window && window->fileMode_;
}

// Setting the text only schedules a repaint for the event loop, which may not run during a
// transfer; repaint() draws it at once, so progress can be seen.
void frmIOsetting::setNote(const QString& text) {
    LblNote->setText(text);
    LblNote->repaint();
}

// Keeps flag and note colour in step, so it is the one place to change fileMode_. Leaving file
// mode restores the window's own button colour.
void frmIOsetting::setFileMode(bool fileMode) {
    fileMode_ = fileMode;
    QPalette p = LblNote->palette();
    p.setColor(QPalette::Window, fileMode ? RgbColour(Palette::Yellow) : palette().color(QPalette::Button));
    LblNote->setPalette(p);
}

// DispLang() comes first because a successful Upload() reads a kept text for its note, and the
// lists are filled before Upload() because it selects entries in them. A RuntimeError from any of
// these steps is shown here and the window stays open.
void frmIOsetting::Form_Load() {
    try {
        DispLang();
        for (int pin = 1; pin <= 3; ++pin) {
            QComboBox& list = pinList(pin);
            // Clearing first keeps a repeated load from doubling the entries. They go in by
            // ascending type code, which makes position and code equal: code 3 of pin 2 is text
            // 499 + 3 = 502 at position 3.
            list.clear();
            for (int code = 0; code < PinTypeCount(pin); ++code)
                list.addItem(ctx_.text(kFirstListText[pin - 1] + code));
            // No type is chosen until an upload or a file selects one.
            list.setCurrentIndex(-1);
        }
        Upload();
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

// ---- The pin-type rules ---------------------------------------------------------------------

void frmIOsetting::cmbPin1_Click() {
    fraPin1_BO->hide();
    fraPin1_BI->hide();
    cmdSetPar1->setEnabled(true);
    switch (cmbPin1->currentIndex()) {
        case PinType::NotUsed:
            cmdSetPar1->setEnabled(false);
            break;
        case PinType::DigitalInput:
            fraPin1_BI->show();
            break;
        case PinType::DigitalOutput:
            fraPin1_BO->show();
            break;
    }
}

// Hides all of pin 2's pictures, then shows the one for the chosen type. With no type chosen the
// position is -1, which takes the default branch and leaves pin 3 alone.
void frmIOsetting::cmbPin2_Click() {
    fraPin2_BO->hide();
    fraPin2_BI->hide();
    fraPn23_IoutExt->hide();
    cmdSetPar2->setEnabled(true);
    switch (cmbPin2->currentIndex()) {
        case PinType::NotUsed:
            cmdSetPar2->setEnabled(false);
            break;
        case PinType::DigitalInput:
            fraPin2_BI->show();
            break;
        case PinType::DigitalOutput:
            fraPin2_BO->show();
            break;
        case PinType::SecondLoop:
            // The loop takes pins 2 and 3 together: pin 3 follows, and pin 2 has nothing to set.
            fraPin34_IoutInt->hide();
            fraPn23_IoutExt->show();
            cmdSetPar2->setEnabled(false);
            // Pin 2 already stands on SecondLoop here, so pin 3's handler finds the loop shared
            // and shows the same two-pin picture, not the one for pin 3 alone.
            SelectListPosition(*cmbPin3, PinType::SecondLoop);
            // Returns early because the check after the switch is for a pin 2 outside the loop.
            return;
        default:
            return;
    }
    // Pin 3's own loop picture comes back once pin 2 no longer shares its loop.
    if (cmbPin3->currentIndex() == PinType::SecondLoop) cmbPin3_Click();
}

// Also hides the two-pin picture, since pin 3 may be leaving the loop that it shows. If pin 3 goes
// from SecondLoop to DigitalInput while pin 2 is on the loop, pin 2 is set to NotUsed; its handler
// then finds pin 3 off the loop and does not call back, so the exchange ends.
void frmIOsetting::cmbPin3_Click() {
    fraPin3_BO->hide();
    fraPin3_BI->hide();
    fraPin34_IoutInt->hide();
    fraPn23_IoutExt->hide();
    cmdSetPar3->setEnabled(true);
    switch (cmbPin3->currentIndex()) {
        case PinType::NotUsed:
            cmdSetPar3->setEnabled(false);
            break;
        case PinType::DigitalInput:
            fraPin3_BI->show();
            break;
        case PinType::DigitalOutput:
            fraPin3_BO->show();
            break;
        case PinType::SecondLoop:
            // The same type has two pictures: with pin 2 on the loop as well, the one across both
            // rows; otherwise the one on pin 3's row, which leaves pin 2 free for another type.
            if (cmbPin2->currentIndex() == PinType::SecondLoop) {
                fraPn23_IoutExt->show();
            } else {
                fraPin34_IoutInt->show();
            }
            return;
        default:
            return;
    }
    // A pin 3 that leaves the loop frees pin 2 from it.
    if (cmbPin2->currentIndex() == PinType::SecondLoop) SelectListPosition(*cmbPin2, PinType::NotUsed);
}

// ---- Transfers ------------------------------------------------------------------------------

void frmIOsetting::cmdUpload_Click() {
    try {
        Upload();
    } catch (const RuntimeError& e) {
        ShowRuntimeError(ctx_, e.number(), e.description());
    }
}

// Has no catch of its own: a RuntimeError goes to Form_Load() or cmdUpload_Click(), which show it.
// Every early way out skips the last two lines, so a failed upload leaves file mode as it was,
// though some lists may already have changed.
void frmIOsetting::Upload() {
    if (AskStopRunningWindows(ctx_)) return;
    // Stays alive through the transfer because stopped() is asked afterwards, to tell a lost link
    // from an error code sent back.
    const LinkSequence sequence(ctx_);
    UiBusySteps busy(ctx_);
    // Without an answer for the selection code, the housing picture keeps its present visibility.
    const auto housing = [this] {
        if (const auto shown = HousingPictureShown(ctx_.live().DeviceInfo.SelectionCode.view()))
            Frame3->setVisible(*shown);
    };
    // A type the pin's list does not hold raises RuntimeError 380 here and ends the upload.
    const auto select = [this](int pin) {
        SelectListPosition(pinList(pin), ctx_.image().Values.IOChannelConfig.Pin[std::size_t(pin - 1)].Type);
    };
    if (const HartResult r = UploadPinTypes(ctx_, busy, housing, select); r != hart::SUCCESS) {
        setNote(sequence.stopped() ? LostTransferText() : "Error no. " + QString::number(r));
        return;
    }
    setNote(kept(kUploadNote));
    setFileMode(false);
}

// Reads the lists once, before anything is written. A pin without a selection stays an empty
// optional, which differs from type 0 and so is not mistaken for a choice.
void frmIOsetting::cmdDownload_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    std::array<std::optional<int>, kPinCount> types;
    for (int pin = 1; pin <= kPinCount; ++pin)
        if (pinList(pin).currentIndex() >= 0) types[std::size_t(pin - 1)] = pinList(pin).currentIndex();
    // A close meanwhile waits for the writes' end.
    WriteSequence writes(ctx_, *this, "the pin types' download");
    const LinkSequence sequence(ctx_);
    UiBusySteps busy(ctx_);
    UnwrittenWrites unwritten;
    // The callback turns its number into that many dots, so 1 shows "." and 3 shows "...".
    const HartResult r = DownloadPinTypes(
        ctx_, busy, types, [this](int pin) { setNote(QString(pin, QChar('.'))); }, &unwritten);
    // The note keeps its colour: a file's types stay the window's after they were written.
    if (sequence.stopped()) {
        // Asked before the result code, because after a lost link the text also has to tell which
        // writes are outstanding, as collected in unwritten.
        setNote(LostTransferText(&unwritten));
    } else if (r == hart::IN_WRITE_PROTECT_MODE) {
        ShowWriteProtectNote(ctx_);
    } else {
        // The note has to be set before the check below, which hands its text to
        // writes.notWritten().
        setNote(r == hart::SUCCESS ? QString("Ok...") : "Error no. " + QString::number(r));
    }
    // Write protection has had its box.
    if (sequence.stopped() || (r != hart::SUCCESS && r != hart::IN_WRITE_PROTECT_MODE))
        writes.notWritten(LblNote->text());
}

// Opens the editor for one pin along one of two paths. In file mode the values are copied from the
// file's image; otherwise PreparePinEditor() must first succeed for the type shown in the list.
void frmIOsetting::cmdSetPar_Click(int pin) {
    const int type = pinList(pin).currentIndex();
    if (type < 0) return;
    if (AskStopRunningWindows(ctx_)) return;
    // A reference into the image, so the copy in the file branch changes the live values
    // themselves, and live.Type read after it is the type then in force.
    IOPinSettings& live = ctx_.image().Values.IOChannelConfig.Pin[std::size_t(pin - 1)];
    if (fileMode_) {
        // The file's settings and type, whatever the list shows now; the transmitter is not asked.
        CopyFilePinSettings(ctx_.image().CfgFileValues.Pin[std::size_t(pin - 1)], live);
        // Set before the editor opens, because an editor such as frmDigOutput works on the pin
        // named by SelectedPin.
        ctx_.state().SelectedPin = static_cast<std::int16_t>(pin);
        if (const QString editor = PinEditorName(pin, live.Type); !editor.isEmpty())
            ctx_.windows().show(editor);
        return;
    }
    UiBusySteps busy(ctx_);
    const HartResult r = PreparePinEditor(ctx_, busy, pin, type);
    if (r != hart::SUCCESS) {
        // The transmitter does not hold the type shown: its editor would show another pin.
        busy.end();
        if (r == hart::IN_WRITE_PROTECT_MODE) {
            ShowWriteProtectNote(ctx_);
        } else {
            setNote("Error no. " + QString::number(r));
        }
        return;
    }
    // An empty name means that this pin and type have no editor; nothing opens and the busy steps
    // simply end.
    if (const QString editor = PinEditorName(pin, type); !editor.isEmpty()) ctx_.windows().show(editor);
    busy.end();
}

// ---- Configuration file ---------------------------------------------------------------------

void frmIOsetting::cmdOpenFile_Click() {
    ConfigImage& image = ctx_.image();
    // A full copy taken before the file is read, since reading overwrites the image and a rejected
    // type can be found only afterwards.
    const CfgFileValues before = image.CfgFileValues;
    if (!OpenIOConfigFile(ctx_, "Open Configuration file: (*.cfg)")) return;
    // A type its pin's list does not hold (a missing key reads as -9999) leaves everything as it was.
    for (int pin = 1; pin <= kPinCount; ++pin) {
        // All pins are checked before the first list changes, so a file with a good type for pin 1
        // and a bad one for pin 3 does not alter pin 1's list.
        if (!PinTypeOffered(pin, image.CfgFileValues.Pin[std::size_t(pin - 1)].Type)) {
            image.CfgFileValues = before;
            return;
        }
    }
    for (int pin = 1; pin <= kPinCount; ++pin)
        SelectListPosition(pinList(pin), image.CfgFileValues.Pin[std::size_t(pin - 1)].Type);
    // Reached only with a file whose types were all accepted; from here cmdSetPar_Click() takes
    // its values from the file's image until an upload succeeds.
    setNote(kept(kFileNoteLead) + image.ConfigFileName + " ' .");
    setFileMode(true);
}
