#include "netscan/uQelFoNetScan.h"

#include <algorithm>

#include "common/server_answer.h"
#include "common/wire_handshake.h"
#include "netscan/nbstat_codec.h"
#include "netscan/probe_plan.h"

TQelFoNetScan::TQelFoNetScan(Platform& platform) : platform_(platform) {
    btnStop.Caption = "Stop";
    btnStop.Enabled = false;
    btnStart.Caption = "Start";
    cbAllComp.Caption = "pokaż wszystkie komputery w sieci";
    cbDetails.Caption = "pokaż szczegoły";
    Label1.Caption = "Mój adres IP:";
    btnOK.Caption = "Wybierz";
    gvcIP = {"IP", 81, true};
    gvcNazwa = {"Nazwa", 116, true};
    gvcOpis = {"Opis", 103, false};
    gvcGrupa = {"Grupa", 89, false};
    gvcMAC = {"MAC", 84, false};
    gvcInstancja = {"Instancja", 147, true};
    gvcSerwer = {"Serwer", 170, true};
}

TQelFoNetScan::~TQelFoNetScan() { JoinWorker(); }

std::vector<TGridColumn*> TQelFoNetScan::Columns() {
    return {&gvcIP, &gvcNazwa, &gvcOpis, &gvcGrupa, &gvcMAC, &gvcInstancja, &gvcSerwer};
}

void TQelFoNetScan::FormCreate() {
    std::lock_guard lock(computersLock_);
    FComputers.clear();
}

void TQelFoNetScan::FormShow() {
    ShowColumns();
    FillLocalAddresses(cbIP.Items);
    if (!cbIP.Items.empty() && cbIP.Items.front() != "127.0.0.1") {
        cbIP.ItemIndex = 0;
        cbIPPropertiesChange();
        StartScan();
    } else {
        platform_.messages.Show("Komputer nie jest podłączony do sieci.", "Informacja", mb::IconInformation);
    }
}

void TQelFoNetScan::FormClose() {
    closed_ = true;
    StopScan();
    CloseScanSocket();
}

void TQelFoNetScan::FormDestroy() {
    JoinWorker();
    gtvComputers.Rows.clear();
    gtvComputers.FocusedRow = -1;
    std::lock_guard lock(computersLock_);
    FComputers.clear();
}

void TQelFoNetScan::FillLocalAddresses(std::vector<std::string>& Items) {
    Items = platform_.system.LocalHostAddresses();
}

void TQelFoNetScan::cbIPPropertiesChange() {
    if (cbIP.ItemIndex < 0 || cbIP.ItemIndex >= static_cast<int>(cbIP.Items.size())) return;
    const std::string& address = cbIP.Items[static_cast<std::size_t>(cbIP.ItemIndex)];
    FStartAddress = ReplaceLastOctet(address, "1");
    FEndAddress = ReplaceLastOctet(address, "255");
}

void TQelFoNetScan::btnStartClick() {
    if (cbIP.ItemIndex >= 0 && cbIP.ItemIndex < static_cast<int>(cbIP.Items.size()))
        StartScan();
    else
        platform_.messages.Show("Wybierz adres IP z listy.", "Informacja", mb::IconInformation);
}

void TQelFoNetScan::btnStopClick() { StopScan(); }

void TQelFoNetScan::cbAllCompClick() { FillComputerGrid(); }

void TQelFoNetScan::btnOKClick() {
    const int row = gtvComputers.FocusedRow;
    if (row < 0 || row >= static_cast<int>(gtvComputers.Rows.size())) {
        platform_.messages.Show("Zaznacz komputer z listy.", "Informacja", mb::IconInformation);
        return;
    }
    const TGridRow& cells = gtvComputers.Rows[static_cast<std::size_t>(row)];
    FResultIP = cells[0];
    FResultName = cells[1];
    FResultInstance = cells[5];
    ModalResult = mrOk;
}

