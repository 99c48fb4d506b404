// Command 204 answers: a request of any ids, decoded from any frame at any position. The
// position only moves forward, and the ids are decoded from the bytes that are there.

#include <cstdlib>

#include "FuzzSupport.h"
#include "link/Command204.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in({data, size});
    Cmd204Request request;
    request.Cmd204Format = 1;
    const std::size_t ids = in.byte() % 24;
    for (const std::uint8_t id : in.take(ids)) request.Cmd204Ids.push_back(id);
    request.Cmd204Count = static_cast<std::uint8_t>(request.Cmd204Ids.size());
    const int start = in.byte();
    const std::vector<std::uint8_t> frame(in.rest().begin(), in.rest().end());

    std::vector<std::uint8_t> requestData;
    AppendCmd204RequestData(request, requestData);
    Cmd204Values values;
    int pos = start;
    ReadHartCommand204SelectedValues(frame, pos, request, values);
    if (pos < start) std::abort();
    return 0;
}
