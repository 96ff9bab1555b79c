#include "netscan/scan_engine.h"

#include "netscan/nbstat_codec.h"
#include "netscan/scan_worker.h"

NetScanEngine::NetScanEngine(Platform& platform, ScanListener& listener) : platform_(platform), listener_(listener) {}

NetScanEngine::~NetScanEngine() { Join(); }

std::uintptr_t NetScanEngine::Window() const {
    ScanDialogHost* host = host_.load();
    return host ? host->Handle() : 0;
}

bool NetScanEngine::Open(std::uintptr_t window) {
    // The previous worker has done everything on the dialog's thread; what is
    // left of it is closing its own socket.
    if (thread_.joinable()) thread_.join();
    auto session = std::make_shared<ScanSession>();
    session->FSocket = platform_.network.OpenNodeStatusSocket(window, WM_NETSCAN_SOCKET);
    if (!session->FSocket) return false;
    session->FReplyEvent = platform_.network.CreateReplyEvent();
    session->FReplyEvent->Reset();
    session_ = std::move(session);
    return true;
}

void NetScanEngine::Start(const ScanRange& range, std::uint16_t port) {
    session_->range = range;
    session_->port = port;
    thread_ = std::thread([this, session = session_] {
        ScanWorker(platform_.network, listener_, [this](const std::function<void()>& work) { RunOnDialogThread(work); },
                   session)
            .Execute();
    });
}

void NetScanEngine::Stop() {
    if (session_) session_->FStopping = true;
}

void NetScanEngine::CloseSocket() {
    if (!session_) return;
    session_->FStopping = true;
    std::lock_guard lock(session_->lock);
    session_->FSocket.reset();
}

void NetScanEngine::Close() {
    if (session_) session_->closed = true;
    Stop();
    CloseSocket();
}

bool NetScanEngine::NeedsDialog() const { return thread_.joinable() && session_ && !session_->dialogDone; }

void NetScanEngine::Join() {
    if (!thread_.joinable()) return;
    Stop();
    thread_.join();
}

void NetScanEngine::RunOnDialogThread(const std::function<void()>& work) {
    // Once the window is gone nothing of the worker's runs there.
    if (ScanDialogHost* host = host_.load()) host->RunOnDialogThread(work);
}

void NetScanEngine::SocketReadable(std::uintptr_t socket) {
    const std::shared_ptr<ScanSession> session = session_;
    if (!session) return;
    std::optional<ReceivedDatagram> datagram;
    {
        std::lock_guard lock(session->lock);
        // A notification of a socket closed since is no reply of this scan.
        if (!session->FSocket || session->FSocket->Id() != socket) return;
        datagram = session->FSocket->ReceiveFrom(nbstat::ReceiveBufferSize);
    }
    if (!datagram || datagram->bytes.empty()) {
        session->FReplyEvent->Set();
        return;
    }
    const auto status = nbstat::ParseNodeStatusReply(datagram->bytes.data(), datagram->bytes.size());
    if (!status) return;
    const auto& a = datagram->sender;
    // One record per address of the range: replies from elsewhere, or a
    // second one from a listed host, cannot grow the list or the probe.
    const std::uint32_t from = std::uint32_t{a[0]} << 24 | std::uint32_t{a[1]} << 16 | std::uint32_t{a[2]} << 8 | a[3];
    if (from < session->range.first || from > session->range.last) return;
    if (!session->replied.insert(from).second) return;
    TCompInfo host;
    host.IP = AddressText(from);
    host.Name = status->Name;
    host.Description = status->Description;
    host.Group = status->Group;
    host.MAC = status->MAC;
    session->HandOver(host);
    session->FReplyEvent->Set();
}

void NetScanEngine::Replied(const TCompInfo& host) {
    if (session_ && !session_->dialogDone) session_->HandOver(host);
}

bool NetScanEngine::ProbeTcpPort(const std::string& host, std::uint16_t port) {
    try {
        const std::vector<bool> result = platform_.network.ProbeTcpPorts({host}, port, ProbeTimeoutMilliseconds);
        return !result.empty() && result.front();
    } catch (const std::exception&) {
        return false;
    }
}
