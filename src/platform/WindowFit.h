#pragma once

#include <QSize>
#include <QStringList>

class QFont;
class QTableView;
class QWidget;

namespace platform {

// The windows' layouts come from Windows, where positions were twips (15 to the pixel) or dialog
// units, made for the 8-point Windows font. Here the texts are drawn with other fonts, so every
// window is fitted to the fonts it runs with when it is shown:
//
// 1. A window laid out in twips for the default font is stretched, once, by how much wider and
//    taller the font's dialog base units are than the 8-point Windows font's (6 x 13 pixels):
//    all positions and sizes alike, so columns stay aligned and value boxes keep their room.
//    A window that names its own font (Arial, whose metrics the installed Liberation fonts
//    repeat) and a layout made in dialog units of the running font keep their scale.
// 2. Every control that shows a text gets at least the room its text needs with its own font.
//    A control grows into the free space beside it (to the right, or to the left for
//    right-aligned text) and below it; where that is not enough, the room is inserted at its edge
//    across the whole container: what lies beyond moves, what spans the edge (a group's frame,
//    the container itself) grows with it.
//
// 3. A window far larger than its controls shrinks to them (keeping their margin all round); one
//    larger than the work area of its own screen (less its frame) scrolls, its menu bar and its
//    row of command buttons kept in view outside the scroll area (KeepOnScreen).
//
// The rule only touches controls placed by position; what a Qt layout places already keeps
// its minimum sizes.

// The dialog base units of a font by the Windows rule: the average width of the 52 letters,
// rounded, and the line height.
QSize DialogBaseUnits(const QFont& font);

enum class WindowUnits {
    // Positions and sizes in twips at 15 to the pixel, for the 8-point Windows font unless the
    // window names its own font.
    Twips,
    // Positions and sizes already in dialog units of the window's own font.
    DialogUnits,
};

// Fits `window` each time it is shown (step 1 only the first time). Cheap when nothing changed.
void FitOnShow(QWidget& window, WindowUnits units);

// Keeps room in `control` (a label, a button, a box) for each of `texts` besides its own: for
// what it shows later, a date or a status, which the fit at the show cannot see.
void ReserveText(QWidget& control, const QStringList& texts);

// Centres `window` on its screen when it is first shown, once fitted (after FitOnShow).
void CentreAtFirstShow(QWidget& window);

// Fits `window` at once: what FitOnShow does at each show.
void FitWindow(QWidget& window, WindowUnits units);

// Keeps a window within the work area of its screen: what it cannot show there it shows in a
// scroll area, so that every control can be reached; the menu bar stays above it and the row of
// command buttons (the last row of the window's layout, when it shows a push button) below it.
// FitWindow ends with it; a window whose content grows while it is shown (a view opened) calls it
// then. A window that fits again keeps its scroll area, without scroll bars.
void KeepOnScreen(QWidget& window);

// Lets the last column of `list` take the width its other columns leave, and more where a row in
// sight needs it for its text: the list then scrolls across only when a text is wider than the
// list. Kept so as rows come and go, the list scrolls or changes size.
void FitLastColumn(QTableView& list);

// Scrolls the window that shows `view` so that the view comes into sight: its top left, and as
// much of it as the window shows. For a view opened in a window that scrolls.
void BringIntoSight(QWidget& view);

}  // namespace platform
