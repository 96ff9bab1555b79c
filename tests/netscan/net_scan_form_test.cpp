#include <gtest/gtest.h>

#include "app/uMain.h"
#include "netscan/nbstat_codec.h"
#include "netscan/uQelFoNetScan.h"
#include "platform/errors.h"
#include "tests/support/simulated_windows.h"

#include <chrono>
#include <set>
#include <thread>

namespace {

const std::vector<NameEntry> Names(const std::string& host) {
    return {{"WORKGROUP", 0x00, true}, {host, 0x20, false}, {"ADMIN", 0x03, false}};
}

// 198.51.100.FROM to .TO, sorted as text.
std::vector<std::string> Subnet(int from, int to) {
    std::vector<std::string> addresses;
    for (int i = from; i <= to; ++i) addresses.push_back("198.51.100." + std::to_string(i));
    std::sort(addresses.begin(), addresses.end());
    return addresses;
}

std::vector<std::string> SortedProbes(const SimulatedNetwork& net) {
    std::vector<std::string> probed;
    for (const auto& batch : net.probeBatches) probed.insert(probed.end(), batch.begin(), batch.end());
    std::sort(probed.begin(), probed.end());
    return probed;
}

struct ScanDialog : ::testing::Test {
    SimulatedWindows windows;
    SimulatedNetwork& net = windows.network;
    Platform platform = windows.platform();
    TQelFoNetScan form{platform};

    ScanDialog() {
        net.Attach(form);
        form.FormCreate();
        form.FPort = 3050;
        windows.localAddresses = {"198.51.100.37", "203.0.113.5"};
    }
    ~ScanDialog() override {
        net.dialog.Run([&] { form.FormClose(); });
        form.FormDestroy();
    }
    void Responder(const std::string& ip, bool tcp, const std::string& name) {
        net.hosts[ip].replies.push_back(NodeStatusReply(Names(name)));
        net.hosts[ip].acceptsTcp = tcp;
    }
    void ShowAndWait() {
        net.dialog.Run([&] { form.FormShow(); });
        ASSERT_TRUE(net.WaitForScan(form));
    }
    std::vector<std::string> ShownIPs() {
        std::vector<std::string> ips;
        for (const auto& row : form.gtvComputers.Rows) ips.push_back(Cell(row, ScanColumnId::IP));
        return ips;
    }
    // Every address the probe tried, sorted as text.
    std::vector<std::string> Probed() { return SortedProbes(net); }
    std::vector<std::string> Boxes() {
        std::vector<std::string> texts;
        for (const auto& b : windows.shownBoxes) texts.push_back(b.caption + ": " + b.text);
        return texts;
    }
};

TEST_F(ScanDialog, ShowingSweepsTheFirstAddressesSubnetThenProbesAndLists) {
    Responder("198.51.100.2", false, "BIURO");
    Responder("198.51.100.10", true, "SERWER");
    net.hosts["198.51.100.200"].refusesNameService = true;
    ShowAndWait();

    EXPECT_EQ(form.cbIP.Items, windows.localAddresses);
    EXPECT_EQ(form.cbIP.ItemIndex, 0);
    EXPECT_EQ(form.FStartAddress, "198.51.100.1");
    EXPECT_EQ(form.FEndAddress, "198.51.100.255");
    ASSERT_EQ(net.queried.size(), 255u);
    EXPECT_EQ(net.queried.front(), "198.51.100.1");
    EXPECT_EQ(net.queried.back(), "198.51.100.255");
    const auto& query = nbstat::NodeStatusQuery();
    for (std::size_t i = 0; i < net.queries.size(); ++i) {
        EXPECT_EQ(net.queries[i], std::vector<std::uint8_t>(query.begin(), query.end()));
        EXPECT_EQ(net.queryPorts[i], 137);
    }
    EXPECT_EQ(net.notifyWindows, std::vector<std::uintptr_t>{SimulatedDialogHost::WindowHandle});
    // A reply or a receive failure ends the wait at once; silence costs at
    // most 10 ms.
    EXPECT_EQ(net.timedOutWaits, 252u);
    EXPECT_LE(net.longestWait, 10u);
    EXPECT_GE(net.longestWait, 9u);

    const auto records = form.Computers();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].IP, "198.51.100.2");
    EXPECT_EQ(records[1].Name, "SERWER");
    EXPECT_EQ(records[1].Description, "ADMIN");
    EXPECT_EQ(records[1].Group, "WORKGROUP");
    EXPECT_EQ(records[1].MAC, "00.1A.2B.3C.4D.5E");
    EXPECT_EQ(records[1].Instance, "OK");
    EXPECT_EQ(records[0].Instance, "");
    // Every address of the range, answered or not, in batches of 64: four in all.
    ASSERT_EQ(net.probeBatches.size(), 4u);
    EXPECT_EQ(net.probeBatches[0].front(), "198.51.100.1");
    EXPECT_EQ(net.probeBatches[0].back(), "198.51.100.64");
    EXPECT_EQ(Probed(), Subnet(1, 255));
    EXPECT_EQ(net.probePorts, std::vector<std::uint16_t>(4, 3050));

    EXPECT_EQ(ShownIPs(), std::vector<std::string>{"198.51.100.10"});
    EXPECT_EQ(form.gtvComputers.Rows[0],
              (TGridRow{"198.51.100.10", "SERWER", "ADMIN", "WORKGROUP", "00.1A.2B.3C.4D.5E", "OK", "nie odpowiada"}));
    EXPECT_TRUE(form.btnStart.Enabled);
    EXPECT_FALSE(form.btnStop.Enabled);
    EXPECT_FALSE(form.pbScan.Visible);
    EXPECT_EQ(net.socketsOpen, 0);
    EXPECT_TRUE(windows.shownBoxes.empty());
}

