#include <algorithm>
#include <cctype>

#include "app/uMain.h"
#include "firewall/u_WindowsFirewall.h"
#include "platform/errors.h"

namespace {
bool SameName(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

bool Runs(const TcpListener& holder, const std::string& service) {
    return std::any_of(holder.services.begin(), holder.services.end(),
                       [&](const std::string& s) { return SameName(s, service); });
}

bool IsExecutable(const TcpListener& holder, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return SameName(holder.executable, n); });
}

// A process listening on IPv4 and IPv6 holds two sockets: one holder each.
std::vector<TcpListener> HoldersOf(const std::vector<TcpListener>& sockets) {
    std::vector<TcpListener> holders;
    for (const auto& s : sockets) {
        const bool seen = std::any_of(holders.begin(), holders.end(),
                                      [&](const TcpListener& h) { return h.processId == s.processId; });
        if (!seen) holders.push_back(s);
    }
    return holders;
}

// The server the discovery found: the process of its service when the service
// runs, else a server executable run by hand (the window has no process of
// its own to compare).
bool IsFoundFirebird(const TcpListener& holder, TSerwerInfo::RunningAs firebird) {
    switch (firebird) {
    case TSerwerInfo::RunningAs::Service:
        return Runs(holder, FirebirdServerService);
    case TSerwerInfo::RunningAs::Application:
        return holder.services.empty() && IsExecutable(holder, {"fbserver.exe", "fb_inet_server.exe", "firebird.exe"});
    case TSerwerInfo::RunningAs::NotRunning:
        break;
    }
    return false;
}

bool IsInterBase(const TcpListener& holder) {
    return Runs(holder, InterBaseServerService) || (holder.services.empty() && IsExecutable(holder, {"ibserver.exe"}));
}

std::string Describe(const TcpListener& holder) {
    std::string text = holder.executable.empty() ? "nieznany program" : "program " + holder.executable;
    text += " (PID " + std::to_string(holder.processId);
    if (!holder.services.empty()) {
        text += holder.services.size() == 1 ? ", usługa " : ", usługi ";
        for (std::size_t i = 0; i < holder.services.size(); ++i) text += (i ? ", " : "") + holder.services[i];
    }
    return text + ")";
}
}  // namespace

void TfrmMain::ReportPortHolders(TSerwerInfo::RunningAs firebird, bool interBaseRunning) {
    std::vector<TcpListener> sockets;
    try {
        sockets = FListenerWatch->ForPass(static_cast<int>(firebird) * 2 + (interBaseRunning ? 1 : 0));
    } catch (const PlatformError& e) {
        // Like the firewall, a table that cannot be read is no finding.
        FPortListeners.error = e.what();
        return;
    }
    FPortListeners.sockets = sockets;
    bool firebirdListens = false;
    for (const auto& holder : HoldersOf(sockets)) {
        // A socket of no process (Wine's server holds every listening socket
        // itself) cannot be told apart from the server's: nothing is said.
        if (holder.processId == 0 || IsFoundFirebird(holder, firebird)) {
            firebirdListens = true;
        } else if (!IsInterBase(holder)) {
            mKomunikaty.Lines.push_back("Port 3050 jest zajęty przez " + Describe(holder) + ".");
        }
    }
    if (firebird != TSerwerInfo::RunningAs::NotRunning && !firebirdListens)
        mKomunikaty.Lines.push_back("Serwer Firebird działa, ale nie nasłuchuje na porcie 3050.");
}
