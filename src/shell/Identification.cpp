/*
 * Brings up communication with a transmitter: the port number and language come from setup.stp,
 * the port is opened, and the device on it is polled, told apart by maker and read out. Smart_alku
 * does the port work and calls Alkutila for the exchanges. What is learnt goes into the live data
 * and the program state, the progress to StartProgress and the verdict to StartStatus. Waits and
 * polls can bring the end of the program, so ctx.ending() is tested before the question box and
 * the later commands. After an answer the port stays open for the work windows; without one it is
 * closed.
 */
#include "shell/Identification.h"

#include "common/NumberText.h"
#include "common/RuntimeError.h"
#include "link/DeviceMemoryValues.h"
#include "link/MemoryMap.h"
#include "link/clsComm.h"
#include "link/modCOMM.h"
#include "platform/Ansi.h"
#include "program/ProgramContext.h"
#include "program/StartupFiles.h"
#include "ui/WindowRoutines.h"

namespace {

// HART's line settings. The same text serves the opening and the second setting after a silent
// first poll, so both leave the port alike.
const QString kModemSettings = "baud=1200 parity=O data=8 stop=1";
// The two masks differ by 134688 - 133664 = 1024, which is bit 10 alone; all other alarm bits stay
// as they were.
constexpr std::int32_t kFaultyAlarmMask = 134688;
constexpr std::int32_t kRepairedAlarmMask = 133664;  // the faulty mask without bit 10
// Padded with two blanks to the eight characters that DeviceInfo.Manufacturer holds.
const char* const kMakersName = "TERVIK  ";

void WaitOneSecond(ProgramContext& ctx) {
    // WaitSeconds takes its length from this shared field, so it is set anew before each wait.
    ctx.state().DelaySecs = 1;
    WaitSeconds(ctx);
}

QString PortText(std::int16_t port) {
    return "COM" + QString::number(port);
}

// A memory read whose result the identification does not test: `text` keeps what it held
// when the read fails.
bool ReadMemory(ProgramContext& ctx, const MemoryValue& v, QString& text) {
    std::int32_t address = v.address;
    // The first argument gives the direction, 0 to read and 1 to write; a return of 0 means that
    // the exchange succeeded.
    return ctx.comm().haHGSData(0, v.area, address, text, v.format) == 0;
}

bool WriteMemory(ProgramContext& ctx, const MemoryValue& v, std::int32_t value) {
    std::int32_t address = v.address;
    QString text = QString::number(value);
    return ctx.comm().haHGSData(1, v.area, address, text, v.format) == 0;
}

// Gives the I/O variant that belongs to a board code, to be compared with the variant stored in
// the transmitter. Code 4 gives class 1, for example; a code outside 1 to 5 gives -1.
std::int16_t IOBoardClassOf(int boardCode) {
    switch (boardCode) {
        case 1:
        case 2:
            return 0;
        case 3:
        case 4:
            return 1;
        case 5:
            return 2;
        default:
            return -1;
    }
}

// The identification starts from nothing known, so that no value of an earlier transmitter
// shows for this one.
void ResetIdentity(ProgramContext& ctx) {
    LiveDeviceData& live = ctx.live();
    DeviceIdentity& id = ctx.state().DeviceIdentity;
    id = DeviceIdentity{};
    id.ModelCode = "-";
    id.DeviceTitle = "--";
    live.HartIdentity.DeviceID = 0;
    live.HartIdentity.MfrDeviceType = 0;
    // Alkutila tells the maker by this byte, so an earlier transmitter's value must not survive
    // into the new identification.
    live.HartIdentity.UniqueAddress[1] = 0;
    live.PrimaryOutputInfo.RangeUnitsCode = 0;
    live.PrimaryOutputInfo.UpperRangeValue = 0;
    live.PrimaryOutputInfo.LowerRangeValue = 0;
    live.DeviceInfo.Manufacturer = FixedText<8>();
    // Also the value that counts when the variant cannot be read: a class 0 board then agrees with
    // it, and another class brings the warning.
    ctx.state().IOVariant = 0;
    ctx.memoryValues().FirmwareDate = 0;
}

// Old firmware may carry an alarm-current mask with bit 10 wrongly set.
void RepairAlarmMask(ProgramContext& ctx, StartProgress& progress) {
    WaitOneSecond(ctx);
    progress.setResponse(" Alarm function checking, wait...");
    QString mask;
    ReadMemory(ctx, Mem::AlarmCurrentMask, mask);
    progress.setResponse(" AlarmCurrentMask: " + mask);
    WaitOneSecond(ctx);
    // Compared as decimal text. A mask that could not be read stays empty and differs too, so
    // nothing is written into the transmitter on a failed read.
    if (mask.trimmed() != QString::number(kFaultyAlarmMask)) {
        progress.setResponse(" Alarm function ok...");
        WaitOneSecond(ctx);
        return;
    }
    progress.setResponse(" Update Alarm function, wait...");
    if (WriteMemory(ctx, Mem::AlarmCurrentMask, kRepairedAlarmMask)) {
        WaitOneSecond(ctx);
        progress.setResponse(" Alarm function ok...");
        // Set only after the mask itself was written, so that a failed repair does not mark the
        // memory as changed.
        WriteMemory(ctx, Mem::ChangedMark, 1);
    }
}

// The maker's NK and NQ transmitters: I/O board and variant, firmware date, alarm mask.
void IdentifyMakersTransmitter(ProgramContext& ctx, StartProgress& progress) {
    ProgramState& state = ctx.state();
    state.DeviceIdentity.DeviceTitle = StartMsg(ctx, 31);
    ctx.live().DeviceInfo.Manufacturer = kMakersName;
    state.DeviceIdentity.FamilyKey = "TERN_TRBD";

    QString boardText, variantText;
    ReadMemory(ctx, Mem::IOBoardCode, boardText);
    if (ReadMemory(ctx, Mem::IOVariant, variantText))
        state.IOVariant = RoundToInteger<std::int16_t>(LeadingNumber(variantText));
    const std::int16_t boardClass = IOBoardClassOf(RoundToInteger<std::int16_t>(LeadingNumber(boardText)));
    // Classes 0 to 2 pick messages 3 to 5 and an unknown board message 6: board code 5 is class 2
    // and shows message 5.
    progress.setResponse(StartMsg(ctx, boardClass < 0 ? 6 : 3 + boardClass));

    if (GetFirmwareDate(ctx)) {
        const std::int32_t date = ctx.memoryValues().FirmwareDate;
        progress.setResponse(StartMsg(ctx, 7) + QString::number(date) + " ...");
        // The mask is read only for the firmware dates in question, which spares newer
        // transmitters the exchange and its waits.
        if (MayHaveFaultyAlarmMask(date)) RepairAlarmMask(ctx, progress);
        WaitOneSecond(ctx);
    }

    if (boardClass != state.IOVariant) {
        // The red goes on before the text and off after the wait, so that the message is on red
        // for its whole second. Board code 5 (class 2) with a stored variant of 1 comes here.
        progress.setResponseWarning(true);
        progress.setResponse(StartMsg(ctx, 8));
        WaitOneSecond(ctx);
        progress.setResponseWarning(false);
    }
}

void OfferBurstModeOff(ProgramContext& ctx, StartProgress& progress) {
    HartIdentity& id = ctx.live().HartIdentity;
    if (id.BurstModeOn != 0) {
        const platform::MsgResult answer =
            ctx.dialogs().message({"Burst-mode ", StartMsg(ctx, 10), platform::MsgButtons::YesNo});
        KeepMsgAnswer(ctx.state(), static_cast<int>(answer));
        if (answer == platform::MsgResult::Yes) {
            ctx.live().BurstActive = 0;
            progress.setResponse(StartMsg(ctx, 11));
            // Command 109 is HART's burst mode control. It is sent three times without testing the
            // results; the memory read below decides whether the mode is off.
            for (int i = 0; i < 3; ++i) ctx.comm().haCommand(109);
            QString burst;
            if (ReadMemory(ctx, Mem::BurstModeState, burst))
                id.BurstModeOn = RoundToInteger<std::int16_t>(LeadingNumber(burst));
            progress.setResponse(StartMsg(ctx, id.BurstModeOn == 0 ? 12 : 13));
        }
    }
    // Tested again because the answer above may have just cleared it. A polling address other than
    // 0 gets message 14, which replaces the one before.
    if (id.BurstModeOn == 0) progress.setResponse(StartMsg(ctx, id.Polling_Add == 0 ? 12 : 14));
}

}  // namespace