TEST_F(ScanDialog, ProgressRisesToHundredInTheSweepThenAgainInTheProbe) {
    Responder("198.51.100.3", true, "A");
    Responder("198.51.100.4", false, "B");
    std::vector<int> positions;
    net.afterQuery = [&](std::size_t) { positions.push_back(form.pbScan.Position); };
    ShowAndWait();
    ASSERT_EQ(positions.size(), 255u);
    EXPECT_EQ(positions.front(), 0);
    EXPECT_EQ(positions.back(), 100);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    for (int p = 0; p <= 100; ++p)
        EXPECT_NE(std::find(positions.begin(), positions.end(), p), positions.end()) << "position " << p << " skipped";
    // The last batch of the probe ends it at 100.
    EXPECT_EQ(form.pbScan.Position, 100);
}

TEST_F(ScanDialog, CheckBoxesWidenTheListAndShowTheDetailsColumns) {
    Responder("198.51.100.2", false, "DWA");
    Responder("198.51.100.10", true, "DZIESIEC");
    Responder("198.51.100.100", false, "STO");
    ShowAndWait();
    const auto detailsShown = [&] {
        std::vector<bool> shown;
        for (const ScanColumnId id : {ScanColumnId::Opis, ScanColumnId::Grupa, ScanColumnId::MAC})
            shown.push_back(form.Column(id).Visible);
        return shown;
    };
    EXPECT_EQ(detailsShown(), std::vector<bool>(3, false));
    EXPECT_EQ(ShownIPs(), std::vector<std::string>{"198.51.100.10"});

    form.cbAllComp.Checked = true;
    form.cbAllCompClick();
    // Sorted as text: .10 and .100 before .2.
    EXPECT_EQ(ShownIPs(), (std::vector<std::string>{"198.51.100.10", "198.51.100.100", "198.51.100.2"}));
    EXPECT_EQ(Cell(form.gtvComputers.Rows[2], ScanColumnId::Instancja), "");
    EXPECT_EQ(form.CountShownComputers(true), 3);
    EXPECT_EQ(form.CountShownComputers(false), 1);

    form.cbDetails.Checked = true;
    form.cbAllCompClick();
    EXPECT_EQ(detailsShown(), std::vector<bool>(3, true));
    EXPECT_EQ(form.gtvComputers.Rows.size(), 3u);
    form.cbDetails.Checked = false;
    form.cbAllCompClick();
    EXPECT_EQ(detailsShown(), std::vector<bool>(3, false));
    EXPECT_EQ(form.gtvComputers.Rows.size(), 3u);
}

