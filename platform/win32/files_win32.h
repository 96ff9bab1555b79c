#pragma once
#include "platform/files.h"

class Win32FileSystem final : public FileSystem {
public:
    bool FileExists(const std::string& path) override;
    bool DirectoryExists(const std::string& path) override;
    bool OpenExclusiveFails(const std::string& path) override;
    bool CopyFileOver(const std::string& from, const std::string& to) override;
    bool RenameFile(const std::string& from, const std::string& to) override;
    void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
    void CreateNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
    void RenameOver(const std::string& from, const std::string& to) override;
    void RemoveFile(const std::string& path) override;
    void RemoveLeftoverFile(const std::string& path) override;
    std::string CopyToNewFile(const std::string& from, const std::string& to, std::uint64_t maxBytes) override;
    FileStart ReadFileStart(const std::string& path, std::size_t maxBytes) override;
    FileWriters Writers(const std::string& path) override;  // file_writers_win32.cpp
    bool RenameDirectory(const std::string& from, const std::string& to) override;
    std::string FullLongPath(const std::string& path) override;  // full_long_path_win32.cpp
};
