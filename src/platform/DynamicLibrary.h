#pragma once

#include <QString>
#include <QStringList>
#include <memory>

namespace platform {

// A shared library loaded at run time (the flash-programming libraries).
class DynamicLibrary {
public:
    virtual ~DynamicLibrary() = default;
    // The address of an exported function, or null when the library has none of that name.
    virtual void* resolve(const char* symbol) = 0;
};

class LibraryLoader {
public:
    virtual ~LibraryLoader() = default;
    // Looks for `fileName` in each folder of `folders` in turn, then on the system's library
    // path. Null when it cannot be loaded; `error` then says why.
    virtual std::unique_ptr<DynamicLibrary> load(const QString& fileName, const QStringList& folders,
                                                 QString& error) = 0;
};

// Why `fileName` could not be loaded, for a message that names the file and where it was looked
// for: "<file> not found in <folders> or the system's library folders", or, when one of the
// folders holds it, "<file> in <folder> cannot be loaded: <loaderError>".
QString LibraryLoadErrorText(const QString& fileName, const QStringList& folders, const QString& loaderError);

class DlopenLoader : public LibraryLoader {
public:
    std::unique_ptr<DynamicLibrary> load(const QString& fileName, const QStringList& folders,
                                         QString& error) override;
};

}  // namespace platform
