#pragma once
#include "platform/library_loader.h"

class Win32LibraryLoader final : public LibraryLoader {
public:
    LibraryLoadOutcome TryLoadFromSystemFolder(const std::string& name) override;
    std::optional<std::string> FoundFirstOutsideSystemFolder(const std::string& name) override;
};
