#include "platform/win32/tcp_listeners_win32.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <system_error>

#include "platform/win32/system_error.h"
#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

namespace {
// The table can grow between the size query and the read: asked again a few times.
constexpr int TableAttempts = 5;

std::vector<BYTE> ListenerTable(ULONG family) {
    std::vector<BYTE> buffer(16 * 1024);
    for (int attempt = 0; attempt < TableAttempts; ++attempt) {
        DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD result =
            GetExtendedTcpTable(buffer.data(), &size, FALSE, family, TCP_TABLE_OWNER_PID_LISTENER, 0);
        if (result == NO_ERROR) return buffer;
        // A system without IPv6 has no IPv6 listeners.
        if (family == AF_INET6 && result == ERROR_NOT_SUPPORTED) return {};
        if (result != ERROR_INSUFFICIENT_BUFFER) ThrowSystemError(result);
        buffer.resize(size + 4096);
    }
    ThrowSystemError(ERROR_INSUFFICIENT_BUFFER);
}

std::uint16_t LocalPort(DWORD networkOrderPort) { return ntohs(static_cast<u_short>(networkOrderPort)); }

// A thread of its own when one can be had; else the work runs when its
// result is asked for.
template <typename Work>
auto OnItsThread(Work work) {
    try {
        return std::async(std::launch::async, work);
    } catch (const std::system_error&) {
        return std::async(std::launch::deferred, work);
    }
}

// Both tables at once: each is a round trip through the system's network
// driver, slow enough under some systems to count twice in a diagnosis.
struct Owner {
    DWORD process;
    std::string address;
};

std::string AddressText(int family, const void* address) {
    char text[64] = {};
    return inet_ntop(family, const_cast<void*>(address), text, sizeof text) ? text : "";
}

std::vector<Owner> ProcessesListeningOn(std::uint16_t port) {
    std::vector<Owner> owners;
    auto v6Reading = OnItsThread([] { return ListenerTable(AF_INET6); });
    const std::vector<BYTE> v4 = ListenerTable(AF_INET);
    const auto* t4 = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(v4.data());
    for (DWORD i = 0; i < t4->dwNumEntries; ++i)
        if (LocalPort(t4->table[i].dwLocalPort) == port)
            owners.push_back({t4->table[i].dwOwningPid, AddressText(AF_INET, &t4->table[i].dwLocalAddr)});
    const std::vector<BYTE> v6 = v6Reading.get();
    if (v6.empty()) return owners;
    const auto* t6 = reinterpret_cast<const MIB_TCP6TABLE_OWNER_PID*>(v6.data());
    for (DWORD i = 0; i < t6->dwNumEntries; ++i)
        if (LocalPort(t6->table[i].dwLocalPort) == port)
            owners.push_back({t6->table[i].dwOwningPid, AddressText(AF_INET6, t6->table[i].ucLocalAddr)});
    return owners;
}

// Empty when the process cannot be opened (the system's own, another
// session's protected one) or has ended meanwhile.
std::string ExecutableName(DWORD processId) {
    const HANDLE opened = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (opened == nullptr) return "";
    const unique_file process(opened);
    wchar_t path[MAX_PATH * 2];
    DWORD length = static_cast<DWORD>(std::size(path));
    if (!QueryFullProcessImageNameW(process.get(), 0, path, &length)) return "";
    const std::wstring full(path, length);
    const std::size_t slash = full.find_last_of(L"\\/");
    return Narrow(slash == std::wstring::npos ? full : full.substr(slash + 1));
}

// Every running service by the process that runs it.
std::multimap<DWORD, std::string> RunningServices() {
    const unique_schandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE));
    if (!manager) ThrowLastError();
    std::multimap<DWORD, std::string> byProcess;
    std::vector<BYTE> buffer(64 * 1024);
    DWORD resume = 0;
    for (;;) {
        DWORD needed = 0, count = 0;
        const BOOL done = EnumServicesStatusExW(manager.get(), SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_ACTIVE,
                                                buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count,
                                                &resume, nullptr);
        const DWORD error = done ? ERROR_SUCCESS : GetLastError();
        if (!done && error != ERROR_MORE_DATA) ThrowSystemError(error);
        const auto* entries = reinterpret_cast<const ENUM_SERVICE_STATUS_PROCESSW*>(buffer.data());
        for (DWORD i = 0; i < count; ++i)
            byProcess.emplace(entries[i].ServiceStatusProcess.dwProcessId, Narrow(entries[i].lpServiceName));
        if (done) return byProcess;
        // Nothing fitted: the next entry alone is larger than the buffer.
        if (count == 0) buffer.resize(buffer.size() + needed);
    }
}
}  // namespace

std::vector<TcpListener> Win32TcpListeners::ListeningOn(std::uint16_t port) {
    const std::vector<Owner> owners = ProcessesListeningOn(port);
    std::vector<TcpListener> listeners;
    // Process 0 is nobody's: a system that does not tell the owners (Wine)
    // leaves nothing to look up.
    const bool anyOwner = std::any_of(owners.begin(), owners.end(), [](const Owner& o) { return o.process != 0; });
    const auto services = anyOwner ? RunningServices() : std::multimap<DWORD, std::string>{};
    for (const auto& [owner, address] : owners) {
        TcpListener listener{owner, owner == 0 ? "" : ExecutableName(owner), {}, address};
        const auto [first, last] = services.equal_range(owner);
        for (auto it = first; it != last; ++it) listener.services.push_back(it->second);
        listeners.push_back(std::move(listener));
    }
    return listeners;
}

namespace {
class ReadingOnItsThread final : public ListenerReading {
public:
    ReadingOnItsThread(Win32TcpListeners& listeners, std::uint16_t port)
        : reading_(OnItsThread([&listeners, port] { return listeners.ListeningOn(port); })) {}
    // A reading nobody took is still waited for: no thread outlives it.
    ~ReadingOnItsThread() override {
        if (reading_.valid() && reading_.wait_for(std::chrono::seconds(0)) != std::future_status::deferred)
            reading_.wait();
    }
    bool Ready() override {
        return reading_.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
    }
    std::vector<TcpListener> Take() override { return reading_.get(); }

private:
    std::future<std::vector<TcpListener>> reading_;
};
}  // namespace

std::unique_ptr<ListenerReading> Win32TcpListeners::StartReading(std::uint16_t port) {
    return std::make_unique<ReadingOnItsThread>(*this, port);
}
