/*
 * Fills a port list in steps that depend on the window's variant, and reads the chosen port back
 * from the selected line's text. Outside the settings load, the emptied list is painted and left
 * for a second before the ports are read, so a refresh can be seen.
 */
#include "ui/UiPortList.h"

#include <QLineEdit>
#include <QListWidget>

#include "common/Palette.h"
#include "program/ProgramContext.h"
#include "ui/WindowRoutines.h"

namespace {

constexpr std::size_t kMaxRecordedPorts = 257;

void SetBackground(QListWidget& list, const QColor& colour) {
    QPalette palette = list.palette();
    palette.setColor(QPalette::Base, colour);
    list.setPalette(palette);
}

void WaitOneSecond(ProgramContext& ctx) {
    // DelaySecs is shared program state; the value set here stays after the wait.
    ctx.state().DelaySecs = 1;
    WaitSeconds(ctx);
}

}  // namespace

std::vector<int> ListSerialPorts(ProgramContext& ctx, PortListVariant variant, QListWidget& cmbUsbCom,
                                 QLineEdit* status) {
    using V = PortListVariant;
    if (variant == V::FirmwareUpdate && status) status->setText(" Refreshing Com port list ... ");
    cmbUsbCom.clear();
    if (variant == V::CompanionStart) SetBackground(cmbUsbCom, RgbColour(Palette::White));
    if (variant != V::SettingsLoad) {
        // Paints the empty list now, before the wait begins.
        cmbUsbCom.repaint();
        WaitOneSecond(ctx);
    }

    const std::vector<PortListEntry> entries = SystemPortList(ctx.services(), variant);

    std::vector<int> numbers;
    for (const PortListEntry& entry : entries) {
        cmbUsbCom.addItem(entry.text);
        if (variant == V::CompanionStart) {
            SetBackground(cmbUsbCom, RgbColour(Palette::PaleYellow));
            cmbUsbCom.repaint();
        }
        // The cap limits just the returned numbers: ports past the 257th still appear in the list.
        if (variant == V::SettingsLoad && numbers.size() < kMaxRecordedPorts)
            numbers.push_back(entry.portNumber);
    }

    // Selecting the first row lets SelectedPort return a port without a click; an empty list has
    // no row to select.
    if (variant != V::SettingsLoad && cmbUsbCom.count() > 0) cmbUsbCom.setCurrentRow(0);
    if (variant == V::FirmwareUpdate && status) status->setText(" - ");
    return numbers;
}

std::optional<double> SelectedPort(const QListWidget& cmbUsbCom) {
    const QList<QListWidgetItem*> selected = cmbUsbCom.selectedItems();
    if (selected.isEmpty()) return std::nullopt;
    return PortFromListItem(selected.front()->text());
}
