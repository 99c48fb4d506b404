/*
 * Builds and drives the program's start window: the controls are made in code, put into a start or
 * a connected display state, and tied to handlers that start communication or open other windows
 * by name. Several handlers share a course: hold back controls, show a state text, wait a second,
 * open a window, release the controls. The window is also the StartProgress that Smart_alku writes
 * to, and the StartStatus it gets back decides the state that follows. Form_Load sets up the
 * context and texts the handlers rely on. Handlers that close work windows or the port go through
 * runAfterWrites.
 */
#include "shell/frmAlku.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "common/Palette.h"
#include "diag/FixedLoops.h"
#include "link/DeviceMemoryValues.h"
#include "link/clsComm.h"
#include "link/modCOMM.h"
#include "program/ProgramContext.h"
#include "shell/StartUp.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiHoldWindow.h"
#include "ui/UiLanguage.h"
#include "ui/WindowRoutines.h"
#include "ui/frmWait.h"

namespace {

// The work windows, in the order CloseForms unloads them.
const char* const kWorkWindows[] = {
    "frmConnCabels",     "frmConnection1",  "frmDiag",     "frmRecorder",    "frmTrbdConf",   "frmErrors",
    "frmUniConfig",      "frmCurrent",      "frmEx1",      "frmEx2",         "frmEx3",        "frmEx4",
    "frmInfo",           "frmProgInfo",     "frmIout2",    "frmLoopTrim",    "frmRemoteIO",   "frmSetSwitch",
    "frmIOsetting",      "frmSysConfig",    "frmUserfunc", "frmDiagnostics", "frmDevMonitor", "frmTrbdTrim",
    "frmTempSensorTrim", "frmDigIOmonitor", "frmDigInput", "frmDigOutput"};

// Pairs a language text number with the object name of the control that shows it, so the names
// must match those given in buildLayout. A number may occur twice, for a button and its menu
// entry. Lbl1(5) has no text and stays blank; the numbers from 11 to 45 are left to the start
// messages, StartMsg(34) being text 45.
const platform::TextItem kTextBlock[] = {
    {1, "lblOtsikko"},
    {2, "cmdOpenRecordFile"},
    {3, "cmdLe_Smart"},
    {3, "mnuStart"},
    {4, "cmdConfiguration"},
    {5, "cmdRecorder"},
    {6, "cmdDiagnostic"},
    {7, "cmdCancel"},
    {8, "cmdSettings"},
    {8, "mnuProgSettings"},
    {9, "cmdProgram_Info"},
    {9, "mnuUserInfo"},
    {10, "cmdStartFirmwareUpdate"},
    {10, "mnuFirmwareUpdate"},
    {46, "Lbl1(0)"},
    {47, "Lbl1(1)"},
    {48, "Lbl1(2)"},
    {49, "Lbl1(3)"},
    {50, "Lbl1(4)"},
    {51, "Lbl1(6)"},
    {52, "Lbl1(7)"},
    {53, "lblProgram_State"},
    {54, "lblResponse"},
    {55, "lblVer_sion"},
    {56, "lblDate"},
    {57, "cmbExit"},
    {57, "mnuExit"},
    {1079, "mnuSettingsTools"},
};

// Base and Text are the palette roles that text fields paint with; labels and plain frames would
// not change by them.
void SetColors(QWidget& w, const QColor& background, const QColor& text) {
    QPalette p = w.palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Text, text);
    w.setPalette(p);
}

void SetBackground(QWidget& w, const QColor& background) {
    // The present text colour is read back and kept, so the response stays yellow when its
    // background turns red.
    SetColors(w, background, w.palette().color(QPalette::Text));
}

// Names a control and returns it, so that creation and assignment fit one line. A parent is set
// only where one is given and the control has none yet; controls made with a null parent get
// theirs when they are put into a layout or, for menu actions, have it already.
template <class T>
T* Named(QWidget* parent, const QString& name, T* control) {
    control->setObjectName(name);
    if (parent && !control->parent()) control->setParent(parent);
    return control;
}

QPushButton* Button(const QString& name, const QString& caption) {
    return Named<QPushButton>(nullptr, name, new QPushButton(caption));
}

QLabel* Label(const QString& name, const QString& caption) {
    return Named<QLabel>(nullptr, name, new QLabel(caption));
}

