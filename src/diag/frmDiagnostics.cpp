/*
 * Builds a two-column menu of buttons and opens other windows of the program from it. The
 * constructor creates the widgets and fills entries_, a table that ties a button to a window name,
 * an optional running flag and a way of opening. A click finds its entry through EntryOf and
 * passes it to OpenFrom, which brings a running window forward, stops when AskStopRunningWindows
 * says so, or opens the target. The labels under a button pass their click on to that button, so
 * they follow the same path. Form_Load applies the language texts and then enables three of the
 * buttons from the transmitter's data.
 */
#include "diag/frmDiagnostics.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/DeviceMemoryValues.h"
#include "program/ProgramContext.h"
#include "ui/UiBusyPointer.h"
#include "ui/UiClickLabel.h"
#include "ui/UiHoldWindow.h"
#include "ui/UiLanguage.h"
#include "ui/WindowRoutines.h"

namespace {

// The names repeat the object names that the constructor sets, the indexed form such as "Lbl1(7)"
// included. Renaming a widget therefore means changing it in both places.
constexpr platform::TextItem kTexts[] = {
    {175, "frmDiagnostics"},   {176, "lblMonitorFunctions"},
    {177, "lblTrimFunctions"}, {178, "cmdDeviceStatus"},
    {179, "Lbl1(0)"},          {180, "Lbl1(1)"},
    {181, "Lbl1(2)"},          {182, "cmdMeasMonitor"},
    {183, "cmdIOMon"},         {184, "cmdHartMonitor"},
    {185, "cmdLoopStepTest"},  {186, "cmdTurbidityTrim"},
    {187, "Lbl1(3)"},          {188, "Lbl1(4)"},
    {189, "cmdLoopTrim"},      {190, "Lbl1(9)"},
    {191, "Lbl1(7)"},          {192, "Lbl1(11)"},
    {193, "Lbl1(10)"},         {194, "cmdTempTrim"},
    {195, "Lbl1(8)"},          {196, "Lbl1(6)"},
    {197, "Lbl1(12)"},         {198, "cmdClose"},
};

// Application types whose transmitters have neither the measurement monitor nor the turbidity trim.
bool WithoutTurbidityFunctions(std::int16_t appType) {
    // Both ends of the range count: 28 and 31 give true, 27 and 32 give false, and 63 is a single
    // extra case.
    return (appType >= 28 && appType <= 31) || appType == 63;
}

}  // namespace

frmDiagnostics::frmDiagnostics(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmDiagnostics");
    setWindowTitle("Diagnostic window");
    resize(520, 560);

    const auto button = [this](const char* name, const char* caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        return b;
    };
    const auto heading = [this](const char* name, const char* caption) {
        auto* l = new QLabel(caption, this);
        l->setObjectName(name);
        l->setStyleSheet("font-weight: bold");
        return l;
    };
    // The button, then its sub-items in the order they stand under it.
    const auto group = [this](QVBoxLayout* column, QPushButton* b,
                              std::initializer_list<std::pair<int, const char*>> items) {
        column->addWidget(b);
        // The index is the label's place in Lbl1 and in its object name, not its position in the
        // column: the trim column shows 9, 7, 11, 10 in that order. It must stay below 13, because
        // the array access is not checked.
        for (const auto& [index, caption] : items) {
            auto* label = new ClickLabel(caption, this);
            label->setObjectName(QString("Lbl1(%1)").arg(index));
            label->setIndent(24);
            label->setCursor(Qt::PointingHandCursor);
            Lbl1[static_cast<std::size_t>(index)] = label;
            column->addWidget(label);
            // A sub-item acts as its button does, and only while that button may act.
            connect(label, &ClickLabel::clicked, this, [b] {
                if (b->isEnabled()) b->click();
            });
        }
    };

    lblMonitorFunctions = heading("lblMonitorFunctions", "Monitor functions");
    lblTrimFunctions = heading("lblTrimFunctions", "Trim functions");
    cmdDeviceStatus = button("cmdDeviceStatus", "Device status");
    cmdMeasMonitor = button("cmdMeasMonitor", "Meas. monitor");
    cmdIOMon = button("cmdIOMon", "Digital I/O monitor");
    cmdHartMonitor = button("cmdHartMonitor", "HART monitor");
    cmdLoopStepTest = button("cmdLoopStepTest", "1. mA Loop Step test");
    cmdTurbidityTrim = button("cmdTurbidityTrim", "Turbidity Sensor Trim");
    cmdLoopTrim = button("cmdLoopTrim", "mA Loop Test/Trim");
    cmdTempTrim = button("cmdTempTrim", "Temperature Sensor Trim");
    cmdClose = button("cmdClose", "&Close");

    auto* monitor = new QVBoxLayout;
    monitor->addWidget(lblMonitorFunctions);
    group(monitor, cmdDeviceStatus,
          {{0, "Error/Alarm Flags"}, {1, "Device reset"}, {2, "Set Factory Default"}});
    group(monitor, cmdMeasMonitor, {});
    group(monitor, cmdIOMon, {});
    group(monitor, cmdHartMonitor, {});
    group(monitor, cmdLoopStepTest, {});
    monitor->addStretch(1);

    auto* trim = new QVBoxLayout;
    trim->addWidget(lblTrimFunctions);
    group(trim, cmdTurbidityTrim, {{3, "Sensor Zero Trim"}, {4, "Sensor Span Trim"}});
    group(trim, cmdLoopTrim,
          {{9, "1. mA Loop Test"}, {7, "2. mA Loop Test"}, {11, "1. mA Loop Trim"}, {10, "2. mA Loop Trim"}});
    group(trim, cmdTempTrim,
          {{8, "Sensor temp. monitor"},
           {6, "1. point Sensor temp. Trim"},
           {12, "1. point Housing temp. Trim"}});
    trim->addStretch(1);

    auto* columns = new QHBoxLayout;
    columns->addLayout(monitor);
    columns->addLayout(trim);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);

    using R = RunningWindows;
    // The buttons must exist before this table is filled, since it copies their pointers. A null
    // second pointer means that OpenFrom does no running check, and the text number and title
    // after it are then unused. The number of rows has to fit the array size in the header.
    entries_ = {{
        {cmdDeviceStatus, "frmDiag", nullptr, 0, nullptr, Around::WaitOneSecond},
        {cmdMeasMonitor, "frmDevMonitor", &R::DevMonitorRunning, 1083,
         "Kalvento, Meas.monitor window running!", Around::Open},
        {cmdIOMon, "frmDigIOmonitor", &R::DigIOMonitorRunning, 1088,
         "Kalvento, Dig.I/O monitor window running!", Around::Open},
        {cmdHartMonitor, "frmErrors", nullptr, 0, nullptr, Around::Open},
        {cmdLoopStepTest, "frmCurrent", &R::CurrentRunning, 1090,
         "Kalvento, mA Loop Step test window running!", Around::Open},
        {cmdTurbidityTrim, "frmTrbdTrim", nullptr, 0, nullptr, Around::WaitOneSecond},
        {cmdLoopTrim, "frmLoopTrim", nullptr, 0, nullptr, Around::Hourglass},
        {cmdTempTrim, "frmTempSensorTrim", &R::TempTrimRunning, 1087,
         "Kalvento, Temperature Sensor Trim window running!", Around::WaitOneSecond},
    }};
    for (const Entry& e : entries_) {
        // The lambda keeps the button pointer and looks the entry up at the moment of the click; a
        // button without an entry does nothing.
        QPushButton* b = e.button;
        connect(b, &QPushButton::clicked, this, [this, b] {
            if (const Entry* entry = EntryOf(b)) OpenFrom(*entry);
        });
    }
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
}

