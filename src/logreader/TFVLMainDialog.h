/*
 * Declares the main window widget, which holds the context by reference and must not outlive it.
 */
#pragma once

#include <QWidget>

class FerveloContext;

// Fervelo's main window.
class TFVLMainDialog : public QWidget {
    Q_OBJECT
public:
    explicit TFVLMainDialog(FerveloContext& context, QWidget* parent = nullptr);

private:
    FerveloContext& ctx_;
};
