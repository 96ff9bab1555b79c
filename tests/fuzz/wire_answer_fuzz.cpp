// libFuzzer target: the database server's connect answer parser, and the
// reading of a pair of answers, on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/server_answer.h"
#include "common/wire_handshake.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const wire::ConnectAnswer a = wire::ParseConnectAnswer(data, size);
    if (a.state == wire::ConnectAnswer::State::Whole) {
        // A whole answer fits the capacity and keeps its words bounded.
        if (size == 0 || a.errorText.size() > 256) std::abort();
        if (a.version < 0 || a.version > 0x7FFF) std::abort();
    } else if (a.version != 0 || !a.errorText.empty()) {
        std::abort();
    }
    // The same bytes as both replies, split at the first byte's value.
    const std::size_t cut = size ? data[0] % (size + 1) : 0;
    const TcpReply legacy{TcpReply::End::TimeUp, std::vector<std::uint8_t>(data, data + cut)};
    const TcpReply current{TcpReply::End::Closed, std::vector<std::uint8_t>(data + cut, data + size)};
    if (const auto answer = ClassifyServerAnswer(legacy, current)) {
        if (ServerAnswerText(*answer).empty()) std::abort();
    }
    return 0;
}
