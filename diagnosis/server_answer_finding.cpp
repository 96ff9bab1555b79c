#include "diagnosis/server_answer_finding.h"

std::optional<Finding> ServerAnswerFinding(const ServerAnswer& answer) {
    switch (answer.kind) {
    case ServerAnswer::Kind::Silent:
        return Finding{FindingCode::FirebirdNotAnswering,
                       "Serwer na porcie 3050 przyjmuje połączenia, ale nie odpowiada."};
    case ServerAnswer::Kind::ClosesAtOnce:
        return Finding{FindingCode::FirebirdNotAnswering,
                       "Serwer na porcie 3050 przyjmuje połączenia i zamyka je bez odpowiedzi."};
    default:
        // A server that lets them in needs no word; one that turns them away
        // has the finding of app/legacy_clients_finding.h; another program
        // on the port is named by the listener table's finding.
        return std::nullopt;
    }
}
