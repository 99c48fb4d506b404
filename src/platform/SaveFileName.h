#pragma once

#include <QFileDialog>
#include <QString>

namespace platform {

// The extension that a save dialog's filter (one filter in Qt's form, "Save Config: (*.cfg)")
// gives a typed name: that of its first pattern which names one ("*.qzf *.QZF" gives "qzf"),
// without the dot; empty when none does ("All files (*)").
QString FilterExtension(const QString& filter);

// The first filter of a dialog's filter list ("A (*.a);;B (*.b)" gives "A (*.a)").
QString FirstFilter(const QString& filters);

// A path chosen in a save dialog whose file name does not end with an extension of `filter`
// (case ignored) gets the filter's first, as the Windows dialogs did, so that the file is found
// again by the Open dialog's filter: "line 2.5m" becomes "line 2.5m.cfg". An empty name, a name
// that already ends so, and a filter that names no extension leave the path as it is.
QString WithFilterExtension(const QString& path, const QString& filter);

// The programs' save dialog: a typed name gets its extension (WithFilterExtension) before the
// dialog asks whether to replace a file, so that it asks about the file that is written.
class SaveFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override;
};

}  // namespace platform
