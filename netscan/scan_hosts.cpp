#include "netscan/scan_hosts.h"

#include <algorithm>
#include <utility>

#include "netscan/scan_range.h"

TCompInfo* ScanHosts::Find(const std::string& IP) {
    const auto found = std::find_if(records_.begin(), records_.end(), [&](const TCompInfo& r) { return r.IP == IP; });
    return found == records_.end() ? nullptr : &*found;
}

void ScanHosts::Replied(const TCompInfo& replied) {
    TCompInfo* known = Find(replied.IP);
    if (!known) {
        records_.push_back(replied);
        return;
    }
    if (known->Name.empty() && known->Description.empty() && known->Group.empty() && known->MAC.empty()) {
        known->Name = replied.Name;
        known->Description = replied.Description;
        known->Group = replied.Group;
        known->MAC = replied.MAC;
    }
}

void ScanHosts::Accepted(const std::string& IP) {
    if (TCompInfo* known = Find(IP)) {
        known->Instance = "OK";
        return;
    }
    TCompInfo server;
    server.IP = IP;
    server.Instance = "OK";
    records_.push_back(std::move(server));
}

void ScanHosts::Answered(const std::string& IP, const std::string& server) {
    if (TCompInfo* known = Find(IP)) known->Server = server;
}

std::vector<std::uint32_t> ScanHosts::Addresses() const {
    std::vector<std::uint32_t> addresses;
    for (const TCompInfo& r : records_) {
        if (const auto address = InetAddr(r.IP)) addresses.push_back(*address);
    }
    return addresses;
}