QString StartMsg(const ProgramContext& ctx, int k) {
    return ctx.text(11 + k);
}

void Alkutila(ProgramContext& ctx, StartProgress& progress, StartStatus& status) {
    LiveDeviceData& live = ctx.live();
    HartIdentity& hart = live.HartIdentity;
    DeviceIdentity& identity = ctx.state().DeviceIdentity;
    ResetIdentity(ctx);
    progress.setResponse(".. S: ");

    // Mode 1 is the short frame: the long address is known only from the answer to command 0,
    // after which mode 2 can be used.
    ctx.linkState().AddrMode = 1;
    bool found = false;
    for (int attempt = 1; attempt <= 3 && !found; ++attempt) {
        progress.setResponse(StartMsg(ctx, 0) + QString::number(attempt));
        const HartResult r = ctx.comm().haCommand(0);
        // Any answer counts, also one whose response code the master does not know.
        if (r == 0 || r == hart::UNKNOWNERROR) {
            status.IdentStatus = "ok";
            progress.setResponse(StartMsg(ctx, 1) + " S: " + QString::number(attempt));
            ctx.linkState().AddrMode = 2;
            found = true;
            break;
        }
        status.IdentStatus = "no";
        // Exit during the poll: no further poll, and the port it closed stays closed.
        if (ctx.ending()) {
            status.ProgramEnded = true;
            return;
        }
        // Only the first silent poll sets the port up again, so attempts 2 and 3 run on fresh
        // settings. A failure here is told, yet the polling goes on.
        if (attempt == 1 &&
            ctx.serial().CommApplySettings(ctx.ComPort, PortText(ctx.ComPort), kModemSettings) != 0) {
            QString text;
            ctx.serial().CommErrorText(text);
            ctx.dialogs().message({"Kalvento", "COM Error: " + text, platform::MsgButtons::Ok});
        }
    }
    if (!found) {
        ctx.serial().CommClose(ctx.ComPort);
        progress.setResponse(StartMsg(ctx, 2));
        return;
    }

    ctx.comm().haCommand(174);
    identity.ModelCode = platform::AnsiToUnicode(live.DeviceInfo.ModelCodeText.view()).trimmed();

    // A maker that matches neither code keeps the title "--" and goes on with the general HART
    // steps below.
    const int maker = hart.UniqueAddress[1];
    if (maker == KALVENTO_NORLAN_CODE) {
        identity.DeviceTitle = "TERVIK N-Smart (NORLAN-mode)";
        live.DeviceInfo.Manufacturer = kMakersName;
        identity.FamilyKey = "NORN_PRE";
    } else if (maker == KALVENTO_MAKER_CODE) {
        // Of the maker's own models only those beginning with NK or NQ are served; any other ends
        // the program, with the port closed first.
        const QString family = identity.ModelCode.left(2);
        if (family != "NK" && family != "NQ") {
            ctx.dialogs().message({"Kalvento", StartMsg(ctx, 9), platform::MsgButtons::Ok});
            ctx.serial().CommClose(ctx.ComPort);
            status.ProgramEnded = true;
            ctx.endProgram();
            return;
        }
        IdentifyMakersTransmitter(ctx, progress);
    }
    // Exit during one of the waits: no question box, no more exchanges.
    if (ctx.ending()) {
        status.ProgramEnded = true;
        return;
    }

    OfferBurstModeOff(ctx, progress);

    ctx.comm().haCommand(132);
    // DeviceID was cleared at the start, so 0 here means that no number came in and a dash is
    // shown.
    identity.SerialNoText = hart.DeviceID == 0 ? QString("-") : " " + QString::number(hart.DeviceID);

    if (hart.Polling_Add == 0) {
        if (hart.BurstModeOn == 0) progress.setResponse("N...");
    } else {
        progress.setResponse(StartMsg(ctx, 14));
        if (hart.BurstModeOn != 0) progress.setResponse(StartMsg(ctx, 13));
    }

    // A failure is only shown; IdentStatus stays "ok" because the transmitter has already
    // answered.
    progress.setResponse(ctx.comm().haCommand(15) == 0 ? StartMsg(ctx, 1) : QString("E2... "));
}

