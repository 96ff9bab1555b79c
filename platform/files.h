#pragma once
#include <string>

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual bool FileExists(const std::string& path) = 0;
    virtual bool DirectoryExists(const std::string& path) = 0;
    // True when the existing file cannot be opened for reading and writing
    // with no sharing, whatever the reason.
    virtual bool OpenExclusiveFails(const std::string& path) = 0;
};
