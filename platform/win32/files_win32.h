#pragma once
#include "platform/files.h"

class Win32FileSystem final : public FileSystem {
public:
    bool FileExists(const std::string& path) override;
    bool DirectoryExists(const std::string& path) override;
    bool OpenExclusiveFails(const std::string& path) override;
};
