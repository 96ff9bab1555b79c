#include "common/server_answer.h"

#include "common/wire_handshake.h"

namespace {

using wire::ConnectAnswer;
using wire::Operation;

ConnectAnswer Parse(const TcpReply& reply) { return wire::ParseConnectAnswer(reply.bytes.data(), reply.bytes.size()); }

bool IsAccept(const ConnectAnswer& a) {
    return a.operation == Operation::Accept || a.operation == Operation::AcceptWithData ||
           a.operation == Operation::ConditionalAccept;
}

// Taken on for protocol 13 or later: a server of the 3.0 generation or newer.
bool SpeaksCurrentProtocol(const TcpReply& reply) {
    const ConnectAnswer a = Parse(reply);
    if (a.state != ConnectAnswer::State::Whole) return false;
    return a.operation == Operation::ContinueAuthentication || (IsAccept(a) && a.version >= 13);
}

std::string ErrorReason(const ConnectAnswer& a) {
    if (!a.errorText.empty()) return a.errorText;
    if (!a.errorCodes.empty()) return "kod błędu " + std::to_string(a.errorCodes.front());
    return {};
}

}  // namespace

std::optional<ServerAnswer> ClassifyServerAnswer(const TcpReply& legacy, const TcpReply& current) {
    using Kind = ServerAnswer::Kind;
    ServerAnswer answer;
    if (legacy.end == TcpReply::End::Stopped) return std::nullopt;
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
        // Half an answer and then silence is a hung server; a close or a
        // full buffer without an answer is something else on the port.
        answer.kind = legacy.end == TcpReply::End::TimeUp ? Kind::Silent : Kind::OtherService;
        return answer;
    case ConnectAnswer::State::Whole:
        break;
    }
    if (IsAccept(a)) {
        answer.acceptedVersion = a.version;
        answer.kind = a.version >= 13 || SpeaksCurrentProtocol(current) ? Kind::Firebird3OrNewer
                                                                         : Kind::Firebird2OrInterBase;
    } else if (a.operation == Operation::ContinueAuthentication) {
        answer.kind = Kind::Firebird3OrNewer;  // only the newer servers ask to go on authenticating
    } else {
        answer.kind = Kind::RefusesLegacyClients;
        answer.reason = ErrorReason(a);
        answer.requiresWireCrypt = SpeaksCurrentProtocol(current);
    }
    return answer;
}

std::string ServerAnswerText(const ServerAnswer& answer) {
    using Kind = ServerAnswer::Kind;
    switch (answer.kind) {
    case Kind::Firebird3OrNewer:
        return "Firebird 3.0 lub nowszy";
    case Kind::Firebird2OrInterBase:
        return "Firebird 2.x lub InterBase";
    case Kind::RefusesLegacyClients:
        if (answer.requiresWireCrypt) return "odrzuca klientów Firebird 2.5 (wymaga szyfrowania)";
        if (!answer.reason.empty()) return "odrzuca klientów Firebird 2.5 (" + answer.reason + ")";
        return "odrzuca klientów Firebird 2.5";
    case Kind::OtherService:
        return "inna usługa";
    case Kind::Silent:
        return "nie odpowiada";
    case Kind::NoConnection:
        return "nie przyjmuje połączeń";
    }
    return {};
}