QFrame* Line(const QString& name, QFrame::Shape shape) {
    auto* line = Named<QFrame>(nullptr, name, new QFrame);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

void KeepPlaceWhenHidden(QWidget& w) {
    // The size policy is read, changed and set back whole, so that the control's other size
    // settings stay as they are.
    QSizePolicy policy = w.sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w.setSizePolicy(policy);
}

// A tree's trunk, a line along the left edge of its branches' column: drawn from its first branch
// down to its last, wherever the layout puts them.
class TreeTrunk : public QObject {
public:
    // Made a child of the trunk, so Qt deletes it together with the line it serves. At least one
    // branch is needed, because the drawing takes the first and the last of them.
    TreeTrunk(QFrame& trunk, std::vector<QFrame*> branches)
        : QObject(&trunk), trunk_(trunk), branches_(std::move(branches)) {
        // The trunk is watched as well as the branches, since its own top is the zero point of the
        // drawn part.
        trunk.installEventFilter(this);
        for (QFrame* b : branches_) b->installEventFilter(this);
    }

protected:
    // Redraws the line after the layout has moved or sized a frame, then returns false so that the
    // frame still handles the event itself.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
            // A line is drawn across the middle of its frame.
            const auto middle = [this](const QFrame& b) { return b.y() + b.height() / 2 - trunk_.y(); };
            // With the trunk at y 0 and 30 pixels high branches at y 0 and y 90, top is 15 and
            // bottom 105. The drawn part is then 105 - 15 + 1 = 91 pixels, both ends included.
            const int top = middle(*branches_.front()), bottom = middle(*branches_.back());
            trunk_.setFrameRect(QRect(0, top, trunk_.width(), bottom - top + 1));
        }
        return false;
    }

private:
    QFrame& trunk_;
    std::vector<QFrame*> branches_;
};

}  // namespace

frmAlku::frmAlku(ProgramContext& context) : ctx_(context) {
    setObjectName("frmAlku");
    setWindowTitle("Start Window");
    // The start window has no close box: the program ends through its Exit.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    QPalette p = palette();
    p.setColor(QPalette::Window, RgbColour(Palette::White));
    setPalette(p);
    setAutoFillBackground(true);
    // The layout comes before the connections, which need the finished buttons and menu entries.
    buildLayout();
    connectActions();
    // At 15 twips to the pixel, 13140 / 15 = 876 and 8850 / 15 = 590.
    resize(876, 590);  // 13140 x 8850 twips
}

