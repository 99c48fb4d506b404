// Every kind of file that Kalvento, Fervelo, the flash library or nk-sim reads, met as an odd
// file: a FIFO, a folder, /dev/zero, an unreadable file, a cut file, a file over its cap, and a
// good file under a name and in a folder holding quotes, commas and a line break. The rows come
// from the programs' own list of file kinds, so that a kind added later is swept too. Each odd
// file is told in a message that names it, nothing waits, memory stays bounded, and nothing the
// user had changes: neither the files on disk nor what the program showed.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>

#include "support/UserInput.h"
#include "TestPaths.h"
#include "app/UiFormRegistry.h"
#include "configwin/frmUniConfig.h"
#include "logreader/FrameBuilder.h"
#include "logreader/LogPageDouble.h"
#include "logreader/log/LogFile.h"
#include "logreader/program/FerveloContext.h"
#include "logreader/windows/TFVLApp.h"
#include "logreader/windows/TFVLFWUpdateDialog.h"
#include "platform/RegularFile.h"
#include "program/ConfigImage.h"
#include "program/ProgramContext.h"
#include "program/StartupFiles.h"
#include "qzflash/QzFlash.h"
#include "shell/frmAlku.h"
#include "shell/frmFirmwareUpdate.h"
#include "sim/FaultScript.h"
#include "support/FifoUnblocker.h"
#include "support/kalvento/KalventoTest.h"

// Crosses every entry of platform::kFileKinds with the Odd values and runs one parameterized test
// on each pair. Drivers() supplies a KindDriver per kind, whose functions prepare a program, read
// the file and put what the user then sees into a text; Row owns the folders and program objects
// they act on. The test takes a reference text, puts the odd file in place, snapshots the folders,
// reads, and compares files, memory, messages and effect. prepare must come before read, and
// Row::stop() between two runs in one row.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using platform::FileKind;

enum class Odd { Fifo, Folder, DevZero, Unreadable, Cut, OverCap, OddName };
// This list is kept by hand beside the enum: a value missing here compiles but is not swept.
constexpr Odd kOdds[] = {Odd::Fifo, Odd::Folder,  Odd::DevZero, Odd::Unreadable,
                         Odd::Cut,  Odd::OverCap, Odd::OddName};

// The result becomes the end of a test's name, so it must stay unique and made of letters, digits
// or underscores.
const char* NameOf(Odd odd) {
    switch (odd) {
        case Odd::Fifo:
            return "Fifo";
        case Odd::Folder:
            return "Folder";
        case Odd::DevZero:
            return "DevZero";
        case Odd::Unreadable:
            return "Unreadable";
        case Odd::Cut:
            return "Cut";
        case Odd::OverCap:
            return "OverCap";
        case Odd::OddName:
            return "OddName";
    }
    return "?";
}

// A name and a folder as a user's files may have them.
const QString kOddFolder = QStringLiteral("we\"ird,\"dir\nx");
// The extension is added to this name, so a chosen configuration file ends in d.cfg after the line
// break. Files with a fixed place keep their own name and get only the odd folder.
const QString kOddName = QStringLiteral("a \"b\", c\nd");

// Answers every box with OK and records it; an open dialog gives the row's file.
class RecordingDialogs : public platform::Dialogs {
public:
    QStringList messages;
    // Stays empty until a driver sets it, so an open dialog shown earlier gives no file. It must
    // be set before the button that opens the dialog is pressed.
    std::optional<QString> chosen;

    platform::MsgResult message(const platform::MessageBox& box) override {
        messages << box.text;
        return platform::MsgResult::Ok;
    }
    std::optional<QString> input(const QString&, const QString&, const QString&) override { return {}; }
    std::optional<QString> openFile(const platform::FileDialog&) override { return chosen; }
    std::optional<QString> saveFile(const platform::FileDialog&) override { return {}; }
    std::unique_ptr<platform::LinePrinter> choosePrinter(const QString&) override { return nullptr; }
    std::optional<int> popupMenu(const platform::PopupMenu&) override { return {}; }
    void beep() override {}
};

