#include "common/server_answer.h"

#include <algorithm>

#include "common/letter_case.h"
#include "common/wire_handshake.h"

namespace {

using wire::ConnectAnswer;
using wire::Operation;

ConnectAnswer Parse(const TcpReply& reply) { return wire::ParseConnectAnswer(reply.bytes.data(), reply.bytes.size()); }

bool IsAccept(const ConnectAnswer& a) {
    return a.operation == Operation::Accept || a.operation == Operation::AcceptWithData ||
           a.operation == Operation::ConditionalAccept;
}

constexpr std::uint32_t arch_generic = 1;

// An accept that answers what was asked: a version that was offered, in the
// generic form every request asked for, of a known type (the low byte; the
// high one carries flags).
bool Sensible(const ConnectAnswer& a, const std::vector<std::uint8_t>& request) {
    if (!IsAccept(a)) return true;
    const std::uint32_t type = a.type & 0xFF;
    const bool flagRight = a.version < 11 ? !a.flagged : a.flagged;
    return wire::OffersVersion(request, a.version) && a.architecture == arch_generic && type >= 1 && type <= 5 &&
           flagRight;
}

bool HasCode(const ConnectAnswer& a, std::uint32_t code) {
    return std::find(a.errorCodes.begin(), a.errorCodes.end(), code) != a.errorCodes.end();
}

// What the answer to a request of protocol 13 and later shows of the server.
struct CurrentFacts {
    bool speaks = false;         // a server of 3.0 or later answered
    bool turnedAway = false;     // it refused the request as an older server does
    bool wireCryptRequired = false;
    int version = 0;
};

CurrentFacts ReadCurrent(const TcpReply& reply, const std::vector<std::uint8_t>& request) {
    CurrentFacts f;
    const ConnectAnswer a = Parse(reply);
    if (a.state != ConnectAnswer::State::Whole || !Sensible(a, request)) return f;
    if (IsAccept(a)) {
        f.speaks = true;
        f.version = a.version;
    } else if (a.operation == Operation::ContinueAuthentication) {
        f.speaks = true;  // only the newer servers ask to go on authenticating
    } else if (a.operation == Operation::Reject) {
        f.turnedAway = true;
    } else if (HasCode(a, wire::WireCryptIncompatible)) {
        // Wire encryption came with 3.0: an older server never says this.
        f.speaks = true;
        f.wireCryptRequired = true;
    } else if (HasCode(a, wire::NoMatchingAuthentication) || HasCode(a, wire::LoginFailed)) {
        f.speaks = true;  // a protocol 13 login step was taken
    }
    return f;
}

std::optional<bool> ReadLegacyLogin(const TcpReply& reply) {
    const ConnectAnswer a = Parse(reply);
    if (a.state != ConnectAnswer::State::Whole || !Sensible(a, wire::LegacyLoginConnectRequest())) return std::nullopt;
    if (IsAccept(a) || a.operation == Operation::ContinueAuthentication) {
        if (EqualIgnoringAsciiCase(a.plugin, "Legacy_Auth")) return true;
        return std::nullopt;
    }
    if (a.operation == Operation::Response && HasCode(a, wire::NoMatchingAuthentication)) return false;
    return std::nullopt;
}

std::string ErrorReason(const ConnectAnswer& a) {
    if (!a.errorText.empty()) return a.errorText;
    if (!a.errorCodes.empty()) return wire::ErrorCodeText(a.errorCodes.front());
    return {};
}

bool Stopped(const TcpReply& r) { return r.end == TcpReply::End::Stopped; }

}  // namespace

std::optional<bool> ServerAnswer::LetsLegacyClientsIn() const {
    switch (kind) {
    case Kind::Firebird2OrInterBase:
        return true;
    case Kind::Firebird3OrNewer:
        return legacyLogin;
    case Kind::RefusesLegacyClients:
        return false;
    default:
        return std::nullopt;
    }
}

std::string GenerationOfVersion(int version) {
    if (version >= 20) return "Firebird 6.0 lub nowszy";
    if (version >= 18) return "Firebird 5.0";
    if (version >= 16) return "Firebird 4.0";
    if (version >= 13) return "Firebird 3.0";
    return {};
}

