#pragma once

#include <QString>

namespace platform {

// The extension that a save dialog's filter (one filter in Qt's form, "Save Config: (*.cfg)")
// gives a typed name: that of its first pattern which names one ("*.qzf *.QZF" gives "qzf"),
// without the dot; empty when none does ("All files (*)").
QString FilterExtension(const QString& filter);

// The first filter of a dialog's filter list ("A (*.a);;B (*.b)" gives "A (*.a)").
QString FirstFilter(const QString& filters);

// A path chosen in a save dialog whose file name has no extension gets `filter`'s, as the
// Windows dialogs did, so that the file is found again by the Open dialog's filter. An empty
// name and a name with an extension of its own stay as they are.
QString WithFilterExtension(const QString& path, const QString& filter);

}  // namespace platform
