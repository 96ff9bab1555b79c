#pragma once
#include <string>

class TopLevelWindows {
public:
    virtual ~TopLevelWindows() = default;
    virtual bool Exists(const std::string& className, const std::string& title) = 0;
};
