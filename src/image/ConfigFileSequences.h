#pragma once

#include <QDate>
#include <QString>
#include <functional>

class ProgramContext;
class BusySteps;

// The open and save sequences of configuration files that the configuration windows share: the
// file dialog, ConfigFileName and the configuration folder with the default-folders file, the
// reading of a file into the file image, and the full read-out written into a file. Each window
// adds its own busy check, buttons, response texts and boxes around them.

// ---- Open -------------------------------------------------------------------------------------

struct ConfigOpenResult {
    enum class Outcome {
        Read,        // CfgFileValues hold the file and ConfigFromFile is 1
        Cancelled,   // the user cancelled the dialog
        NoName,      // the dialog gave an empty name
        ReadFailed,  // the file could not be read: errorNumber and errorDescription say why
    };
    Outcome outcome = Outcome::Read;
    int errorNumber = 0;
    QString errorDescription;
};

// Lets the user choose a configuration file (`filter` in Qt's form, e.g. "Open file: (*.cfg)"),
// starting at ConfigFileName in ConfigDir (the home folder while ConfigDir is empty). The choice
// becomes ConfigFileName, its folder ConfigDir, the default folders are saved, and the file is
// read into CfgFileValues. ConfigFromFile becomes 1 only once the file was read: after a cancel
// or a file that could not be read, the windows go on showing the transmitter, and CfgFileValues
// keep what they held.
ConfigOpenResult OpenConfigFile(ProgramContext& ctx, const QString& filter);

// ---- Save -------------------------------------------------------------------------------------

// "YYYYMMDD-" of `date`, followed by `suffix` trimmed: the name a save proposes.
QString ProposedConfigFileName(const QDate& date, const QString& suffix = {});

enum class ConfigSavePhase {
    ReadOut,  // the transmitter is about to be read out
    Write,    // the file is about to be written
};

struct ConfigSaveOptions {
    // What follows "YYYYMMDD-" in the proposed name (the basic configuration window's tag).
    QString nameSuffix;
    // The box shown when the configuration folder cannot be created; the save goes on.
    QString folderErrorText = QStringLiteral("Error in creating to directory !");
    // Told before each phase, for the windows that show it on their response line.
    std::function<void(ConfigSavePhase)> phase;
};

struct ConfigSaveResult {
    enum class Outcome {
        Saved,
        Cancelled,        // the user cancelled the dialog: nothing read or written
        NoName,           // the dialog gave an empty name: nothing read or written
        ReadOutLostLink,  // the transmitter stopped answering during the read-out: nothing written
        WriteFailed,      // the file could not be written (`error` says why); an older one is kept
    };
    Outcome outcome = Outcome::Saved;
    int errorNumber = 0;  // WriteFailed: 75 (path or file access), or the run-time error's number
    QString error;
};

// Creates the configuration folder when it is missing (a failure shows the box of `options` and
// the save goes on), proposes the name in ConfigFileName, lets the user choose the file (it
// becomes ConfigFileName, its folder ConfigDir; the default folders are saved), reads the
// transmitter out completely on `busy` and writes the file whole, unless the read-out lost the
// link. Whatever the outcome, the busy window is hidden at the end.
ConfigSaveResult SaveConfigFile(ProgramContext& ctx, BusySteps& busy, const ConfigSaveOptions& options = {});

// A plain sentence for a save that wrote nothing although a file was chosen; empty for a file
// saved and for a dialog that chose none.
QString ConfigSaveFailureText(const ConfigSaveResult& result);
