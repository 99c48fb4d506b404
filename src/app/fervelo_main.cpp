#include <QApplication>

#include "logreader/FerveloContext.h"
#include "logreader/TFVLMainDialog.h"
#include "platform/Paths.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Fervelo");
    FerveloContext context(platform::Services::production(platform::FerveloAppDataFolder()));
    TFVLMainDialog main(context);
    main.show();
    return app.exec();
}