TEST_F(ScanDialog, NoNetworkShowsTheMessageAndStartsNothing) {
    for (const auto& addresses : {std::vector<std::string>{}, std::vector<std::string>{"127.0.0.1", "198.51.100.9"}}) {
        windows.localAddresses = addresses;
        windows.shownBoxes.clear();
        net.dialog.Run([&] { form.FormShow(); });
        EXPECT_EQ(Boxes(), std::vector<std::string>{"Informacja: Komputer nie jest podłączony do sieci."});
        EXPECT_EQ(windows.shownBoxes[0].flags, mb::IconInformation);
        EXPECT_EQ(net.socketsOpened, 0);
        EXPECT_EQ(form.cbIP.Items, addresses);
    }
    form.btnStartClick();  // nothing chosen yet
    EXPECT_EQ(Boxes().back(), "Informacja: Wybierz adres IP z listy.");
    EXPECT_EQ(net.socketsOpened, 0);
}

TEST_F(ScanDialog, StopDuringTheSweepStillProbesAndFills) {
    Responder("198.51.100.5", true, "PIATY");
    Responder("198.51.100.50", true, "PIECDZIESIATY");
    net.afterQuery = [&](std::size_t sent) {
        if (sent == 20) net.dialog.Run([&] { form.btnStopClick(); });
    };
    ShowAndWait();
    EXPECT_EQ(net.queried.size(), 20u);
    EXPECT_EQ(net.probeBatches, (std::vector<std::vector<std::string>>{{"198.51.100.5"}}));
    EXPECT_EQ(ShownIPs(), std::vector<std::string>{"198.51.100.5"});
    EXPECT_TRUE(form.btnStart.Enabled);
    EXPECT_FALSE(form.btnStop.Enabled);
    EXPECT_EQ(net.socketsOpen, 0);
}

TEST_F(ScanDialog, RefusedStartsRestoreTheButtons) {
    net.winsockFails = true;
    net.dialog.Run([&] { form.FormShow(); });
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Błąd: Wystąpił problem z WinSock."});
    EXPECT_EQ(windows.shownBoxes[0].flags, mb::IconError);
    EXPECT_TRUE(form.btnStart.Enabled);
    EXPECT_FALSE(form.btnStop.Enabled);

    net.winsockFails = false;
    form.FStartAddress = "198.51.100.1";
    form.FEndAddress = "198.51.100.x";
    form.StartScan();
    EXPECT_EQ(Boxes().back(), "Błąd: 198.51.100.x nie jest poprawnym adresem IP.");
    form.FStartAddress = "255.255.255.255";
    form.StartScan();
    EXPECT_EQ(Boxes().back(), "Błąd: 255.255.255.255 nie jest poprawnym adresem IP.");
    EXPECT_TRUE(form.btnStart.Enabled);
    EXPECT_FALSE(form.btnStop.Enabled);
    EXPECT_EQ(net.socketsOpen, 0);
    EXPECT_FALSE(form.WorkerNeedsDialog());
    EXPECT_TRUE(net.queried.empty());
}

