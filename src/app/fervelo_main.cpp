#include <QApplication>

#include "logreader/FerveloContext.h"
#include "logreader/FerveloServices.h"
#include "logreader/TFVLApp.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);  // takes Qt's own options out of argv first
    QApplication::setApplicationName(QStringLiteral("Fervelo"));
    FerveloContext context(FerveloProductionServices());
    context.startArguments = StartArguments::FromArgv(argc, argv);
    TFVLApp fervelo(context);
    return fervelo.Run();
}