void frmAlku::buildLayout() {
    auto* root = new QVBoxLayout(this);

    menuBar = Named<QMenuBar>(this, "menuBar", new QMenuBar(this));
    mnuMenu = Named<QMenu>(nullptr, "mnuMenu", menuBar->addMenu("Menu"));
    mnuStart = Named<QAction>(nullptr, "mnuStart", mnuMenu->addAction("Start"));
    mnuMenu->addSeparator();
    mnuExit = Named<QAction>(nullptr, "mnuExit", mnuMenu->addAction("Exit"));
    mnuSettingsTools = Named<QMenu>(nullptr, "mnuSettingsTools", menuBar->addMenu("Settings and tools"));
    mnuProgSettings =
        Named<QAction>(nullptr, "mnuProgSettings", mnuSettingsTools->addAction("Program settings"));
    mnuUserInfo = Named<QAction>(nullptr, "mnuUserInfo", mnuSettingsTools->addAction("User Info"));
    mnuFirmwareUpdate =
        Named<QAction>(nullptr, "mnuFirmwareUpdate", mnuSettingsTools->addAction("Firmware update"));
    mnuFervelo = Named<QAction>(nullptr, "mnuFervelo", mnuSettingsTools->addAction("Start Fervelo"));
    mnuInfo = Named<QMenu>(nullptr, "mnuInfo", menuBar->addMenu("Info"));
    mnuProgramName = Named<QMenu>(nullptr, "mnuProgramName", mnuInfo->addMenu("Kalvento:"));
    mnuProgVer = Named<QAction>(nullptr, "mnuProgVer", mnuProgramName->addAction(QString()));
    mnuSetupPackVer = Named<QAction>(nullptr, "mnuSetupPackVer", mnuProgramName->addAction(QString()));
    mnuOSVersion = Named<QAction>(nullptr, "mnuOSVersion", mnuProgramName->addAction(QString()));
    // These entries only show version texts, which Form_Load fills in, so they cannot be chosen.
    for (QAction* a : {mnuProgVer, mnuSetupPackVer, mnuOSVersion}) a->setEnabled(false);
    root->setMenuBar(menuBar);

    lblOtsikko = Label("lblOtsikko", "Kalvento, configuration software for Tervik optical transmitters ");
    QFont titleFont = lblOtsikko->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    lblOtsikko->setFont(titleFont);
    lblPrgName = Label("lblPrgName", "-");
    lblPrgName->setVisible(false);
    root->addWidget(lblOtsikko);
    root->addWidget(lblPrgName);

    auto* middle = new QHBoxLayout;
    root->addLayout(middle, 1);

    // Left edge: the service buttons, kept out of the user's way.
    Frame3 = Named<QFrame>(nullptr, "Frame3", new QFrame);
    auto* left = new QVBoxLayout(Frame3);
    Command1 = Button("Command1", "UF");
    Command2 = Button("Command2", "BC");
    Command3 = Button("Command3", "EC");
    Command4 = Button("Command4", "Command4");
    cmdTestIOSettings = Button("cmdTestIOSettings", "IO-set");
    // Hidden, yet connected to their windows in connectActions like the visible ones.
    for (QPushButton* b : {Command1, Command2, Command3, Command4, cmdTestIOSettings}) {
        left->addWidget(b);
        b->setVisible(false);
    }
    left->addStretch();
    middle->addWidget(Frame3);

    // The start group and the work area share one place: Frame1 lies over the work buttons and
    // their tree, so that showing it hides them whatever they are set to.
    auto* centre = new QGridLayout;
    middle->addLayout(centre, 1);
    auto* workArea = new QWidget;

    // The start group inside its drawn rectangle.
    Frame1 = Named<QFrame>(nullptr, "Frame1", new QFrame);
    // Without a filled background the work buttons lying under the frame would show through it.
    Frame1->setAutoFillBackground(true);
    auto* startGroup = new QGridLayout(Frame1);
    auto* box = new QFrame;
    box->setFrameShape(QFrame::Box);
    auto* boxLayout = new QGridLayout(box);
    lblOnLine = Label("lblOnLine", "On Line ");
    lblOffLine = Label("lblOffLine", "Offline ");
    cmdLe_Smart = Button("cmdLe_Smart", "&Start Hart communication...");
    cmdOpenRecordFile = Button("cmdOpenRecordFile", "Open Recorder file...");
    boxLayout->addWidget(lblOnLine, 0, 0);
    boxLayout->addWidget(cmdLe_Smart, 0, 1);
    boxLayout->addWidget(lblOffLine, 1, 0);
    boxLayout->addWidget(cmdOpenRecordFile, 1, 1);
    startGroup->addWidget(box, 0, 0);
    // The empty second row and column take all spare room, which keeps the box at its own size in
    // the upper left corner.
    startGroup->setRowStretch(1, 1);
    startGroup->setColumnStretch(1, 1);

    // The work buttons of the connected state, with the tree of what lies behind them.
    auto* work = new QGridLayout(workArea);
    work->setContentsMargins(0, 0, 0, 0);
    cmdConfiguration = Button("cmdConfiguration", "&Configuration");
    cmdRecorder = Button("cmdRecorder", "&Recorder");
    cmdDiagnostic = Button("cmdDiagnostic", "&Diagnostics and Trimming");
    cmdCancel = Button("cmdCancel", "&New Start");
    cmdCalibration = Button("cmdCalibration", "Cali&bration");
    cmdReadCerti = Button("cmdReadCerti", "Certificate");
    // The index is that of Lbl1, not the order on screen, which the trees below decide. The
    // captions hold until DispLang puts the language texts in their place; number 5 is an empty
    // row.
    const char* const captions[8] = {"System",
                                     "Measurement range",
                                     "Basic settings (1.loop)",
                                     "External I/O settings",
                                     "Trim functions",
                                     "",
                                     "Monitor functions",
                                     "Device status"};
    // The index is part of the object name, "Lbl1(3)" for instance, because the text block finds
    // the labels by it.
    for (int i = 0; i < 8; ++i) Lbl1[i] = Label(QString("Lbl1(%1)").arg(i), captions[i]);
    // Line1(0) and (5) are the trunks, the others branch to one label each.
    for (int i = 0; i < 9; ++i)
        Line1[i] = Line(QString("Line1(%1)").arg(i), i == 0 || i == 5 ? QFrame::VLine : QFrame::HLine);
    // Each tree: a branch line and a label per row (-1: no line), and the trunk, one pixel wide, at
    // the left edge of the branches' column, so that each branch starts on it.
    const auto tree = [this](int trunk, std::initializer_list<std::pair<int, int>> rows) {
        auto* grid = new QGridLayout;
        Line1[trunk]->setFixedWidth(1);
        // The trunk's cell spans all rows of the tree and shares the column with the branches; how
        // much of it is drawn is left to TreeTrunk.
        grid->addWidget(Line1[trunk], 0, 0, int(rows.size()), 1, Qt::AlignLeft);
        std::vector<QFrame*> branches;
        int row = 0;
        for (const auto& [line, label] : rows) {
            // A row without a line adds no branch, so the trunk ends at the last row that has one.
            // In the diagnostics tree that is the third of four rows.
            if (line >= 0) {
                grid->addWidget(Line1[line], row, 0);
                branches.push_back(Line1[line]);
            }
            grid->addWidget(Lbl1[label], row, 1);
            ++row;
        }
        // Not a leak: the trunk line owns the object.
        new TreeTrunk(*Line1[trunk], std::move(branches));
        return grid;
    };
    // Behind Configuration: measurement range, basic settings, external I/O, system.
    QGridLayout* configTree = tree(0, {{1, 1}, {2, 2}, {3, 3}, {4, 0}});
    // Behind Diagnostics: device status, monitor functions, trim functions.
    QGridLayout* diagTree = tree(5, {{6, 7}, {7, 6}, {8, 4}, {-1, 5}});
    work->addWidget(cmdConfiguration, 0, 0);
    work->addLayout(configTree, 0, 1);
    work->addWidget(cmdCalibration, 1, 0);
    work->addWidget(cmdRecorder, 2, 0);
    work->addWidget(cmdDiagnostic, 3, 0);
    work->addLayout(diagTree, 3, 1);
    work->addWidget(cmdCancel, 4, 0);
    work->setRowStretch(5, 1);
    // Both go into the same grid cell, and the raise puts the start group on top whatever order
    // they were created in.
    centre->addWidget(workArea, 0, 0);
    centre->addWidget(Frame1, 0, 0);
    Frame1->raise();
    // This button has a row of its own outside the shared cell, so Frame1 does not cover it and
    // the display states must hide it themselves.
    centre->addWidget(cmdReadCerti, 1, 0, Qt::AlignLeft);
    centre->setRowStretch(0, 1);

    // Right edge: the other service buttons.
    Frame2 = Named<QFrame>(nullptr, "Frame2", new QFrame);
    auto* right = new QVBoxLayout(Frame2);
    testTrim = Button("testTrim", "Test Trim");
    Test = Button("Test", "Test conf");
    cmdIOMonitor = Button("cmdIOMonitor", "IOMonitor");
    cmdVDU_Demo = Button("cmdVDU_Demo", "UserTest");
    // cmdVDU_Demo is left out here, as both display states show it.
    for (QPushButton* b : {testTrim, Test, cmdIOMonitor}) {
        right->addWidget(b);
        b->setVisible(false);
    }
    right->addWidget(cmdVDU_Demo);
    right->addStretch();
    middle->addWidget(Frame2);
    // The service frames keep the system's window colour on the white window.
    for (QFrame* f : {Frame2, Frame3}) {
        QPalette system = f->palette();
        system.setColor(QPalette::Window, QGuiApplication::palette().color(QPalette::Window));
        f->setPalette(system);
        f->setAutoFillBackground(true);
    }

    lblProgram_State = Label("lblProgram_State", "Program State Info");
    txtState = Named<QLineEdit>(nullptr, "txtState", new QLineEdit("-"));
    SetColors(*txtState, RgbColour(Palette::LightGrey), RgbColour(Palette::Teal));
    lblResponse = Label("lblResponse", "Response");
    txtResponse = Named<QPlainTextEdit>(nullptr, "txtResponse", new QPlainTextEdit("-"));
    SetColors(*txtResponse, RgbColour(Palette::Grey), RgbColour(Palette::Yellow));
    txtResponse->setMaximumHeight(80);
    root->addWidget(lblProgram_State);
    root->addWidget(txtState);
    root->addWidget(lblResponse);
    root->addWidget(txtResponse);

    auto* identity = new QGridLayout;
    lblVer_sion = Label("lblVer_sion", "Program Version:");
    lblVersion = Label("lblVersion", "-");
    lblDate = Label("lblDate", "Date:");
    lblprgdate = Label("lblprgdate", "-");
    lblSetupPackageHeader = Label("lblSetupPackageHeader", "Setup Package Version:");
    lblSetupPackage = Label("lblSetupPackage", "-");
    lblWindows_Win_Nt =
        Label("lblWindows_Win_Nt", "Windows  XP / VISTA / Windows 7 /  Windows 8 / Windows 10");
    identity->addWidget(lblVer_sion, 0, 0);
    identity->addWidget(lblVersion, 0, 1);
    identity->addWidget(lblDate, 0, 2);
    identity->addWidget(lblprgdate, 0, 3);
    identity->addWidget(lblSetupPackageHeader, 1, 0);
    identity->addWidget(lblSetupPackage, 1, 1);
    identity->addWidget(lblWindows_Win_Nt, 1, 2, 1, 2);
    root->addLayout(identity);

    auto* bottom = new QHBoxLayout;
    cmdSettings = Button("cmdSettings", "Program settings");
    cmdProgram_Info = Button("cmdProgram_Info", "User Info");
    cmdStartFirmwareUpdate = Button("cmdStartFirmwareUpdate", "Firmware update");
    cmdStartFervelo = Button("cmdStartFervelo", "Start Fervelo");
    cmbExit = Button("cmbExit", "&Exit");
    // The menu entry for the firmware update runs the same handler and stays available while this
    // button is hidden.
    cmdStartFirmwareUpdate->setVisible(false);
    for (QPushButton* b : {cmdSettings, cmdProgram_Info, cmdStartFirmwareUpdate, cmdStartFervelo})
        bottom->addWidget(b);
    bottom->addStretch();
    bottom->addWidget(cmbExit);
    root->addLayout(bottom);
    // The controls the display states show and hide keep their place when hidden, so that the
    // window and every control stay where they are in all states.
    for (QWidget* w :
         std::initializer_list<QWidget*>{Frame1, cmdConfiguration, cmdRecorder, cmdDiagnostic, cmdCancel,
                                         cmdCalibration, cmdReadCerti, cmdOpenRecordFile, cmdVDU_Demo})
        KeepPlaceWhenHidden(*w);
    for (QLabel* l : Lbl1) KeepPlaceWhenHidden(*l);
    for (QFrame* l : Line1) KeepPlaceWhenHidden(*l);
}

