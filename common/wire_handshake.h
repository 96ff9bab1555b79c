#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The database server's first exchange, before any login: the client lists
// the protocol versions it speaks, the server picks one or refuses. Nothing
// here names a database or carries a password.
namespace wire {

// Every answer to a connect request worth knowing fits well within this; a
// longer one is not such an answer.
inline constexpr std::size_t AnswerCapacity = 1024;

// What a client of the 2.5 generation sends: protocol versions 10, 11 and 12.
const std::vector<std::uint8_t>& LegacyConnectRequest();
// A request offering protocol version 13 only: only servers of the 3.0
// generation and later speak it.
const std::vector<std::uint8_t>& CurrentConnectRequest();

enum class Operation : std::uint32_t {
    Accept = 3,
    Reject = 4,
    Response = 9,  // a generic response: here, an error with its status
    ContinueAuthentication = 92,
    AcceptWithData = 94,
    ConditionalAccept = 98,
};

struct ConnectAnswer {
    enum class State {
        Incomplete,       // a prefix of an answer: more bytes could make it whole
        Whole,
        NotThisProtocol,  // no answer of this protocol starts this way
    };
    State state = State::Incomplete;
    Operation operation = Operation::Reject;
    int version = 0;  // the protocol version accepted, without its flag bit; 0 when none
    std::uint32_t architecture = 0;
    std::uint32_t type = 0;
    // From an error response: its error codes and its texts (printable ASCII).
    std::vector<std::uint32_t> errorCodes;
    std::string errorText;
};

// The first answer in `data`; any bytes, never a read outside them. An answer
// longer than AnswerCapacity is not this protocol.
ConnectAnswer ParseConnectAnswer(const std::uint8_t* data, std::size_t size);

inline bool IsWholeOrForeign(const std::vector<std::uint8_t>& bytes) {
    return ParseConnectAnswer(bytes.data(), bytes.size()).state != ConnectAnswer::State::Incomplete;
}

}  // namespace wire
