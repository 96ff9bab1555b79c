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

// What a client of the 2.5 generation sends: protocol versions 8, 10, 11
// and 12, the higher the more wanted.
const std::vector<std::uint8_t>& LegacyConnectRequest();
// Protocol versions 13 to 20 with rising weights and no plugin named: only
// servers of the 3.0 generation and later speak them, and the version taken
// names the generation. It says, as a 2.5 client would, that it cannot
// encrypt, so the server either accepts at once or refuses for that.
const std::vector<std::uint8_t>& GenerationConnectRequest();
// The same versions with a plugin list naming only the older password check
// (Legacy_Auth) under a plugin name no server has: a server that allows that
// check answers with its name and nothing more; one that does not refuses.
// No login name, no password, no database: nothing is attached.
const std::vector<std::uint8_t>& LegacyLoginConnectRequest();
// The protocol versions each request offers, without the flag bit.
bool OffersVersion(const std::vector<std::uint8_t>& request, int version);

// Error codes worth a word of their own in the first exchange.
inline constexpr std::uint32_t LoginFailed = 335544472;            // no such user or a wrong password
inline constexpr std::uint32_t NoMatchingAuthentication = 335545106;  // login refused (the server logs why)
inline constexpr std::uint32_t WireCryptIncompatible = 335545064;  // one side requires what the other cannot do
// The error's words in Polish, or "kod błędu N" for codes without them.
std::string ErrorCodeText(std::uint32_t code);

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
    bool flagged = false;  // the version carried the bit only Firebird sets
    std::uint32_t architecture = 0;
    std::uint32_t type = 0;
    // From an error response: its error codes and its texts (printable ASCII).
    std::vector<std::uint32_t> errorCodes;
    std::string errorText;
    // The authentication plugin an accept with data or a request to go on
    // authenticating names (printable ASCII); empty when none.
    std::string plugin;
};

// The first answer in `data`; any bytes, never a read outside them. An answer
// longer than AnswerCapacity is not this protocol.
ConnectAnswer ParseConnectAnswer(const std::uint8_t* data, std::size_t size);

inline bool IsWholeOrForeign(const std::vector<std::uint8_t>& bytes) {
    return ParseConnectAnswer(bytes.data(), bytes.size()).state != ConnectAnswer::State::Incomplete;
}

}  // namespace wire
