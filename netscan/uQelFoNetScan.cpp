#include "netscan/uQelFoNetScan.h"

#include <algorithm>

TQelFoNetScan::TQelFoNetScan(Platform& platform) : platform_(platform), engine_(platform, *this) {
    btnStop.Caption = "Stop";
    btnStop.Enabled = false;
    btnStart.Caption = "Start";
    cbAllComp.Caption = "pokaż wszystkie komputery w sieci";
    cbDetails.Caption = "pokaż szczegoły";
    Label1.Caption = "Mój adres IP:";
    btnOK.Caption = "Wybierz";
    for (const ScanColumn& c : ScanColumns) gtvComputers.Columns.push_back({c.caption, c.width, !c.detail});
}

TQelFoNetScan::~TQelFoNetScan() { JoinWorker(); }

void TQelFoNetScan::FormCreate() { FComputers.clear(); }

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

void TQelFoNetScan::FormClose() { engine_.Close(); }

void TQelFoNetScan::FormDestroy() {
    JoinWorker();
    gtvComputers.Rows.clear();
    gtvComputers.FocusedRow = -1;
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
    FResultIP = Cell(cells, ScanColumnId::IP);
    FResultName = Cell(cells, ScanColumnId::Nazwa);
    FResultInstance = Cell(cells, ScanColumnId::Instancja);
    ModalResult = mrOk;
}

void TQelFoNetScan::gtvComputersCellDblClick() { btnOKClick(); }

bool TQelFoNetScan::OpenScanSocket(std::uintptr_t window) {
    if (engine_.Open(window)) return true;
    platform_.messages.Show("Wystąpił problem z WinSock.", "Błąd", mb::IconError);
    return false;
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
    btnStart.Enabled = false;
    btnStop.Enabled = true;
    FComputers.clear();
    try {
        if (!OpenScanSocket(engine_.Window())) {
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
    engine_.Start(SetScanRange(FStartAddress, FEndAddress), FPort);
}

void TQelFoNetScan::StopScan() { engine_.Stop(); }

void TQelFoNetScan::CloseScanSocket() { engine_.CloseSocket(); }

void TQelFoNetScan::WMNetScanSocket(std::uintptr_t socket, int event) {
    if (event == FD_READ_EVENT) engine_.SocketReadable(socket);
}

void TQelFoNetScan::AddComputer(const std::string& IP, const std::string& Name, const std::string& Description,
                                const std::string& Group, const std::string& MAC, const std::string& Instance) {
    if (IP.empty()) return;
    TCompInfo host;
    host.IP = IP;
    host.Name = Name;
    host.Description = Description;
    host.Group = Group;
    host.MAC = MAC;
    host.Instance = Instance;
    engine_.Replied(host);
}

void TQelFoNetScan::ScanBegan() {
    btnStop.Enabled = true;
    pbScan.Visible = true;
    btnStart.Enabled = false;
}

void TQelFoNetScan::ScanProgress(int position) { pbScan.Position = position; }

void TQelFoNetScan::ScanEnded(std::vector<TCompInfo> hosts) {
    FComputers = std::move(hosts);
    FillComputerGrid();
    RestoreButtons();
}

int TQelFoNetScan::CountShownComputers(bool ShowAll) {
    return static_cast<int>(std::count_if(FComputers.begin(), FComputers.end(),
                                          [&](const TCompInfo& r) { return ShowAll || !r.Instance.empty(); }));
}

void TQelFoNetScan::ShowColumns() {
    for (std::size_t i = 0; i < ScanColumnCount; ++i)
        gtvComputers.Columns[i].Visible = !ScanColumns[i].detail || cbDetails.Checked;
}

void TQelFoNetScan::FillComputerGrid() {
    std::vector<TGridRow> rows;
    rows.reserve(static_cast<std::size_t>(CountShownComputers(cbAllComp.Checked)));
    for (const TCompInfo& r : FComputers) {
        if (cbAllComp.Checked || !r.Instance.empty()) rows.push_back(RowOf(r));
    }
    // Sorted by the address as text, as the list always shows it.
    std::stable_sort(rows.begin(), rows.end(), [](const TGridRow& a, const TGridRow& b) {
        return Cell(a, ScanColumnId::IP) < Cell(b, ScanColumnId::IP);
    });
    gtvComputers.Rows = std::move(rows);
    if (gtvComputers.FocusedRow >= static_cast<int>(gtvComputers.Rows.size())) gtvComputers.FocusedRow = -1;
    ShowColumns();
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
