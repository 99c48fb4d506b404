// nk-sim's fault script: any text parsed; what it accepts is a list of faults.

#include <string>
#include <string_view>
#include <vector>

#include "sim/FaultScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<sim::ScriptedFault> faults;
    std::string error;
    sim::ParseFaultScript(std::string_view(reinterpret_cast<const char*>(data), size), faults, error);
    return 0;
}
