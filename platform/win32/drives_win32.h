#pragma once
#include "platform/drives.h"

class Win32Drives final : public Drives {
public:
    unsigned DriveType(const std::string& root) override;
    std::optional<std::string> FindFirstName(const std::string& pattern) override;
    void VisitEntries(const std::string& wildcard,
                      const std::function<bool(const FolderEntry&)>& visit) override;
    void ListEntries(const std::string& wildcard,
                     const std::function<bool(const FolderEntry&)>& visit) override;
};
