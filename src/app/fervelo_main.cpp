#include <QApplication>
#include <QMessageBox>
#include <new>
#include <optional>

#include "logreader/FerveloContext.h"
#include "logreader/TFVLMainDialog.h"
#include "platform/Paths.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Fervelo");
    std::optional<FerveloContext> context;
    try {
        context.emplace(platform::Services::production(platform::FerveloAppDataFolder()));
    } catch (const std::bad_alloc&) {
        QMessageBox::critical(nullptr, "Error", "Not enough memory for the log store. Fervelo cannot start.");
        return 1;
    }
    TFVLMainDialog main(*context);
    main.show();
    return app.exec();
}
