// Every write Fervelo makes to a transmitter that refuses it: write protection, or a response code
// to that very write. The failure is shown with its code, and nothing is shown as written.

#include <QLineEdit>
#include <functional>

#include "logreader/windows/ConfigPageFixture.h"
#include "logreader/windows/TFVLSpecialFunction1Dialog.h"
#include "sim/Commands.h"
#include "sim/DeviceCommands.h"
#include "sim/LogMemory.h"

namespace {

using configtest::ConfigPage;

// How the transmitter refuses: a fault it is given, and what the message says of it.
struct Refusal {
    const char* name;
    std::function<void(sim::Simulator&, int area, int address)> arrange;
    const char* said;
};

// The write to area:address answered with `code` and not made; every other write as always.
std::function<void(sim::Simulator&, int, int)> Answering(std::uint8_t code) {
    return [code](sim::Simulator& s, int area, int address) {
        s.setHandler(150, [=](sim::TransmitterState& state, const sim::Request& r) {
            if (r.data.size() >= 8 && r.data[0] == area && (r.data[2] | r.data[3] << 8) == address)
                return sim::Reply{code, {}};
            return sim::writeMemory(state, r);
        });
    };
}

const Refusal kRefusals[] = {
    {"write_protected", [](sim::Simulator& s, int, int) { s.state().setWriteProtected(true); },
     "the device (COM4) answered response code 7 (in write protect mode)"},
    {"code_5", Answering(5), "the device (COM4) answered response code 5 (too few data bytes received)"},
    // Not an answer this master takes, but an answer all the same: named, not called silence.
    {"code_64", Answering(64), "the device (COM4) answered response code 64 (command not implemented)"},
};

class RefusedWrites : public ConfigPage, public testing::WithParamInterface<Refusal> {
protected:
    void refuse(int area, int address) { GetParam().arrange(sim, area, address); }
    QString said() const { return QString::fromLatin1(GetParam().said); }
};

TEST_P(RefusedWrites, TheLoggingConfigurationKeepsItsMark) {
    Connect();
    const auto before = memory().bytes(3, 868, 12);
    click(12004);  // Cyclic
    ASSERT_TRUE(MarkedModified());
    refuse(3, 872);
    dialogs->expectMessage("Configuration not written:\n" + said());
    click(12301);
    Settle();
    dialogs->verifyDone();
    EXPECT_TRUE(MarkedModified());
    EXPECT_TRUE(control<QAbstractButton>(12004).isChecked()) << "the edit stays for another try";
    EXPECT_EQ(memory().bytes(3, 868, 12), before);
}

TEST_P(RefusedWrites, TheFixedValueSaysItWasNotWritten) {
    Connect();
    memory().setF32(13, 16, 1.0f);
    refuse(13, 16);
    control<QLineEdit>(101).setText("2.5");
    click(102);
    page().Thread().RunPass();
    dialogs->expectMessage("Fixed FU not written:\n" + said());
    page().LogPageTimer();
    dialogs->verifyDone();
    EXPECT_EQ(memory().f32(13, 16), 1.0f);
}

TEST_P(RefusedWrites, TheEraseSaysTheLogWasNotErased) {
    sim.state().logger.log.fill(3, 10);
    Connect();
    refuse(13, 84);
    dialogs->expectMessage("ALL DATA WILL BE ERASED", platform::MsgResult::Yes);
    click(12317);
    dialogs->expectMessage("Log not erased:\n" + said());
    Settle();
    dialogs->verifyDone();
    EXPECT_TRUE(sim.state().logger.log.logCommands.empty());
}

TEST_P(RefusedWrites, TheOutputFunctionSaysWhichParameterWasRefused) {
    Connect();
    dialogs->expectMenu(logcmd::kSpecialFunction);
    click(12316);
    auto* d = page().findChild<TFVLSpecialFunction1Dialog*>(QStringLiteral("15000"));
    ASSERT_NE(d, nullptr);
    // The values the transmitter already holds: a refused write reads back equal.
    for (int p = 0; p < kFunctionParameters; ++p) control<QLineEdit>(*d, 15010 + p).setText("0");
    refuse(3, int(SpecialFunctionAddresses[0][0]));
    dialogs->expectMessage("Parameters will be written to the device", platform::MsgResult::Yes);
    click(control<QAbstractButton>(*d, 15042));
    dialogs->expectMessage("Error found\nFuAM1: " + said());
    for (int i = 0; i < 200 && d->PendingWord() != word::kNone; ++i) {
        page().Thread().RunPass();
        d->UpdateButtons();
    }
    ASSERT_EQ(d->PendingWord(), word::kNone);
    dialogs->verifyDone();
    EXPECT_EQ(dialogs->messages().back().icon, platform::MsgIcon::Critical);
}

INSTANTIATE_TEST_SUITE_P(Fervelo, RefusedWrites, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
