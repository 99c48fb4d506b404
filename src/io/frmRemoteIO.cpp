/*
 * Draws a terminal strip as clickable labels and turns a click on an active label into the opening
 * of that terminal's editor window. build() creates the widgets, while ActiveTerminal() decides
 * both which labels are marked and what a click opens. Form_Load() reads the pin blocks inside one
 * link sequence and reports the outcome in the note. setNote() is the one place that changes
 * fileMode_, which it derives from the note's colour, and IOSettingsFromFile() answers from that
 * flag. A load or a click on an active label ends file mode.
 */
#include "io/frmRemoteIO.h"

#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

#include "io/IOConfigFile.h"
#include "io/PinTypes.h"
#include "io/UiPinEditor.h"
#include "link/LostLink.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "ui/UiBusySteps.h"
#include "ui/UiClickLabel.h"
#include "ui/UiFieldColours.h"
#include "ui/UiLanguage.h"
#include "ui/frmWait.h"

namespace {

// Pairs a text number with the object name of the window or widget. The names must match those set
// by the constructor and build(), so a renamed widget needs its entry changed too.
constexpr platform::TextItem kTexts[] = {
    {616, "frmRemoteIO"}, {617, "Lbl1(26)"}, {618, "Lbl1(27)"},    {619, "Lbl1(33)"},
    {620, "Lbl1(34)"},    {621, "Lbl1(30)"}, {622, "Lbl1(28)"},    {623, "Lbl1(32)"},
    {624, "Lbl1(31)"},    {625, "LblOhje"},  {626, "cmdOpenFile"},
};

// Colours hold blue, green and red from the high to the low byte: 0x0000FFFF is full green and red
// without blue, which is yellow.
constexpr std::uint32_t kNoteReady = 0x00FFFFC0;
// Doubles as the mark of file mode in setNote(), so the other note colours must differ from it.
constexpr std::uint32_t kNoteFile = 0x0000FFFF;
constexpr std::uint32_t kNoteCleared = 0x00E0E0E0;
constexpr std::uint32_t kActiveLabel = 0x0000FFFF;

// The captions of the strip's labels, by index.
const char* const kCaptions[38] = {"1\nDI1",
                                   "2\nDI2",
                                   "3\nDI3",
                                   "4\nDIGD",
                                   "5\nGND",
                                   "6\nGND",
                                   "7\nIO1",
                                   "8\nGND",
                                   "9\n+24v",
                                   "10",
                                   "11",
                                   "12",
                                   "13",
                                   "14",
                                   "15",
                                   "16\nPSO",
                                   "17\nIO2s",
                                   "18\nIO2",
                                   "DO1",
                                   "DO2",
                                   "DO3",
                                   " Digital input",
                                   "Digital output",
                                   "+24V",
                                   "Int. Vsup.",
                                   "Ext. Vsup",
                                   "Remote Display Unit",
                                   "Automation system",
                                   "1. loop, 4... 20mA",
                                   "mA-Loop1",
                                   "System analog input",
                                   "+24V Supply for loop 2",
                                   "2. loop, 4... 20mA",
                                   "System digital output",
                                   "System digital input",
                                   "mA-Loop2",
                                   "+24V",
                                   "+24V"};

// What a click on an active label opens; the pin it selects (0: none).
struct Terminal {
    // Name under which the window registry knows the editor.
    const char* editor;
    int pin;
};

// Maps a label index, not the printed terminal number, which is one higher: index 17 is the label
// "18 IO2". An output answers on three labels, so indexes 9 and 10 (terminals 10 and 11) and 18
// ("DO1") give the same result. Labels that open nothing return an empty optional.
std::optional<Terminal> ActiveTerminal(int index) {
    switch (index) {
        case 0:
        case 1:
        case 2:
            // Index 2, the label "DI3", selects pin 3.
            return Terminal{"frmDigInput", index + 1};
        case 6:
            return Terminal{"frmUserfunc", 0};
        case 9:
        case 10:
        case 18:
            return Terminal{"frmDigOutput", 1};
        case 11:
        case 12:
        case 19:
            return Terminal{"frmDigOutput", 2};
        case 13:
        case 14:
        case 20:
            return Terminal{"frmDigOutput", 3};
        case 17:
            return Terminal{"frmIout2", 0};
        default:
            return std::nullopt;
    }
}

}  // namespace

frmRemoteIO::frmRemoteIO(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmRemoteIO");
    setWindowTitle("Selection window for I/O functions (remote display NK types)");
    build();
}

std::span<const platform::TextItem> frmRemoteIO::TextBlock() {
    return kTexts;
}

