#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class DynamicLibrary;
class LibraryLoader;
}  // namespace platform

// The NXP flash-programming library (libFlashMagicARM.so), an outside vendor's, loaded at the
// first NXP update from the program folder, then the system's library path (never the current
// folder), and kept loaded for the rest of the run.
class NxpFlashLibrary {
public:
    static constexpr const char* kFileName = "libFlashMagicARM.so";

    enum class LoadResult { Ok, NotFound, Invalid };
    // The progress callback the program step calls: kind, amount left, extra.
    using Progress = int (*)(int kind, int amount, int extra);

    // What a call returned: the record's code, and its text (at most 256 characters).
    struct Result {
        std::int32_t Code = 0;
        QString Text;
    };

    NxpFlashLibrary();
    ~NxpFlashLibrary();
    NxpFlashLibrary(const NxpFlashLibrary&) = delete;
    NxpFlashLibrary& operator=(const NxpFlashLibrary&) = delete;

    // Success at once when loaded; otherwise loads the library and fetches its six functions.
    // A library that lacks one is unloaded and forgotten ("invalid"), so the next call tries again.
    LoadResult LoadFlashLibrary(platform::LibraryLoader& loader, const QString& programFolder);
    bool Loaded() const { return library_ != nullptr; }
    // After NotFound: the file and the folders it was looked for in, or why the one found did not load.
    const QString& LoadErrorText() const { return loadError_; }

    Result Connect(int port);                                // done: code 1
    Result Erase();                                          // done: code 1
    Result BlankCheck();                                     // blank: code 2
    Result Program(const QString& path, Progress progress);  // done: code 1
    void Disconnect();

private:
    struct Functions;
    std::unique_ptr<platform::DynamicLibrary> library_;
    std::unique_ptr<Functions> functions_;
    QString loadError_;
};
