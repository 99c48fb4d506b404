#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

// Who the program is; set by each load of the start window.
struct ProgramIdentity {
    QString ProgName;
    std::int16_t ProgVersion = 0;
    QString ProgDate;
    QString SetupPackage;
};

// The program folder and the last folders of the file dialogs.
struct AppPaths {
    QString ProgramDir;
    QString ProgramDrive;
    QString RecordDir;
    QString CertificateDir;
    QString ConfigDir;
};

// The running flags of the polling windows: -1 while a window's polling loop runs.
struct RunningWindows {
    std::int16_t DevMonitorRunning = 0;
    std::int16_t RecorderRunning = 0;
    std::int16_t TempTrimRunning = 0;
    std::int16_t DigIOMonitorRunning = 0;
    std::int16_t CurrentRunning = 0;
};

// Who the connected transmitter is, as the start of communication identified it.
struct DeviceIdentity {
    QString SerialNoText;
    QString ModelCode;
    QString DeviceTitle;
    QString FamilyKey;
};

// Program-wide values of the shell that windows consult.
struct ProgramState {
    ::ProgramIdentity ProgramIdentity;
    ::AppPaths AppPaths;
    ::RunningWindows RunningWindows;
    QString DecimalMode;  // "pilkku" (comma), "piste" (point), or empty
    std::int16_t IsNtPlatform = 0;
    QString OsVersionText;
    int OsPlatformId = 0;
    std::int16_t OfflineMode = 0;
    std::int16_t ConfigFromFile = 0;
    std::int16_t SettingsCaller = 0;
    std::int16_t DelaySecs = 0;
    QString MsgAnswer = QString(36, ' ');
    ::DeviceIdentity DeviceIdentity;
    std::int16_t IOVariant = 0;  // 0 no I/O, 1 integrated I/O, 2 remote display
    QString HadateText;          // the HART date as the printed report last wrote it
    QString TempUnitText;        // the temperature unit text the windows show after temperatures
    QString SVUnitText;          // "°C" or "°F": the secondary variable's unit as last read
    std::int16_t SelectedLoop = 0;  // the current loop the recipe window edits: 1 or 2, 0 until chosen
    // The current loops (0 loop 1, 1 loop 2) that the loop trim left at a fixed current: they stay
    // fixed after its window closes, until a way out of the start window returns them.
    std::array<bool, 2> LoopsHeldFixed{};
    // Shown by the basic configuration window in its place, user and note boxes.
    QString Place;
    QString UserName;
    QString Note;
    // The unit text of the basic configuration window's last measurement pass.
    QString MeasUnitText;

    // The I/O pin (1 to 3) whose editor a pin-selection window opens.
    std::int16_t SelectedPin = 0;

    // The start-up files (setup.stp, NK_defdir.txt) that could not be read, said once a run.
    QStringList ReportedStartupFiles;
};

// Keeps a message box's answer code (Yes 6, No 7, OK 1, Cancel 2) as MsgAnswer holds it:
// decimal text padded with blanks to 36 characters.
inline void KeepMsgAnswer(ProgramState& state, int answer) {
    state.MsgAnswer = QString::number(answer).leftJustified(36, ' ');
}
