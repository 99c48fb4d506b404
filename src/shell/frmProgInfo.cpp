/*
 * Builds an information window: eight lines of text beside a drawn picture, one button that shows
 * the connection window and one that closes this one. The constructor makes the controls with
 * English texts and gives them object names. Form_Load then calls DispLang, which hands the text
 * table and the current language to DispLangBlock. The names in the table therefore have to agree
 * with those set in the constructor.
 */
#include "shell/frmProgInfo.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "program/ProgramContext.h"
#include "ui/UiLanguage.h"
#include "ui/UiPicture.h"
#include "ui/UiPictureForm.h"

namespace {

// lblCap(10) has no entry, so this table gives the bottom caption no translation.
const platform::TextItem kTextBlock[] = {
    {561, "frmProgInfo"}, {562, "lblCap(0)"},      {563, "lblCap(1)"}, {564, "lblCap(2)"},
    {565, "lblCap(3)"},   {566, "lblCap(4)"},      {567, "lblCap(5)"}, {568, "lblCap(6)"},
    {569, "lblCap(7)"},   {570, "cmdConnections"}, {571, "cmdClose"},
};

// Element k is the English text of lblCap(k). The constructor reads eight elements by a fixed
// count, so this list, its loop and the table above change together.
const char* const kLines[] = {
    "Kalvento",
    "Software for TERVIK turbidity transmitters",
    "Features:",
    "1. You can upload, change and download the transmitter configuration",
    "2. Make transmitter calibrations (A/D trim, D/A trim)  ",
    " (you need sample fluids and output current measurement devices for these calibrations)",
    "3. Recorder for logging process measurement values and digital I/O states",
    "4. You can check transmitter status registers and digital output and input states",
};

void DrawProduct(QPainter& p) {
    picture::Transmitter(p, {55, 4, 36, 52});
    picture::Logo(p, {4, 46, 10, 10});
}

}  // namespace

frmProgInfo::frmProgInfo(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmProgInfo");
    setWindowTitle("Program Info");
    resize(760, 480);
    SetWhiteBackground(*this);

    auto* text = new QVBoxLayout;
    for (int k = 0; k < 8; ++k) {
        auto* label = new QLabel(kLines[k], this);
        label->setObjectName(ControlArrayName("lblCap", k));
        label->setWordWrap(true);
        lblCap[static_cast<std::size_t>(k)] = label;
        text->addWidget(label);
    }
    lblCap[0]->setFont(QFont("Arial Black", 16, QFont::Bold));
    text->addStretch();

    cmdConnections = new QPushButton("&View calibration connections", this);
    cmdConnections->setObjectName("cmdConnections");
    cmdClose = new QPushButton("&Close", this);
    cmdClose->setObjectName("cmdClose");
    // The caption takes slot 10 directly; the loop above fills 0 to 7.
    lblCap[10] = new QLabel("Software Info Window", this);
    lblCap[10]->setObjectName("lblCap(10)");
    connect(cmdConnections, &QPushButton::clicked, this, [this] { ctx_.windows().show("frmConnection1"); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { ctx_.windows().unload("frmProgInfo"); });

    auto* upper = new QHBoxLayout;
    // The factors share the width 3 to 2 between text and picture.
    upper->addLayout(text, 3);
    upper->addWidget(new PictureView(DrawProduct, this), 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdConnections);
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    // This layout is the one installed on the window; addLayout gives it ownership of the nested
    // layouts, which were created without a parent.
    auto* column = new QVBoxLayout(this);
    column->addLayout(upper, 1);
    column->addLayout(buttons);
    column->addWidget(lblCap[10]);
}

std::span<const platform::TextItem> frmProgInfo::TextBlock() {
    return kTextBlock;
}

void frmProgInfo::Form_Load() {
    DispLang();
}

void frmProgInfo::DispLang() {
    DispLangBlock(*this, ctx_.language(), TextBlock());
}
