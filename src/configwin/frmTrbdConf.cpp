/*
 * Builds the menu of configuration windows and hands over from it to the window chosen. The
 * constructor creates the controls; Form_Load then fits them to the connected transmitter, reading
 * the measurement type and the second signal before it decides whether the second loop's button
 * shows. Buttons and labels end in the same click handlers, which differ just in the window name
 * and loop they give to openFromMenu. That routine asks about running windows, stores the loop in
 * the program state, shows the window and unloads the menu. Object names tie the text table to the
 * controls, so the two have to change together.
 */
#include "configwin/frmTrbdConf.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "link/DeviceMemoryValues.h"
#include "platform/WindowFit.h"
#include "program/ProgramContext.h"
#include "recipe/RecipeWindowValues.h"
#include "ui/UiClickLabel.h"
#include "ui/UiFieldColours.h"
#include "ui/UiLanguage.h"
#include "ui/UiPicture.h"
#include "ui/WindowRoutines.h"

namespace {

// Pairs a text number with the object name of the control that shows it; DispLang passes the table
// on together with the window. A control renamed in build also needs its new name here. The
// numbers run from 686 to 728 without a gap, the second loop's button stands apart with 1140, and
// label 7 of the first column comes before label 0.
constexpr platform::TextItem kTexts[] = {
    {686, "frmTrbdConf"},       {687, "cmdRange1Loop"},       {688, "cmdProcessConf"},
    {689, "cmdRelays"},         {690, "cmdSystem"},           {691, "cmdClose"},
    {692, "lblCap1Loop(7)"},    {693, "lblCap1Loop(0)"},      {694, "lblCap1Loop(1)"},
    {695, "lblCap1Loop(2)"},    {696, "lblCap1Loop(3)"},      {697, "lblCap1Loop(4)"},
    {698, "lblCap1Loop(5)"},    {699, "lblCap1Loop(6)"},      {700, "lblCap1mAbasic(0)"},
    {701, "lblCap1mAbasic(1)"}, {702, "lblCap1mAbasic(2)"},   {703, "lblCap1mAbasic(3)"},
    {704, "lblCap1mAbasic(4)"}, {705, "lblCap1mAbasic(5)"},   {706, "lblCap1mAbasic(6)"},
    {707, "lblCap1mAbasic(7)"}, {708, "lblCapExtIO(0)"},      {709, "lblCapExtIO(1)"},
    {710, "lblCapExtIO(2)"},    {711, "lblCapExtIO(3)"},      {712, "lblCapExtIO(4)"},
    {713, "lblCapExtIO(5)"},    {714, "lblCapExtIO(6)"},      {715, "lblCapExtIO(7)"},
    {716, "lblCapExtIO(8)"},    {717, "lblCapExtIO(9)"},      {718, "lblCapExtIO(10)"},
    {719, "lblCapExtIO(11)"},   {720, "lblCapExtIO(12)"},     {721, "lblCapSys(0)"},
    {722, "lblCapSys(1)"},      {723, "lblCapSys(2)"},        {724, "lblCapSys(3)"},
    {725, "lblCapSys(4)"},      {726, "lblCapSys(5)"},        {727, "lblCapSys(6)"},
    {728, "lblCapSys(7)"},      {1140, "cmdPV2RecipeConfig"},
};

// The position in this table becomes the label's index, so the order must agree with kTexts.
// "Sample points values" is element 6, is named lblCap1Loop(6) and so takes text 699.
constexpr const char* kCap1Loop[] = {"Range settings mode",  "Unit selection",    "Lower range value",
                                     "Upper range value",    "Transfer function", "Sample points count ",
                                     "Sample points values", "Recipe selection"};
constexpr const char* kCap1mAbasic[] = {
    "Damping", "Average", "Alarm current state", "Second variable unit", "Tag", "Description",
    "Date",    "Message"};
// The leading spaces indent a setting beneath its heading. They are part of the caption, since the
// labels of a column stand in one plain vertical layout without levels.
constexpr const char* kCapExtIO[] = {"Digital input settings",
                                     "     -function",
                                     "Digital output settings:",
                                     "     -source",
                                     "     -limits",
                                     "     -deadband",
                                     "     -overfeed timer",
                                     "     -switch mode",
                                     "Second mA-loop settings",
                                     "     -source",
                                     "     -lower range value",
                                     "     -upper range value",
                                     "     -damping"};
constexpr const char* kCapSys[] = {"Write Protect",
                                   "LED current (%)",
                                   "Burst variables",
                                   "Burst Mode On / Off",
                                   "Multi-Point mode setting",
                                   "Upload configuration from transmitter and save it to the file ",
                                   "Open configuration from file and download it to the transmitter",
                                   "Transmitter Info "};

// The window the I/O button opens for an I/O variant; none for a transmitter without I/O.
QString IOWindowFor(std::int16_t variant) {
    // Variants other than 1 and 2 give a null string. openFromMenu then shows no window and just
    // closes the menu, which is also what a click on a label of the I/O column does while the
    // variant is 0.
    if (variant == 1) return "frmIOsetting";
    if (variant == 2) return "frmRemoteIO";
    return {};
}

}  // namespace

