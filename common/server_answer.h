#pragma once
#include <optional>
#include <string>

#include "common/tcp_reply.h"

// What answers on the database port, learned from the two connect requests
// of common/wire_handshake.h sent side by side: the one of a client of the
// 2.5 generation, which decides whether such clients get in, and one
// offering protocol 13, which only the 3.0 generation and later accept.
struct ServerAnswer {
    enum class Kind {
        Firebird3OrNewer,       // speaks protocol 13 and lets clients of 2.5 in
        Firebird2OrInterBase,   // lets clients of 2.5 in, knows nothing newer
        RefusesLegacyClients,   // turns clients of 2.5 away
        OtherService,           // answers, but not in this protocol, or closes
        Silent,                 // accepts the connection and says nothing in time
        NoConnection,           // does not take the connection at all
    };
    Kind kind = Kind::Silent;
    int acceptedVersion = 0;  // the protocol version a client of 2.5 was given; 0 when none
    // Refused while it speaks protocol 13: it requires an encrypted wire,
    // which clients of 2.5 cannot offer.
    bool requiresWireCrypt = false;
    std::string reason;  // an error response's own words, when it gave them
    friend bool operator==(const ServerAnswer&, const ServerAnswer&) = default;
};

// The bound on the whole exchange, both requests together.
inline constexpr unsigned ServerAnswerMilliseconds = 500;

// Nothing when the legacy exchange was stopped before it ended: nobody knows.
std::optional<ServerAnswer> ClassifyServerAnswer(const TcpReply& legacy, const TcpReply& current);

// The scan's column text.
std::string ServerAnswerText(const ServerAnswer& answer);
