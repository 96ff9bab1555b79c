#include "netscan/scan_hosts.h"

#include <utility>

#include "netscan/scan_range.h"

TCompInfo* ScanHosts::Find(const std::string& IP) {
    const auto found = byAddress_.find(IP);
    return found == byAddress_.end() ? nullptr : &records_[found->second];
}

void ScanHosts::Replied(const TCompInfo& replied) {
    TCompInfo* known = Find(replied.IP);
    if (!known) {
        byAddress_.emplace(replied.IP, records_.size());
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
    byAddress_.emplace(IP, records_.size());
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
