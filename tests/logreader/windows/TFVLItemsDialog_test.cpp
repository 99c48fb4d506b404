// The items dialog ("Details") against the simulated transmitter: which rows a device can log,
// the limits of the long configuration, the edits reaching the device through Write, and the
// item colours.

#include "logreader/windows/TFVLItemsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>

#include "logreader/program/FerveloSettings.h"
#include "logreader/windows/ConfigPageFixture.h"
#include "logreader/windows/TFVLItemControls.h"
#include "logreader/windows/TFVLScopeDialog.h"
#include "support/UserInput.h"

namespace {

using configtest::ConfigPage;

// Start of the logging configuration in memory block 3. The offsets used below count from here: 12
// to 35 hold one item number per slot, 36 to 41 the packed rate classes, 42 to 44 the interval
// codes.
constexpr int kConfig = 868;

class ItemsDialog : public ConfigPage {
protected:
    // Lays out an empty configuration before a test connects, so that the dialog starts with no
    // row ticked. The date is a parameter because the rows on offer and the kind of configuration
    // both depend on it.
    explicit ItemsDialog(std::int32_t firmwareDate = 20150930)
        : ConfigPage(sim::Profile::logging(126, 2, firmwareDate)) {
        memory().setI16(3, kConfig + 2, 750);
        // 255 marks a slot as unused. The six bytes after the slots hold two bits for each of the
        // 24 slots, and 0xFF sets the four classes in a byte to 3, the value of an unused slot.
        for (int s = 0; s < 24; ++s) memory().setByte(3, kConfig + 12 + s, 255);
        for (int b = 0; b < 6; ++b) memory().setByte(3, kConfig + 36 + b, 0xFF);
        // Fast 100 ms, medium 1 s, slow 10 s.
        memory().setByte(3, kConfig + 42, 17);
        // The codes do not grow with the interval: 0 is 1 s and 3 is 10 s, while 17 is 100 ms and
        // 18 is 50 ms. Comparing codes therefore says nothing about which rate is faster.
        memory().setByte(3, kConfig + 43, 0);
        memory().setByte(3, kConfig + 44, 3);
    }
    // Works before Connect as well as after it, which the colour tests rely on. The dialog is
    // found by its object name below the main window, and a missing one throws, since there is no
    // reference to return.
    TFVLItemsDialog& Open() {
        click(14031);
        auto* d = main().findChild<TFVLItemsDialog*>(QStringLiteral("14000"));
        if (!d) throw std::runtime_error("no items dialog");
        return *d;
    }
    // A click toggles, so a second call for the same row would untick it.
    void CheckRow(TFVLItemsDialog& d, int row) { click(*d.RowCheck[row]); }
    void Fast(TFVLItemsDialog& d, int row) { click(*d.RowRate[row][kRateFast]); }
    // Setting the index from code does not emit activated in Qt, which reports only choices of the
    // user. Without the explicit signal the dialog would not learn of the choice.
    void Choose(QComboBox& list, int position) {
        list.setCurrentIndex(position);
        emit list.activated(position);
    }
    // Takes an item number, not a row: row 0 is item 11, row 4 is item 14 and row 23 is item 113.
    std::uint8_t Rate(int item) { return group().Rates()[static_cast<std::size_t>(item)]; }
};

// The fixture's date, 20150930, lies between two limits: RawA needs 20150506 and is offered, RawD
// needs 20151223 and is not. Connect has to come first, because the row table depends on the
// connected device.
TEST_F(ItemsDialog, RowsFollowTheFirmwareOfTheDevice) {
    Connect();
    TFVLItemsDialog& d = Open();
    EXPECT_EQ(d.windowTitle(), "Details");
    struct Row {
        int row;
        const char* name;
        bool available;
    };
    const Row rows[] = {
        {0, "PV", true},    {22, "RawA", true},  {25, "RawD", false},  // 20151223
        {31, "PV2", false}, {37, "D4R", true},   {42, "D3", true},     // long configuration
        {49, "D4Z", true},  {94, "D1D", false},  {111, "D6DZF", false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(d.RowName[r.row]->text(), r.name) << r.row;
        EXPECT_EQ(d.RowCheck[r.row]->isEnabled(), r.available) << r.row;
        EXPECT_FALSE(d.RowCheck[r.row]->isChecked()) << r.row;
        // A row gets a usable rate class only once it is ticked, even when the device could log
        // it.
        EXPECT_FALSE(d.RowRate[r.row][kRateMedium]->isEnabled()) << "no class while not logged";
    }
    EXPECT_EQ(d.IntervalList[TFVLItemsDialog::Fast]->itemText(0), "100 ms") << "type 126: nothing faster";
    EXPECT_EQ(d.IntervalList[TFVLItemsDialog::Fast]->currentText(), "100 ms");
    EXPECT_EQ(d.IntervalList[TFVLItemsDialog::Slow]->currentText(), "10 s");
}

// The rate headings of every column stand apart, each centred over its own radio buttons.
TEST_F(ItemsDialog, RateHeadingsStandOverTheirColumns) {
    Connect();
    TFVLItemsDialog& d = Open();
    QList<QLabel*> headings;
    // The same words may label other controls of the dialog, so only labels lower than the first
    // interval list count as headings.
    for (QLabel* l : d.findChildren<QLabel*>())
        if (QStringList{"Fast", "Medium", "Slow"}.contains(l->text()) &&
            l->y() > d.IntervalList[0]->geometry().bottom())
            headings << l;
    // Three headings over each of four columns.
    ASSERT_EQ(headings.size(), 12);
    // Compares every pair in both directions; a label paired with itself is let through, because a
    // rectangle intersects itself.
    for (QLabel* a : headings)
        for (QLabel* b : headings)
            EXPECT_TRUE(a == b || !a->geometry().intersects(b->geometry()))
                << a->text().toStdString() << " on " << b->text().toStdString();
    // Runs parallel to the names below: position c in both arrays means the same class.
    const int classOf[] = {kRateFast, kRateMedium, kRateSlow};
    const char* const names[] = {"Fast", "Medium", "Slow"};
    for (int column = 0; column < 4; ++column) {
        for (int c = 0; c < 3; ++c) {
            // A column holds 28 rows, so rows 0, 28, 56 and 84 stand at the head of the four
            // columns.
            const QRadioButton& radio = *d.RowRate[28 * column][classOf[c]];
            // The centre of the round indicator, not of the widget, which may be wider than its
            // circle. Label and button positions are relative to their parents, so the comparison
            // needs both to share a horizontal origin.
            const int centre = radio.x() + radio.style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) / 2;
            int found = 0;
            for (QLabel* h : headings)
                if (h->text() == names[c] && std::abs(h->geometry().center().x() - centre) <= 2) ++found;
            EXPECT_EQ(found, 1) << names[c] << " of column " << column;
        }
    }
}

TEST_F(ItemsDialog, TheLongConfigurationHoldsTwentyThreeItems) {
    Connect();
    TFVLItemsDialog& d = Open();
    // Rows 0 to 22 fill the limit exactly, so the next tick is the first one refused.
    for (int row = 0; row < 23; ++row) CheckRow(d, row);
    EXPECT_TRUE(MarkedModified());
    // A freshly ticked row starts in the medium class, both in the rates and on its radio button.
    EXPECT_EQ(Rate(11), kRateMedium);
    EXPECT_TRUE(d.RowRate[0][kRateMedium]->isChecked());
    // The expected box is scripted before the click that raises it; verifyDone then checks that it
    // was shown.
    dialogs->expectMessage("Maximum number of data items is 23");
    CheckRow(d, 23);
    dialogs->verifyDone();
    // The refusal has to undo the tick on the screen and leave item 113, which is row 23, without
    // a rate.
    EXPECT_FALSE(d.RowCheck[23]->isChecked());
    EXPECT_EQ(Rate(113), kRateOff);
    EXPECT_EQ(dialogs->messages().back().title, "Error");
}

TEST_F(ItemsDialog, FastItemsAndIntervalsStayWithinTheirLimits) {
    Connect();
    TFVLItemsDialog& d = Open();
    // Nine ticked rows, in the medium class at first, are enough to go one past each of the two
    // limits, four and eight.
    for (int row = 0; row < 9; ++row) CheckRow(d, row);
    // Fast at 50 ms, as a device may hold it: four fast items at most.
    group().SetConfigByte(cfg::kFastInterval, 18);
    for (int row = 0; row < 4; ++row) Fast(d, row);
    dialogs->expectMessage("Maximum number of fast data items is 4 (with interval less than 100 ms)");
    // The fifth fast item at 50 ms is refused, and its radio button has to return to medium.
    Fast(d, 4);
    dialogs->verifyDone();
    EXPECT_EQ(Rate(14), kRateMedium) << "row 4 (ET) keeps its class";
    EXPECT_TRUE(d.RowRate[4][kRateMedium]->isChecked());

    // Fast at 1 s (medium 2 s): eight at most.
    group().SetConfigByte(cfg::kFastInterval, 0);
    // Medium moves to 2 s along with fast at 1 s, so that fast stays below medium.
    group().SetConfigByte(cfg::kMediumInterval, 1);
    // The four rows made fast earlier still count, so rows 4 to 7 bring the total to eight and row
    // 8 would be the ninth.
    for (int row = 4; row < 8; ++row) Fast(d, row);
    dialogs->expectMessage("Maximum number of fast data items is 8");
    Fast(d, 8);
    dialogs->verifyDone();
    EXPECT_EQ(Rate(32), kRateMedium) << "row 8 (EFlags) keeps its class";
    // Nine items are logged but this total is 8, as it counts the fast ones.
    EXPECT_EQ(LoggedItemTotals(group().Rates(), true, true).Count, 8);
}

TEST_F(ItemsDialog, IntervalsKeepFastBelowMediumBelowSlow) {
    Connect();
    TFVLItemsDialog& d = Open();
    // The cases run in order on one dialog, each starting from what the earlier ones left. The
    // last is refused because slow was moved to code 5 before it, and it must keep the medium code
    // 2 taken two cases earlier.
    struct Case {
        int list, position;
        const char* refusal;  // null: taken
        std::size_t offset;
        int code;
    };
    // Fast 100 ms, medium 1 s, slow 10 s; the Fast list of type 126 starts at "100 ms".
    const Case cases[] = {
        {TFVLItemsDialog::Fast, 3, "Fast data rate must be faster than medium data rate", cfg::kFastInterval, 17},
        {TFVLItemsDialog::Medium, 3, "Medium data rate must be faster than slow data rate", cfg::kMediumInterval, 0},
        {TFVLItemsDialog::Slow, 0, "Slow data rate must be slower than medium data rate", cfg::kSlowInterval, 3},
        {TFVLItemsDialog::Slow, 5, nullptr, cfg::kSlowInterval, 5},
        {TFVLItemsDialog::Medium, 2, nullptr, cfg::kMediumInterval, 2},
        {TFVLItemsDialog::Fast, 2, nullptr, cfg::kFastInterval, 15},
        {TFVLItemsDialog::Medium, 10, "Medium data rate must be faster than slow data rate", cfg::kMediumInterval, 2},
    };
    for (const Case& k : cases) {
        // Accepted choices script no box, so the dialog has to take them in silence.
        if (k.refusal) dialogs->expectMessage(k.refusal);
        Choose(*d.IntervalList[k.list], k.position);
        dialogs->verifyDone();
        // For a refused choice the code is the old one, which shows that nothing reached the
        // configuration.
        EXPECT_EQ(group().Config()[k.offset], k.code) << k.list << " " << k.position;
        // The position is worked out from the code because the Fast list of this device runs the
        // other way: code 17 is position 0 and code 15 is position 2.
        EXPECT_EQ(d.IntervalList[k.list]->currentIndex(),
                  IntervalToListIndex(k.code, k.list == TFVLItemsDialog::Fast, false))
            << "a refused choice goes back";
    }
}

TEST_F(ItemsDialog, AChangedRowIsWrittenToTheSlots) {
    Connect();
    TFVLItemsDialog& d = Open();
    CheckRow(d, 3);  // ST (13)
    Fast(d, 3);
    CheckRow(d, 0);  // PV (11)
    Choose(*d.ModeList, 1);
    // The edits live in the group's data, not in the dialog, so they outlast its closing and are
    // still there for Write.
    testkit::CloseByFrame(&d);
    EXPECT_TRUE(MarkedModified()) << "closing keeps the changes";
    // The Write button. Until it is clicked and the link has had time to settle, the transmitter's
    // memory keeps the old bytes.
    click(12301);
    Settle();
    // Address 873 is offset 5 of the configuration, the mode chosen above as position 1.
    EXPECT_EQ(memory().byte(3, 873), 1);
    // ST was ticked before PV, yet PV takes the first slot: slots do not follow the order of the
    // clicks.
    EXPECT_EQ(memory().byte(3, kConfig + 12), 11);
    EXPECT_EQ(memory().byte(3, kConfig + 13), 13);
    EXPECT_EQ(memory().byte(3, kConfig + 14), 255);
    // The first slot has the lowest two bits. Read from the top, 11 11 00 01 gives two unused
    // slots, fast for item 13 and medium for item 11.
    EXPECT_EQ(memory().byte(3, kConfig + 36), 0b11110001) << "slot 0 medium, slot 1 fast, the rest unused";
}

TEST_F(ItemsDialog, TriggerEnablesTheTriggerControlsOnly) {
    Connect();
    TFVLItemsDialog& d = Open();
    EXPECT_FALSE(d.TriggerSignalList->isEnabled());
    // Position 3 is the trigger mode; position 2 further down shows that leaving it disables the
    // controls again.
    Choose(*d.ModeList, 3);
    EXPECT_TRUE(d.TriggerSignalList->isEnabled());
    EXPECT_TRUE(d.TriggerLimit->isEnabled());
    EXPECT_EQ(d.TriggerSignalList->count(), 0) << "no data behind them";
    Choose(*d.ModeList, 2);
    EXPECT_FALSE(d.TriggerHigh->isEnabled());
}

// The same memory contents with an older firmware date, which alone makes the dialog treat the
// device as having the short configuration.
class ShortItemsDialog : public ItemsDialog {
protected:
    ShortItemsDialog() : ItemsDialog(configtest::kShortConfigDate) {}
};

TEST_F(ShortItemsDialog, OnlyTheMediumListEditsTheShortConfiguration) {
    Connect();
    TFVLItemsDialog& d = Open();
    EXPECT_FALSE(d.IntervalList[TFVLItemsDialog::Slow]->isEnabled());
    EXPECT_FALSE(d.IntervalList[TFVLItemsDialog::Fast]->isEnabled());
    // Index -1 leaves the list blank, so that no interval is shown where none applies.
    EXPECT_EQ(d.IntervalList[TFVLItemsDialog::Fast]->currentIndex(), -1);
    EXPECT_FALSE(d.RowCheck[42]->isEnabled()) << "D3 (75): not in the short configuration";
    EXPECT_FALSE(d.RowCheck[22]->isEnabled()) << "RawA needs firmware 20150506";
    // Stops before row 22, RawA, which this firmware does not offer.
    for (int row = 0; row < 22; ++row) CheckRow(d, row);  // no count limit
    EXPECT_EQ(Rate(53), kRateMedium);
    Choose(*d.IntervalList[TFVLItemsDialog::Medium], 4);
    // The short configuration has one interval for its items, kept under its own offset, and the
    // medium list edits that one in place of the medium interval.
    EXPECT_EQ(group().Config()[cfg::kStorageInterval], 4);
}

// A transmitter that connects while the dialog is open brings another row table: each row's
// colour follows its new item.
TEST_F(ItemsDialog, ColoursFollowTheRowsWhenTheDeviceTypeChanges) {
    ctx->itemSettings.ItemColor[12] = 0x0000FF;  // P, row 9 without a type-126 device
    ctx->itemSettings.ItemColor[29] = 0xFF0000;  // ET2, row 9 of type 126
    // Opened before the connection on purpose, so that the rows are first built from the table
    // without a device.
    TFVLItemsDialog& d = Open();
    EXPECT_EQ(d.RowName[9]->text(), "P");
    EXPECT_EQ(d.RowColor[9]->ShownColor, 0x0000FFu);
    Connect();
    Choose(*d.ModeList, 1);
    EXPECT_EQ(d.RowName[9]->text(), "ET2");
    EXPECT_EQ(d.RowColor[9]->ShownColor, 0xFF0000u);

    dialogs->expectColor(0x00FF00);
    // The chooser must store the colour under the item the row shows now, 29, and not under item
    // 12, which the same row showed when the dialog opened.
    click(*d.RowColor[9]);
    dialogs->verifyDone();
    EXPECT_EQ(ctx->itemSettings.ItemColor[29], 0x00FF00u) << "the colour chosen is the shown item's";
    EXPECT_EQ(ctx->itemSettings.ItemColor[12], 0x0000FFu);
}

// With no transmitter every row is unavailable, but the colours can still be chosen; a chosen
// colour is saved at once. The diagram page's "Change color" uses the same chooser.
TEST_F(ItemsDialog, ColoursAreChosenWithoutATransmitter) {
    TFVLItemsDialog& d = Open();
    EXPECT_FALSE(d.RowCheck[0]->isEnabled());
    EXPECT_EQ(d.RowName[19]->text(), "ST2 NoFilt");
    // The table without a device ends at row 19; later rows exist but have no name.
    EXPECT_EQ(d.RowName[20]->text(), "");
    EXPECT_EQ(d.RowName[111]->text(), "");

    // Changed after the dialog was opened: the chooser reads the item's colour at the click, not
    // when the row was built.
    ctx->itemSettings.ItemColor[11] = 0x00FF00;
    dialogs->expectColor(0x0000FF);
    click(*d.RowColor[0]);
    dialogs->verifyDone();
    const platform::ColorDialog shown = dialogs->colorDialogs().back();
    EXPECT_EQ(shown.color, 0x00FF00u) << "starts on the item's colour";
    // The custom colours start as greys: entry 1 has 0x10 in each channel and entry 15 has 0xF0,
    // while entry 0 is 0x01 and so not quite black.
    EXPECT_EQ(shown.customColors[0], 0x010101u);
    EXPECT_EQ(shown.customColors[1], 0x101010u);
    EXPECT_EQ(shown.customColors[15], 0xF0F0F0u);
    EXPECT_EQ(ctx->itemSettings.ItemColor[11], 0x0000FFu);
    EXPECT_EQ(d.RowColor[0]->ShownColor, 0x0000FFu);
    // Colours keep red in the lowest byte, so 0x0000FF is written as 255,0,0.
    const QString ini = QString::fromLatin1(readFile(ctx->settings.IniPath));
    EXPECT_TRUE(ini.contains("[DataItem11]")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("Color=255,0,0")) << ini.toStdString();

    // Cancelled: nothing changes; the custom colours the user changed are kept for the run.
    std::array<std::uint32_t, 16> custom{};
    custom[0] = 0x123456;
    // No colour stands for a cancelled chooser, which still hands back the custom colours edited
    // in it.
    dialogs->expectColor(std::nullopt, custom);
    click(*d.RowColor[1]);
    dialogs->expectColor(0x00FFFF);
    // Returns the choice to its caller and shares the custom colours with the dialog's rows, so it
    // sees the entry changed by the cancelled chooser before it.
    const std::optional<std::uint32_t> chosen = main().ScopeDialog->ChooseItemColor(0x000080);
    dialogs->verifyDone();
    // Item 19 is row 1, whose chooser was cancelled.
    EXPECT_EQ(ctx->itemSettings.ItemColor[19], 0u);
    EXPECT_EQ(chosen, 0x00FFFFu);
    EXPECT_EQ(dialogs->colorDialogs().back().customColors[0], 0x123456u);
    EXPECT_EQ(dialogs->colorDialogs().back().color, 0x000080u);
    // The custom colours belong to the process, not to the fixture, so a change left here would
    // reach the tests that run later.
    ItemCustomColors()[0] = 0x010101;  // as the next test expects
}

}  // namespace
