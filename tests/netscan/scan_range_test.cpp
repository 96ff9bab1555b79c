#include <gtest/gtest.h>

#include "netscan/scan_range.h"

namespace {

TEST(InetAddr, ReadsWhatTheSystemReads) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> value;
    };
    const Case cases[] = {
        {"198.51.100.7", 0xC6336407u}, {"0x7f.1", 0x7F000001u},   {"010.0.0.1", 0x08000001u},
        {"1.2.3", 0x01020003u},        {"16909060", 0x01020304u}, {"1.2.3.4 ", 0x01020304u},
        {"255.255.255.254", 0xFFFFFFFEu},
        {"255.255.255.255", std::nullopt}, {"1.2.3.256", std::nullopt}, {"1.2.3.4.5", std::nullopt},
        {"", std::nullopt},            {"abc", std::nullopt},     {"1..2", std::nullopt},
        {"08.1.1.1", std::nullopt},    {"1.2.3.4x", std::nullopt}, {"1.2.65536", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(InetAddr(c.text), c.value) << c.text;
}

TEST(ScanRange, OrdersTheEndsWhicheverWayTheyCome) {
    struct Case {
        const char* start;
        const char* end;
        const char* first;
        const char* last;
        std::int32_t size;
    };
    const Case cases[] = {
        {"192.168.1.1", "192.168.1.255", "192.168.1.1", "192.168.1.255", 254},
        {"192.168.1.255", "192.168.1.1", "192.168.1.1", "192.168.1.255", 254},
        // Either side of 128.0.0.0: unsigned, so 200.x comes after 100.x.
        {"200.0.0.1", "100.0.0.1", "100.0.0.1", "200.0.0.1", 0x64000000},
        {"127.255.255.250", "128.0.0.5", "127.255.255.250", "128.0.0.5", 11},
        {"128.0.0.5", "127.255.255.250", "127.255.255.250", "128.0.0.5", 11},
        {" 10.0.0.9\t", "10.0.0.9", "10.0.0.9", "10.0.0.9", 0},
    };
    for (const Case& c : cases) {
        const ScanRange r = SetScanRange(c.start, c.end);
        EXPECT_EQ(AddressText(r.first), c.first) << c.start;
        EXPECT_EQ(AddressText(r.last), c.last) << c.start;
        EXPECT_EQ(r.size, c.size) << c.start;
        EXPECT_EQ(r.count(), static_cast<std::uint64_t>(c.size) + 1);
    }
}

TEST(Progress, RunsFromZeroToHundredOverTheSweep) {
    std::vector<int> positions;
    for (int probe = 1; probe <= 255; ++probe) positions.push_back(ProgressPosition(probe, 254));
    EXPECT_EQ(positions.front(), 0);
    EXPECT_EQ(positions[126], 50);  // the 127th query
    EXPECT_EQ(positions.back(), 100);
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(ProgressPosition(1, 0), 100);  // a single address: no division by zero
    EXPECT_EQ(ProgressPosition(3, 2), 100);  // never past the end of the bar
    EXPECT_EQ(ProgressPosition(1, 8), 13);   // 12.5 rounds away from zero
}

TEST(ReplaceLastOctet, ReplacesAfterTheThirdDot) {
    EXPECT_EQ(ReplaceLastOctet("192.168.1.37", "1"), "192.168.1.1");
    EXPECT_EQ(ReplaceLastOctet("10.0.0.7", "255"), "10.0.0.255");
    EXPECT_EQ(ReplaceLastOctet("localhost", "1"), "localhost");
    EXPECT_EQ(ReplaceLastOctet("1.2.3", "9"), "1.2.3");
    EXPECT_EQ(ReplaceLastOctet("1.2.3.4.5", "9"), "1.2.3.9");
}

}  // namespace
