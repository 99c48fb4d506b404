#pragma once

#include <QString>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace testkit {

// What a user sees wrong in a shown window, one line each: a visible label, button, check box,
// option button, group title or read-only box whose text does not fit the room the control
// gives it (inside its frame, clipped by its parents), with the text's width and the room's;
// and two visible controls side by side in one parent that overlap by more than a shared border
// line (two pixels). A control laid wholly outside the window is not seen. A control that lies wholly
// inside an empty frame or container is not an overlap; `stacked` names the pairs of controls
// (objectNames, either order) that the window lays over each other on purpose. A frame that holds
// controls of its own overlaps whatever lies over it or under it (stacked frames, a frame over a
// control: one's contents show through the other), unless the upper one is filled.
std::vector<std::string> CutTexts(const QWidget& window);
std::vector<std::string> Overlaps(const QWidget& window,
                                  const std::set<std::pair<QString, QString>>& stacked = {});

// A window larger than its screen's work area (less a 30-px title bar and 4-px borders), and a
// control that its scroll area's content does not hold whole, so that the scroll bars do not
// reach it. Controls inside a scroll area are checked where its scroll bars bring them into view.
std::vector<std::string> OutOfReach(const QWidget& window);

// A drawn line that runs through what a user reads: a line a drawing reports (its border, grid
// lines, time lines, guides: platform::DrawnMarks) or the frame of a group box, through a label's,
// check box's or group's text, a button, a box, a list, another drawing or a text a drawing draws.
// A line may touch what it borders by a pixel; a control laid over a drawing hides the drawing's
// lines beneath it.
std::vector<std::string> CrossedTexts(const QWidget& window);

// An axis label (platform::DrawnMarks) whose middle stands more than a pixel off the grid line it
// names, or that is not seen whole.
std::vector<std::string> AxisLabelsOffTheirLines(const QWidget& window);

// The controls that set no font of their own yet draw with another font than their parent's (a
// style sheet on a window or a frame can keep its controls from inheriting the window's font).
std::vector<std::string> LostFonts(const QWidget& window);

// The window's command row out of view: the push buttons of its lowest row (below what it scrolls,
// when it scrolls) not wholly in view as the window shows now, unscrolled.
std::vector<std::string> CommandRowOutOfView(const QWidget& window);

// A scroll bar where the content fits: a window that scrolls down while its screen has room for
// more of it, or across while its content is no wider than its screen shows; a list that scrolls
// across while its headings and the rows in sight take no more than its width.
std::vector<std::string> NeedlessScrollBars(const QWidget& window);

// Two texts that touch, and so read as one: labels, buttons, check boxes side by side with less
// than two pixels between them; above each other, a text of several lines with less than three,
// two buttons with less than two, or two texts that run into each other.
std::vector<std::string> TouchingTexts(const QWidget& window);

// What the drawings and the window's fit on its screen get wrong: CrossedTexts,
// AxisLabelsOffTheirLines, CommandRowOutOfView, NeedlessScrollBars and TouchingTexts together.
std::vector<std::string> LayoutFaults(const QWidget& window);

// With the environment variable WINDOW_SHOTS naming a folder, writes the window as drawn to
// <folder>/<name>.png, so that a person can look at every window at once.
void SaveShot(QWidget& window, const QString& name);

}  // namespace testkit