// One row: its folders (inside the odd folder for the odd name), the programs it starts, and what
// they showed.
struct Row {
    explicit Row(bool oddName) : base(oddName ? root.path() + "/" + kOddFolder : root.path()) {
        for (const QString& f :
             {programFolder(), dataFolder(), fProgramFolder(), fDataFolder(), currentFolder(), filesFolder()})
            QDir().mkpath(f);
    }
    ~Row() { stop(); }

    // Ends the programs of the row; its folders stay.
    void stop() {
        // Goes from user to used: the dialog was opened on the Fervelo context and the link, the
        // log file refers to the log page, and the page and the application refer to the context.
        // Releasing the context first would leave them with dangling references.
        delete firmwareDialog;
        firmwareDialog = nullptr;
        logFile.reset();
        logPage.reset();
        ferveloApp.reset();
        fervelo.reset();
        // The windows go while their program context still exists.
        if (kalvento) kalvento->windows().unloadAll();
        kalvento.reset();
        // The recorder belonged to the context's services, so this pointer is stale once the
        // context is gone.
        dialogs = nullptr;
        // The same row may be used for a second run. Anything left here, above all the texts,
        // would count as the second run's result.
        link.CommandWord = 0;
        faults = 0;
        flashImageRead = false;
        texts.clear();
    }

    QString programFolder() const { return base + "/program"; }
    QString dataFolder() const { return base + "/NkAppData"; }
    QString fProgramFolder() const { return base + "/fprogram"; }
    QString fDataFolder() const { return base + "/FerveloAppData"; }
    QString currentFolder() const { return base + "/current"; }
    QString filesFolder() const { return base + "/files"; }
    // The folders NK_defdir.txt keeps: those of the chosen files where the file can keep them.
    QString keptFolder() const { return base == root.path() ? filesFolder() : root.path(); }

    // The services own the RecordingDialogs, and the row keeps only a plain pointer to it. A
    // further call replaces that pointer, so a row follows one program at a time. The virtual
    // clock keeps program timers from depending on real time.
    platform::Services services(const QString& program, const QString& data) {
        platform::Services s;
        s.programFolder = program;
        s.dataFolder = data;
        s.locale = platform::Locale::point();
        s.clock = std::make_unique<platform::VirtualClock>();
        auto recording = std::make_unique<RecordingDialogs>();
        dialogs = recording.get();
        s.dialogs = std::move(recording);
        s.launcher = std::make_unique<platform::QtLauncher>();
        s.libraries = std::make_unique<platform::DlopenLoader>();
        s.serialPorts.setDataFolder(dataFolder().toStdString());
        return s;
    }
    ProgramContext& startKalvento() {
        kalvento = std::make_unique<ProgramContext>(services(programFolder(), dataFolder()));
        RegisterKalventoForms(*kalvento);
        return *kalvento;
    }
    FerveloContext& startFervelo() {
        fervelo = std::make_unique<FerveloContext>(services(fProgramFolder(), fDataFolder()),
                                                   LogStoreCapacity{64, 4096});
        // The working folder lies inside the row, so a file written there would show up in the
        // snapshot.
        fervelo->workingFolder = currentFolder();
        fervelo->stepByHand = true;
        const char* argv[] = {"/usr/bin/fervelo"};
        // Only the program's name is passed, so no file comes in through the command line.
        fervelo->startArguments = StartArguments::FromArgv(1, argv);
        return *fervelo;
    }

    // Must stay declared before base, whose initializer calls root.path(). Being the first member,
    // it is also destroyed last, which keeps the folders in place while the programs end.
    QTemporaryDir root;
    QString base;
    RecordingDialogs* dialogs = nullptr;
    std::unique_ptr<ProgramContext> kalvento;
    std::unique_ptr<FerveloContext> fervelo;
    std::unique_ptr<TFVLApp> ferveloApp;
    std::unique_ptr<LogPageDouble> logPage;
    std::unique_ptr<LogFile> logFile;
    LinkState link;
    TFVLFWUpdateDialog* firmwareDialog = nullptr;
    std::size_t faults = 0;
    bool flashImageRead = false;
    // What the user was told besides boxes: a window's status line, a library's result, nk-sim's
    // error line.
    QStringList texts;
    // Works after stop() too: with no dialogs the list has no boxes, and the texts were cleared.
    QStringList shown() const { return (dialogs ? dialogs->messages : QStringList()) + texts; }
};

