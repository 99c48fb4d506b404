/*
 * Lets the user choose a serial port and a language and writes both to the setup file when the
 * window unloads. Form_Load fills the lists, takes over the saved values and applies the language
 * by calling cmbLang_Click itself. A language choice goes into the program context at once, while
 * the port is read from the list only when saving. Closing runs through Form_Unload, which saves
 * first, then unloads the dependent windows and shows the start window if that one opened the
 * settings.
 */
#include "shell/frmSettings.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "common/NumberText.h"
#include "program/ProgramContext.h"
#include "program/StartupFiles.h"
#include "ui/UiHoldWindow.h"
#include "ui/UiLanguage.h"
#include "ui/UiPicture.h"
#include "ui/UiPictureForm.h"
#include "ui/UiPortList.h"

namespace {

// lblRivi(16) has no entry, so this table gives the bottom caption no translation.
const platform::TextItem kTextBlock[] = {
    {633, "frmSettings"}, {634, "cmdRefresh"}, {635, "lblRivi(0)"}, {636, "lblRivi(17)"}, {637, "cmdClose"},
};

// Windows that show texts of the old language or depend on the old settings.
const char* const kLanguageUnloads[] = {"frmRecorder", "frmUniConfig", "frmErrors",   "frmCurrent",
                                        "frmUserfunc", "frmInfo",      "frmProgInfo", "frmDiag"};
// frmAlku is listed so that showing it afterwards starts it afresh with the saved settings.
// frmSettings is listed too, so its own unload step names it again.
const char* const kCloseUnloads[] = {"frmAlku",        "frmRecorder", "frmUniConfig", "frmErrors",
                                     "frmCurrent",     "frmUserfunc", "frmInfo",      "frmProgInfo",
                                     "frmConnection1", "frmDiag",     "frmWait",      "frmSettings"};

void DrawModem(QPainter& p) {
    picture::Modem(p, {20, 15, 50, 30});
    picture::Cable(p, {{70, 30}, {98, 30}});
    picture::Logo(p, {2, 2, 12, 12});
}

}  // namespace

frmSettings::frmSettings(ProgramContext& ctx) : ctx_(ctx) {
    setObjectName("frmSettings");
    setWindowTitle("Settings window");
    resize(687, 436);
    SetWhiteBackground(*this);

    // Creates the label and stores it under its control index. Slots 0, 16 and 17 are used; the
    // others stay null.
    const auto makeLabel = [this](int index, const char* text) {
        auto* label = new QLabel(text, this);
        label->setObjectName(ControlArrayName("lblRivi", index));
        lblRivi[static_cast<std::size_t>(index)] = label;
        return label;
    };
    makeLabel(0, " Select Serial Port (COMx) for Hart modem:");
    cmbUsbCom = new QListWidget(this);
    cmbUsbCom->setObjectName("cmbUsbCom");
    cmbUsbCom->setFont(QFont("Arial", 12, QFont::Bold));
    cmdRefresh = new QPushButton("Refresh Com port List", this);
    cmdRefresh->setObjectName("cmdRefresh");
    makeLabel(17, "Language:");
    cmbLang = new QComboBox(this);
    cmbLang->setObjectName("cmbLang");
    Frame1 = new QFrame(this);
    Frame1->setObjectName("Frame1");
    // The frame is the button's parent, so hiding or disabling the frame takes the button with it.
    cmdClose = new QPushButton("&Save and Close", Frame1);
    cmdClose->setObjectName("cmdClose");
    makeLabel(16, "Settings Window");

    connect(cmdRefresh, &QPushButton::clicked, this, &frmSettings::cmdRefresh_Click);
    // The activated signal comes from a user's choice, not from setCurrentIndex, which is why
    // Form_Load has to call the handler itself.
    connect(cmbLang, &QComboBox::activated, this, &frmSettings::cmbLang_Click);
    connect(cmdClose, &QPushButton::clicked, this, &frmSettings::cmdClose_Click);

    auto* frameRow = new QHBoxLayout(Frame1);
    frameRow->setContentsMargins(0, 0, 0, 0);
    frameRow->addWidget(cmdClose);
    auto* languageRow = new QHBoxLayout;
    languageRow->addWidget(lblRivi[17]);
    languageRow->addWidget(cmbLang);
    languageRow->addStretch();
    languageRow->addWidget(new PictureView(DrawModem, this));
    auto* lower = new QHBoxLayout;
    lower->addWidget(cmdRefresh);
    lower->addStretch();
    lower->addWidget(Frame1);
    auto* column = new QVBoxLayout(this);
    column->addWidget(lblRivi[0]);
    column->addWidget(cmbUsbCom, 1);
    column->addLayout(languageRow);
    column->addLayout(lower);
    column->addWidget(lblRivi[16]);
}

