/*
 * Tries a library in each given folder in turn, then by its bare name, and wraps the first handle
 * that opens in an object that closes it again. Failed attempts leave their reasons in two lists,
 * one for files that exist and one for the rest, from which the error text is built.
 * LibraryLoadErrorText loads nothing: it looks through the folders again to choose the wording.
 */
#include <dlfcn.h>
#include <QDir>
#include <QFile>

#include "platform/DynamicLibrary.h"

namespace platform {

namespace {

class DlopenLibrary : public DynamicLibrary {
  public:
    explicit DlopenLibrary(void* handle) : handle_(handle) {}
    // Addresses from resolve must not be used after this, as the library may be unloaded.
    ~DlopenLibrary() override { dlclose(handle_); }
    DlopenLibrary(const DlopenLibrary&) = delete;
    DlopenLibrary& operator=(const DlopenLibrary&) = delete;

    void* resolve(const char* symbol) override {
        dlerror();
        return dlsym(handle_, symbol);
    }

  private:
    void* handle_;
};

// Opens `path`; on failure appends the loader's reason to `errors`.
void* open(const QString& path, QStringList& errors) {
    // Clears an older message, so that the one read below belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes unresolved functions fail here instead of at their first call; RTLD_LOCAL
    // keeps the library's symbols out of later loads.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        errors << (why ? QString::fromLocal8Bit(why) : path + QStringLiteral(": cannot be loaded"));
    }
    return handle;
}

}  // namespace

std::unique_ptr<DynamicLibrary> DlopenLoader::load(const QString& fileName, const QStringList& folders,
                                                   QString& error) {
    error.clear();
    // A library that is there but does not load says more than one that is missing elsewhere.
    QStringList present;
    QStringList missing;
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        const QString path = QDir(folder).absoluteFilePath(fileName);
        const bool exists = QFile::exists(path);
        if (void* handle = open(path, exists ? present : missing))
            return std::make_unique<DlopenLibrary>(handle);
    }
    // Then the system's library path, by the bare name.
    if (!fileName.contains(QLatin1Char('/'))) {
        // With a slash dlopen would take the name as a path and search nowhere.
        if (void* handle = open(fileName, missing)) return std::make_unique<DlopenLibrary>(handle);
    }
    // If the first folder lacks the file and the second holds a broken one, only the second's
    // reason is reported.
    const QStringList& why = present.isEmpty() ? missing : present;
    // No reason at all means nothing was tried: no usable folder, and a name with a slash.
    error = why.isEmpty() ? fileName + QStringLiteral(": not found") : why.join(QStringLiteral("; "));
    return nullptr;
}

QString LibraryLoadErrorText(const QString& fileName, const QStringList& folders,
                             const QString& loaderError) {
    QStringList searched;
    for (const QString& folder : folders) {
        if (folder.isEmpty()) continue;
        if (QFile::exists(QDir(folder).absoluteFilePath(fileName)))
            return QStringLiteral("%1 in %2 cannot be loaded: %3")
                .arg(fileName, QDir::toNativeSeparators(folder), loaderError);
        searched << QDir::toNativeSeparators(folder);
    }
    searched << QStringLiteral("the system's library folders");
    return QStringLiteral("%1 not found in %2").arg(fileName, searched.join(QStringLiteral(" or ")));
}

}  // namespace platform
