#pragma once
#include <optional>
#include <string>

#include "common/tcp_reply.h"

// What answers on the database port, learned from the connect requests of
// common/wire_handshake.h sent side by side: the one of a client of the 2.5
// generation, which decides whether such clients get through the first
// exchange; one offering protocols 13 and up, which names the generation of
// a server of 3.0 or later; and, for such a server, one naming the older
// password check, which tells whether a 2.5 client's login would be taken.
struct ServerAnswer {
    enum class Kind {
        Firebird3OrNewer,       // speaks protocol 13 or later and takes the 2.5 client's connect request
        Firebird2OrInterBase,   // takes the 2.5 client's request and turns protocol 13 away
        RefusesLegacyClients,   // turns clients of 2.5 away
        OtherService,           // answers, but not in this protocol or not to what was asked
        Silent,                 // accepts the connection and says nothing in time
        NoConnection,           // does not take the connection at all
        OlderProtocolOnly,      // takes the 2.5 client's request; nothing known of protocol 13
        ClosesAtOnce,           // accepts the connection and closes it without a byte
    };
    Kind kind = Kind::Silent;
    int acceptedVersion = 0;  // the protocol version a client of 2.5 was given; 0 when none
    // Refused while it speaks protocol 13: it requires an encrypted wire,
    // which clients of 2.5 cannot offer.
    bool requiresWireCrypt = false;
    std::string reason;  // an error response's own words, when it gave them
    // The version of protocol 13 or later it took; 0 when unknown.
    int currentVersion = 0;
    // Whether it allows the older password check a 2.5 client logs in with;
    // none when not asked or not told.
    std::optional<bool> legacyLogin = std::nullopt;
    friend bool operator==(const ServerAnswer&, const ServerAnswer&) = default;

    // Whether a 2.5 client gets in (through the first exchange and its
    // login); none when that is not known.
    std::optional<bool> LetsLegacyClientsIn() const;
    // "Firebird 4.0", "Firebird 3.0 lub nowszy", "Firebird 2.5"...; empty
    // when no Firebird or InterBase answered.
    std::string Generation() const;
};

// The bound on the whole exchange, all requests together.
inline constexpr unsigned ServerAnswerMilliseconds = 500;

// Nothing when the user stopped the exchange before it ended: nobody knows.
// `login` is the answer to the request naming the older password check, or
// null when it was not asked.
std::optional<ServerAnswer> ClassifyServerAnswer(const TcpReply& legacy, const TcpReply& generation,
                                                 const TcpReply* login = nullptr);

// The protocol versions of 13 and later, by the generation that brought them.
std::string GenerationOfVersion(int version);

// The scan's column text.
std::string ServerAnswerText(const ServerAnswer& answer);