void frmAlku::connectActions() {
    // The lambda drops the checked flag that the signal carries, so that the handlers need no
    // parameter.
    const auto onClick = [this](QPushButton* b, void (frmAlku::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    const auto onMenu = [this](QAction* a, void (frmAlku::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    // What closes work windows or the port waits for their writes in flight (runAfterWrites).
    const auto onClickAfterWrites = [this](QPushButton* b, void (frmAlku::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { runAfterWrites(handler); });
    };
    const auto onMenuAfterWrites = [this](QAction* a, void (frmAlku::*handler)()) {
        connect(a, &QAction::triggered, this, [this, handler] { runAfterWrites(handler); });
    };
    onClickAfterWrites(cmdLe_Smart, &frmAlku::cmdLe_Smart_Click);
    onMenuAfterWrites(mnuStart, &frmAlku::cmdLe_Smart_Click);
    onClickAfterWrites(cmdOpenRecordFile, &frmAlku::cmdOpenRecordFile_Click);
    onClick(cmdConfiguration, &frmAlku::cmdConfiguration_Click);
    onClick(cmdRecorder, &frmAlku::cmdRecorder_Click);
    onClick(cmdDiagnostic, &frmAlku::cmdDiagnostic_Click);
    onClickAfterWrites(cmdCancel, &frmAlku::cmdCancel_Click);
    onClickAfterWrites(cmdSettings, &frmAlku::cmdSettings_Click);
    onMenuAfterWrites(mnuProgSettings, &frmAlku::cmdSettings_Click);
    onClick(cmdProgram_Info, &frmAlku::cmdProgram_Info_Click);
    onMenu(mnuUserInfo, &frmAlku::cmdProgram_Info_Click);
    onClickAfterWrites(cmdStartFirmwareUpdate, &frmAlku::cmdStartFirmwareUpdate_Click);
    onMenuAfterWrites(mnuFirmwareUpdate, &frmAlku::cmdStartFirmwareUpdate_Click);
    onClickAfterWrites(cmdStartFervelo, &frmAlku::cmdStartFervelo_Click);
    onMenuAfterWrites(mnuFervelo, &frmAlku::cmdStartFervelo_Click);
    // Exit is connected directly and not through runAfterWrites: it must act at once, even while
    // writes are running.
    onClick(cmbExit, &frmAlku::cmbExit_Click);
    onMenu(mnuExit, &frmAlku::cmbExit_Click);

    // The service buttons open their window without asking anything first.
    const std::pair<QPushButton*, const char*> shortcuts[] = {
        {cmdCalibration, "frmUserfunc"}, {cmdVDU_Demo, "frmUserfunc"}, {Command1, "frmUserfunc"},
        {Command2, "frmUniConfig"},      {Command4, "frmRemoteIO"},    {cmdTestIOSettings, "frmIOsetting"},
        {Test, "frmTrbdConf"},           {testTrim, "frmTrbdTrim"},    {cmdIOMonitor, "frmDigIOmonitor"}};
    // The init-capture copies the name pointer out of the loop's binding. The array ends with this
    // method, but the pointers lead to string literals, which last as long as the program.
    for (const auto& [button, window] : shortcuts)
        connect(button, &QPushButton::clicked, this, [this, window = window] { showWindow(window); });
    connect(Command3, &QPushButton::clicked, this, [this] {
        // Set before the window is opened, so that the variant is in place when the window is
        // created.
        ctx_.state().IOVariant = 2;  // the remote display
        showWindow("frmRemoteIO");
    });
}

std::span<const platform::TextItem> frmAlku::TextBlock() {
    return kTextBlock;
}

void frmAlku::DispLang() {
    // The start messages are read from the language table where they are shown (StartMsg).
    DispLangBlock(*this, ctx_.language(), kTextBlock);
}

// The order matters. The first step fixes the program folder that the language file is loaded
// from, and the menu's version texts are built from labels that DispLang has just translated. The
// data folder comes last: it can bring up message boxes, and by then the controls are in their
// start state.
void frmAlku::Form_Load() {
    ProgramState& s = ctx_.state();
    StartupIdentityAndPlatform(ctx_);
    ctx_.newComm();
    lblPrgName->setText(s.ProgramIdentity.ProgName);
    lblVersion->setText(QString::number(s.ProgramIdentity.ProgVersion));
    lblprgdate->setText(s.ProgramIdentity.ProgDate);
    lblSetupPackage->setText(s.ProgramIdentity.SetupPackage);
    StartupLanguage(ctx_);
    DispLang();
    mnuProgVer->setText(lblVer_sion->text() + " " + QString::number(s.ProgramIdentity.ProgVersion));
    mnuSetupPackVer->setText(lblSetupPackageHeader->text() + " " + s.ProgramIdentity.SetupPackage);
    mnuOSVersion->setText(lblWindows_Win_Nt->text());
    showInitialState();
    StartupDataFolder(ctx_);
}

void frmAlku::closeEvent(QCloseEvent* event) {
    // Without a close box the user leaves through Exit; only the program itself closes it.
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    platform::Form::closeEvent(event);
}

void frmAlku::Form_Unload(bool&) {
    // However the window is unloaded, forced outputs are returned and the port does not stay open
    // behind it.
    closePort();
}

void frmAlku::CloseForms() {
    BusyPointer busy;
    // The firmware, Fervelo and settings windows are not in the list; handlers that need the first
    // two gone unload them by name.
    for (const char* name : kWorkWindows) ctx_.windows().unload(name);
    // Loops the trim left fixed after its window closed go back to normal before a new start.
    ReturnHeldLoops(ctx_);
}

void frmAlku::closePort() {
    // Forced relays and a fixed loop current return to normal operation while the port is open,
    // also the loops the trim left fixed after its window closed.
    for (const char* name : {"frmDigIOmonitor", "frmCurrent", "frmLoopTrim"}) ctx_.windows().unload(name);
    ReturnHeldLoops(ctx_);
    ctx_.serial().CommClose(ctx_.ComPort);
}

platform::Form* frmAlku::showWindow(const char* name) {
    // A name without a registered form opens nothing and gives null instead of an error.
    if (!ctx_.windows().isRegistered(name)) return nullptr;
    return ctx_.windows().show(name);
}

// Runs a handler now, or once the writes into the transmitter have ended. A button and its menu
// entry pass the same handler, so using both during one wait still makes one run.
void frmAlku::runAfterWrites(void (frmAlku::*handler)()) {
    // Asked again while it waits: it runs once.
    if (std::find(afterWrites_.begin(), afterWrites_.end(), handler) != afterWrites_.end()) return;
    const bool putOff = PutOffUntilWritesEnd(ctx_, *this, [this, handler] {
        // Taken off the list before the new try; otherwise the test for a waiting handler above
        // would find it and drop the run.
        std::erase(afterWrites_, handler);
        setStateText(QString(), false);
        // Goes through the whole test again instead of calling the handler, because further writes
        // may have begun in the meantime.
        runAfterWrites(handler);
    });
    if (putOff) {
        // A window writing into the transmitter is not cut short: this waits for its end.
        afterWrites_.push_back(handler);
        setStateText("Waiting for the writes into the transmitter to end...", true);
        return;
    }
    (this->*handler)();
}

// False means that the program is ending. Callers then return at once and leave their controls
// disabled, as nothing more is to be used.
bool frmAlku::waitOneSecond() {
    // The window takes input during the wait: only Exit may act.
    HoldWindow hold(*this, {cmbExit, mnuExit});
    ctx_.state().DelaySecs = 1;
    WaitSeconds(ctx_);
    return !ctx_.ending();
}

// ---- display states ----------------------------------------------------------------------

void frmAlku::showInitialState() {
    // The frame covers the work area, and the controls below it are hidden as well, so that they
    // do not take the keyboard focus.
    Frame1->setVisible(true);
    for (QPushButton* b :
         {cmdConfiguration, cmdRecorder, cmdDiagnostic, cmdCancel, cmdCalibration, cmdReadCerti})
        b->setVisible(false);
    for (QLabel* l : Lbl1) l->setVisible(false);
    for (QFrame* l : Line1) l->setVisible(false);
    cmdVDU_Demo->setVisible(true);
    cmdOpenRecordFile->setVisible(true);
}

void frmAlku::showConnectedState() {
    for (QPushButton* b :
         {cmdConfiguration, cmdCalibration, cmdRecorder, cmdCancel, cmdDiagnostic, cmdVDU_Demo})
        b->setVisible(true);
    cmdCalibration->setEnabled(true);
    cmdReadCerti->setVisible(false);
    // Uncovers the work buttons, which lie in the same place as the start group.
    Frame1->setVisible(false);
    for (QFrame* l : Line1) l->setVisible(true);
    for (QLabel* l : Lbl1) l->setVisible(true);
}

void frmAlku::setWorkControlsEnabled(bool enabled) {
    for (QPushButton* b : {cmdRecorder, cmdLe_Smart, cmdCancel, cmdDiagnostic, cmdConfiguration})
        b->setEnabled(enabled);
    // The menu entry runs the same handler as cmdLe_Smart and must be held back with it.
    mnuStart->setEnabled(enabled);
}

void frmAlku::setStartControlsEnabled(bool enabled) {
    for (QPushButton* b : {cmdLe_Smart, cmdOpenRecordFile, cmdSettings, cmdProgram_Info,
                           cmdStartFirmwareUpdate, cmdStartFervelo, cmdVDU_Demo})
        b->setEnabled(enabled);
    // The window takes input during the start's waits: the menu entries that run the same
    // handlers are held back with their buttons, so that only Exit can act.
    for (QAction* a : {mnuStart, mnuProgSettings, mnuUserInfo, mnuFirmwareUpdate, mnuFervelo})
        a->setEnabled(enabled);
}

void frmAlku::setStateText(const QString& text, bool busy) {
    txtState->setText(text);
    SetBackground(*txtState, busy ? RgbColour(Palette::Yellow) : RgbColour(Palette::LightGrey));
    // Painted at once: the exchanges that follow keep the event loop from running, and the text
    // would otherwise appear only after them.
    txtState->repaint();
}

void frmAlku::setState(const QString& text) {
    // The background is left alone, so a text set during a start keeps the busy colour that
    // setStateText gave it.
    txtState->setText(text);
    txtState->repaint();
}

void frmAlku::setResponse(const QString& text) {
    // Replaces the whole text, so only the latest message of the start is ever on show.
    txtResponse->setPlainText(text);
    txtResponse->repaint();
}

void frmAlku::setResponseWarning(bool on) {
    SetBackground(*txtResponse, on ? RgbColour(Palette::Red) : RgbColour(Palette::Grey));
    txtResponse->repaint();
}

// ---- handlers -------------------------------------------------------------------------------

void frmAlku::cmdLe_Smart_Click() {
    // The old windows go while the old port is still open, so that loops they left fixed can be
    // returned to normal. Smart_alku closes and reopens the port later.
    CloseForms();
    ctx_.windows().unload("frmFerveloStart");
    ctx_.windows().unload("frmFirmwareUpdate");
    setStartControlsEnabled(false);
    // Covers the work buttons of an earlier connection for as long as the new start runs.
    Frame1->setVisible(true);
    setResponse(QString());
    const ProgramState& s = ctx_.state();
    setStateText(
        "OS-version: " + s.OsVersionText + "     PlatformId: " + QString::number(s.OsPlatformId) + "   ...",
        true);
    if (!waitOneSecond()) return;

    setState(StartMsg(ctx_, 32));
    {
        // The inner block ends the hold and the busy pointer with the identification; each later
        // wait sets a hold of its own.
        HoldWindow hold(*this, {cmbExit, mnuExit});
        BusyPointer busy;
        // Polls of a silent port take seconds: Exit gets its turn after each.
        InputBetweenAttempts exitBetweenPolls(ctx_);
        Smart_alku(ctx_, *this, status_);
    }
    // The program is ending: nothing more may run or be sent.
    if (status_.ProgramEnded || ctx_.ending()) return;
    setState(QString());

    // Both must be "ok": IdentStatus alone could still be that of an earlier start when the port
    // did not open now.
    if (status_.PortStatus != "ok" || status_.IdentStatus != "ok") {
        Frame1->setVisible(true);
        setResponse(StartMsg(ctx_, 20));
    } else {
        const DeviceIdentity& id = ctx_.state().DeviceIdentity;
        const QString port = QString::number(ctx_.ComPort);
        setResponse(StartMsg(ctx_, 31) + ", COM" + port);
        if (!waitOneSecond()) return;
        setState(StartMsg(ctx_, 34));
        setResponse(id.DeviceTitle.trimmed() + ",  " + id.ModelCode + ",  Serial no. " + id.SerialNoText +
                    ". COM" + port +
                    ". Firmware version: " + QString::number(ctx_.memoryValues().FirmwareDate));
        if (!waitOneSecond()) return;
        showConnectedState();
        // From here on the work windows deal with the connected transmitter and no longer with a
        // recorder or configuration file.
        ctx_.state().OfflineMode = 0;
        ctx_.state().ConfigFromFile = 0;
        // Sets the same text again, only to take the busy colour off the field.
        setStateText(txtState->text(), false);
        if (!waitOneSecond()) return;
        setState(QString());
    }
    // Reached by a failed and a successful start alike; only an ending program leaves the controls
    // disabled.
    setStartControlsEnabled(true);
}

void frmAlku::cmdOpenRecordFile_Click() {
    // Unloaded before the mode changes, so that none of them goes on with a transmitter while the
    // program works offline.
    for (const char* name : {"frmRecorder", "frmUniConfig", "frmCurrent"}) ctx_.windows().unload(name);
    ctx_.state().OfflineMode = 1;
    setState("Reading configuration ...");
    setResponse(QString());
    if (!waitOneSecond()) return;
    showWindow("frmRecorder");
    setState(QString());
}

void frmAlku::cmdConfiguration_Click() {
    // Held back until the window is up, so that a second click cannot start another opening in
    // between.
    setWorkControlsEnabled(false);
    setStateText("Reading configuration ...", true);
    setResponse(QString());
    showWindow("frmTrbdConf");
    // The configuration menu may have left the busy window up.
    if (auto* wait = ctx_.windows().find<frmWait>()) wait->setGauge(0);
    ctx_.windows().unload("frmWait");
    setStateText("Ok...", false);
    setWorkControlsEnabled(true);
    repaint();
}

void frmAlku::cmdRecorder_Click() {
    // The flag is -1 while a recorder runs. The window is then brought to the front instead of
    // being opened a second time.
    if (ctx_.state().RunningWindows.RecorderRunning == -1) {
        ctx_.dialogs().message({"Kalvento, Recorder window running!", ctx_.text(1084),
                                platform::MsgButtons::Ok, platform::MsgIcon::Information});
        if (platform::Form* recorder = ctx_.windows().find("frmRecorder")) {
            recorder->raise();
            recorder->activateWindow();
        }
        return;
    }
    // True means that the running windows are to stay, so nothing has been changed yet and the
    // handler can simply leave.
    if (AskStopRunningWindows(ctx_)) return;
    setWorkControlsEnabled(false);
    setStateText("Wait ...", true);
    setResponse(QString());
    if (!waitOneSecond()) return;
    showWindow("frmRecorder");
    setStateText("Ok...", false);
    setWorkControlsEnabled(true);
}

void frmAlku::cmdDiagnostic_Click() {
    BusyPointer busy;
    setWorkControlsEnabled(false);
    setStateText("Wait...", true);
    setResponse(QString());
    if (!waitOneSecond()) return;
    cmdDiagnostic->setEnabled(true);
    const int maker = ctx_.live().HartIdentity.UniqueAddress[1];
    if (maker == KALVENTO_MAKER_CODE || maker == KALVENTO_NORLAN_CODE) {
        GetFirmwareDate(ctx_);
        // Set to -1 first, so that a failed read does not leave an earlier transmitter's type. The
        // firmware date is read before it because the type is read by that date.
        ctx_.memoryValues().AppTypeCode = -1;
        ReadAppTypeCode(ctx_, ctx_.memoryValues().FirmwareDate);
        showWindow("frmDiagnostics");
    } else {
        // A transmitter of another maker gets only the loop current window.
        showWindow("frmCurrent");
    }
    setStateText("Ok...", false);
    setWorkControlsEnabled(true);
}

void frmAlku::cmdCancel_Click() {
    // The firmware and Fervelo handlers have already asked and set SkipBusyCheck to -1, which
    // saves the user a second question. With 0, the value for a click, the question comes here.
    if (SkipBusyCheck == 0 && AskStopRunningWindows(ctx_)) return;
    Frame1->setVisible(true);
    for (QPushButton* b : {cmdConfiguration, cmdCalibration, cmdDiagnostic, cmdRecorder, cmdCancel})
        b->setVisible(false);
    cmdReadCerti->setVisible(true);
    setState(QString());
    setResponse(QString());
    // The port stays open and the master keeps the transmitter's long address.
    CloseForms();
}

void frmAlku::cmdSettings_Click() {
    BusyPointer busy;
    // The port may be changed in the settings, so it is released first, with relays and loop
    // currents back to normal.
    closePort();
    ctx_.state().SettingsCaller = 1;
    showWindow("frmSettings");
}

void frmAlku::cmdProgram_Info_Click() {
    showWindow("frmProgInfo");
}

void frmAlku::cmdStartFirmwareUpdate_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    // The flash-programming library makes its own connection to a port, so the program gives up
    // its hold on the line before the window opens.
    closePort();
    ctx_.windows().unload("frmFerveloStart");
    CloseForms();
    SkipBusyCheck = -1;
    cmdCancel_Click();
    // Back to 0 at once, so that the user's next click on New Start asks again.
    SkipBusyCheck = 0;
    showWindow("frmFirmwareUpdate");
}

void frmAlku::cmdStartFervelo_Click() {
    if (AskStopRunningWindows(ctx_)) return;
    closePort();
    ctx_.state().SettingsCaller = 1;
    SkipBusyCheck = -1;
    cmdCancel_Click();
    SkipBusyCheck = 0;
    showWindow("frmFerveloStart");
    ctx_.windows().unload("frmFirmwareUpdate");
    // The Fervelo window just opened is not in the list of work windows and so stays up.
    CloseForms();
}

void frmAlku::cmbExit_Click() {
    // The end comes at once (at the next wait of a running sequence): what it cuts is told first.
    SayWritesCutByExit(ctx_);
    // Closed before the end is announced, because the forced relays and fixed loops can be
    // returned only over an open port. A sequence that is still running leaves at its next test of
    // ctx.ending().
    closePort();
    ctx_.endProgram();
}
