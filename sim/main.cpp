// nk-sim: the simulated NK transmitter on a pseudo-terminal, for trying the programs without
// hardware and for the end-to-end tests. The first line it prints is the slave path.

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "sim/FaultScript.h"
#include "sim/PtyServer.h"

namespace {

// volatile sig_atomic_t is the type that a signal handler may write while the normal flow reads
// it.
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) {
    stopRequested = 1;
}

constexpr int kDefaultPort = 99;

// The defaults in brackets are plain text. The values in force stand in Options, chooseProfile()
// and the state's own fields, so a change there needs one here too.
const char* const kUsage =
    "usage: nk-sim [options]\n"
    "  --profile P         nk (default), nq, norlan, other[:CODE] (17), old[:YYYYMMDD] (20090101),\n"
    "                      type125, type126, type127[:REV] (hardware revision, 2) for Fervelo\n"
    "  --firmware-date N   firmware date YYYYMMDD in memory 12:0\n"
    "  --burst N           burst mode on, burst frames of command N (1, 2 or 3)\n"
    "  --burst-period MS   time between burst frames (1000)\n"
    "  --write-protect     write protection on\n"
    "  --no-second-loop    pin 3 is a digital input and command 194 is refused\n"
    "  --app-type N        application type N in memory 3:943 (63)\n"
    "  --polling-address N\n"
    "  --pacing            answer at 1200 baud, 11 bits a character\n"
    "  --turnaround MS     delay before each answer (20 with --pacing, else 0)\n"
    "  --faults FILE       fault script, one fault a line\n"
    "  --monitor-ramp N    command 198's values rise over N answers, then start again\n"
    "  --log-events N      events in the log memory (from runtime 10, one a second)\n"
    "  --log-data N        data frames in the log memory (from runtime 10, one a second)\n"
    "  --log-all-forms     the log in every form the transmitter writes: every second event in the\n"
    "                      older form (0x0A); of the data frames, every third an older-form frame and\n"
    "                      every third 4 packed samples, with byte, hexadecimal and signed items\n"
    "  --keepalive-timeout MS  a USB log stream stops this long after a keep-alive (never)\n"
    "  --erase-busy MS     an erase of the log keeps the transmitter busy this long (1500)\n"
    "  --refuse-single A   a write of the single at 3:A keeps its old value (repeatable)\n"
    "  --function-data     the data frames also carry the output functions' variables FuA..FuD\n"
    "  --stm-boot          serve the STM32 boot loader (AN3155) instead of HART, 512 KiB flash\n"
    "                      at 0x08000000; it starts a new session after 1 s of silence\n"
    "  --data-folder DIR   the programs' data folder (default $NKAPPDATA or ~/NkAppData)\n"
    "  --request-log FILE  a line for each request: the monotonic clock's ms at its arrival, its\n"
    "                      command number and, for memory requests, AREA:ADDRESS\n"
    "  --port N            port number to link as DIR/ports/COMn (default 99)\n"
    "  --no-link           create no port link\n"
    "  --help              this text and the fault script's format\n";

// Describes what sim::ReadFaultScript() accepts, so the two must change together. It is printed
// for --help only, not after a wrong option.
const char* const kFaultScriptHelp =
    "\n"
    "Fault script (--faults FILE): one fault a line, \"#\" starts a comment.\n"
    "  FAULT [VALUE] [cmd=N] [mem=AREA:ADDRESS] [nth=N | first=N | from=N]\n"
    "Faults (VALUE as shown; numbers decimal or 0x.., BYTES hexadecimal, comma-separated):\n"
    "  silent              no answer at all\n"
    "  too-short N         only the first N bytes of the answer (4 or fewer)\n"
    "  truncated N         the last N bytes of the answer left off\n"
    "  bad-checksum        a wrong check byte\n"
    "  garbage BYTES       BYTES sent before the preambles\n"
    "  late-start MS       the answer starts MS ms late\n"
    "  gap MS [at=N]       a pause of MS ms after byte N of the answer (default: half way)\n"
    "  response-code N     first status byte N, no data\n"
    "  comm-error N        communication-error status byte N (0x82, 0x88, 0x90), no data\n"
    "  device-status N     device status byte N\n"
    "  other-command N     the answer carries command N\n"
    "  address-byte N      the first address byte of the answer is N\n"
    "  burst-before        a burst frame right before the answer\n"
    "  raw BYTES           BYTES sent instead of the answer\n"
    "Which requests a fault hits (all of them when no key is given):\n"
    "  cmd=N               requests of command N only\n"
    "  mem=AREA:ADDRESS    memory reads and writes (commands 150, 151) that cover ADDRESS of AREA\n"
    "  nth=N               only the N-th request that matches, counted from 1\n"
    "  first=N             the first N requests that match\n"
    "  from=N              the N-th request that matches and all after it\n"
    "Example:\n"
    "  silent cmd=0 nth=1             # the first poll goes unanswered\n"
    "  response-code 7 mem=3:525      # reads and writes covering 3:525 get response code 7\n"
    "  gap 400 at=6 cmd=15 first=2    # the first two answers to 15 pause 400 ms after byte 6\n"
    "  garbage 00,86,13 from=3        # noise before every answer from the third on\n";

