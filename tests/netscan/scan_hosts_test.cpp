#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "netscan/scan_hosts.h"

namespace {

TCompInfo Reply(const std::string& ip, const std::string& name) {
    TCompInfo host;
    host.IP = ip;
    host.Name = name;
    host.Description = name + "-OPIS";
    host.Group = "GRUPA";
    host.MAC = "00.00.00.00.00.01";
    return host;
}

// Address, name, instance, server of each record, in order.
std::vector<std::string> Summary(const ScanHosts& hosts) {
    std::vector<std::string> lines;
    for (const TCompInfo& r : hosts.Records())
        lines.push_back(r.IP + " " + r.Name + " " + r.Description + " " + r.Instance + " " + r.Server);
    return lines;
}

// Whatever order the sweep, the probe and the servers' answers come in, an
// address is one record with all they learnt.
TEST(ScanHosts, WhatIsLearntOfAnAddressMeetsInItsOneRecord) {
    const std::string a = "198.51.100.10", b = "198.51.100.2";
    struct Case {
        const char* name;
        std::function<void(ScanHosts&)> steps;
        std::vector<std::string> records;
    } cases[] = {
        {"a reply, then the probe and the answer",
         [&](ScanHosts& h) {
             h.Replied(Reply(a, "SERWER"));
             h.Accepted(a);
             h.Answered(a, "inna usługa");
         },
         {a + " SERWER SERWER-OPIS OK inna usługa"}},
        {"the probe first: the late reply names the record",
         [&](ScanHosts& h) {
             h.Accepted(a);
             h.Replied(Reply(a, "SPOZNIONY"));
         },
         {a + " SPOZNIONY SPOZNIONY-OPIS OK "}},
        {"a second reply leaves the first names",
         [&](ScanHosts& h) {
             h.Replied(Reply(a, "PIERWSZY"));
             h.Replied(Reply(a, "DRUGI"));
         },
         {a + " PIERWSZY PIERWSZY-OPIS  "}},
        {"an answer of an address never heard of adds nothing",
         [&](ScanHosts& h) { h.Answered(a, "nie odpowiada"); },
         {}},
        {"records keep the order they were first heard of",
         [&](ScanHosts& h) {
             h.Accepted(a);
             h.Replied(Reply(b, "DWA"));
             h.Accepted(b);
             h.Replied(Reply(a, "DZIESIEC"));
         },
         {a + " DZIESIEC DZIESIEC-OPIS OK ", b + " DWA DWA-OPIS OK "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScanHosts hosts;
        c.steps(hosts);
        EXPECT_EQ(Summary(hosts), c.records);
    }
}

TEST(ScanHosts, AddressesAreThoseOfTheRecords) {
    ScanHosts hosts;
    hosts.Replied(Reply("198.51.100.2", "A"));
    hosts.Accepted("198.51.100.10");
    EXPECT_EQ(hosts.Addresses(), (std::vector<std::uint32_t>{0xC6336402, 0xC633640A}));
}

}  // namespace