void Smart_alku(ProgramContext& ctx, StartProgress& progress, StartStatus& status) {
    const SetupStp setup = ReadSetupStp(ctx.services().dataFolder);
    if (setup.langIndex) ctx.language().LangIndex = *setup.langIndex;
    try {
        ctx.comm().haInitCommunication(RoundToInteger<std::int16_t>(ParseNumber(setup.portText, u".")));
    } catch (const RuntimeError&) {
        // Not a port number: the master keeps the port it had.
    }
    // Taken back from the master, so it is right both when setup.stp named a port and when the
    // master kept its own.
    ctx.ComPort = ctx.linkState().InitPort;
    progress.setState("COM" + QString::number(ctx.ComPort));

    // An earlier start may have left the port open, so it is closed before it is opened anew.
    ctx.serial().CommClose(ctx.ComPort);
    QString portText = PortText(ctx.ComPort);
    const std::int32_t r = ctx.serial().CommOpen(ctx.ComPort, portText, kModemSettings);
    if (r != 0) {
        QString text;
        // The boxes come only when the serial layer has an error text to give; PortStatus becomes
        // "no" either way.
        if (ctx.serial().CommErrorText(text) != 0) {
            ctx.dialogs().message({"Kalvento, Error in communication", PortText(ctx.ComPort) + ": " + text,
                                   platform::MsgButtons::Ok, platform::MsgIcon::Critical});
            ctx.dialogs().message({"Kalvento, Help", StartMsg(ctx, 16), platform::MsgButtons::Ok,
                                   platform::MsgIcon::Exclamation});
        }
        ctx.serial().CommClose(ctx.ComPort);
        status.PortStatus = "no";
    } else {
        status.PortStatus = "ok";
        progress.setResponse(StartMsg(ctx, 18) + QString::number(ctx.ComPort) + StartMsg(ctx, 19));
        WaitOneSecond(ctx);
        if (ctx.ending()) {
            status.ProgramEnded = true;
            return;
        }
        try {
            Alkutila(ctx, progress, status);
        } catch (const RuntimeError&) {
            // An unexpected value ends the identification where it stands, without a message.
        }
        // Tested before IdentStatus, which is already "ok" when the program ends after the poll
        // was answered.
        if (status.ProgramEnded) return;
        if (status.IdentStatus == "ok") {
            ctx.linkState().AddrMode = 2;
            return;
        }
        ctx.serial().CommClose(ctx.ComPort);
    }
    // The test of r is needed beside IdentStatus, since a port that did not open leaves there the
    // outcome of an earlier start.
    if (status.IdentStatus == "no" || r != 0) progress.setResponse(StartMsg(ctx, 30));
    // Failed polls leave the master in short frames; this puts it back to long ones.
    ctx.linkState().AddrMode = 2;
}
