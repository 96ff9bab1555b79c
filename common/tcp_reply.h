#pragma once
#include <cstdint>
#include <vector>

// What came back from one connection that sent a request and read the answer.
struct TcpReply {
    enum class End {
        NotConnected,  // refused, unreachable or not connected within the time
        Whole,         // the bytes make a whole answer (the caller's test said so)
        Closed,        // the peer closed first
        Full,          // as many bytes as the caller would read
        TimeUp,        // nothing more within the time
        Stopped,       // the caller gave up first (a stop, a closed window)
    };
    End end = End::NotConnected;
    std::vector<std::uint8_t> bytes;
};
