// A stand-in for the NXP flash library, for tests only: it logs each call with its arguments and
// fails the step it is told to. It is built into a test-only folder and copied into a test's own
// program folder, never beside the real programs. Its files live in the folder it was loaded from:
//   flashmagic-fail.txt   the step that fails (connect, erase, blank_check, program); it answers
//                         with code 0 and the text "<step> refused by the stand-in", or with no
//                         text when the step is followed by the word "quiet"
//   flashmagic-calls.txt  one line a call
// Built with FLASHMAGIC_WITHOUT_BLANK_CHECK it lacks _fm_blank_check, as a damaged library would.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Result {
    std::int32_t code;
    std::uint8_t unused[60];
    char text[256];
};
Result result;

std::string Folder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&Folder), &info) || !info.dli_fname) return ".";
    const std::string path = info.dli_fname;
    return path.substr(0, path.rfind('/'));
}

void Log(const std::string& line) {
    std::ofstream(Folder() + "/flashmagic-calls.txt", std::ios::app) << line << "\n";
}

const Result* Answer(const char* step, std::int32_t success) {
    std::string failing, how;
    std::ifstream(Folder() + "/flashmagic-fail.txt") >> failing >> how;
    std::memset(&result, 0, sizeof result);
    const bool fail = failing == step;
    result.code = fail ? 0 : success;
    if (!fail || how != "quiet")
        std::snprintf(result.text, sizeof result.text, "%s %s", step,
                      fail ? "refused by the stand-in" : "done");
    return &result;
}

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT const Result* _fm_version() {
    Log("version");
    return Answer("version", 1);
}

EXPORT const Result* _fm_connect(double crystal, int port, int baud, int a, int b, int c, int d, int e, int f,
                                 int g, int h, int highBaud, std::int32_t* handles) {
    std::ostringstream line;
    line << "connect " << crystal << ' ' << port << ' ' << baud << ' ' << a << ' ' << b << ' ' << c << ' '
         << d << ' ' << e << ' ' << f << ' ' << g << ' ' << h << ' ' << highBaud << " handles " << handles[0]
         << ',' << handles[1];
    Log(line.str());
    return Answer("connect", 1);
}

EXPORT const Result* _fm_disconnect() {
    Log("disconnect");
    return Answer("disconnect", 1);
}

EXPORT const Result* _fm_erase(int mode, int a, int b, int c, int d, const char* text) {
    std::ostringstream line;
    line << "erase " << mode << ' ' << a << ' ' << b << ' ' << c << ' ' << d << " '" << text << "'";
    Log(line.str());
    return Answer("erase", 1);
}

#ifndef FLASHMAGIC_WITHOUT_BLANK_CHECK
EXPORT const Result* _fm_blank_check(int first, int last) {
    Log("blank_check " + std::to_string(first) + ' ' + std::to_string(last));
    return Answer("blank_check", 2);
}
#endif

EXPORT const Result* _fm_program(const char* path, int a, int b, int c, int d, int e, int f, int g, int h,
                                 int i, int (*progress)(int, int, int), int j) {
    std::ostringstream line;
    line << "program " << path << ' ' << a << b << c << d << e << f << g << h << i << ' '
         << (progress ? "progress" : "none") << ' ' << j;
    Log(line.str());
    // Three quarters left after the first step.
    if (progress) progress(0, 1000, 0);
    if (progress) progress(1, 750, 0);
    return Answer("program", 1);
}
