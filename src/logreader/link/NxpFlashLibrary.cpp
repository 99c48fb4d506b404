/*
 * Wraps the vendor library's C functions as methods that return a code and a Qt string.
 * LoadFlashLibrary has to return Ok before any of the flash steps is called, because they go
 * through the function table without checking it. Each step that reports a result passes the
 * library's record through Take, which copies it, so callers never hold the library's memory.
 */
#include "logreader/link/NxpFlashLibrary.h"

#include <QFile>
#include <cstring>

#include "platform/Ansi.h"
#include "platform/DynamicLibrary.h"

namespace {

// The library's result record: a code at offset 0 and a text from offset 64; nothing else of it
// is read.
struct FlashResult {
    // The 4 bytes of the code and the 60 unused ones put the text at offset 64, which the
    // assertion below holds fixed.
    std::int32_t Code;
    std::uint8_t Unused[60];
    char Text[256];
};
static_assert(offsetof(FlashResult, Text) == 64);

using VersionFn = const FlashResult* (*)();
using ConnectFn = const FlashResult* (*)(double crystalMHz, int port, int baud, int, int, int, int, int, int,
                                         int, int, int, std::int32_t* handles);
using DisconnectFn = const FlashResult* (*)();
using EraseFn = const FlashResult* (*)(int, int, int, int, int, const char*);
using BlankCheckFn = const FlashResult* (*)(int first, int last);
using ProgramFn = const FlashResult* (*)(const char* path, int, int, int, int, int, int, int, int, int,
                                         NxpFlashLibrary::Progress, int);

// The length is bounded because a text that fills all 256 bytes may have no terminator. A missing
// record gives code 0, which none of the steps uses for success.
NxpFlashLibrary::Result Take(const FlashResult* r) {
    if (!r) return {};  // no record: a failure without text
    return {r->Code, platform::AnsiToUnicode(std::string_view(r->Text, strnlen(r->Text, sizeof r->Text)))};
}

}  // namespace

// These pointers lead into the loaded library and are valid only while it stays loaded. The table
// is declared after the library in the class, so it is destroyed first.
struct NxpFlashLibrary::Functions {
    VersionFn version = nullptr;
    ConnectFn connect = nullptr;
    DisconnectFn disconnect = nullptr;
    EraseFn erase = nullptr;
    ProgramFn program = nullptr;
    BlankCheckFn blankCheck = nullptr;
};

// Constructor and destructor are defined here because the owned types are incomplete in the
// header, and a unique_ptr needs the complete type to delete its object.
NxpFlashLibrary::NxpFlashLibrary() = default;
NxpFlashLibrary::~NxpFlashLibrary() = default;

NxpFlashLibrary::LoadResult NxpFlashLibrary::LoadFlashLibrary(platform::LibraryLoader& loader,
                                                              const QString& programFolder) {
    if (library_) return LoadResult::Ok;
    QString error;
    const QString name = QString::fromLatin1(kFileName);
    auto library = loader.load(name, {programFolder}, error);
    if (!library) {
        loadError_ = platform::LibraryLoadErrorText(name, {programFolder}, error);
        return LoadResult::NotFound;
    }
    // The members are set only after all six functions are found. A failed attempt therefore
    // leaves Loaded() false, and the next call starts afresh.
    auto f = std::make_unique<Functions>();
    f->version = reinterpret_cast<VersionFn>(library->resolve("_fm_version"));
    f->connect = reinterpret_cast<ConnectFn>(library->resolve("_fm_connect"));
    f->disconnect = reinterpret_cast<DisconnectFn>(library->resolve("_fm_disconnect"));
    f->erase = reinterpret_cast<EraseFn>(library->resolve("_fm_erase"));
    f->program = reinterpret_cast<ProgramFn>(library->resolve("_fm_program"));
    f->blankCheck = reinterpret_cast<BlankCheckFn>(library->resolve("_fm_blank_check"));
    if (!f->version || !f->connect || !f->disconnect || !f->erase || !f->program || !f->blankCheck)
        return LoadResult::Invalid;  // the library is unloaded as `library` goes
    library_ = std::move(library);
    functions_ = std::move(f);
    return LoadResult::Ok;
}

NxpFlashLibrary::Result NxpFlashLibrary::Connect(int port) {
    // The array lives only for this call, and what the library writes there is not used.
    std::int32_t handles[2] = {0, 0};
    return Take(functions_->connect(3.6864, port, 57600, 1024, 0, 0, 0, 1, 200, 200, 0, 115200, handles));
}

NxpFlashLibrary::Result NxpFlashLibrary::Erase() {
    return Take(functions_->erase(-3, 0, 0, 0, 0, ""));
}

NxpFlashLibrary::Result NxpFlashLibrary::BlankCheck() {
    return Take(functions_->blankCheck(0, 4095));
}

NxpFlashLibrary::Result NxpFlashLibrary::Program(const QString& path, Progress progress) {
    // The encoded path is kept in a local so that the pointer stays valid while the library
    // programs the device.
    const QByteArray name = QFile::encodeName(path);
    return Take(functions_->program(name.constData(), 0, 0, 0, 0, 0, 0, 0, 0, 0, progress, 0));
}

void NxpFlashLibrary::Disconnect() {
    functions_->disconnect();
}
