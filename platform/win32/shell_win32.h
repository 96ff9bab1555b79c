#pragma once
#include "platform/shell.h"

class Win32Shell final : public Shell {
public:
    void Open(const std::string& file, const std::string& parameters) override;
};