// What the command line asks for, filled by parse() and used by main(). The initial values stand
// for options that were not given: an empty string means no file or folder, and a turnaround of -1
// leaves the pacing's own delay, since 0 is a delay one may ask for.
struct Options {
    sim::TransmitterState state = sim::Profile::nk();
    std::string profileName = "nk";
    sim::Pacing pacing;
    int turnaround = -1;
    std::string faultFile;
    std::string dataFolder;
    std::string requestLog;
    int port = kDefaultPort;
    bool link = true;
    bool stmBoot = false;
    int logEvents = 0;
    int logData = 0;
    bool functionData = false;
    bool allForms = false;
};

// Reads a whole string as a number and leaves `v` alone when it fails. Base 0 lets strtol take the
// notation from the prefix: "99" is 99, "0x10" is 16 and "010" is octal 8. Negative numbers pass,
// so callers check the range themselves.
bool toInt(const std::string& s, int& v) {
    char* end = nullptr;
    const long n = std::strtol(s.c_str(), &end, 0);
    // The empty string needs its own test, as strtol stops at its end at once and would make it a
    // 0. Text after the number, as in "12ms", is refused.
    if (s.empty() || *end != '\0') return false;
    v = static_cast<int>(n);
    return true;
}

// Splits "NAME[:NUMBER]" at the first colon and replaces the whole state with that profile.
// "old:20100301" gives the name "old" and the number 20100301. On failure `o` stays as it was.
bool chooseProfile(const std::string& text, Options& o) {
    const auto colon = text.find(':');
    // Without a colon `colon` is npos, and substr then takes the whole text.
    const std::string name = text.substr(0, colon);
    int arg = 0;
    const bool hasArg = colon != std::string::npos;
    if (hasArg && !toInt(text.substr(colon + 1), arg)) return false;
    if (name == "nk") {
        o.state = sim::Profile::nk();
    } else if (name == "nq") {
        o.state = sim::Profile::nq();
    } else if (name == "norlan") {
        o.state = sim::Profile::norlan();
    } else if (name == "other") {
        o.state = sim::Profile::otherMaker(static_cast<std::uint8_t>(hasArg ? arg : 17));
    } else if (name == "old") {
        o.state = sim::Profile::oldFirmware(hasArg ? arg : 20090101);
    } else if (name == "type125" || name == "type126" || name == "type127") {
        // The hardware revision has five bits, so 31 is the highest.
        if (hasArg && (arg < 0 || arg > 31)) return false;
        // The name is one of three known ones here, so the text after "type" is a number and stoi
        // cannot throw: "type126" gives 126.
        const auto type = static_cast<std::uint8_t>(std::stoi(name.substr(4)));
        o.state = sim::Profile::logging(type, hasArg ? arg : 2);
    } else {
        return false;
    }
    // Kept with its argument, for the line that main() prints at the start.
    o.profileName = text;
    return true;
}