void frmRemoteIO::build() {
    // Lbl1 and kCaptions both have 38 entries and share the index, so they must grow together.
    for (int i = 0; i < int(Lbl1.size()); ++i) {
        auto* l = new ClickLabel(kCaptions[i], this);
        l->setObjectName(QString("Lbl1(%1)").arg(i));
        l->setAlignment(Qt::AlignCenter);
        // Asks the same function as the click handler, so a label cannot look active without
        // having an editor, or the reverse.
        if (ActiveTerminal(i)) {
            SetBackColor(*l, kActiveLabel);
            l->setCursor(Qt::PointingHandCursor);
        }
        // Indexes 0 to 17 are the terminals themselves and get a box; the rest are captions around
        // them.
        if (i <= 17) {
            l->setFrameShape(QFrame::Box);
            l->setMinimumWidth(34);
        }
        Lbl1[std::size_t(i)] = l;
        // Inactive labels are connected as well; Lbl1_Click() sorts them out.
        connect(l, &ClickLabel::clicked, this, [this, i] { Lbl1_Click(i); });
    }
    LblOhje = new QLabel("To select functions for each I/O pin, click yellow label in the picture", this);
    LblOhje->setObjectName("LblOhje");
    cmdOpenFile = new QPushButton("Open settings from file", this);
    cmdOpenFile->setObjectName("cmdOpenFile");
    LblNote = new QLabel(this);
    LblNote->setObjectName("LblNote");
    LblNote->setFrameShape(QFrame::Panel);
    LblNote->setFrameShadow(QFrame::Sunken);
    LblNote->setWordWrap(true);
    SetBackColor(*LblNote, kNoteCleared);

    // The strip: the unit's captions above, its eighteen terminals in a row, the output labels
    // under their terminal pairs, and what the automation system connects below.
    const auto at = [this](int index) { return Lbl1[std::size_t(index)]; };
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(2);
    grid->addWidget(at(26), 0, 0, 1, 18);
    grid->addWidget(at(21), 1, 0, 1, 4);
    grid->addWidget(at(24), 1, 4, 1, 2);
    grid->addWidget(at(29), 1, 6, 1, 2);
    grid->addWidget(at(23), 1, 8);
    grid->addWidget(at(22), 1, 9, 1, 6);
    grid->addWidget(at(25), 1, 15);
    grid->addWidget(at(35), 1, 16, 1, 2);
    // Terminal t stands in column t, and the column spans of the other rows rely on this.
    for (int t = 0; t < 18; ++t) grid->addWidget(at(t), 2, t);
    // Column 9 with a span of 2 puts "DO1" under terminals 10 and 11, the two that open the same
    // output.
    grid->addWidget(at(18), 3, 9, 1, 2);
    grid->addWidget(at(19), 3, 11, 1, 2);
    grid->addWidget(at(20), 3, 13, 1, 2);
    grid->addWidget(at(36), 3, 8);
    grid->addWidget(at(37), 3, 15);
    grid->addWidget(at(34), 4, 0, 1, 4);
    grid->addWidget(at(28), 4, 4, 1, 4);
    grid->addWidget(at(33), 4, 9, 1, 6);
    grid->addWidget(at(31), 4, 15, 1, 3);
    grid->addWidget(at(30), 5, 4, 1, 4);
    grid->addWidget(at(32), 5, 15, 1, 3);
    grid->addWidget(at(27), 6, 0, 1, 18);

    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(LblOhje);
    column->addWidget(cmdOpenFile, 0, Qt::AlignLeft);
    column->addWidget(LblNote);
    column->addStretch();
    connect(cmdOpenFile, &QPushButton::clicked, this, [this] { cmdOpenFile_Click(); });
}

void frmRemoteIO::DispLang() {
    DispLangBlock(*this, ctx_.language(), kTexts);
}

// A window that is not loaded counts as not showing a file, because find() then gives null.
bool frmRemoteIO::IOSettingsFromFile(ProgramContext& ctx) {
    const frmRemoteIO* window = ctx.windows().find<frmRemoteIO>();
    return window && window->fileMode_;
}

// Sets text, colour and file mode together so that they cannot drift apart. Passing any colour but
// kNoteFile switches file mode off.
void frmRemoteIO::setNote(const QString& text, std::uint32_t colour) {
    LblNote->setText(text);
    SetBackColor(*LblNote, colour);
    fileMode_ = colour == kNoteFile;
    // Paints at once instead of waiting for the event loop, which gets no turn while a handler is
    // still busy.
    LblNote->repaint();
}

void frmRemoteIO::Form_Load() {
    DispLang();
    // No busy check: the reads take turns with a running polling window's on the one link.
    UiBusySteps busy(ctx_);
    // Must stand before the reads, since stopped() is asked afterwards whether the sequence was
    // broken off.
    const LinkSequence sequence(ctx_);
    ReadRemotePinBlocks(ctx_, busy);
    // After a broken sequence the pin data may be incomplete, so the note gives the lost-transfer
    // text instead of inviting a selection.
    if (sequence.stopped()) {
        setNote(LostTransferText(), kNoteCleared);
        return;
    }
    setNote("Select pin/function for configuration: click yellow label", kNoteReady);
}

// Opens the editor behind an active label. An inactive label returns before the note is touched,
// so the note and file mode stay as they were.
void frmRemoteIO::Lbl1_Click(int index) {
    // Lives until the handler returns, so it also spans the opening of the editor.
    BusyTransfer wait(ctx_.windows(), 1);
    const std::optional<Terminal> terminal = ActiveTerminal(index);
    if (!terminal) return;
    // The editor reads the transmitter, not the file this window may show.
    setNote(QString(), kNoteCleared);
    // Stored before the editor is shown, so the choice is in place when that window loads. Pin 0
    // means the editor needs no pin, and the earlier selection is kept.
    if (terminal->pin != 0) ctx_.state().SelectedPin = std::int16_t(terminal->pin);
    if (ctx_.windows().isRegistered(terminal->editor)) ctx_.windows().show(terminal->editor);
}

// When no file is opened, the note and the mode remain unchanged; otherwise the yellow note
// switches file mode on.
void frmRemoteIO::cmdOpenFile_Click() {
    if (!OpenIOConfigFile(ctx_, "Open Configuration file: (*.cfg)")) return;
    setNote("Values read from saved file:  ' " + ctx_.image().ConfigFileName +
                " ' . To select function for each I/O pin, click yellow I/O label in the picture",
            kNoteFile);
}
