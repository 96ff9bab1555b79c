#pragma once
#include <string>

// One computer that answered the sweep.
class TCompInfo {
public:
    std::string IP;
    std::string Name;
    std::string Description;
    std::string Group;
    std::string MAC;
    std::string Instance;  // "OK" when it accepted a TCP connection on the dialog's port
    std::string Server;    // what answers there in the database server's protocol; empty while unknown
};