TEST_F(ScanDialog, RangesOfEitherOrderAndOfOneAddress) {
    Responder("198.51.100.7", true, "SIEDEM");
    form.cbIP.Items = {"198.51.100.37"};
    form.cbIP.ItemIndex = 0;
    for (const auto& [start, end, count] : {std::tuple{"198.51.100.9", "198.51.100.5", 5u},
                                            std::tuple{"198.51.100.5", "198.51.100.9", 5u},
                                            std::tuple{"198.51.100.7", "198.51.100.7", 1u}}) {
        net.queried.clear();
        form.FStartAddress = start;
        form.FEndAddress = end;
        net.dialog.Run([&] { form.btnStartClick(); });
        ASSERT_TRUE(net.WaitForScan(form));
        ASSERT_EQ(net.queried.size(), count) << start;
        EXPECT_EQ(net.queried.front(), count == 1 ? "198.51.100.7" : "198.51.100.5");
        EXPECT_EQ(ShownIPs(), std::vector<std::string>{"198.51.100.7"});
    }
}

TEST_F(ScanDialog, RepliesThatAreNoRecordsAddNothingAndTwiceIsOnce) {
    net.hosts["198.51.100.20"].replies = {NodeStatusReply(Names("DWARAZY")), NodeStatusReply(Names("DWARAZY"))};
    std::vector<std::uint8_t> tooLong = NodeStatusReply(Names("DLUGI"));
    tooLong.resize(501);
    net.hosts["198.51.100.21"].replies = {tooLong};
    net.hosts["198.51.100.22"].replies = {NodeStatusReply({})};
    net.hosts["198.51.100.23"].replies = {{0x21, 0x00}};
    ShowAndWait();
    const auto records = form.Computers();
    // Replies from one address are one host.
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].IP, "198.51.100.20");
    // The record and the failed receive of the long one end their waits;
    // replies with no names leave the worker waiting its 10 ms.
    EXPECT_EQ(net.timedOutWaits, 253u);
}

TEST_F(ScanDialog, ANewScanIsNotDisturbedByThePreviousOne) {
    Responder("198.51.100.8", true, "OSIEM");
    ShowAndWait();
    const std::uintptr_t oldSocket = 0x100;
    ASSERT_EQ(net.socketsOpened, 1);
    net.afterQuery = [&](std::size_t sent) {
        // A late notification of the first scan's socket reads nothing now.
        if (sent == 300) net.dialog.Run([&] { form.WMNetScanSocket(oldSocket, FD_READ_EVENT); });
    };
    net.dialog.Run([&] { form.btnStartClick(); });
    ASSERT_TRUE(net.WaitForScan(form));
    EXPECT_EQ(net.queried.size(), 510u);
    EXPECT_EQ(net.socketsOpened, 2);
    EXPECT_EQ(net.socketsOpen, 0);
    EXPECT_EQ(form.Computers().size(), 1u);
    EXPECT_EQ(ShownIPs(), std::vector<std::string>{"198.51.100.8"});
}

TEST_F(ScanDialog, ManyHostsAreProbedInBatchesOfSixtyFour) {
    for (int i = 1; i <= 70; ++i) Responder("198.51.100." + std::to_string(i), i % 2 == 0, "H" + std::to_string(i));
    ShowAndWait();
    // The 70 hosts among the rest of the subnet: 255 addresses.
    ASSERT_EQ(net.probeBatches.size(), 4u);
    EXPECT_EQ(net.probeBatches[0].size(), 64u);
    EXPECT_EQ(net.probeBatches[0].front(), "198.51.100.1");
    EXPECT_EQ(net.probeBatches[0].back(), "198.51.100.64");
    EXPECT_EQ(net.probeBatches[1].front(), "198.51.100.65");
    EXPECT_EQ(net.probeBatches[3].size(), 63u);
    EXPECT_EQ(form.gtvComputers.Rows.size(), 35u);
    EXPECT_EQ(form.pbScan.Position, 100);
}

