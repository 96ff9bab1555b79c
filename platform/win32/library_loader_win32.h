#pragma once
#include "platform/library_loader.h"

class Win32LibraryLoader final : public LibraryLoader {
public:
    LibraryLoadOutcome TryLoad(const std::string& name) override;
};