// Replaces whatever the file held. A failed ASSERT leaves only this function, so the caller goes
// on without the file and the test is marked as failed.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// A fixture that cannot be opened fails the test and gives empty bytes.
QByteArray Fixture(const char* name) {
    QFile f(QString(TEST_FIXTURES_DIR) + "/" + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

// Each record is a number and a quoted text that repeats it: with the prefix F, the third line is
// 3,"F3" and a CRLF. The prefix makes visible which language file a text came from.
QByteArray LanguageFile(const char* prefix) {
    QByteArray bytes;
    for (int n = 1; n <= 1500; ++n)
        bytes += QByteArray::number(n) + ",\"" + prefix + QByteArray::number(n) + "\"\r\n";
    return bytes;
}

// How a cut file of the kind ends, by its Part.
enum class CutOutcome {
    Refused,          // told in a message; nothing taken
    RefusedSilently,  // the Part shows nothing for a file it cannot read through; nothing taken
    ReadAsFarAsItGoes,
};

// One kind of file: a good file of it, where it goes, and how the program meets it.
struct KindDriver {
    // Drivers() fills these fields by position, so a field put in the middle shifts every entry
    // after it. The function takes the row because the content of NK_defdir.txt names the row's
    // own folders.
    std::function<QByteArray(Row&)> good;
    qsizetype cutAt;  // where the good file is cut
    CutOutcome cut;
    bool fixedPlace;  // a start-up or program file with its own name; else chosen in a dialog
    QString name;     // the fixed file's name, or the chosen file's extension
    std::function<QString(Row&)> folder;
    std::function<void(Row&)> prepare;  // before anything reads the file
    std::function<void(Row&, const QString& path)> read;
    // Compared only as text, with the result of the reference state. It must therefore change when
    // a good file is read, which the odd name case checks.
    std::function<QString(Row&)> effect;  // what the reading shows the user
    bool keepsFolder = false;             // the folder of the chosen file goes to NK_defdir.txt
    // What an odd file must leave the user with: what a missing file gives, or what was shown before.
    enum class Reference { Missing, Before } reference = Reference::Missing;
};
using Reference = KindDriver::Reference;

// Kalvento's start-up files as they stand when the kind under test is another one.
void KalventoFiles(Row& row) {
    // Writes the good language file even when that is the kind under test; the test removes it
    // again before it puts the odd one in place.
    WriteFile(row.programFolder() + "/Nk-Gb.txt", testkit::GeneratedLanguageFile());
    WriteFile(row.programFolder() + "/Nk-Fi.txt", LanguageFile("F"));
    AppPaths kept;
    // For an ordinary name this is already the folder of the chosen files, so keeping that folder
    // again leaves NK_defdir.txt with the same content and the snapshot equal. In the odd folder
    // it is the row's root instead, since the file cannot keep the odd one.
    kept.RecordDir = kept.CertificateDir = kept.ConfigDir = row.keptFolder();
    WriteFile(DefaultDirsPath(row.dataFolder()), DefaultDirsBytes(kept));
}

void ShowStartWindow(Row& row) {
    row.kalvento->windows().show<frmAlku>();
}

QString StartEffect(Row& row) {
    if (!row.kalvento) return {};
    ProgramContext& ctx = *row.kalvento;
    const AppPaths& p = ctx.state().AppPaths;
    // The second arg() call fills its four places in one pass, so a percent sign in a folder's
    // name is not taken for a place marker.
    return QString("%1|%2|%3|%4|%5")
        .arg(ctx.language().LangIndex)
        .arg(ctx.text(3), p.RecordDir, p.CertificateDir, p.ConfigDir);
}

// The basic configuration window, offline, after the program's start.
frmUniConfig* ShowOfflineConfiguration(Row& row) {
    ShowStartWindow(row);
    // Set after the start window is shown and before the configuration window opens, so that the
    // latter comes up without a transmitter.
    row.kalvento->state().OfflineMode = 1;
    return row.kalvento->windows().show<frmUniConfig>();
}

QByteArray GoodLogFile() {
    const LogFileHeaderBytes header = EncodeLogFileHeader({126, 2, 20161214, 0, 0});
    QByteArray bytes(reinterpret_cast<const char*>(header.data()), qsizetype(header.size()));
    for (std::uint32_t i = 0; i < 10; ++i) {
        const LogFrame f = testframes::Data(10 + i, {{11, 1.0f}});
        // The frame's third byte gives the count of bytes to take, so only the used part of the
        // frame goes into the file.
        bytes.append(reinterpret_cast<const char*>(f.data()), f[2]);
    }
    return bytes;
}

// One data record at the STM32 flash's start.
const QByteArray kStmHex = ":020000040800F2\r\n:04000000DEADBEEFC4\r\n:0400000508000000EF\r\n:00000001FF\r\n";

std::map<FileKind, KindDriver> Drivers() {
    std::map<FileKind, KindDriver> d;
    const auto data = [](Row& r) { return r.dataFolder(); };
    const auto program = [](Row& r) { return r.programFolder(); };
    const auto files = [](Row& r) { return r.filesFolder(); };
    // The start-up files are written first, so they are in place before the program's context
    // exists.
    const auto kalventoStart = [](Row& r) {
        KalventoFiles(r);
        r.startKalvento();
    };

    // Cut at 2, the content is 7 and a comma with no second value. StartEffect does not show the
    // port, so it is the second value that has to make a good file differ from a missing one.
    d[FileKind::SetupStp] = {[](Row&) { return QByteArray("7,1\r\n"); },
                             2,
                             CutOutcome::ReadAsFarAsItGoes,
                             true,
                             "setup.stp",
                             data,
                             kalventoStart,
                             [](Row& r, const QString&) { ShowStartWindow(r); },
                             StartEffect};
    // The endings rec, cer and con keep these folders apart from those KalventoFiles writes, so
    // the effect tells which of the two contents was read. The cut at 20 falls seven bytes after
    // the opening quote of the first folder.
    d[FileKind::DefaultDirs] = {[](Row& r) {
                                    const QByteArray f = r.keptFolder().toUtf8();
                                    return "\"RecFrmDir\",\"" + f + "/rec\"\r\n\"CerFrmDir\",\"" + f +
                                           "/cer\"\r\n\"ConfFrmDir\",\"" + f + "/con\"\r\n";
                                },
                                20, CutOutcome::ReadAsFarAsItGoes, true, "NK_defdir.txt", data, kalventoStart,
                                [](Row& r, const QString&) { ShowStartWindow(r); },
                                [](Row& r) {
                                    const AppPaths& p = r.kalvento->state().AppPaths;
                                    return QStringList{p.RecordDir, p.CertificateDir, p.ConfigDir}.join('|');
                                },
                                false,
                                // A missing file is a first start, which makes the folders: an odd
                                // file keeps the folders as they were instead.
                                Reference::Before};
    // Cut inside the fourth record's quoted text.
    d[FileKind::LanguageFile] = {[](Row&) { return testkit::GeneratedLanguageFile(); },
                                 29,
                                 CutOutcome::Refused,
                                 true,
                                 "Nk-Gb.txt",
                                 program,
                                 kalventoStart,
                                 [](Row& r, const QString&) { ShowStartWindow(r); },
                                 StartEffect};
    // The first record takes 10 bytes with its CRLF, so the cut at 14 leaves Mill 1 whole and the
    // second record as an opening quote and Mil.
    d[FileKind::PlacesFile] = {[](Row&) { return QByteArray("\"Mill 1\"\r\n\"Mill 2\"\r\n"); },
                               14,
                               CutOutcome::ReadAsFarAsItGoes,
                               true,
                               "LOCATION.PLE",
                               program,
                               kalventoStart,
                               [](Row& r, const QString&) { ShowOfflineConfiguration(r); },
                               [](Row& r) {
                                   auto* w =
                                       r.kalvento ? r.kalvento->windows().find<frmUniConfig>() : nullptr;
                                   QStringList entries;
                                   // The window is tested in the loop's condition, so a
                                   // configuration window that is not open gives an empty text
                                   // instead of a crash.
                                   for (int i = 0; w && i < w->cmbCustomer->count(); ++i)
                                       entries << w->cmbCustomer->itemText(i);
                                   return entries.join('|');
                               }};
    d[FileKind::ConfigFile] = {[](Row&) { return Fixture("config/windows.cfg"); },
                               200,
                               CutOutcome::RefusedSilently,
                               false,
                               "cfg",
                               files,
                               kalventoStart,
                               [](Row& r, const QString& path) {
                                   frmUniConfig* w = ShowOfflineConfiguration(r);
                                   // The answer has to be ready before the press, and no timer
                                   // runs afterwards, so the whole reading must happen within the
                                   // press.
                                   r.dialogs->chosen = path;
                                   testkit::Press(w->cmdLuelevy);
                               },
                               [](Row& r) {
                                   if (!r.kalvento) return QString();
                                   const CfgFileValues& c = r.kalvento->image().CfgFileValues;
                                   return QString("%1|%2").arg(c.Tag).arg(c.DeviceID);
                               },
                               true};
    d[FileKind::RecorderFile] = {
        [](Row&) { return Fixture("recorder/recording.log"); },
        300,
        CutOutcome::Refused,
        false,
        "log",
        files,
        kalventoStart,
        [](Row& r, const QString& path) {
            ShowStartWindow(r);
            r.dialogs->chosen = path;
            testkit::Press(r.kalvento->windows().find<frmAlku>()->findChild<QPushButton*>("cmdOpenRecordFile"));
        },
        [](Row& r) { return r.kalvento ? QString::number(r.kalvento->samples().RecLastIndex) : QString(); },
        true};
    d[FileKind::FirmwareHex] = {[](Row&) { return Fixture("firmware/good.HEX"); },
                                100,
                                CutOutcome::Refused,
                                false,
                                "HEX",
                                files,
                                kalventoStart,
                                [](Row& r, const QString& path) {
                                    auto* w = r.kalvento->windows().show<frmFirmwareUpdate>();
                                    r.dialogs->chosen = path;
                                    testkit::Press(w->cmdOpenNew);
                                    // The status line is the window's word on a file it refuses.
                                    if (!w->cmdDownloadPrg->isEnabled()) r.texts << w->Text1->text();
                                },
                                [](Row& r) {
                                    auto* w = r.kalvento ? r.kalvento->windows().find<frmFirmwareUpdate>()
                                                         : nullptr;
                                    return QString(w && w->cmdDownloadPrg->isEnabled() ? "accepted" : "");
                                }};

    const auto fervelo = [](Row& r) { r.startFervelo(); };
    // The section line takes 12 bytes, so the cut at 17 ends right after Port= and leaves the key
    // without a value.
    d[FileKind::FerveloSettings] = {
        [](Row&) { return QByteArray("[Settings]\r\nPort=COM7\r\nConnection=HART\r\n"); },
        17,
        CutOutcome::ReadAsFarAsItGoes,
        true,
        "Fervelo.ini",
        [](Row& r) { return r.fDataFolder(); },
        fervelo,
        [](Row& r, const QString&) {
            r.ferveloApp = std::make_unique<TFVLApp>(*r.fervelo);
            r.ferveloApp->InitMainWindow();
        },
        [](Row& r) {
            return r.ferveloApp
                       ? QString("%1|%2").arg(r.fervelo->settings.PortIndex).arg(r.fervelo->settings.UseUsb)
                       : QString();
        }};
    d[FileKind::LogFile] = {
        [](Row&) { return GoodLogFile(); },
        64 + 20,
        CutOutcome::ReadAsFarAsItGoes,
        false,
        "qzf",
        files,
        [](Row& r) {
            r.startFervelo();
            // Both objects refer into the Fervelo context started just above, and the log file
            // also to the page, so the order is fixed.
            r.logPage = std::make_unique<LogPageDouble>(r.fervelo->recordStore());
            r.logFile = std::make_unique<LogFile>(*r.logPage, r.fervelo->services());
        },
        [](Row& r, const QString& path) {
            r.dialogs->chosen = path;
            r.logFile->OpenLogFile();
            // Fervelo is stepped by hand here, so parsing advances only through these calls. The
            // limit of 50 ends the loop even if Parsing() stays true.
            for (int i = 0; i < 50 && r.logFile->Parsing(); ++i) r.logFile->ParseStep();
        },
        [](Row& r) {
            // Reads the page and the store without a null check, so it may run only after prepare
            // and before stop().
            return QString("%1|%2").arg(r.logPage->Caption).arg(r.fervelo->recordStore().RecordCount());
        }};
    // The first record with its CRLF takes 17 bytes, so the cut at 20 leaves only the colon and
    // the length 04 of the data record.
    d[FileKind::FerveloFirmware] = {
        [](Row&) { return kStmHex; }, 20, CutOutcome::Refused, false, "HEX", files, fervelo,
        [](Row& r, const QString& path) {
            // The row deletes this dialog in stop(); it has no parent to do so.
            r.firmwareDialog = TFVLFWUpdateDialog::Open(*r.fervelo, r.link, true, nullptr);
            r.dialogs->chosen = path;
            r.firmwareDialog->OpenFirmwareFile();
            r.firmwareDialog->StartUpdate();
            // The flash library reads the file again when the update runs.
            std::vector<std::uint8_t> image(0x80000);
            std::uint32_t size = 0;
            const std::int32_t code =
                QzFlashDllFile2Mem(QFile::encodeName(path).constData(), image.data(), &size);
            // The text contains the path because the test looks for the full path among what was
            // shown.
            if (code != 0) r.texts << QString("The flash library refused '%1': %2").arg(path).arg(code);
            r.flashImageRead = code == 0;
        },
        // The dialog only tries to open the file; the library reads it.
        [](Row& r) { return QString(r.flashImageRead ? "read" : ""); }};
    // Cut at 18, the line reads response-code 7 cm, which breaks off inside the name of its
    // condition. No program is started, so prepare does nothing and the texts are all that shown()
    // returns.
    d[FileKind::FaultScript] = {
        [](Row&) { return QByteArray("response-code 7 cmd=48\n"); },
        18,
        CutOutcome::Refused,
        false,
        "txt",
        files,
        [](Row&) {},
        [](Row& r, const QString& path) {
            std::vector<sim::ScriptedFault> faults;
            std::string error;
            // nk-sim prints the error and ends.
            if (!sim::ReadFaultScript(QFile::encodeName(path).toStdString(), faults, error))
                r.texts << QString::fromStdString(error);
            r.faults = faults.size();
        },
        [](Row& r) { return QString::number(r.faults); }};
    return d;
}

// What stands under `root`: each entry's type and mode, and a file's size and bytes.
std::map<QString, QString> Snapshot(const QString& root) {
    std::map<QString, QString> entries;
    // Without the flag for following links, the iterator lists a linked folder but does not enter
    // it.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        struct stat info {};
        const QByteArray name = QFile::encodeName(path);
        // lstat describes a link itself and not its target, so the link to /dev/zero is recorded
        // as a link. An entry that vanished since the listing is skipped.
        if (::lstat(name.constData(), &info) != 0) continue;
        QString entry = QString("%1 %2").arg(info.st_mode, 0, 8).arg(info.st_size);
        if (S_ISLNK(info.st_mode)) entry += " -> " + QFileInfo(path).symLinkTarget();
        // Only regular files are opened: opening a FIFO here could block the test, and a device
        // might never end. A 5-byte file of mode 0644 gives 100644 5 and its hash; one that cannot
        // be opened gives mode and size alone.
        if (S_ISREG(info.st_mode)) {
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                entry += " " + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        }
        entries[path.mid(root.size())] = entry;
    }
    return entries;
}

// The entries that differ, one a line.
QString Changes(const std::map<QString, QString>& before, const std::map<QString, QString>& after) {
    QString changes;
    // This pass finds new and changed entries, the one below those that are gone. Two equal
    // snapshots give an empty text, which is what the test expects.
    for (const auto& [name, entry] : after) {
        const auto was = before.find(name);
        if (was == before.end())
            changes += "new " + name + ": " + entry + "\n";
        else if (was->second != entry)
            changes += "changed " + name + ": " + was->second + " -> " + entry + "\n";
    }
    for (const auto& [name, entry] : before)
        if (!after.count(name)) changes += "gone " + name + ": " + entry + "\n";
    return changes;
}

// Linux reports this in KiB as the peak of the whole process, which does not fall when memory is
// freed. The difference of two calls is thus the growth beyond the earlier peak.
long MaxRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Nothing may stand at the path yet, as mkfifo and link fail on an existing name.
void MakeOdd(Odd odd, const QString& path, const QByteArray& good, qsizetype cutAt, qint64 cap) {
    const QByteArray name = QFile::encodeName(path);
    switch (odd) {
        case Odd::Fifo:
            ASSERT_EQ(::mkfifo(name.constData(), 0600), 0);
            break;
        case Odd::Folder:
            ASSERT_TRUE(QDir().mkpath(path));
            break;
        case Odd::DevZero:
            ASSERT_TRUE(QFile::link("/dev/zero", path));
            break;
        case Odd::Unreadable:
            if (::geteuid() == 0) {
                // Root reads whatever the permissions say: this file opens, and its first read
                // fails (address 0 of the reading program).
                ASSERT_TRUE(QFile::link("/proc/self/mem", path));
            } else {
                WriteFile(path, good);
                // Leaves the owner write permission only, so opening the file for reading fails.
                ASSERT_TRUE(QFile::setPermissions(path, QFile::WriteOwner));
            }
            break;
        case Odd::Cut:
            // A cut at or past the end would leave the file whole and make the case test nothing.
            ASSERT_LT(cutAt, good.size());
            WriteFile(path, good.left(cutAt));
            break;
        case Odd::OverCap: {
            WriteFile(path, good);
            QFile f(path);
            // One byte past the cap is the smallest size that is too big. The good content stays
            // at the start and zero bytes follow it, so a kind that is read up to its cap still
            // meets its good part.
            ASSERT_TRUE(f.resize(cap + 1));  // sparse: no disk taken
            break;
        }
        case Odd::OddName:
            WriteFile(path, good);
            break;
    }
}

struct Case {
    FileKind kind;
    Odd odd;
};

// GoogleTest finds this by the argument's type and prints the pair in its messages instead of raw
// bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << platform::InfoOf(c.kind).name << ", " << NameOf(c.odd);
}