// build has to run before anything touches a control, because the button pointers in the header
// have no initial value. The object name also serves as the key by which the Close button and
// openFromMenu unload this window.
frmTrbdConf::frmTrbdConf(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmTrbdConf");
    setWindowTitle("Turbidity transmitter configuration");
    SetWhiteBackground(*this);
    QFont font("Arial");
    font.setPointSizeF(8.25);
    setFont(font);
    build();
    platform::CentreAtFirstShow(*this);
}

frmTrbdConf::~frmTrbdConf() = default;

std::span<const platform::TextItem> frmTrbdConf::TextBlock() {
    return kTexts;
}

void frmTrbdConf::build() {
    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    cmdRange1Loop = button("cmdRange1Loop", "Range settings for the 1st mA loop (PV)");
    cmdRange1Loop->setFont(QFont("Arial", 11, QFont::Bold));
    cmdRange1Loop->setMinimumHeight(48);
    cmdProcessConf = button("cmdProcessConf", "First mA-loop, basic settings");
    cmdRelays = button("cmdRelays", "Input / output settings");
    cmdSystem = button("cmdSystem", "System");
    cmdPV2RecipeConfig = button("cmdPV2RecipeConfig", "Range settings for the 2nd mA loop (PV2)");
    cmdClose = button("cmdClose", "&Close");
    lblWait = new QLabel("Please wait....", this);
    lblWait->setObjectName("lblWait");
    lblWait->setAutoFillBackground(true);
    SetBackColor(*lblWait, FieldColour::White);

    // A column of labels joined to its button by a tree line.
    const auto column = [this]<std::size_t N>(std::array<ClickLabel*, N>& labels, const char* name,
                                              const char* const(&captions)[N],
                                              void (frmTrbdConf::*action)()) {
        auto* box = new QHBoxLayout;
        auto* trunk = new QFrame(this);
        trunk->setFrameShape(QFrame::VLine);
        box->addWidget(trunk);
        auto* items = new QVBoxLayout;
        items->setSpacing(0);
        // N is deduced from the label array and from the caption table, so two of different length
        // do not compile. The index goes into the object name: i = 5 in the system column gives
        // lblCapSys(5), which takes text 726.
        for (std::size_t i = 0; i < N; ++i) {
            labels[i] = new ClickLabel(captions[i], this);
            labels[i]->setObjectName(QString("%1(%2)").arg(name).arg(i));
            // A label acts even while its button is disabled.
            connect(labels[i], &ClickLabel::clicked, this, action);
            items->addWidget(labels[i]);
        }
        // The stretch takes up the spare height. The I/O column has 13 labels and its neighbours
        // in the same grid row have 8, so without it the shorter columns would be spread out.
        items->addStretch(1);
        box->addLayout(items, 1);
        return box;
    };

    auto* grid = new QGridLayout;
    grid->addWidget(cmdRange1Loop, 0, 1);
    grid->addLayout(column(lblCap1Loop, "lblCap1Loop", kCap1Loop, &frmTrbdConf::cmdRange1Loop_Click), 1, 1);
    grid->addWidget(cmdProcessConf, 2, 0);
    grid->addWidget(cmdRelays, 2, 1);
    grid->addWidget(cmdSystem, 2, 2);
    grid->addLayout(
        column(lblCap1mAbasic, "lblCap1mAbasic", kCap1mAbasic, &frmTrbdConf::cmdProcessConf_Click), 3, 0);
    grid->addLayout(column(lblCapExtIO, "lblCapExtIO", kCapExtIO, &frmTrbdConf::cmdRelays_Click), 3, 1);
    grid->addLayout(column(lblCapSys, "lblCapSys", kCapSys, &frmTrbdConf::cmdSystem_Click), 3, 2);

    // The second loop's button hangs from the tree by three lines.
    auto* pv2 = new QHBoxLayout;
    // Just elements 5 to 7 of Line3 are created; 0 to 4 stay null, so a loop over the whole array
    // would meet null pointers.
    for (int i = 5; i <= 7; ++i) {
        Line3[std::size_t(i)] = new QFrame(this);
        Line3[std::size_t(i)]->setObjectName(QString("Line3(%1)").arg(i));
        Line3[std::size_t(i)]->setFrameShape(i == 6 ? QFrame::VLine : QFrame::HLine);
    }
    pv2->addWidget(Line3[5]);
    pv2->addWidget(Line3[6]);
    pv2->addWidget(cmdPV2RecipeConfig, 1);
    pv2->addWidget(Line3[7]);
    grid->addLayout(pv2, 4, 1);

    Image1 = new PictureView([](QPainter& p) { picture::Transmitter(p, {20, 0, 60, 60}); }, this);
    Image1->setObjectName("Image1");
    Image1->setFixedSize(80, 64);
    Image2 = new PictureView([](QPainter& p) { picture::Logo(p, {0, 0, 100, 60}); }, this);
    Image2->setObjectName("Image2");
    Image2->setFixedSize(120, 72);
    grid->addWidget(Image1, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(lblWait, 0, 2, Qt::AlignCenter);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdClose);
    bottom->addWidget(Image2);
    auto* root = new QVBoxLayout(this);
    root->addLayout(grid, 1);
    root->addLayout(bottom);
    resize(760, 560);

    connect(cmdRange1Loop, &QPushButton::clicked, this, &frmTrbdConf::cmdRange1Loop_Click);
    connect(cmdPV2RecipeConfig, &QPushButton::clicked, this, &frmTrbdConf::cmdPV2RecipeConfig_Click);
    connect(cmdProcessConf, &QPushButton::clicked, this, &frmTrbdConf::cmdProcessConf_Click);
    connect(cmdRelays, &QPushButton::clicked, this, &frmTrbdConf::cmdRelays_Click);
    connect(cmdSystem, &QPushButton::clicked, this, &frmTrbdConf::cmdSystem_Click);
    connect(cmdClose, &QPushButton::clicked, this, [this] { ctx_.windows().unload(objectName()); });
}