std::span<const platform::TextItem> frmSettings::TextBlock() {
    return kTextBlock;
}

void frmSettings::DispLang() {
    DispLangBlock(*this, ctx_.language(), TextBlock());
}

void frmSettings::Form_Load() {
    DispLang();
    // The row of an entry is its LangIndex, 0 for English and 1 for Finnish, so the order must
    // stay.
    cmbLang->addItems({"English", "Suomi"});
    const std::vector<int> ports = ListSerialPorts(ctx_, PortListVariant::SettingsLoad, *cmbUsbCom);

    // An empty or missing file gives no saved port.
    const QString dataFolder = ctx_.services().dataFolder;
    std::optional<QString> savedPort;
    if (QFileInfo(SetupStpPath(dataFolder)).size() > 0) {
        const SetupStp saved = ReadSetupStp(dataFolder);
        // The port is compared below as text, so blanks around it would prevent a match: " 5 " is
        // not "5".
        savedPort = saved.portText.trimmed();
        // A file without a language index leaves the current language in force.
        if (saved.langIndex) ctx_.language().LangIndex = *saved.langIndex;
    }
    // Only English and Finnish are offered here.
    if (ctx_.language().LangIndex > 1) ctx_.language().LangIndex = 0;
    cmbLang->setCurrentIndex(ctx_.language().LangIndex);
    cmbLang_Click();

    // With an empty list there is no row to select, and the early return also skips the enabling
    // step at the end.
    if (cmbUsbCom->count() == 0) {
        ctx_.dialogs().message({"Kalvento", "No Serial COM-port detected."});
        return;
    }
    // ports[i] is taken as the number of row i. With ports 3, 5 and 7 and "5" saved, row 1 is
    // selected; with no saved port, or one that is no longer present, row 0 stays.
    int row = 0;
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (savedPort && QString::number(ports[i]) == *savedPort) {
            row = static_cast<int>(i);
            break;
        }
    }
    cmbUsbCom->setCurrentRow(row);
    // With caller 0 the port is shown but can't be changed.
    cmbUsbCom->setEnabled(ctx_.state().SettingsCaller != 0);
}

void frmSettings::cmdRefresh_Click() {
    HoldWindow hold(*this);
    // The returned numbers aren't needed here, since saving takes the port from the list itself.
    ListSerialPorts(ctx_, PortListVariant::SettingsRefresh, *cmbUsbCom);
}

void frmSettings::cmbLang_Click() {
    ctx_.language().LangIndex = static_cast<std::int16_t>(cmbLang->currentIndex());
    // Form_Load calls this after DispLang, so these texts replace whatever the table gave the
    // button.
    if (ctx_.language().LangIndex == 0) cmdClose->setText("Save and Close");
    if (ctx_.language().LangIndex == 1) cmdClose->setText("Talleta ja Sulje");
    // Because Form_Load comes through here as well, merely opening the settings already unloads
    // these windows.
    for (const char* name : kLanguageUnloads) ctx_.windows().unload(name);
    repaint();
}

// Closing by the button and by the close box save alike: the unload step does it.
void frmSettings::cmdClose_Click() {
    ctx_.windows().unload("frmSettings");
}

// Saving comes first because it reads the controls of this window, and showing frmAlku comes last
// because the loop unloads it. The cancel argument is unused, so closing is never refused.
void frmSettings::Form_Unload(bool&) {
    SaveSettings();
    for (const char* name : kCloseUnloads) ctx_.windows().unload(name);
    if (ctx_.state().SettingsCaller == 1) ctx_.windows().show("frmAlku");
}

void frmSettings::SaveSettings() {
    const QString dataFolder = ctx_.services().dataFolder;
    ctx_.language().LangIndex = static_cast<std::int16_t>(cmbLang->currentIndex());
    // With no port chosen the saved port stays, so that the language is still saved.
    QString portText = ReadSetupStp(dataFolder).portText;
    // The port is narrowed to 16 bits: 5.0 is saved as "5", while 40000 exceeds 32767 and ends in
    // the catch, before the file is written, so the language stored there stays as well.
    try {
        if (const std::optional<double> port = SelectedPort(*cmbUsbCom))
            portText = QString::number(RoundToInteger<std::int16_t>(*port));
    } catch (const RuntimeError&) {
        return;  // a port number beyond the port type is not saved, as any other failure here
    }
    // The file is rewritten whole or not at all; a failure keeps the old settings.
    WriteSetupStp(dataFolder, portText, ctx_.language().LangIndex);
}
