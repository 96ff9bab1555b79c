// libFuzzer target: the node status reply parser on any datagram.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "netscan/nbstat_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto status = nbstat::ParseNodeStatusReply(data, size);
    if (!status) return 0;
    // A record only from a datagram that fits the receive buffer, and a unit
    // identifier either whole or absent.
    if (size > nbstat::ReceiveBufferSize) std::abort();
    if (!status->MAC.empty() && status->MAC.size() != 17) std::abort();
    return 0;
}