void TQelFoNetScan::gtvComputersCellDblClick() { btnOKClick(); }

bool TQelFoNetScan::OpenScanSocket(std::uintptr_t window) {
    auto session = std::make_shared<ScanSession>();
    session->FSocket = platform_.network.OpenNodeStatusSocket(window, WM_NETSCAN_SOCKET);
    if (!session->FSocket) {
        platform_.messages.Show("Wystąpił problem z WinSock.", "Błąd", mb::IconError);
        return false;
    }
    session->FReplyEvent = platform_.network.CreateReplyEvent();
    session->FReplyEvent->Reset();
    session_ = std::move(session);
    return true;
}

bool TQelFoNetScan::ValidateAddress(const std::string& address) {
    if (InetAddr(address)) return true;
    platform_.messages.Show(address + " nie jest poprawnym adresem IP.", "Błąd", mb::IconError);
    return false;
}

void TQelFoNetScan::RestoreButtons() {
    btnStop.Enabled = false;
    pbScan.Visible = false;
    btnStart.Enabled = true;
}

void TQelFoNetScan::StartScan() {
    if (WorkerNeedsDialog()) return;  // a scan runs; Start is disabled meanwhile
    // The previous worker has done everything on this thread; what is left
    // of it is closing its own socket.
    if (FThread.joinable()) FThread.join();
    btnStart.Enabled = false;
    btnStop.Enabled = true;
    {
        std::lock_guard lock(computersLock_);
        FComputers.clear();
    }
    try {
        if (!OpenScanSocket(host_.load() ? host_.load()->Handle() : 0)) {
            RestoreButtons();
            return;
        }
    } catch (...) {
        // The error box says why; the buttons offer the next try.
        RestoreButtons();
        throw;
    }
    if (!ValidateAddress(FStartAddress) || !ValidateAddress(FEndAddress)) {
        CloseScanSocket();
        RestoreButtons();
        return;
    }
    session_->range = SetScanRange(FStartAddress, FEndAddress);
    FThread = std::thread([this, session = session_] { TNetScanThread(*this, session).Execute(); });
}

void TQelFoNetScan::StopScan() {
    if (session_) session_->FStopping = true;
}

void TQelFoNetScan::CloseScanSocket() {
    if (!session_) return;
    session_->FStopping = true;
    std::lock_guard lock(session_->lock);
    session_->FSocket.reset();
}

bool TQelFoNetScan::WorkerNeedsDialog() const { return FThread.joinable() && session_ && !session_->dialogDone; }

void TQelFoNetScan::JoinWorker() {
    if (!FThread.joinable()) return;
    StopScan();
    FThread.join();
}

void TQelFoNetScan::RunOnDialogThread(const std::function<void()>& work) {
    // Once the window is gone nothing of the worker's runs there.
    if (ScanDialogHost* host = host_.load()) host->RunOnDialogThread(work);
}

void TQelFoNetScan::WMNetScanSocket(std::uintptr_t socket, int event) {
    if (event != FD_READ_EVENT) return;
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
    const std::string ip = AddressText(from);
    if (!AddRepliedComputer(TCompInfo{ip, status->Name, status->Description, status->Group, status->MAC, "", ""})) return;
    session->FReplyEvent->Set();
}

// Looked up and added in one step: the probe beside the sweep adds records too.
bool TQelFoNetScan::AddRepliedComputer(const TCompInfo& replied) {
    std::lock_guard lock(computersLock_);
    const auto found =
        std::find_if(FComputers.begin(), FComputers.end(), [&](const auto& r) { return r->IP == replied.IP; });
    if (found == FComputers.end()) {
        FComputers.push_back(std::make_unique<TCompInfo>(replied));
        return true;
    }
    // A record the probe made from the address alone takes the reply's names.
    TCompInfo& known = **found;
    if (known.Name.empty() && known.Description.empty() && known.Group.empty() && known.MAC.empty()) {
        known.Name = replied.Name;
        known.Description = replied.Description;
        known.Group = replied.Group;
        known.MAC = replied.MAC;
    }
    return false;
}

