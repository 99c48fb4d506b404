// A stand-in for the maker's flash-programming library, for tests only. It keeps a simulated
// device's flash, programs it from the Intel HEX file it is given, and logs each call with its
// arguments. Everything lives in the folder the library was loaded from:
//   fma-control.txt  what to do, one key=value a line:
//                    fail=<Connect|Erase|BlankCheck|Program|Disconnect|Version>  that call fails
//                    code=<n>      the failing call's result code (default 5)
//                    notblank=1    the blank check finds data even after an erase
//                    port=<n>      the boot loader answers on that port only
//                    slow_ms=<n>   programming takes that long
//   fma-calls.txt    one line per call
//   fma-flash.bin    the flash from address 0 up to the last programmed byte, after programming
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Result {
    std::int32_t code;
    std::uint8_t reserved[60];
    char text[400];
};
static_assert(sizeof(Result) == 464);

struct Connection {
    std::int16_t item[2];
};

constexpr std::size_t kFlashSize = 512 * 1024;

Result result;
bool connected = false;
std::vector<std::uint8_t> flash(kFlashSize, 0x5A);  // the old firmware
std::size_t programmedEnd = 0;

std::string Folder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&Folder), &info) || !info.dli_fname) return ".";
    std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::map<std::string, std::string> Control() {
    std::map<std::string, std::string> control;
    std::ifstream in(Folder() + "/fma-control.txt");
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos) control[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return control;
}

int ControlNumber(const std::string& key, int otherwise) {
    const auto control = Control();
    const auto it = control.find(key);
    return it == control.end() ? otherwise : std::stoi(it->second);
}

void Log(const std::string& line) {
    std::ofstream(Folder() + "/fma-calls.txt", std::ios::app) << line << "\n";
}

const Result* Answer(std::int32_t code, const std::string& text) {
    std::memset(&result, 0, sizeof result);
    result.code = code;
    std::snprintf(result.text, sizeof result.text, "%s", text.c_str());
    return &result;
}

// The failure the control file asks of `call`, or null.
const Result* Failure(const char* call) {
    if (Control()["fail"] != call) return nullptr;
    return Answer(ControlNumber("code", 5), std::string(call) + " failed");
}

int Hex(const std::string& s, std::size_t at, std::size_t n) {
    return std::stoi(s.substr(at, n), nullptr, 16);
}

// Writes the HEX file's data into the flash; false with `why` when it cannot.
bool Program(const char* name, std::string& why) {
    std::ifstream in(name);
    if (!in) {
        why = std::string("cannot open ") + name;
        return false;
    }
    std::uint32_t base = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() < 11 || line[0] != ':') continue;
        const int length = Hex(line, 1, 2);
        const std::uint32_t address = std::uint32_t(Hex(line, 3, 4));
        const int type = Hex(line, 7, 2);
        if (type == 1) break;
        if (type == 4) base = std::uint32_t(Hex(line, 9, 4)) << 16;
        if (type == 2) base = std::uint32_t(Hex(line, 9, 4)) << 4;
        if (type != 0) continue;
        for (int i = 0; i < length; ++i) {
            const std::size_t at = base + address + std::size_t(i);
            if (at >= kFlashSize) {
                why = "address out of range";
                return false;
            }
            flash[at] = std::uint8_t(Hex(line, 9 + 2 * std::size_t(i), 2));
            programmedEnd = std::max(programmedEnd, at + 1);
        }
    }
    std::ofstream(Folder() + "/fma-flash.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(flash.data()), std::streamsize(programmedEnd));
    return true;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) const void* TervikFMAVersion() {
    Log("Version");
    if (const Result* f = Failure("Version")) return f;
    return Answer(1, "TervikFMA stand-in 1.0");
}

__attribute__((visibility("default"))) const void* TervikFMAConnect(
    double crystal, std::int32_t port, std::int32_t baud, std::int32_t a, std::int32_t b, std::int32_t c,
    std::int32_t d, std::int32_t e, std::int32_t f, std::int32_t g, std::uint8_t h, std::int32_t highBaud,
    Connection* connection) {
    std::ostringstream line;
    line << "Connect " << crystal << ' ' << port << ' ' << baud << ' ' << a << ' ' << b << ' ' << c << ' '
         << d << ' ' << e << ' ' << f << ' ' << g << ' ' << int(h) << ' ' << highBaud << " record "
         << connection->item[0] << ',' << connection->item[1];
    Log(line.str());
    // Leaves something in the record, so that a caller that does not clear it shows.
    connection->item[0] = connection->item[1] = 7;
    const int only = ControlNumber("port", 0);
    if (only != 0 && port != only) return Answer(0, "No boot loader on COM" + std::to_string(port));
    if (const Result* fail = Failure("Connect")) return fail;
    connected = true;
    return Answer(1, "Connected");
}

__attribute__((visibility("default"))) const void* TervikFMADisconnect() {
    Log("Disconnect");
    if (const Result* f = Failure("Disconnect")) return f;
    const bool was = connected;
    connected = false;
    return Answer(1, was ? "Disconnected" : "Not connected");
}

__attribute__((visibility("default"))) const void* TervikFMAErase(std::int32_t mode, std::int32_t a,
                                                                  std::int32_t b, std::int32_t c,
                                                                  std::int32_t d, std::uint8_t* fileName) {
    std::ostringstream line;
    line << "Erase " << mode << ' ' << a << ' ' << b << ' ' << c << ' ' << d << " name "
         << reinterpret_cast<const char*>(fileName);
    Log(line.str());
    if (const Result* f = Failure("Erase")) return f;
    if (!connected) return Answer(0, "Not connected");
    std::fill(flash.begin(), flash.end(), 0xFF);
    return Answer(1, "Erased");
}

__attribute__((visibility("default"))) const void* TervikFMABlankCheck(std::int32_t first,
                                                                       std::int32_t last) {
    Log("BlankCheck " + std::to_string(first) + ' ' + std::to_string(last));
    if (const Result* f = Failure("BlankCheck")) return f;
    if (!connected) return Answer(0, "Not connected");
    const bool blank = ControlNumber("notblank", 0) == 0 &&
                       std::all_of(flash.begin(), flash.end(), [](std::uint8_t v) { return v == 0xFF; });
    return blank ? Answer(2, "Blank") : Answer(1, "Not blank");
}

__attribute__((visibility("default"))) const void* TervikFMAProgram(
    std::uint8_t* fileName, std::int32_t a, std::int32_t b, std::uint8_t c, std::int32_t d, std::int32_t e,
    std::int32_t f, std::int32_t g, std::int32_t h, std::int32_t i, std::int32_t progress, std::int32_t j) {
    const char* name = reinterpret_cast<const char*>(fileName);
    std::ostringstream line;
    line << "Program " << name << " args " << a << ' ' << b << ' ' << int(c) << ' ' << d << ' ' << e << ' '
         << f << ' ' << g << ' ' << h << ' ' << i << ' ' << progress << ' ' << j;
    Log(line.str());
    if (const int ms = ControlNumber("slow_ms", 0))
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (const Result* fail = Failure("Program")) return fail;
    if (!connected) return Answer(0, "Not connected");
    std::string why;
    if (!Program(name, why)) return Answer(3, why);
    return Answer(1, "Programmed");
}

}  // extern "C"
