/*
 * Starts Fervelo: the fonts' configuration is read on the side while the application object is
 * built, then the context is created, given the remaining arguments and run.
 */
#include <QApplication>
#include <QMessageBox>
#include <new>
#include <optional>

#include "app/FontConfigAside.h"
#include "logreader/program/FerveloContext.h"
#include "logreader/program/FerveloServices.h"
#include "logreader/windows/TFVLApp.h"
#include "platform/Application.h"

int main(int argc, char** argv) {
    FontConfigAside fonts;
    platform::Application app(argc, argv);  // takes Qt's own options out of argv first
    fonts.wait();
    QApplication::setApplicationName(QStringLiteral("Fervelo"));
    // Empty at first, so that construction can fail inside the try while the context still lives
    // on after it.
    std::optional<FerveloContext> context;
    try {
        context.emplace(FerveloProductionServices());
    } catch (const std::bad_alloc&) {
        QMessageBox::critical(nullptr, "Error", "Not enough memory for the log store. Fervelo cannot start.");
        return 1;
    }
    context->startArguments = StartArguments::FromArgv(argc, argv);
    TFVLApp fervelo(*context);
    return fervelo.Run();
}