void TQelFoNetScan::AddComputer(const std::string& IP, const std::string& Name, const std::string& Description,
                                const std::string& Group, const std::string& MAC, const std::string& Instance) {
    if (IP.empty()) return;
    auto record = std::make_unique<TCompInfo>(TCompInfo{IP, Name, Description, Group, MAC, Instance, ""});
    std::lock_guard lock(computersLock_);
    FComputers.push_back(std::move(record));
}

std::vector<TCompInfo> TQelFoNetScan::Computers() {
    std::lock_guard lock(computersLock_);
    std::vector<TCompInfo> copy;
    for (const auto& record : FComputers) copy.push_back(*record);
    return copy;
}

int TQelFoNetScan::CountShownComputers(bool ShowAll) {
    std::lock_guard lock(computersLock_);
    return static_cast<int>(std::count_if(FComputers.begin(), FComputers.end(),
                                          [&](const auto& r) { return ShowAll || !r->Instance.empty(); }));
}

void TQelFoNetScan::ShowColumns() {
    gvcOpis.Visible = gvcGrupa.Visible = gvcMAC.Visible = cbDetails.Checked;
}

void TQelFoNetScan::FillComputerGrid() {
    std::vector<TGridRow> rows;
    rows.reserve(static_cast<std::size_t>(CountShownComputers(cbAllComp.Checked)));
    {
        std::lock_guard lock(computersLock_);
        for (const auto& r : FComputers) {
            if (cbAllComp.Checked || !r->Instance.empty())
                rows.push_back({r->IP, r->Name, r->Description, r->Group, r->MAC, r->Instance, r->Server});
        }
    }
    // Sorted by the address as text, as the list always shows it.
    std::stable_sort(rows.begin(), rows.end(), [](const TGridRow& a, const TGridRow& b) { return a[0] < b[0]; });
    gtvComputers.Rows = std::move(rows);
    if (gtvComputers.FocusedRow >= static_cast<int>(gtvComputers.Rows.size())) gtvComputers.FocusedRow = -1;
    ShowColumns();
}

bool TQelFoNetScan::ProbeTcpPort(const std::string& host, std::uint16_t port) {
    try {
        const std::vector<bool> result = platform_.network.ProbeTcpPorts({host}, port, ProbeTimeoutMilliseconds);
        return !result.empty() && result.front();
    } catch (const std::exception&) {
        return false;
    }
}

// Runs on the worker at the end of the sweep, also a stopped one. Once the
// dialog is closed nobody sees the outcome: the batches left would only keep
// its window waiting.
void TQelFoNetScan::ProbeComputers(ScanSession& session, ProbePlan& plan) {
    std::vector<std::uint32_t> answered;
    {
        std::lock_guard lock(computersLock_);
        for (const auto& r : FComputers) {
            if (const auto address = InetAddr(r->IP)) answered.push_back(*address);
        }
    }
    while (!closed_) {
        // A stop still tries the hosts found so far, and no more of the others.
        if (session.FStopping) plan.Stop(answered);
        const std::vector<std::uint32_t> batch = plan.NextBatch(true);
        if (batch.empty()) break;
        ProbeBatch(session, batch);
        const int position = ProgressPosition(static_cast<std::int64_t>(plan.Tried()),
                                              static_cast<std::int64_t>(plan.Total()));
        RunOnDialogThread([&] { pbScan.Position = position; });
    }
    WaitForServerQuestions(session);
}

