#pragma once

#include <functional>
#include <memory>

#include "link/LanguageTable.h"
#include "link/LinkContext.h"
#include "platform/Services.h"
#include "platform/WindowRegistry.h"
#include "program/ProgramState.h"
#include "program/RecorderState.h"

struct ConfigImage;

// Everything one run of Kalvento shares between its windows: the HART link with its seams,
// the live device data and the program state, the language, the configuration image and the
// loaded windows. Windows get it by reference; a test makes a fresh one.
class ProgramContext : public LinkContext {
public:
    explicit ProgramContext(platform::Services services);
    ~ProgramContext();

    platform::WindowRegistry& windows() { return windows_; }
    ProgramState& state() { return state_; }
    LanguageTable& language() { return language_; }
    const QString& text(int number) const { return language_.text(number); }

    // The configuration image: the read-out's values, the recipes, the file image.
    ConfigImage& image() { return *image_; }

    // The recorder window's own variables, and the sample store it shares with the monitor. The
    // store (1.3 MB of zeros) is made at its first use, not at the program's start.
    RecorderState& recorder() { return recorder_; }
    SampleStore& samples() {
        if (!samples_) samples_ = std::make_unique<SampleStore>();
        return *samples_;
    }

    // Ends the program: the start window's Exit and the identification of a model this program
    // does not serve. The link sends nothing more from then on (ending()).
    void endProgram() {
        setEnding();
        exitProgram();
    }
    // What ending does beyond that. Tests replace it to observe the end.
    std::function<void()> exitProgram = [] { platform::ExitProgram(); };

private:
    ProgramState state_;
    LanguageTable language_;
    std::unique_ptr<ConfigImage> image_;
    RecorderState recorder_;
    std::unique_ptr<SampleStore> samples_;
    // Last, so that windows go first while what they show still exists.
    platform::WindowRegistry windows_;
};
