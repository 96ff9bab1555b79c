#include "app/server_answer_finding.h"

std::optional<Finding> ServerAnswerFinding(const ServerAnswer& answer) {
    switch (answer.kind) {
    case ServerAnswer::Kind::Silent:
        return Finding{FindingCode::FirebirdNotAnswering,
                       "Serwer na porcie 3050 przyjmuje połączenia, ale nie odpowiada."};
    case ServerAnswer::Kind::RefusesLegacyClients:
        if (answer.requiresWireCrypt)
            return Finding{FindingCode::FirebirdRefusesOlderClients,
                           "Serwer Firebird odrzuca klientów Firebird 2.5, bo wymaga szyfrowania połączeń: "
                           "ustaw WireCrypt = Enabled w pliku firebird.conf i uruchom serwer ponownie."};
        return Finding{FindingCode::FirebirdRefusesOlderClients,
                       "Serwer Firebird odrzuca klientów Firebird 2.5" +
                           (answer.reason.empty() ? std::string() : " (" + answer.reason + ")") + "."};
    default:
        // A server that lets them in needs no word; another program on the
        // port is named by the listener table's finding.
        return std::nullopt;
    }
}
