#pragma once
#include "platform/hashing.h"

class Win32Hashing final : public Hashing {
public:
    std::string FileSha256(const std::string& path) override;
};