TEST_F(ScanDialog, AProbeThatFailsListsNothingButTheSweepEnds) {
    Responder("198.51.100.8", true, "OSIEM");
    net.probeFails = true;
    ShowAndWait();
    EXPECT_TRUE(form.gtvComputers.Rows.empty());
    EXPECT_FALSE(form.ProbeTcpPort("198.51.100.8", 3050));
    EXPECT_TRUE(form.btnStart.Enabled);
}

TEST_F(ScanDialog, ClosingDuringTheSweepStopsAndJoinsTheWorker) {
    net.afterQuery = [&](std::size_t sent) {
        if (sent == 3) net.dialog.Run([&] { form.FormClose(); });
    };
    net.dialog.Run([&] { form.FormShow(); });
    ASSERT_TRUE(net.WaitForScan(form));
    form.FormDestroy();
    EXPECT_EQ(net.queried.size(), 3u);
    EXPECT_EQ(net.socketsOpen, 0);
    EXPECT_TRUE(form.Computers().empty());
}

// Replies that nobody asked for, with any sender: the list and the probe
// stay within the range's addresses, one record each.
TEST_F(ScanDialog, AFloodOfForgedRepliesCannotGrowTheListBeyondTheRange) {
    const auto reply = NodeStatusReply(Names("FALSZ"));
    for (int round = 0; round < 3; ++round) {
        for (int host = 1; host <= 255; ++host) net.unasked.insert({5, {"198.51.100." + std::to_string(host), reply}});
        for (int host = 0; host < 300; ++host)
            net.unasked.insert({9, {"203.0.113." + std::to_string(host % 256), reply}});
        net.unasked.insert({9, {"198.51.101.1", reply}});
    }
    ShowAndWait();
    const auto records = form.Computers();
    ASSERT_EQ(records.size(), 255u);
    std::set<std::string> addresses;
    for (const auto& r : records) addresses.insert(r.IP);
    EXPECT_EQ(addresses.size(), 255u);
    EXPECT_EQ(*addresses.begin(), "198.51.100.1");
    EXPECT_EQ(*addresses.rbegin(), "198.51.100.99");
    std::size_t probed = 0;
    for (const auto& batch : net.probeBatches) probed += batch.size();
    EXPECT_EQ(probed, 255u);
}

