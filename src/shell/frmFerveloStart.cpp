/*
 * Shows numbered steps beside a drawing of the USB connection and launches an external program on
 * the port picked from a list. The constructor builds the window, Form_Load empties the list, and
 * the refresh button fills it. The start button turns the selected row into a port text that goes
 * both to the setup file and to the program's command line. The choice is kept in the list widget
 * itself, not in a member.
 */
#include "shell/frmFerveloStart.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "program/ProgramContext.h"
#include "program/StartupFiles.h"
#include "ui/UiHoldWindow.h"
#include "ui/UiPicture.h"
#include "ui/UiPictureForm.h"
#include "ui/UiPortList.h"
#include "ui/WindowRoutines.h"

namespace {

// A text's position here is its lblText number, not its place in the steps: 1 and 6 together make
// step one, and 5 is the heading. The constructor's loop count and the size of lblText are both 10
// and must change with this table.
const char* const kTexts[] = {
    "3.  Turn on the power supply.",
    "1.",
    "4.   Refresh COM-port list",
    "5.   Select COM port",
    "6.  Start Fervelo",
    "Note ! To make a USB connection to the transmitter, please follow these steps:",
    "Turn off the power supply.",
    ("2.   If connected, first remove  the Rendax HART modem's USB connection to PC and then connect the "
     "transmitter to PC using USB."),
    "(For Hart communication, select 'Tervik Rendax Hart modem...)",
    "(For USB communication, select 'Tervik NK transmitter'...)",
};

void DrawUsbConnection(QPainter& p) {
    picture::Pc(p, {4, 10, 30, 34});
    picture::Cable(p, {{34, 34}, {60, 34}, {60, 26}, {70, 26}});
    picture::Transmitter(p, {70, 6, 24, 48});
    picture::Logo(p, {4, 48, 10, 10});
}

void ReportNotStarted(ProgramContext& ctx, const QString& path) {
    ctx.dialogs().message({"Kalvento", QString("Cannot open \"%1\".").arg(path), platform::MsgButtons::Ok,
                           platform::MsgIcon::Exclamation});
}

}  // namespace

frmFerveloStart::frmFerveloStart(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmFerveloStart");
    setWindowTitle("Fervelo start window");
    resize(799, 500);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    for (int k = 0; k < 10; ++k) {
        auto* label = new QLabel(kTexts[k], this);
        label->setObjectName(ControlArrayName("lblText", k));
        label->setWordWrap(true);
        lblText[static_cast<std::size_t>(k)] = label;
    }
    QFont heading("Arial", 12, QFont::Bold);
    heading.setUnderline(true);
    lblText[5]->setFont(heading);
    // Works on a copy of the label's own palette, so just the text colour changes.
    QPalette darkRed = lblText[5]->palette();
    darkRed.setColor(QPalette::WindowText, QColor(192, 0, 0));
    lblText[5]->setPalette(darkRed);

    cmdCheckComPort = new QPushButton("Refresh COM port list ", this);
    cmdCheckComPort->setObjectName("cmdCheckComPort");
    cmbUsbCom = new QListWidget(this);
    cmbUsbCom->setObjectName("cmbUsbCom");
    cmdStartFervelo = new QPushButton("Start Fervelo", this);
    cmdStartFervelo->setObjectName("cmdStartFervelo");
    cmdFerveloGuide = new QPushButton("Fervelo Guide", this);
    cmdFerveloGuide->setObjectName("cmdFerveloGuide");
    cmdClose = new QPushButton("&Close", this);
    cmdClose->setObjectName("cmdClose");
    connect(cmdCheckComPort, &QPushButton::clicked, this, &frmFerveloStart::cmdCheckComPort_Click);
    connect(cmdStartFervelo, &QPushButton::clicked, this, &frmFerveloStart::cmdStartFervelo_Click);
    connect(cmdFerveloGuide, &QPushButton::clicked, this, &frmFerveloStart::cmdFerveloGuide_Click);
    connect(cmdClose, &QPushButton::clicked, this, [this] { ctx_.windows().unload("frmFerveloStart"); });

    // The steps in order, each with the control it leads to.
    auto* steps = new QGridLayout;
    steps->addWidget(lblText[1], 0, 0);
    steps->addWidget(lblText[6], 0, 1);
    steps->addWidget(lblText[7], 1, 0, 1, 2);
    steps->addWidget(lblText[0], 2, 0, 1, 2);
    steps->addWidget(lblText[2], 3, 0, 1, 2);
    steps->addWidget(cmdCheckComPort, 4, 1, Qt::AlignLeft);
    steps->addWidget(lblText[3], 5, 0, 1, 2);
    steps->addWidget(lblText[9], 6, 1);
    steps->addWidget(lblText[8], 7, 1);
    steps->addWidget(cmbUsbCom, 8, 1);
    steps->addWidget(lblText[4], 9, 0, 1, 2);
    auto* start = new QHBoxLayout;
    start->addWidget(cmdStartFervelo);
    start->addWidget(cmdFerveloGuide);
    start->addStretch();
    steps->addLayout(start, 10, 1);
    steps->setColumnStretch(1, 1);

    auto* body = new QHBoxLayout;
    body->addLayout(steps, 3);
    body->addWidget(new PictureView(DrawUsbConnection, this), 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdClose);
    // This layout is installed on the window, and the others come under it by addLayout, which
    // also settles who deletes them.
    auto* column = new QVBoxLayout(this);
    column->addWidget(lblText[5]);
    column->addLayout(body, 1);
    column->addLayout(buttons);
}

void frmFerveloStart::Form_Load() {
    cmbUsbCom->clear();
    // Paints the emptied list at once instead of with the next pass of the event loop.
    cmbUsbCom->repaint();
    // WaitSeconds has no length argument; it is given through this shared field, so the two lines
    // belong together.
    ctx_.state().DelaySecs = 1;
    WaitSeconds(ctx_);
    // The constructor still gives the Hart hint its grid row; it is hidden at each load.
    lblText[8]->hide();
}

void frmFerveloStart::cmdCheckComPort_Click() {
    // Lasts until the handler returns, so it spans the whole port search.
    HoldWindow hold(*this);
    ListSerialPorts(ctx_, PortListVariant::CompanionStart, *cmbUsbCom);
}

// Without a selection the setup file is left as it was and port stays empty, so the first argument
// is COM alone; a port text of 7 gives COM7. The start is attempted in both cases.
void frmFerveloStart::cmdStartFervelo_Click() {
    QString port;
    if (const std::optional<double> selected = SelectedPort(*cmbUsbCom)) {
        port = PortNumberText(*selected);
        // The companion's port becomes the main program's next port too.
        WriteSetupStp(ctx_.services().dataFolder, port, ctx_.language().LangIndex);
    }
    const QString folder = ctx_.services().programFolder;
    const QString program = folder + "/fervelo";
    // The companion looks for its settings in its working folder.
    if (!ctx_.launcher().startProgram(program, {"COM" + port, "USB"}, folder))
        ReportNotStarted(ctx_, program);
}

void frmFerveloStart::cmdFerveloGuide_Click() {
    const QString guide = ctx_.services().programFolder + "/Fervelo - Quick Guide.pdf";
    if (!ctx_.launcher().openDocument(guide)) ReportNotStarted(ctx_, guide);
}