std::string ServerAnswer::Generation() const {
    const bool speaksCurrent = kind == Kind::Firebird3OrNewer || (kind == Kind::RefusesLegacyClients && requiresWireCrypt);
    if (speaksCurrent) return currentVersion ? GenerationOfVersion(currentVersion) : "Firebird 3.0 lub nowszy";
    const bool older = kind == Kind::Firebird2OrInterBase;
    if (kind != Kind::Firebird2OrInterBase && kind != Kind::OlderProtocolOnly) return {};
    // 11 and 12 carry the bit only Firebird sets: 2.1 and 2.5.
    switch (acceptedVersion) {
    case 12: return older ? "Firebird 2.5" : "Firebird 2.5 lub nowszy";
    case 11: return older ? "Firebird 2.1" : "Firebird 2.1 lub nowszy";
    case 10: return "Firebird 1.x/2.0 lub InterBase";
    default: return "InterBase lub Firebird 1.0";
    }
}

std::optional<ServerAnswer> ClassifyServerAnswer(const TcpReply& legacy, const TcpReply& generation,
                                                 const TcpReply* login) {
    using Kind = ServerAnswer::Kind;
    if (Stopped(legacy) || Stopped(generation) || (login && Stopped(*login))) return std::nullopt;
    ServerAnswer answer;
    if (legacy.end == TcpReply::End::NotConnected) {
        answer.kind = Kind::NoConnection;
        return answer;
    }
    const ConnectAnswer a = Parse(legacy);
    switch (a.state) {
    case ConnectAnswer::State::NotThisProtocol:
        answer.kind = Kind::OtherService;
        return answer;
    case ConnectAnswer::State::Incomplete:
        // Half an answer and then silence is a hung server; a close before
        // any byte, a server turning this machine away at once; a close
        // halfway or a full buffer without an answer, something else.
        if (legacy.end == TcpReply::End::TimeUp)
            answer.kind = Kind::Silent;
        else if (legacy.end == TcpReply::End::Closed && legacy.bytes.empty())
            answer.kind = Kind::ClosesAtOnce;
        else
            answer.kind = Kind::OtherService;
        return answer;
    case ConnectAnswer::State::Whole:
        break;
    }
    if (!Sensible(a, wire::LegacyConnectRequest())) {
        answer.kind = Kind::OtherService;
        return answer;
    }
    const CurrentFacts current = ReadCurrent(generation, wire::GenerationConnectRequest());
    answer.currentVersion = current.version;
    if (IsAccept(a)) {
        answer.acceptedVersion = a.version;
        if (current.speaks)
            answer.kind = Kind::Firebird3OrNewer;
        else if (current.turnedAway)
            answer.kind = Kind::Firebird2OrInterBase;  // a 2.x server refuses what it does not know
        else
            answer.kind = Kind::OlderProtocolOnly;  // silence to 13 proves nothing
    } else if (a.operation == Operation::ContinueAuthentication) {
        answer.kind = Kind::Firebird3OrNewer;  // only the newer servers ask to go on authenticating
    } else {
        answer.kind = Kind::RefusesLegacyClients;
        answer.reason = ErrorReason(a);
        answer.requiresWireCrypt = current.speaks;
    }
    if (current.speaks && login) answer.legacyLogin = ReadLegacyLogin(*login);
    if (current.wireCryptRequired && answer.kind == Kind::Firebird3OrNewer) answer.legacyLogin.reset();
    return answer;
}

std::string ServerAnswerText(const ServerAnswer& answer) {
    using Kind = ServerAnswer::Kind;
    const std::string generation = answer.Generation();
    const auto with = [&](const std::string& clients) {
        return generation.empty() ? clients : generation + ": " + clients;
    };
    switch (answer.kind) {
    case Kind::Firebird3OrNewer:
        if (answer.legacyLogin == true) return with("wpuszcza klientów 2.5");
        if (answer.legacyLogin == false) return with("odrzuca logowanie klientów 2.5 (brak Legacy_Auth)");
        return generation;
    case Kind::Firebird2OrInterBase:
        return with("wpuszcza klientów 2.5");
    case Kind::OlderProtocolOnly:
        return generation;
    case Kind::RefusesLegacyClients:
        if (answer.requiresWireCrypt) return with("odrzuca klientów 2.5 (wymaga szyfrowania)");
        if (!answer.reason.empty()) return "odrzuca klientów Firebird 2.5 (" + answer.reason + ")";
        return "odrzuca klientów Firebird 2.5";
    case Kind::OtherService:
        return "inna usługa";
    case Kind::Silent:
        return "nie odpowiada";
    case Kind::NoConnection:
        return "nie przyjmuje połączeń";
    case Kind::ClosesAtOnce:
        return "zamyka połączenie bez odpowiedzi";
    }
    return {};
}
