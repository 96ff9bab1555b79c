#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "netscan/TCompInfo.h"

// The hosts one scan found, a record per address, in the order they were
// first heard of. What the sweep, the probe and the servers' answers learn
// of an address comes together in its one record.
class ScanHosts {
public:
    // A reply's names. A record the probe made from the address alone takes
    // them; a host that already has names keeps its own.
    void Replied(const TCompInfo& replied);
    // The host took a connection on the dialog's port.
    void Accepted(const std::string& IP);
    // What answers there in the database server's protocol.
    void Answered(const std::string& IP, const std::string& server);

    std::vector<std::uint32_t> Addresses() const;
    const std::vector<TCompInfo>& Records() const { return records_; }

private:
    TCompInfo* Find(const std::string& IP);
    std::vector<TCompInfo> records_;
};