class FileKinds : public testing::TestWithParam<Case> {};

TEST_P(FileKinds, AnOddFileIsToldWithoutAWaitAndChangesNothing) {
    // Built once for all cases. This works because the functions get the row as an argument and
    // keep nothing of a former case.
    static const std::map<FileKind, KindDriver> drivers = Drivers();
    const Case c = GetParam();
    const platform::FileKindInfo& info = platform::InfoOf(c.kind);
    const auto found = drivers.find(c.kind);
    // A kind newly added to the programs' list fails here until Drivers() has an entry for it.
    ASSERT_NE(found, drivers.end()) << "no way to read the kind \"" << info.name << "\" in this test";
    const KindDriver& k = found->second;

    Row row(c.odd == Odd::OddName);
    const QString folder = k.folder(row);
    // A configuration file gets files/file.cfg, or the odd name with .cfg; setup.stp keeps its
    // name in the data folder whatever the case.
    const QString path =
        folder + "/" +
        (k.fixedPlace ? k.name : (c.odd == Odd::OddName ? kOddName : QString("file")) + "." + k.name);

    // What the program shows when the file is missing: an odd file must leave it so.
    QString missing;
    if (k.reference == Reference::Missing) {
        k.prepare(row);
        // Must follow prepare, which may have written this very file, such as Nk-Gb.txt.
        QFile::remove(path);
        k.read(row, path);
        missing = k.effect(row);
        // Ends the first run's programs and clears its messages, so the second prepare starts a
        // new program in the same folders.
        row.stop();
    }

    k.prepare(row);
    QFile::remove(path);
    MakeOdd(c.odd, path, k.good(row), k.cutAt, info.cap);
    // Taken between prepare and read: the program exists but has not yet met the odd file.
    if (k.reference == Reference::Before) missing = k.effect(row);
    // Comes after MakeOdd, so the odd file itself is among the entries that must stay as they are.
    const auto before = Snapshot(row.root.path());
    const long rss = MaxRssKiB();
    {
        // The path is empty for all but the FIFO. The block ends the helper right after the
        // reading, before the snapshot is compared.
        testkit::FifoUnblocker unblocker(c.odd == Odd::Fifo ? path : QString(), std::chrono::seconds(20));
        k.read(row, path);
        EXPECT_FALSE(unblocker.released()) << "the reading waited for the FIFO's other end";
    }
    // Both sides are in KiB, so the limit is 256 MiB.
    EXPECT_LT(MaxRssKiB() - rss, 256 * 1024) << "memory without bound";
    EXPECT_EQ(Changes(before, Snapshot(row.root.path())), "") << "the files changed";

    const QStringList shown = row.shown();
    // One text must contain the full path; the bare file name is not enough.
    const bool named =
        std::any_of(shown.begin(), shown.end(), [&](const QString& t) { return t.contains(path); });
    const QString effect = k.effect(row);
    switch (c.odd) {
        case Odd::Fifo:
        case Odd::Folder:
        case Odd::DevZero:
        case Odd::Unreadable:
            EXPECT_TRUE(named) << shown.join("\n---\n").toStdString();
            EXPECT_EQ(effect, missing);
            break;
        case Odd::OverCap:
            EXPECT_TRUE(named) << shown.join("\n---\n").toStdString();
            // Kinds with cutAtCap may use the part before the cap, so their effect can differ from
            // the reference. The message naming the file is still required.
            if (!info.cutAtCap) {
                EXPECT_EQ(effect, missing);
            }
            break;
        case Odd::Cut:
            switch (k.cut) {
                case CutOutcome::Refused:
                    // Any message will do here; unlike the cases above, it need not contain the
                    // path.
                    EXPECT_FALSE(shown.isEmpty());
                    EXPECT_EQ(effect, missing);
                    break;
                case CutOutcome::RefusedSilently:
                    EXPECT_EQ(effect, missing);
                    break;
                case CutOutcome::ReadAsFarAsItGoes:
                    // The effect is left unchecked, since the part before the cut may rightly
                    // show.
                    EXPECT_TRUE(shown.isEmpty()) << shown.join("\n---\n").toStdString();
                    break;
            }
            break;
        case Odd::OddName:
            // Also guards the other cases: an effect that never changed would equal the reference
            // for every odd file and prove nothing.
            EXPECT_NE(effect, missing) << "the file was not read";
            if (k.keepsFolder) {
                // The file is read, but its folder cannot go into NK_defdir.txt, and that must be
                // the only message. ASSERT stops the test before shown[0] is used on an empty
                // list.
                ASSERT_EQ(shown.size(), 1) << shown.join("\n---\n").toStdString();
                EXPECT_TRUE(shown[0].contains("is not kept for the next start")) << shown[0].toStdString();
            } else {
                EXPECT_TRUE(shown.isEmpty()) << shown.join("\n---\n").toStdString();
            }
            break;
    }
}

std::vector<Case> AllCases() {
    std::vector<Case> cases;
    for (const platform::FileKindInfo& kind : platform::kFileKinds)
        for (const Odd odd : kOdds) cases.push_back({kind.kind, odd});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, FileKinds, testing::ValuesIn(AllCases()), [](const auto& info) {
    QString kind = platform::InfoOf(info.param.kind).name;
    // GoogleTest allows only letters, digits and underscores in a test's name. Two kinds whose
    // names differ only in other characters would end up with the same name, which GoogleTest
    // rejects.
    kind.remove(QRegularExpression("[^A-Za-z]"));
    return kind.toStdString() + "_" + NameOf(info.param.odd);
});

}  // namespace