// Turns the command line into `o` in two passes and returns false at the first option it cannot
// accept. By then `o` may be partly changed, so the caller must not go on with it. When --profile
// is given twice, the last one counts.
bool parse(int argc, char** argv, Options& o) {
    // The profile replaces the whole state, so it is chosen before the options that change it.
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--profile" && (i + 1 >= argc || !chooseProfile(argv[i + 1], o)))
            return false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Fetches the option's value and moves `i` on, so the loop does not take that value for an
        // option. It fails when the option is the last argument.
        const auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        int n = 0;
        if (a == "--write-protect") {
            o.state.setWriteProtected(true);
        } else if (a == "--no-second-loop") {
            o.state.loop2.present = false;
            // Changed together with the flag: the flag is for command 194, the byte for a host
            // that reads the memory.
            o.state.memory.setByte(3, 814, 1);
        } else if (a == "--pacing") {
            // Replaces the whole pacing. --turnaround is kept apart until main() joins the two, so
            // the order of both options does not matter.
            o.pacing = sim::Pacing::modem();
        } else if (a == "--no-link") {
            o.link = false;
        } else if (a == "--stm-boot") {
            o.stmBoot = true;
        } else if (a == "--function-data") {
            o.functionData = true;
        } else if (a == "--log-all-forms") {
            o.allForms = true;
        } else if (a == "--profile") {
            // The first pass has already applied the profile; here its value is only skipped.
            if (!value(v)) return false;
        } else if (a == "--faults" || a == "--data-folder" || a == "--request-log") {
            if (!value(v)) return false;
            (a == "--faults" ? o.faultFile : a == "--data-folder" ? o.dataFolder : o.requestLog) = v;
        } else if (!value(v) || !toInt(v, n) || n < 0) {
            // Every option from here on takes a number of 0 or more, read once into `n` for the
            // branches below. Options without a number must therefore be tested above this point,
            // or they would swallow the next argument.
            return false;
        } else if (a == "--burst" && n >= 1 && n <= 3) {
            // Both setters also write the memory bytes, so a host that reads memory sees burst
            // mode on.
            o.state.setBurstCommand(static_cast<std::uint8_t>(n));
            o.state.setBurstMode(true);
        } else if (a == "--burst-period" && n > 0) {
            o.state.burstPeriodMs = n;
        } else if (a == "--polling-address" && n <= 63) {
            o.state.pollingAddress = static_cast<std::uint8_t>(n);
        } else if (a == "--turnaround") {
            o.turnaround = n;
        } else if (a == "--app-type" && n <= 255) {
            o.state.memory.setByte(3, 943, static_cast<std::uint8_t>(n));
        } else if (a == "--firmware-date") {
            o.state.setFirmwareDate(n);
        } else if (a == "--port" && n > 0) {
            o.port = n;
        } else if (a == "--log-events") {
            o.logEvents = n;
        } else if (a == "--log-data") {
            o.logData = n;
        } else if (a == "--keepalive-timeout") {
            o.state.logger.log.keepAliveTimeoutMs = n;
        } else if (a == "--monitor-ramp" && n > 0) {
            // Up from the profile's values: process value and temperatures by one, the
            // currents through their span.
            const sim::DynamicValues& d = o.state.dynamic;
            // The span of 16 mA is divided by the number of answers, not by the steps between
            // them. For n = 4 the step is 4 mA and the currents are 4, 8, 12 and 16; then the
            // script starts again at 4, so 20 mA is not reached.
            const float mA = 16.0f / float(n);
            o.state.monitorScript =
                sim::MonitorRamp({d.pv, 4.0f, 0.0f, 4.0f, d.sv, d.tv}, {1, mA, 0.5f, mA, 0.1f, 0.05f}, n);
            // Without this the ramp would stay at its last value.
            o.state.monitorScriptCycles = true;
        } else if (a == "--erase-busy") {
            o.state.logger.log.eraseBusyMs = n;
        } else if (a == "--refuse-single") {
            // Adds to the addresses of earlier --refuse-single options rather than replacing them.
            o.state.logger.refusedSingles.insert(n);
        } else {
            // Reached by an unknown option with a valid number and by a known one out of its
            // range, such as --burst 4 or --port 0.
            return false;
        }
    }
    return true;
}

// DIR/ports/COMn pointing at the slave; an older link of that name is replaced.
bool makeLink(const std::filesystem::path& link, const std::string& target, std::string& error) {
    std::error_code ec;
    // A failure here is not tested on its own: without the folder, create_symlink() fails too and
    // reports it, as each call sets `ec` anew.
    std::filesystem::create_directories(link.parent_path(), ec);
    // is_symlink() looks at the link itself, so one whose slave is long gone is found as well. A
    // normal file of that name is left alone, and creating the link then fails.
    if (std::filesystem::is_symlink(link, ec)) std::filesystem::remove(link, ec);
    std::filesystem::create_symlink(target, link, ec);
    if (ec) error = ec.message();
    return !ec;
}

}  // namespace