std::span<const platform::TextItem> frmDiagnostics::TextBlock() {
    return kTexts;
}

void frmDiagnostics::DispLang() {
    DispLangBlock(*this, ctx_.language(), TextBlock());
}

void frmDiagnostics::Form_Load() {
    DispLang();
    // An IOVariant of 0 disables the digital I/O monitor. The three states are set at load, so a
    // later change of the variant or application type shows after the next load.
    cmdIOMon->setEnabled(ctx_.state().IOVariant != 0);
    const bool turbidity = !WithoutTurbidityFunctions(ctx_.memoryValues().AppTypeCode);
    cmdMeasMonitor->setEnabled(turbidity);
    cmdTurbidityTrim->setEnabled(turbidity);
}

// The returned pointer leads into entries_, so it is valid as long as this window exists.
const frmDiagnostics::Entry* frmDiagnostics::EntryOf(const QPushButton* button) const {
    for (const Entry& e : entries_)
        if (e.button == button) return &e;
    return nullptr;
}

void frmDiagnostics::OpenFrom(const Entry& entry) {
    platform::WindowRegistry& windows = ctx_.windows();
    // The flag marks a running window with -1; another value goes on to the normal opening. The
    // null test has to come first, because a null member pointer must not be applied. For example,
    // with CurrentRunning at -1 the loop step test button shows text 1090 and then brings
    // frmCurrent forward if it is loaded, without opening it anew.
    if (entry.running && ctx_.state().RunningWindows.*entry.running == -1) {
        ctx_.dialogs().message({entry.runningTitle, ctx_.text(entry.runningText), platform::MsgButtons::Ok,
                                platform::MsgIcon::Information});
        if (windows.isLoaded(entry.form)) windows.show(entry.form);
        return;
    }
    // A true result ends the click here, before a button is disabled or a window opened.
    if (AskStopRunningWindows(ctx_)) return;
    // Windows of this program that are not built open nothing.
    const auto open = [&windows, &entry] {
        if (windows.isRegistered(entry.form)) windows.show(entry.form);
    };
    QPushButton* button = entry.button;
    switch (entry.around) {
        case Around::Open:
            open();
            break;
        case Around::WaitOneSecond: {
            // Disabling the button blocks a second click during the wait, also one on its
            // sub-items, as they test the same state.
            button->setEnabled(false);
            // The pointer becomes null when the window is destroyed. It must be tested before the
            // entry and the button are used again, since both belong to this window. A window
            // registered under the same name but at another address also ends the click.
            const QPointer<frmDiagnostics> alive(this);
            {
                HoldWindow hold(*this);
                // WaitSeconds takes its duration from the shared state and not as an argument, so
                // this value must be set first. The inner block ends the hold on the window before
                // the target opens.
                ctx_.state().DelaySecs = 1;
                WaitSeconds(ctx_);
            }
            // The menu may have been closed meanwhile (the start window's close-all).
            if (!alive || ctx_.ending() || windows.find(objectName()) != this) return;
            open();
            button->setEnabled(true);
            break;
        }
        case Around::Hourglass: {
            // The busy pointer lasts to the end of this block and so covers the whole opening.
            BusyPointer busy;
            button->setEnabled(false);
            open();
            button->setEnabled(true);
            break;
        }
    }
}
