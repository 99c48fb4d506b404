// The simulated transmitter's request reader and answers: a fault script (the text before a
// line "--"), then the bytes the master sends, given to the simulator in chunks, each read out.

#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "sim/FaultScript.h"
#include "sim/Simulator.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto split = text.find("--\n");
    sim::Simulator simulator;
    if (split != std::string_view::npos) {
        std::vector<sim::ScriptedFault> faults;
        std::string error;
        if (sim::ParseFaultScript(text.substr(0, split), faults, error))
            for (const sim::ScriptedFault& f : faults) simulator.inject(f.fault, f.trigger);
    }
    const std::size_t from = split == std::string_view::npos ? 0 : split + 3;
    fuzz::Input in({data + from, size - from});
    std::int64_t now = 0;
    while (!in.empty()) {
        // A chunk's first byte: its length (low 6 bits) and whether a pause comes before it.
        const std::uint8_t head = in.byte();
        now += (head & 0x40) ? 150 : 1;
        if (head & 0x80) simulator.state().setBurstMode(!simulator.state().burstMode);
        simulator.receive(in.take(head & 0x3F), now);
        simulator.takeDue(now + 10'000);
    }
    return 0;
}
