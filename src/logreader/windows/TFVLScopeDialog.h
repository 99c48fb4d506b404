#pragma once

#include <QCursor>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "logreader/diagram/DiagramRules.h"

class FerveloContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class TFVLFocusCheckEdit;
class TFVLItemColorControl;
class TFVLMainDialog;
class TFVLEventsWindow;
class TFVLScopeWindow;
struct DiagramItemSettings;
struct LogDecodeState;

namespace scopecmd {
inline constexpr int kFitRange = 14800;
inline constexpr int kZoomRangeIn = 14801;
inline constexpr int kZoomRangeOut = 14802;
inline constexpr int kMoveDiagramDown = 14803;
inline constexpr int kMoveDiagramUp = 14804;
inline constexpr int kStackAll = 14805;
inline constexpr int kSaveRange = 14806;
inline constexpr int kSaveAllRanges = 14807;
inline constexpr int kChangeColor = 14811;
inline constexpr int kFirstHideShow = 14900;  // entry k is kFirstHideShow + k
}  // namespace scopecmd

// The second page of Fervelo: the logged items as rows beside the diagram (check box, value at
// the cursor, range, colour), the event categories, the time scale and the vertical zoom, and a
// menu per row that fits, zooms, moves, stacks and saves the item ranges. The ranges and colours
// are the settings' own; the items, categories and records are the log page's.
class TFVLScopeDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClockMs = 500;

    TFVLScopeDialog(TFVLMainDialog& main, FerveloContext& context);
    ~TFVLScopeDialog() override;

    // Fills the lists and captions, empties the rows, refreshes and starts the clock.
    void SetupWindow();

    void RefreshDiagramPage();
    void FitTimeScale();
    void ItemCheckClicked(int row);
    void EventCategoryCheckClicked(int category);
    void ShowRowMenu(int row);
    void RowMenuCommand(int command);
    void HideShowItem(int k);
    void FitItemRange(int row, float bottom, float top);
    void NextRangeBox();
    void ChangeRowColor();
    void ClockTick();
    void ShowAllEventCategories();
    void ShowPresentEventCategories();

    int RowToItem(int row) const;
    int ItemToRow(int item) const;
    QString ItemLabel(int item) const;
    void AssignRowColors();

    // The colour chooser: the starting colour in, the chosen one out (none when cancelled).
    std::function<std::optional<std::uint32_t>(std::uint32_t)> ChooseItemColor;
    // Unit codes of the primary and secondary variable from the last command-3 answer (0 none).
    std::function<std::pair<int, int>()> UnitCodes;
    // The cursor read-outs: runtime, date, the rows' values and the events at the cursor.
    void UpdateCursorReadouts();
    void ShowCursorValues(std::int64_t t);
    void CollectCursorEvents(std::int64_t t);
    // Puts the cursor on a record the user picked in the log page's list (-1: nothing).
    void PlaceCursorAtRecord(int record);
    // The first record at or after the cursor; -1 without a cursor or such a record.
    int RecordAtCursor() const;
    // Redraws the diagram from the records as they are now and reads the cursor out again.
    void RefreshDiagram();

    TFVLMainDialog& Main() const { return main_; }
    FerveloContext& Context() const { return ctx_; }

    TFVLScopeWindow* ScopeWindow = nullptr;
    TFVLEventsWindow* EventsWindow = nullptr;
    QCursor DragSavedCursor;

    DiagramState View;
    std::array<std::uint32_t, kDiagramRows> RowColors{};
    std::uint32_t ShownEventCategories = 0;
    int PopupRow = 0;
    std::vector<int> HideShowItems;
    QString CursorRuntimeText;
    QString CursorDateText;
    QString CursorEventsText;

    // Controls, named by their ids.
    QLineEdit* DrawingPlace = nullptr;  // 13001
    QLineEdit* StripPlace = nullptr;    // 13011
    QLabel* TopPercent = nullptr;       // 13002
    QLabel* BottomPercent = nullptr;    // 13003
    QLabel* LeftRuntime = nullptr;      // 13004
    QLabel* LeftDate = nullptr;         // 13005
    QLabel* RightRuntime = nullptr;     // 13006
    QLabel* RightDate = nullptr;        // 13007
    QComboBox* TimeScaleList = nullptr; // 13008
    QPushButton* FitButton = nullptr;   // 13009
    QComboBox* ZoomList = nullptr;      // 13010
    QPlainTextEdit* EventsBox = nullptr;  // 13012
    QLineEdit* CursorRuntimeBox = nullptr;  // 13013
    QLineEdit* CursorDateBox = nullptr;     // 13014
    QLabel* PcClock = nullptr;              // 13015
    QCheckBox* TrackBox = nullptr;          // 13016
    QPushButton* OnlineButton = nullptr;    // 13017
    std::array<QCheckBox*, kDiagramRows + 1> ItemBox{};               // 13100 + r
    std::array<TFVLFocusCheckEdit*, kDiagramRows + 1> ValueBox{};     // 13200 + r
    std::array<TFVLFocusCheckEdit*, kDiagramRows + 1> LowBox{};       // 13300 + r
    std::array<TFVLFocusCheckEdit*, kDiagramRows + 1> HighBox{};      // 13400 + r
    std::array<TFVLItemColorControl*, kDiagramRows> ColorButton{};    // 14600 + r
    std::array<QCheckBox*, 11> CategoryBox{};                         // 13500 + n
    std::array<TFVLItemColorControl*, 11> CategoryMark{};             // 14700 + n

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The page comes up to date whenever it is shown.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    LogDecodeState& Decode() const;
    DiagramItemSettings& Items() const;
    void SaveSettings();
    void RangesChanged();
    QString EdgeDate(std::int64_t timeKey) const;
    // The rows' columns from the widest label and the widest texts their boxes show.
    void LayOutRows();

    TFVLMainDialog& main_;
    FerveloContext& ctx_;
    QTimer* clock_ = nullptr;
    bool setUp_ = false;
    std::uint64_t readoutRows_ = 0;  // the rows' generation the cursor read-outs come from
};
