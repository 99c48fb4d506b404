/*
 * Builds a window that tells which equipment each kind of transmitter work needs and leads to four
 * connection examples. The constructor creates the controls from the constant tables, files the
 * labels in lblConn1 and lblRivi by index, and arranges them from the equipment table down to the
 * picture and its description. Form_Load then calls DispLang, which hands the window, the current
 * language and the table of text numbers to DispLangBlock. The labels must therefore exist, with
 * their object names set, before the window loads.
 */
#include "shell/frmConnection1.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "program/ProgramContext.h"
#include "ui/UiLanguage.h"
#include "ui/UiPicture.h"
#include "ui/UiPictureForm.h"

namespace {

// Pairs text numbers with object names given in the constructor, so a renamed or renumbered
// control needs its entry changed too. The table cells, lblConn1 indices 3 to 17, have no entry:
// their "X" or blank is the same in every language.
const platform::TextItem kTextBlock[] = {
    {67, "frmConnection1"}, {68, "LblOhje"},      {69, "lblConn1(0)"},  {70, "lblConn1(1)"},
    {71, "lblConn1(2)"},    {72, "lblRivi(4)"},   {73, "lblRivi(0)"},   {74, "lblRivi(1)"},
    {75, "lblRivi(2)"},     {76, "lblRivi(3)"},   {77, "lblConn1(31)"}, {78, "lblConn1(32)"},
    {79, "cmdExample1"},    {80, "cmdExample2"},  {81, "cmdExample3"},  {82, "cmdExample4"},
    {83, "lblConn1(21)"},   {84, "lblConn1(22)"}, {85, "lblConn1(24)"}, {86, "lblConn1(23)"},
    {87, "lblConn1(25)"},   {88, "lblConn1(26)"}, {89, "lblConn1(33)"}, {90, "lblConn1(34)"},
    {91, "lblConn1(27)"},   {92, "lblConn1(28)"}, {93, "lblConn1(29)"}, {94, "lblConn1(30)"},
};

// The equipment rows, top to bottom, and where each is needed.
struct EquipmentRow {
    // Index into lblRivi, not the row's position: the top row uses index 4, the second index 0.
    int label;
    const char* text;
    bool needed[3];  // setup and configuration, D/A trim, range configuration
};
const EquipmentRow kEquipment[] = {
    {4, " Rendax 3-W configuration unit ", {true, true, true}},
    {0, " Kalvento service software for TERVIK NK Smart transmitters", {true, true, true}},
    {1, " PC:  (operating system Windows -98, -2000, -XP, Vista, Win7)", {true, true, true}},
    {2,
     " DMM: Dig.multimeter, basic DCV accuracy better than 0,01% of reading   (for example Fluke 8840A, "
     "Keithley 2000)",
     {false, true, false}},
    {3, " Calibration sample fluids", {false, false, true}},
};
const char* const kColumnHeads[] = {"for setup and configuration", "for D/A trim (mA)",
                                    "for range configuration"};

// The configuration unit's description, in reading order.
struct DescriptionLine {
    // Index into lblConn1. It does not follow the reading order: 24 stands before 23, and 33 and
    // 34 come between 26 and 27. Some sentences run over two labels, so their texts have to be
    // changed together.
    int label;
    const char* text;
};
const DescriptionLine kDescription[] = {
    {21, "- Configuration unit from Tervik"},
    {22, "* integrated USB/HART-modem and transmitter power supply "},
    {24, "* HART and transmitter power supply terminals are"},
    {23, " calvanically isolated from USB and external power supply"},
    {25, "* including 100 ohm, 0.01% shunt resistor for current loop "},
    {26, "trim and calibration"},
    {33, "* LED-indicators for power supply, loop current and HART"},
    {34, "bus data communications"},
    {27, "* ordering information:"},
    {28, "  Rendax 3-W configuration unit, ask Tervik for the order code"},
    {29, "(including Kalvento / Dunavel software CD, USB-cable, transmitter"},
    {30, " cable, two measurement cabels and external power supply)"},
};

// The cable ends meet the unit's sides: its box starts at x 15 and is 70 wide, so the right cable
// starts at 85 and the left one ends at 15.
void DrawConfigurationUnit(QPainter& p) {
    picture::Modem(p, {15, 10, 70, 40});
    picture::Cable(p, {{85, 20}, {98, 20}});
    picture::Cable(p, {{2, 30}, {15, 30}});
}

}  // namespace

