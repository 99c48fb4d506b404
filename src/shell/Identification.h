#pragma once

#include <QString>

class ProgramContext;

// What the start of communication shows while it runs. The start window implements it; each
// text is on screen (repainted) before the next exchange starts.
class StartProgress {
public:
    virtual ~StartProgress() = default;
    virtual void setState(const QString& text) = 0;
    virtual void setResponse(const QString& text) = 0;
    // The response lines on red while a warning shows, else on their usual dark grey.
    virtual void setResponseWarning(bool on) = 0;
};

// Outcome of the last start of communication; kept until the next one.
struct StartStatus {
    QString PortStatus;   // "ok" once the port opened, "no" when it did not
    QString IdentStatus;  // "ok" once the transmitter answered, "no" when it did not
    // The program was ended (a model this program does not serve, or Exit during a wait):
    // nothing more may run.
    bool ProgramEnded = false;
};

// The start window's message k: language text 11 + k.
QString StartMsg(const ProgramContext& ctx, int k);

// Opens the modem's port named by setup.stp and identifies the transmitter on it. After a
// successful identification the port stays open and the master uses long frames.
void Smart_alku(ProgramContext& ctx, StartProgress& progress, StartStatus& status);
// The identification on an open port: polls with command 0 in short frames, then identifies the
// family, I/O board and firmware, repairs the alarm mask of old firmware, offers to switch burst
// mode off, and reads the serial number and the output settings.
void Alkutila(ProgramContext& ctx, StartProgress& progress, StartStatus& status);
