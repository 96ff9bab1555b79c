#pragma once
#include "platform/processes.h"

class Win32Processes final : public Processes {
public:
    bool Launch(const std::string& commandLine) override;
};