int main(int argc, char** argv) {
    // Looked for before parse(), so that help appears even when other options are wrong.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
            std::cout << kUsage << kFaultScriptHelp;
            return 0;
        }
    }
    Options o;
    if (!parse(argc, argv, o)) {
        std::cerr << kUsage << "nk-sim --help also explains the fault script.\n";
        // 2 stands for wrong options or a bad fault script, 1 for something that could not be
        // opened or created.
        return 2;
    }
    // The log from runtime 10; the transmitter's runtime goes on from its last frame.
    sim::LogMemory& log = o.state.logger.log;
    // With --function-data the fill makes events only, because the loop below appends the data
    // frames with the additional items.
    if (o.allForms)
        log.fillAllForms(o.logEvents, o.functionData ? 0 : o.logData, o.state.identity.deviceType);
    else
        log.fill(o.logEvents, o.functionData ? 0 : o.logData);
    for (int i = 0; o.functionData && i < o.logData; ++i) {
        // One frame a second from runtime 10: frame 5 has runtime 15, item 11 at 5.0 and item 116
        // at 0.5; the other three items are the same in each frame.
        const auto rt = static_cast<std::uint32_t>(10 + i);
        const std::pair<int, float> items[] = {
            {11, float(i)}, {116, 0.1f * float(i)}, {117, 1.0f}, {118, 2.0f}, {145, 3.0f}};
        log.appendData(sim::DataFrameBytes(rt, items), rt);
    }
    const platform::SystemClock clock;
    // One second after the last entry: with 3 events and 5 data frames from runtime 10 the last is
    // at 14 and this is 15.
    const auto runtimeNow = static_cast<std::uint32_t>(10 + std::max(o.logEvents, o.logData));
    // The runtime at which the clock stood at 0. The subtraction may wrap, which is harmless in
    // unsigned arithmetic: adding the clock's seconds again modulo 2^32 gives `runtimeNow`. For 15
    // at a clock of 1000 s it is 4294966311, and 1000 more is 15 again.
    log.bootRuntime = runtimeNow - static_cast<std::uint32_t>(clock.nowMs() / 1000);
    sim::Simulator simulator(o.state);
    // Set after --pacing has chosen its values, so an explicit delay wins over the pacing's own,
    // also when it is 0.
    if (o.turnaround >= 0) o.pacing.turnaroundMs = o.turnaround;
    simulator.setPacing(o.pacing);
    if (o.stmBoot) simulator.setStmBootMode(sim::StmBootMode::Always);

    if (!o.faultFile.empty()) {
        std::vector<sim::ScriptedFault> faults;
        std::string error;
        // Read before the terminal is opened, so a bad script ends the program without leaving a
        // link behind.
        if (!sim::ReadFaultScript(o.faultFile, faults, error)) {
            std::cerr << "nk-sim: " << error << "\n";
            return 2;
        }
        // Handed over in the order of the script's lines.
        for (auto& f : faults) simulator.inject(f.fault, f.trigger);
    }

    sim::PtyServer server(simulator);
    std::string error;
    // Must come before the link and the messages, which both need the slave's path.
    if (!server.open(error)) {
        std::cerr << "nk-sim: " << error << "\n";
        return 1;
    }
    if (!o.requestLog.empty() && !server.logRequestsTo(o.requestLog)) {
        std::cerr << "nk-sim: cannot write " << o.requestLog << "\n";
        return 1;
    }
    std::filesystem::path link;
    if (o.link) {
        // The default folder is only asked for when --data-folder is not given.
        const std::string folder =
            o.dataFolder.empty() ? platform::NkAppDataFolder().toStdString() : o.dataFolder;
        link = std::filesystem::path(folder) / "ports" / ("COM" + std::to_string(o.port));
        if (!makeLink(link, server.slavePath(), error)) {
            std::cerr << "nk-sim: cannot create " << link << ": " << error << "\n";
            return 1;
        }
    }

    const sim::Identity& id = simulator.state().identity;
    // Must stay the first output, as whoever starts the program reads the path from this line. The
    // link exists by now, so it can be used as soon as the line arrives.
    std::cout << server.slavePath() << "\n";
    if (o.stmBoot) std::cout << "nk-sim: STM32 boot loader, product id 0x0414\n";
    // printf and cout may be mixed here because the standard streams are synchronised by default;
    // switching that off could change the order of the lines.
    std::printf("nk-sim: %s transmitter, manufacturer code 0x%02X, device id %u, model \"%s\"\n",
                o.profileName.c_str(), id.manufacturer, id.deviceId, simulator.state().model.c_str());
    if (o.link)
        std::cout << "nk-sim: choose port " << o.port << " in the programs (" << link.string() << ")\n";
    // endl flushes the output. Into a pipe the lines could otherwise stay in the buffer for as
    // long as serve() runs, and the reader would wait for the path.
    std::cout << "nk-sim: serving until stopped (Ctrl+C)" << std::endl;

    // Zeroed, so SA_RESTART is not set: a signal interrupts a blocking read with EINTR instead of
    // letting it continue.
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // Ctrl+C and SIGTERM only set the flag, so control comes back here and the link can be removed
    // below.
    server.serve(stopRequested);

    // Remove the link only when it is still ours.
    std::error_code ec;
    // Another nk-sim with the same port number may have replaced the link meanwhile; it then
    // points to a different slave and must stay. The calls with `ec` do not throw when the link
    // has already gone.
    if (o.link && std::filesystem::is_symlink(link, ec) &&
        std::filesystem::read_symlink(link, ec) == server.slavePath())
        std::filesystem::remove(link, ec);
    return 0;
}
