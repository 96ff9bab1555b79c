#pragma once
#include "platform/top_level_windows.h"

class Win32TopLevelWindows final : public TopLevelWindows {
public:
    bool Exists(const std::string& className, const std::string& title) override;
    void PostClose(const std::string& className, const std::string& title) override;
};
