#pragma once
#include <optional>
#include <string>

#include "diagnosis/diagnosis.h"
#include "server/port_listener_watch.h"
#include "diagnosis/server_answer_watch.h"
#include "common/types.h"
#include "platform/platform_view.h"
#include "server/firebird_layout.h"
#include "server/uInfo.h"

// Whether the system has the firewall's objects and the rights model the
// program relies on (Windows XP and later, NT line).
bool IsWinXPOrLater(SystemInfo& system);

// What one diagnosis pass reads of the workstation. It sees the platform only
// through a view that cannot change anything, so the window's pass and -STATUS
// read alike and neither can write.
class DiagnosisReader {
public:
    // `answers`, when given, asks the server on the port while Firebird runs
    // and something listens there.
    DiagnosisReader(PlatformView view, ServerReader& servers, PortListenerWatch& listeners,
                    ServerAnswerWatch* answers = nullptr)
        : view_(view), servers_(servers), listeners_(listeners), answers_(answers) {}

    // The facts for the server folder and the chosen server (the combo box's
    // index) the window gives.
    DiagnosisFacts Read(const std::string& folder, int selectedServer);
    // The server's and the client library's versions as the mismatch check
    // compares them; none when they cannot be read.
    std::optional<VersionPair> ClientVersions(const std::string& folder, TServerKind kind, const std::string& letter);

private:
    std::string ServerExecutableName(const std::string& folder, const std::string& letter);
    FirebirdLayout ServerLayout(const std::string& folder);
    std::string UdfRefusal(const FirebirdLayout& layout, const std::string& udfFolder, const std::string& version);
    void ReadInstalledServer(TServerKind kind, const DiagnosisFacts& pass, ServerFacts& out);

    PlatformView view_;
    ServerReader& servers_;
    PortListenerWatch& listeners_;
    ServerAnswerWatch* answers_;
};