frmConnection1::frmConnection1(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmConnection1");
    setWindowTitle("Calibration and configuration connections");
    resize(900, 720);

    // Files the new label under its control array index and returns it for the caller to place in
    // a layout. The index is not checked, so lblConn1 must have room for index 34 and lblRivi for
    // index 4.
    const auto makeLabel = [this](std::span<QLabel*> array, const char* name, int index,
                                  const QString& text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(ControlArrayName(name, index));
        array[static_cast<std::size_t>(index)] = label;
        return label;
    };

    LblOhje = new QLabel("Recommended equipment", this);
    LblOhje->setObjectName("LblOhje");
    LblOhje->setStyleSheet("font-weight: bold");
    auto* table = new QGridLayout;
    table->addWidget(LblOhje, 0, 0);
    for (int c = 0; c < 3; ++c) {
        QLabel* head = makeLabel(lblConn1, "lblConn1", c, kColumnHeads[c]);
        head->setWordWrap(true);
        table->addWidget(head, 0, c + 1, Qt::AlignCenter);
    }
    // The bound 5 must equal the number of rows in kEquipment. Grid row 0 holds the column heads,
    // hence r + 1 below.
    for (int r = 0; r < 5; ++r) {
        const EquipmentRow& row = kEquipment[r];
        QLabel* rowLabel = makeLabel(lblRivi, "lblRivi", row.label, row.text);
        rowLabel->setWordWrap(true);
        table->addWidget(rowLabel, r + 1, 0);
        // For example, the multimeter row (r = 3) under D/A trim (c = 1) gets index 3 + 5 * 1 + 3
        // = 11 and shows "X". Another equipment row would change the factor 5 and run into the
        // indices used further down.
        for (int c = 0; c < 3; ++c) {
            // The cells run column by column.
            QLabel* cell = makeLabel(lblConn1, "lblConn1", 3 + 5 * c + r, row.needed[c] ? "X" : "");
            cell->setFrameShape(QFrame::Box);
            cell->setAlignment(Qt::AlignCenter);
            table->addWidget(cell, r + 1, c + 1);
        }
    }
    // The other columns keep stretch 0, so spare width goes to the equipment names.
    table->setColumnStretch(0, 3);

    cmdExample1 = new QPushButton("Example 1", this);
    cmdExample2 = new QPushButton("Example 2", this);
    cmdExample3 = new QPushButton("Example 3", this);
    cmdExample4 = new QPushButton("Example 4", this);
    int n = 1;
    // The order of the list sets the numbers: the first button gets "Ex1", whose part after "Ex"
    // makes the name cmdExample1, and a click shows the window frmEx1. The lambda copies the
    // string because the local one ends with each pass.
    for (QPushButton* b : {cmdExample1, cmdExample2, cmdExample3, cmdExample4}) {
        const QString example = QString("Ex%1").arg(n++);
        b->setObjectName("cmdExample" + example.mid(2));
        connect(b, &QPushButton::clicked, this, [this, example] { ctx_.windows().show("frm" + example); });
    }
    auto* notConnected = new QHBoxLayout;
    notConnected->addWidget(
        makeLabel(lblConn1, "lblConn1", 31, " Transmitter is not connected to automation system ----->"));
    notConnected->addWidget(cmdExample1);
    notConnected->addWidget(cmdExample2);
    notConnected->addWidget(cmdExample3);
    notConnected->addStretch();
    auto* connected = new QHBoxLayout;
    connected->addWidget(
        makeLabel(lblConn1, "lblConn1", 32, " Transmitter is connected to automation system ----->"));
    connected->addWidget(cmdExample4);
    connected->addStretch();

    auto* description = new QVBoxLayout;
    for (const DescriptionLine& line : kDescription)
        description->addWidget(makeLabel(lblConn1, "lblConn1", line.label, line.text));
    description->addStretch();
    auto* lower = new QHBoxLayout;
    // The picture as tall as the description beside it: it leaves no empty band below.
    auto* unit = new PictureView(DrawConfigurationUnit, this);
    unit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    lower->addWidget(unit, 1);
    lower->addLayout(description, 1);

    auto* column = new QVBoxLayout(this);
    column->addLayout(table);
    column->addLayout(notConnected);
    column->addLayout(connected);
    // Only this part has a stretch factor, so it takes the extra height when the window grows.
    column->addLayout(lower, 1);
}

std::span<const platform::TextItem> frmConnection1::TextBlock() {
    return kTextBlock;
}

void frmConnection1::Form_Load() {
    DispLang();
}

void frmConnection1::DispLang() {
    DispLangBlock(*this, ctx_.language(), TextBlock());
}
