// The parts of the configuration download that need no transmitter: the type check's texts and
// the check of a file's values before anything is copied or sent.

#include <gtest/gtest.h>

#include "configwin/ConfigDownload.h"
#include "image/QStringPrinter.h"
#include "program/ConfigImage.h"

namespace {

// One pairing of the file's I/O variant with the transmitter's, and two pieces its text must have.
struct TypeCase {
    int file, transmitter;
    const char* begins;
    const char* holds;
};

TEST(ConfigDownload, TheTypeCheckNamesBothVariantsAndWhatTheUserMayDo) {
    // The names of variants 0, 1 and 2. Each starts with a blank of its own, so the full texts
    // below have two blanks after "for a" and "to the".
    const QString v0 = " NK transmitter without display and I/O",
                  v1 = " NK transmitter with integrated display and I/O",
                  v2 = " NK transmitter with remote display and I/O";
    for (const TypeCase& c : {
             // An empty `holds` is contained in every text, so the three matching pairs are
             // checked by their beginning alone.
             TypeCase{0, 0, "Read configuration file matches with the connected device (type: ", ""},
             TypeCase{1, 1, "Read configuration file matches with  the connected device (type: ", ""},
             TypeCase{2, 2, "Read configuration file matches with the connected device (type: ", ""},
             TypeCase{0, 1, "Note! Read configuration file is for a ", "If you want to use I/O properties"},
             TypeCase{0, 2, "Note! Read configuration file is for a ", "If you want to use I/O properties"},
             TypeCase{1, 0, "Note! Read configuration file is for a ", "You can not apply/download"},
             TypeCase{2, 0, "Note! Read configuration file is for a ", "You can not apply/download"},
             TypeCase{1, 2, "Note! Read configuration file is for a ", "Check I/O configuration"},
             TypeCase{2, 1, "Note! Readed configuration file is for a ", "Check I/O configuration"},
         }) {
        const QString text = TypeCheckText(c.file, c.transmitter);
        EXPECT_TRUE(text.startsWith(c.begins)) << c.file << c.transmitter << " " << text.toStdString();
        EXPECT_TRUE(text.contains(c.holds)) << c.file << c.transmitter;
    }
    EXPECT_EQ(TypeCheckText(0, 1),
              "Note! Read configuration file is for a " + v0 + ". You have connection to the " + v1 +
                  ". If you want to use I/O properties with connected device, give I/O "
                  "configuration values after downloading. Download now: click 'Ok' or cancel "
                  "download: click 'Cancel'");
    EXPECT_EQ(TypeCheckText(2, 0),
              "Note! Read configuration file is for a " + v2 + ". You have connection to the " + v0 +
                  ". You can not apply/download external I/O properties for this device.");
    // Variants outside 0 to 2 give an empty text instead of a wrong name.
    EXPECT_EQ(TypeCheckText(7, 9), "");
}

// A file that passes the check, as the base that each case spoils in one place. Fields not set
// here keep the defaults of CfgFileValues.
CfgFileValues FittingFile() {
    CfgFileValues f;
    f.SVUnitsCode = 32;
    f.FlushFlags = 5;
    for (IOPinSettings& p : f.Pin) p.Type = 1;
    for (UserFunctionRecipe& r : f.Recipe) r.CalibCurvePoints = 2;
    return f;
}

TEST(ConfigDownload, EveryValueBoundForAByteMustFitIt) {
    EXPECT_FALSE(CheckDownloadValues(FittingFile()));
    // `spoil` is a plain function pointer, so the lambdas in the table must not capture anything.
    struct Case {
        const char* key;
        void (*spoil)(CfgFileValues&);
        int value;
    };
    // Every value lies outside 0 to 255. The keys follow the file's numbering: pins count from one
    // there, so Pin[1] is reported as NkIO2Source, while a recipe's index is its suffix, as in
    // Recipe[3] and CalibCurvePoints_3.
    const Case cases[] = {
        {"NkFlushFlags", [](CfgFileValues& f) { f.FlushFlags = -9999; }, -9999},
        {"Signal2", [](CfgFileValues& f) { f.Signal2 = 256; }, 256},
        {"Polling_Add", [](CfgFileValues& f) { f.Polling_Add = -1; }, -1},
        {"SVUnitsCode", [](CfgFileValues& f) { f.SVUnitsCode = -9999; }, -9999},
        {"RecipeControlMode", [](CfgFileValues& f) { f.RecipeControlMode = 300; }, 300},
        {"NkIO2Source", [](CfgFileValues& f) { f.Pin[1].Source = 256; }, 256},
        {"CalibCurvePoints_3", [](CfgFileValues& f) { f.Recipe[3].CalibCurvePoints = -9999; }, -9999},
        {"RecipePActive_4", [](CfgFileValues& f) { f.Recipe[4].RecipePActive = 999; }, 999},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row leaves exactly one value that does not fit, so the key in the
        // refusal can only be that one.
        CfgFileValues f = FittingFile();
        c.spoil(f);
        const std::optional<DownloadRefusal> refusal = CheckDownloadValues(f);
        // The assertion has to stop the test here, because the next lines dereference the
        // optional.
        ASSERT_TRUE(refusal) << c.key;
        EXPECT_EQ(refusal->key, c.key);
        EXPECT_EQ(refusal->value, c.value);
    }
    // A pin whose keys the file lacks is left out, not refused; the recipe slots 5 and 6 play no part.
    CfgFileValues f = FittingFile();
    // All twelve fields hold -9999, the value that gets a recipe's point count refused in the
    // table above. In a whole pin it means the pin is absent.
    f.Pin[2] = {-9999, -9999, -9999, -9999, -9999, -9999, -9999, -9999, -9999, -9999, -9999, -9999};
    // The same count in Recipe[3] is refused above; in slot 5 it must pass.
    f.Recipe[5].CalibCurvePoints = -9999;
    EXPECT_FALSE(CheckDownloadValues(f));
}

}  // namespace