// Stop still probes what was found; closing the dialog does not: nobody
// would see the outcome. The batches under the sweep went out before.
TEST_F(ScanDialog, ClosingSkipsTheProbeBatchesLeft) {
    struct Case {
        const char* name;
        std::size_t closeAfterQuery;  // 0: not during the sweep
        std::size_t closeAfterBatch;  // 0: not during the probe
        std::size_t batches;
    } cases[] = {
        {"closed during the sweep", 250, 0, 3},
        {"closed after the first batch", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        Platform p = w.platform();
        w.localAddresses = {"198.51.100.37"};
        TQelFoNetScan f(p);
        w.network.Attach(f);
        f.FormCreate();
        for (int host = 1; host <= 200; ++host)
            w.network.hosts["198.51.100." + std::to_string(host)].replies.push_back(NodeStatusReply(Names("H")));
        w.network.afterQuery = [&](std::size_t sent) {
            if (sent == c.closeAfterQuery) w.network.dialog.Run([&] { f.FormClose(); });
        };
        w.network.afterProbe = [&](std::size_t batches) {
            if (batches == c.closeAfterBatch) w.network.dialog.Run([&] { f.FormClose(); });
        };
        w.network.dialog.Run([&] { f.FormShow(); });
        ASSERT_TRUE(w.network.WaitForScan(f));
        EXPECT_EQ(w.network.probeBatches.size(), c.batches);
        EXPECT_EQ(w.network.socketsOpen, 0);
        f.FormDestroy();
    }
}

// The bar is updated on the dialog's thread; a box or the main window's
// timer there stalls the worker. What is left of the sweep stays paced, and
// the last address gets its whole wait.
TEST_F(ScanDialog, AStallOfTheSweepIsNotMadeUpByABurstOfQueries) {
    net.afterQuery = [&](std::size_t sent) {
        if (sent == 100) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    };
    ShowAndWait();
    ASSERT_EQ(net.waits.size(), 255u);
    // Making up the 300 ms would take the next thirty addresses; one is
    // allowed, and a few more for a machine busy with other work.
    const auto shortWaits =
        std::count_if(net.waits.begin() + 100, net.waits.begin() + 130, [](unsigned w) { return w < 5; });
    EXPECT_LE(shortWaits, 5);
    EXPECT_EQ(net.waits.back(), 10u);
}

TEST_F(ScanDialog, AReplyEventThatCannotBeMadeRestoresTheButtonsAndSaysWhy) {
    net.eventFails = true;
    try {
        net.dialog.Run([&] { form.FormShow(); });
        ADD_FAILURE() << "no error";
    } catch (const PlatformError& e) {
        EXPECT_STREQ(e.what(), "Odmowa dostępu.");
    }
    EXPECT_TRUE(form.btnStart.Enabled);
    EXPECT_FALSE(form.btnStop.Enabled);
    EXPECT_EQ(net.socketsOpen, 0);
    EXPECT_FALSE(form.WorkerNeedsDialog());

    net.eventFails = false;
    Responder("198.51.100.10", true, "SERWER");
    net.dialog.Run([&] { form.btnStartClick(); });
    ASSERT_TRUE(net.WaitForScan(form));
    EXPECT_EQ(ShownIPs(), std::vector<std::string>{"198.51.100.10"});
}

TEST_F(ScanDialog, PickingNeedsAFocusedRow) {
    Responder("198.51.100.10", true, "SERWER");
    ShowAndWait();
    form.btnOKClick();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Informacja: Zaznacz komputer z listy."});
    EXPECT_EQ(form.ModalResult, mrNone);
    form.gtvComputers.FocusedRow = 0;
    form.gtvComputersCellDblClick();
    EXPECT_EQ(form.ModalResult, mrOk);
    EXPECT_EQ(form.FResultIP, "198.51.100.10");
    EXPECT_EQ(form.FResultName, "SERWER");
    EXPECT_EQ(form.FResultInstance, "OK");
}

// Servers that never answer the name service (a server on Linux, or with
// NetBIOS over TCP/IP off) are found by the probe over the whole range:
// listed by address alone, with or without every computer shown. Stop ends
// the probe of those addresses, closing ends every probe.
TEST(ScanDialogSilentServers, AreListedWithinTheRangeUntilAStopOrClose) {
    struct Case {
        const char* name;
        const char *start, *end;
        std::size_t stopAfterQuery;  // 0: no stop during the sweep
        std::size_t stopAfterBatch;  // 0: no stop during the probe
        std::size_t closeAfterBatch;  // 0: not closed
        std::vector<std::string> probed;  // sorted as text
        std::vector<std::string> servers, all;  // the rows, without and with every computer
    };
    const std::string s = "198.51.100.";
    const Case cases[] = {
        {"the whole subnet", "198.51.100.1", "198.51.100.255", 0, 0, 0, Subnet(1, 255),
         {s + "10", s + "100", s + "30", s + "4"}, {s + "10", s + "100", s + "30", s + "4", s + "40"}},
        {"a part of it", "198.51.100.5", "198.51.100.35", 0, 0, 0, Subnet(5, 35), {s + "10", s + "30"},
         {s + "10", s + "30"}},
        {"stopped during the sweep", "198.51.100.1", "198.51.100.255", 20, 0, 0, {s + "10"}, {s + "10"},
         {s + "10"}},
        {"stopped after the first batch", "198.51.100.1", "198.51.100.255", 0, 1, 0, Subnet(1, 64),
         {s + "10", s + "30", s + "4"}, {s + "10", s + "30", s + "4", s + "40"}},
        {"closed after the first batch", "198.51.100.1", "198.51.100.255", 0, 0, 1, Subnet(1, 64), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimulatedWindows w;
        Platform p = w.platform();
        SimulatedNetwork& net = w.network;
        TQelFoNetScan f(p);
        net.Attach(f);
        f.FormCreate();
        f.FPort = 3050;
        net.hosts[s + "10"] = {{NodeStatusReply(Names("SERWER"))}, false, true, {}};
        net.hosts[s + "40"] = {{NodeStatusReply(Names("BIURO"))}, false, false, {}};
        for (const char* silent : {"4", "30", "100"}) net.hosts[s + silent].acceptsTcp = true;
        net.hosts[s + "50"].refusesNameService = true;  // neither name service nor server
        net.hosts["198.51.101.30"].acceptsTcp = true;   // outside the subnet
        net.afterQuery = [&](std::size_t sent) {
            if (sent == c.stopAfterQuery) net.dialog.Run([&] { f.btnStopClick(); });
        };
        net.afterProbe = [&](std::size_t batches) {
            if (batches == c.stopAfterBatch) net.dialog.Run([&] { f.btnStopClick(); });
            if (batches == c.closeAfterBatch) net.dialog.Run([&] { f.FormClose(); });
        };
        f.cbIP.Items = {"198.51.100.37"};
        f.cbIP.ItemIndex = 0;
        f.FStartAddress = c.start;
        f.FEndAddress = c.end;
        net.dialog.Run([&] { f.btnStartClick(); });
        ASSERT_TRUE(net.WaitForScan(f));
        EXPECT_EQ(SortedProbes(net), c.probed);
        EXPECT_EQ(net.socketsOpen, 0);
        if (c.closeAfterBatch == 0) {
            for (const bool everyComputer : {false, true}) {
                f.cbAllComp.Checked = everyComputer;
                f.cbAllCompClick();
                std::vector<std::string> shown;
                for (const auto& row : f.gtvComputers.Rows) {
                    const std::string& ip = Cell(row, ScanColumnId::IP);
                    shown.push_back(ip);
                    if (ip != s + "10" && ip != s + "40") {
                        // A stop ends the exchanges before they begin: nothing is guessed.
                        const bool stopped = c.stopAfterQuery != 0 || c.stopAfterBatch != 0;
                        EXPECT_EQ(row, (TGridRow{ip, "", "", "", "", "OK", stopped ? "" : "nie odpowiada"}));
                    }
                }
                EXPECT_EQ(shown, everyComputer ? c.all : c.servers);
            }
            EXPECT_TRUE(f.btnStart.Enabled);
            EXPECT_FALSE(f.btnStop.Enabled);
        }
        net.dialog.Run([&] { f.FormClose(); });
        f.FormDestroy();
    }
}

// A reply that comes late, before or after the probe of its address has
// listed it, and the accepted connection make one row with the reply's names.
TEST(ScanDialogSilentServers, ALateReplyAndAnAcceptedConnectionAreOneRow) {
    for (const bool replyFirst : {true, false}) {
        SCOPED_TRACE(replyFirst ? "reply first" : "probe first");
        SimulatedWindows w;
        Platform p = w.platform();
        SimulatedNetwork& net = w.network;
        w.localAddresses = {"198.51.100.37"};
        TQelFoNetScan f(p);
        net.Attach(f);
        f.FormCreate();
        f.FPort = 3050;
        net.hosts["198.51.100.30"].acceptsTcp = true;
        if (replyFirst) {
            // Inside the first batch, which tries .30, before its outcome is in.
            net.afterProbe = [&](std::size_t batches) {
                if (batches == 1) net.dialog.Run([&] { f.AddComputer("198.51.100.30", "SPOZNIONY", "", "GRUPA", "", ""); });
            };
        } else {
            // The second batch goes out at the 128th address, once the first is over.
            net.unasked.insert({129, {"198.51.100.30", NodeStatusReply(Names("SPOZNIONY"))}});
        }
        net.dialog.Run([&] { f.FormShow(); });
        ASSERT_TRUE(net.WaitForScan(f));
        ASSERT_EQ(f.gtvComputers.Rows.size(), 1u);
        EXPECT_EQ(Cell(f.gtvComputers.Rows[0], ScanColumnId::IP), "198.51.100.30");
        EXPECT_EQ(Cell(f.gtvComputers.Rows[0], ScanColumnId::Nazwa), "SPOZNIONY");
        EXPECT_EQ(Cell(f.gtvComputers.Rows[0], ScanColumnId::Instancja), "OK");
        EXPECT_EQ(f.Computers().size(), 1u);
        net.dialog.Run([&] { f.FormClose(); });
        f.FormDestroy();
    }
}

struct ShowNetScanCall : ::testing::Test {
    SimulatedWindows windows;
    Platform platform = windows.platform();
    std::string ip = "keep", name = "keep", server = "keep";
};

TEST_F(ShowNetScanCall, APickedRowComesBackEvenWithThePickButtonHidden) {
    windows.localAddresses = {"198.51.100.37"};
    windows.network.hosts["198.51.100.10"] = {{NodeStatusReply(Names("SERWER"))}, false, true, {}};
    bool buttonShown = true;
    windows.network.modal = [&](TQelFoNetScan& form) {
        buttonShown = form.btnOK.Visible;
        windows.network.dialog.Run([&] { form.FormShow(); });
        windows.network.WaitForScan(form);
        form.gtvComputers.FocusedRow = 0;
        form.gtvComputersCellDblClick();
        form.FormClose();
        return form.ModalResult;
    };
    EXPECT_TRUE(ShowNetScan(platform, 3050, ip, name, server, false));
    EXPECT_FALSE(buttonShown);
    EXPECT_EQ(ip, "198.51.100.10");
    EXPECT_EQ(name, "SERWER");
    EXPECT_EQ(server, "SERWER\\OK");
}

TEST_F(ShowNetScanCall, ServerTextFollowsTheInstance) {
    for (const auto& [given, expected] : {std::pair{"MSSQLSERVER", "HOST"}, std::pair{"", "HOST\\"},
                                         std::pair{"SQLEXPRESS", "HOST\\SQLEXPRESS"}}) {
        const std::string instance = given;
        windows.network.modal = [&](TQelFoNetScan& form) {
            TCompInfo host;
            host.IP = "198.51.100.4";
            host.Name = "HOST";
            host.Instance = instance;
            form.gtvComputers.Rows = {RowOf(host)};
            form.gtvComputers.FocusedRow = 0;
            form.btnOKClick();
            return form.ModalResult;
        };
        EXPECT_TRUE(ShowNetScan(platform, 1433, ip, name, server, true));
        EXPECT_EQ(server, expected);
    }
}

TEST_F(ShowNetScanCall, ClosingReturnsFalseAndLeavesTheTexts) {
    windows.localAddresses = {"198.51.100.37"};
    EXPECT_FALSE(ShowNetScan(platform, 3050, ip, name, server, true));
    EXPECT_EQ(ip + name + server, "keepkeepkeep");
    EXPECT_EQ(windows.network.queried.size(), 255u);
}

TEST(MainWindowFind, OpensTheDialogForTheServerPortWithoutThePickButton) {
    SimulatedWindows windows;
    Platform platform = windows.platform();
    TfrmMain main(platform);
    int shown = 0;
    windows.network.modal = [&](TQelFoNetScan& form) {
        ++shown;
        EXPECT_EQ(form.FPort, 3050);
        EXPECT_FALSE(form.btnOK.Visible);
        EXPECT_EQ(form.Caption, "Skanowanie");
        return mrCancel;
    };
    main.btnFindClick();
    EXPECT_EQ(shown, 1);
}

}  // namespace
