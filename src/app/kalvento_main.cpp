#include <QApplication>

#include "app/FontConfigAside.h"
#include "app/UiFormRegistry.h"
#include "platform/Application.h"
#include "platform/Paths.h"
#include "program/ProgramContext.h"

int main(int argc, char** argv) {
    FontConfigAside fonts;
    platform::Application app(argc, argv);
    QApplication::setApplicationName("Kalvento");
    // The settings window closes the start window and loads a new one: the program ends
    // only through its exit routine.
    QApplication::setQuitOnLastWindowClosed(false);

    // The program's files and language texts are read while the fonts' configuration still is.
    ProgramContext context(platform::Services::production(platform::NkAppDataFolder()));
    RegisterKalventoForms(context);
    fonts.wait();
    context.windows().show("frmAlku");
    return app.exec();
}
