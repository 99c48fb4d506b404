#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

#include "logreader/device/LoggingConfig.h"

class FerveloContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TFVLConfigGroup;
class TFVLItemColorControl;
class TFVLLogDialog;
class TFVLMainDialog;
namespace platform {
struct Services;
}

// The colour chooser of the item colours (also the diagram page's): the colour dialog starting
// on `colour`, with the program's 16 custom colours. True, with `colour` changed, on OK.
bool ChooseItemColor(platform::Services& services, std::uint32_t& colour);
// The custom colours as the chooser keeps them for the run (0x00BBGGRR).
std::array<std::uint32_t, 16>& ItemCustomColors();

// "Details": the logging configuration item by item. The storage mode, the interval of each rate
// class, and for each of 112 rows whether its item is logged and in which class, within the
// device's limits. Every change goes at once into the configuration the log page writes (there
// is no undo) and marks it modified; the item colours are saved at once. Modal, no buttons: the
// close box, Escape or Enter close it.
class TFVLItemsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kColumns = 4;
    static constexpr int kLines = 28;
    enum IntervalListKind { Slow = 0, Medium = 1, Fast = 2 };

    TFVLItemsDialog(TFVLConfigGroup& group, TFVLLogDialog& page, TFVLMainDialog& main, FerveloContext& context);
    // Made, shown window-modal over the main dialog, and deleted when closed.
    static TFVLItemsDialog* Open(TFVLConfigGroup& group, TFVLLogDialog& page, TFVLMainDialog& main,
                                 FerveloContext& context);

    void RefreshItems();
    void OnModeSelect(int position);
    void OnIntervalSelect(int list, int position);
    void OnRowCheck(int row);
    void OnRowRate(int row, int rateClass);
    void OnRowColor(int row);

    // Controls, named by their ids.
    QComboBox* ModeList = nullptr;          // 14010
    QComboBox* TriggerSignalList = nullptr;  // 14011
    QRadioButton* TriggerHigh = nullptr;     // 14012
    QRadioButton* TriggerLow = nullptr;      // 14013
    QLineEdit* TriggerLimit = nullptr;       // 14014
    std::array<QComboBox*, 3> IntervalList{};  // 14020 Slow, 14021 Medium, 14022 Fast
    QLineEdit* EstimateEdit = nullptr;        // 14030
    std::array<TFVLItemColorControl*, kItemRows> RowColor{};  // 16000 + r
    std::array<QCheckBox*, kItemRows> RowCheck{};             // 16200 + r
    std::array<QLabel*, kItemRows> RowName{};                 // 16400 + r
    // 16600 + r Slow, 16800 + r Medium, 17000 + r Fast: by rate class (0 Fast, 1 Medium, 2 Slow).
    std::array<std::array<QRadioButton*, 3>, kItemRows> RowRate{};

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool Type126() const;
    void FillIntervalLists();
    void Refuse(const char* text);
    const ItemRowTable& Rows() const { return ItemRowTableFor(Type126()); }

    TFVLConfigGroup& group_;
    TFVLLogDialog& page_;
    TFVLMainDialog& main_;
    FerveloContext& ctx_;
    bool listsFor126_ = false;
};
