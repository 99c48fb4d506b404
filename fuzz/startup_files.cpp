// The files of the data folder read at start: setup.stp (port and language) and NK_defdir.txt
// (the last folders of the file dialogs), each given the same bytes.

#include "FuzzSupport.h"
#include "program/ProgramState.h"
#include "program/StartupFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString folder = fuzz::ScratchFolder();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    fuzz::WriteFile(SetupStpPath(folder), bytes);
    fuzz::WriteFile(DefaultDirsPath(folder), bytes);
    ReadSetupStp(folder);
    AppPaths paths;
    ReadDefaultDirs(folder, paths);
    return 0;
}
