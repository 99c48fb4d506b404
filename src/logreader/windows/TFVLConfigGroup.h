#pragma once

#include <QObject>
#include <QPointer>
#include <array>

#include "logreader/device/LoggingConfig.h"

class FerveloContext;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QWidget;
class TFVLItemsDialog;
class TFVLLogDialog;
class TFVLMainDialog;
class TFVLSpecialFunction1Dialog;

// The log page's configuration group: the storage mode, the interval, the storage-time estimate,
// the item boxes of the short configuration under three tabs, and Read, Write and "Details..".
// It holds the per-item rates the windows edit, fills the link thread's conversions of them,
// opens the items dialog and (from the File.. menu) the output simulation dialog, and gives
// the diagram page its colour chooser. A child of the page, made with it.
class TFVLConfigGroup : public QObject {
    Q_OBJECT
public:
    static constexpr int kItemBoxes = 20;
    static constexpr int kCategoryBoxes = 11;

    TFVLConfigGroup(TFVLLogDialog& page, TFVLMainDialog& main, FerveloContext& context);

    void RefreshConfigGroup();
    void SetStorageMode(int mode);
    void OnStorageInterval(int entry);
    void OnItemCheck(int box);
    void TabChanged(int tab);
    void ReadConfiguration();
    void WriteConfiguration();
    void OpenItemsDialog();
    void OpenSpecialFunctionDialog();

    // The item of an item box on a tab (0 data items, 1 advanced items, 2 events): -1 none.
    static int BoxItem(int tab, int box, bool type127);

    // The logging configuration and the rates as the device and the edits left them.
    LoggingConfigImage Config() const;
    ItemRates Rates() const;
    ConfigDevice Device() const;
    // Edits, under the link's lock; each marks the configuration modified.
    void SetConfigByte(std::size_t offset, std::uint8_t value);
    void SetItemRate(int item, std::uint8_t rate, bool markModified);
    void MarkModified();

    // Per item number, under the link's lock (the link thread converts them).
    ItemRates ItemRate{};
    int ItemTab = 0;

    QPointer<TFVLItemsDialog> ItemsDialog;
    QPointer<TFVLSpecialFunction1Dialog> SpecialFunctionDialog;

    // Controls, named by their ids.
    std::array<QRadioButton*, 4> ModeRadio{};  // 12003 .. 12006
    QComboBox* IntervalList = nullptr;         // 12007
    QLineEdit* StorageTimeEdit = nullptr;      // 12008
    QTabBar* ItemTabs = nullptr;               // 12002
    std::array<QCheckBox*, kItemBoxes> ItemBox{};          // 12100 + b
    std::array<QCheckBox*, kCategoryBoxes> CategoryBox{};  // 12200 + n
    QPushButton* DetailsButton = nullptr;                  // 14031
    QPushButton* ReadButton = nullptr;                     // 12300
    QPushButton* WriteButton = nullptr;                    // 12301

private:
    bool ConnectedIdle() const;
    bool Ready() const;
    void Refresh();

    TFVLLogDialog& page_;
    TFVLMainDialog& main_;
    FerveloContext& ctx_;
};
