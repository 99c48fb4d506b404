#include <QApplication>

#include "common/ProgramContext.h"
#include "platform/Paths.h"
#include "shell/UiFormRegistry.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kalvento");
    // The settings window closes the start window and loads a new one: the program ends
    // only through its exit routine.
    QApplication::setQuitOnLastWindowClosed(false);

    ProgramContext context(platform::Services::production(platform::NkAppDataFolder()));
    RegisterKalventoForms(context);
    platform::Form* start = context.windows().show("frmAlku");
    // Until the start window has its own exit, closing it ends the program.
    QObject::connect(start, &QObject::destroyed, [] { platform::ExitProgram(); });
    return app.exec();
}
