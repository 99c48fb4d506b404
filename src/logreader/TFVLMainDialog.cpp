/*
 * Names the main window, gives it a starting size and keeps the shared context.
 */
#include "logreader/TFVLMainDialog.h"

#include "logreader/FerveloContext.h"

TFVLMainDialog::TFVLMainDialog(FerveloContext& context, QWidget* parent) : QWidget(parent), ctx_(context) {
    setObjectName("TFVLMainDialog");
    setWindowTitle("Fervelo");
    resize(800, 600);
}