void frmTrbdConf::DispLang() {
    DispLangBlock(*this, ctx_.language(), kTexts);
}

// Runs after build and settles what depends on the transmitter. It reads over the link, so the
// texts are set and the wait label is hidden before the first read.
void frmTrbdConf::Form_Load() {
    lblWait->hide();
    DispLang();
    cmdRelays->setEnabled(ctx_.state().IOVariant != 0);
    DeviceMemoryValues& memory = ctx_.memoryValues();
    const QString measType = ReadMeasType(ctx_);
    // A failed read keeps the measurement type known before.
    if (!measType.isEmpty()) memory.MeasType = std::int16_t(measType.toInt());
    // The signal read has to come before HasPv2Recipes, which judges by the Signal2 value in the
    // memory values together with the firmware date. The three joining lines follow the button's
    // visibility, so no loose lines remain in the tree.
    ReadSignal2(ctx_);
    const bool pv2 = HasPv2Recipes(memory.Signal2, memory.FirmwareDate);
    cmdPV2RecipeConfig->setVisible(pv2);
    for (int i = 5; i <= 7; ++i) Line3[std::size_t(i)]->setVisible(pv2);
}

void frmTrbdConf::setWindowButtonsEnabled(bool enabled) {
    for (QPushButton* b : {cmdProcessConf, cmdRange1Loop, cmdRelays, cmdSystem}) b->setEnabled(enabled);
    // isHidden tells whether the button itself was hidden, as Form_Load does without a second
    // loop. Unlike isVisible it does not depend on the menu being on the screen.
    if (!cmdPV2RecipeConfig->isHidden()) cmdPV2RecipeConfig->setEnabled(enabled);
}

void frmTrbdConf::openFromMenu(const QString& window, int loop) {
    // Asked before anything changes: when the answer is to stay, the selected loop, the buttons
    // and the menu are as they were.
    if (AskStopRunningWindows(ctx_)) return;
    if (loop != 0) {
        // Stored before the window is shown, so that its load already finds the loop. Loop 0
        // leaves the previous selection alone.
        ctx_.state().SelectedLoop = std::int16_t(loop);
        lblWait->show();
        // Painted at once, since the show below keeps the event loop from painting the label in
        // time.
        lblWait->repaint();
    }
    // Close and the window buttons are held while the other window loads, so that a second click
    // cannot unload the menu or open another window in the middle. Close is not enabled again,
    // because the menu is about to go.
    cmdClose->setEnabled(false);
    setWindowButtonsEnabled(false);
    // The window loads (with its own transmitter reads) before the menu goes on.
    if (!window.isEmpty() && ctx_.windows().isRegistered(window)) ctx_.windows().show(window);
    setWindowButtonsEnabled(true);
    if (loop != 0) lblWait->hide();
    // Stays the last statement: the menu is being unloaded here, so no member may be used after
    // it.
    ctx_.windows().unload(objectName());
}

// Both range buttons open the same window; the loop number alone tells it which mA loop to work
// on.
void frmTrbdConf::cmdRange1Loop_Click() {
    openFromMenu("frmUserfunc", 1);
}
void frmTrbdConf::cmdPV2RecipeConfig_Click() {
    openFromMenu("frmUserfunc", 2);
}
void frmTrbdConf::cmdProcessConf_Click() {
    openFromMenu("frmUniConfig", 0);
}
void frmTrbdConf::cmdRelays_Click() {
    openFromMenu(IOWindowFor(ctx_.state().IOVariant), 0);
}
void frmTrbdConf::cmdSystem_Click() {
    openFromMenu("frmSysConfig", 0);
}
