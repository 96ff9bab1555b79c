#include <gtest/gtest.h>

#include <set>

#include "netscan/scan_columns.h"
#include "netscan/uQelFoNetScan.h"
#include "tests/support/node_status_reply.h"
#include "tests/support/simulated_windows.h"

namespace {

// A host whose every field has a text of its own, so that a cell shows
// which field it came from.
TCompInfo EveryFieldApart() {
    TCompInfo host;
    host.IP = "198.51.100.7";
    host.Name = "NAZWA";
    host.Description = "OPIS";
    host.Group = "GRUPA";
    host.MAC = "00.1A.2B.3C.4D.5E";
    host.Instance = "INSTANCJA";
    host.Server = "SERWER";
    return host;
}

TEST(ScanColumns, EveryIdNamesOneRowOfTheTable) {
    std::set<ScanColumnId> ids;
    for (std::size_t i = 0; i < ScanColumnCount; ++i) {
        EXPECT_TRUE(ids.insert(ScanColumns[i].id).second) << ScanColumns[i].caption;
        EXPECT_EQ(ScanColumnIndex(ScanColumns[i].id), i) << ScanColumns[i].caption;
    }
}

TEST(ScanColumns, ARowTakesEachCellFromItsColumnsField) {
    const TCompInfo host = EveryFieldApart();
    const ScanRow row = RowOf(host);
    for (const ScanColumn& c : ScanColumns) EXPECT_EQ(Cell(row, c.id), host.*c.text) << c.caption;
    EXPECT_EQ(row, (ScanRow{"198.51.100.7", "NAZWA", "OPIS", "GRUPA", "00.1A.2B.3C.4D.5E", "INSTANCJA", "SERWER"}));
}

struct ColumnTable : ::testing::Test {
    SimulatedWindows windows;
    Platform platform = windows.platform();
    TQelFoNetScan form{platform};
};

// The grid's columns are the table's, in its order; the details box shows
// and hides exactly the table's detail columns.
TEST_F(ColumnTable, TheGridsColumnsComeFromTheTable) {
    ASSERT_EQ(form.gtvComputers.Columns.size(), ScanColumnCount);
    for (const bool details : {false, true}) {
        form.cbDetails.Checked = details;
        form.FillComputerGrid();
        for (std::size_t i = 0; i < ScanColumnCount; ++i) {
            const TGridColumn& shown = form.gtvComputers.Columns[i];
            EXPECT_EQ(shown.Caption, ScanColumns[i].caption);
            EXPECT_EQ(shown.Width, ScanColumns[i].width);
            EXPECT_EQ(shown.Visible, details || !ScanColumns[i].detail) << shown.Caption;
            EXPECT_EQ(&form.Column(ScanColumns[i].id), &shown);
        }
    }
}

// The list a scan fills shows each record through the table, and a pick
// reads the address, the name and the instance by their columns' ids.
TEST_F(ColumnTable, TheListAndThePickedRowReadTheCellsByTheirIds) {
    SimulatedNetwork& net = windows.network;
    net.Attach(form);
    form.FormCreate();
    form.FPort = 3050;
    net.hosts["198.51.100.7"].replies.push_back(
        NodeStatusReply({{"WORKGROUP", 0x00, true}, {"SERWER", 0x20, false}, {"ADMIN", 0x03, false}}));
    net.hosts["198.51.100.7"].acceptsTcp = true;
    form.cbIP.Items = {"198.51.100.37"};
    form.cbIP.ItemIndex = 0;
    form.FStartAddress = form.FEndAddress = "198.51.100.7";
    net.dialog.Run([&] { form.btnStartClick(); });
    ASSERT_TRUE(net.WaitForScan(form));
    const std::vector<TCompInfo> hosts = form.Computers();
    ASSERT_EQ(hosts.size(), 1u);
    ASSERT_EQ(form.gtvComputers.Rows.size(), 1u);
    for (const ScanColumn& c : ScanColumns)
        EXPECT_EQ(Cell(form.gtvComputers.Rows[0], c.id), hosts[0].*c.text) << c.caption;

    const TCompInfo picked = EveryFieldApart();
    form.gtvComputers.Rows = {RowOf(picked)};
    form.gtvComputers.FocusedRow = 0;
    form.btnOKClick();
    EXPECT_EQ(form.ModalResult, mrOk);
    EXPECT_EQ(form.FResultIP, picked.IP);
    EXPECT_EQ(form.FResultName, picked.Name);
    EXPECT_EQ(form.FResultInstance, picked.Instance);
    net.dialog.Run([&] { form.FormClose(); });
    form.FormDestroy();
}

}  // namespace
