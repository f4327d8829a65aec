// The messages of spacenavd as our navigation library reads them: any bytes,
// arriving in pieces of any size.
#include "spacenav_protocol.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks how the rest is cut into reads.
    const std::size_t piece = 1 + data[0] % 64;
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data + 1), size - 1);

    spacenav::MessageReader reader;
    std::size_t events = 0;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        for (const spacenav::Event& event :
             reader.append(bytes.subspan(at, std::min(piece, bytes.size() - at)))) {
            ++events;
            if (event.kind != spacenav::EventKind::Motion &&
                (event.button < 0 || event.button > spacenav::kMaxButton))
                std::abort();
        }
        if (reader.pendingBytes() >= spacenav::kMessageSize)
            std::abort();
    }
    if (events > bytes.size() / spacenav::kMessageSize)
        std::abort();
    return 0;
}