// Every connect of the batch at once: about one time-out in all.
void TQelFoNetScan::ProbeBatch(ScanSession& session, const std::vector<std::uint32_t>& batch) {
    std::vector<std::string> hosts;
    for (const std::uint32_t address : batch) hosts.push_back(AddressText(address));
    std::vector<bool> accepted;
    try {
        accepted = platform_.network.ProbeTcpPorts(hosts, FPort, ProbeTimeoutMilliseconds);
    } catch (const std::exception&) {
    }
    std::vector<std::string> servers;
    for (std::size_t j = 0; j < hosts.size() && j < accepted.size(); ++j) {
        if (!accepted[j]) continue;
        MarkServer(hosts[j]);
        servers.push_back(hosts[j]);
    }
    if (!servers.empty()) BeginServerQuestions(session, std::move(servers));
}

// The hosts that accepted are asked at once, beside the next batches: their
// answers take up to the exchange's bound, which the probe does not wait for.
void TQelFoNetScan::BeginServerQuestions(ScanSession& session, std::vector<std::string> hosts) {
    if (session.FStopping) return;  // a stop or a closed window ends the questions as the probe
    std::lock_guard lock(session.serversLock);
    try {
        session.serverQuestions.push_back(
            std::async(std::launch::async, [this, &session, hosts] { AskServers(session, hosts); }));
    } catch (const std::system_error&) {
        AskServers(session, hosts);  // no thread to spare: this batch waits for its answers
    }
}

// The three connect requests to every host at once; a stop ends them, and a
// host whose exchange was stopped shows nothing rather than a guess.
void TQelFoNetScan::AskServers(ScanSession& session, const std::vector<std::string>& hosts) {
    constexpr std::size_t perHost = 3;
    std::vector<TcpExchange> exchanges;
    for (const std::string& host : hosts) {
        exchanges.push_back({host, FPort, wire::LegacyConnectRequest()});
        exchanges.push_back({host, FPort, wire::GenerationConnectRequest()});
        exchanges.push_back({host, FPort, wire::LegacyLoginConnectRequest()});
    }
    std::vector<TcpReply> replies;
    try {
        replies = platform_.network.ExchangeTcp(exchanges, wire::AnswerCapacity, wire::IsWholeOrForeign,
                                                ServerAnswerMilliseconds, session.FStopping);
    } catch (const std::exception&) {
        return;
    }
    for (std::size_t i = 0; i < hosts.size() && perHost * i + 2 < replies.size(); ++i) {
        const std::optional<ServerAnswer> answer =
            ClassifyServerAnswer(replies[perHost * i], replies[perHost * i + 1], &replies[perHost * i + 2]);
        if (!answer) continue;
        std::lock_guard lock(computersLock_);
        for (const auto& r : FComputers) {
            if (r->IP == hosts[i]) r->Server = ServerAnswerText(*answer);
        }
    }
}

void TQelFoNetScan::WaitForServerQuestions(ScanSession& session) {
    std::list<std::future<void>> questions;
    {
        std::lock_guard lock(session.serversLock);
        questions.swap(session.serverQuestions);
    }
    for (auto& q : questions) q.wait();
}

// The record of the address, or a new one with nothing but the address: its
// reply may come in while it is being probed.
void TQelFoNetScan::MarkServer(const std::string& IP) {
    std::lock_guard lock(computersLock_);
    const auto found = std::find_if(FComputers.begin(), FComputers.end(), [&](const auto& r) { return r->IP == IP; });
    if (found != FComputers.end())
        (*found)->Instance = "OK";
    else
        FComputers.push_back(std::make_unique<TCompInfo>(TCompInfo{IP, "", "", "", "", "OK", ""}));
}

bool ShowNetScan(Platform& platform, std::uint16_t Port, std::string& IP, std::string& Name, std::string& Server,
                 bool ShowSelect) {
    TQelFoNetScan form(platform);
    form.FormCreate();
    form.FPort = Port;
    form.btnOK.Visible = ShowSelect;
    const int result = platform.netScanWindow.ShowModal(form);
    form.FormDestroy();
    if (result != mrOk) return false;
    IP = form.FResultIP;
    Name = form.FResultName;
    Server = form.FResultInstance == "MSSQLSERVER" ? form.FResultName : form.FResultName + "\\" + form.FResultInstance;
    return true;
}
