#pragma once
#include <string>
#include <vector>

#include "platform/platform.h"

// The platform for a run that must change nothing (-STATUS): files are read
// but never written, moved or removed, boxes are noted rather than shown, and
// no progress window appears.
class UnchangingPlatform final : public FileSystem, public MessageBoxes, public WaitingWindow {
public:
    explicit UnchangingPlatform(const Platform& inner);
    Platform& platform() { return platform_; }

    std::vector<std::string> boxes;           // the texts of the boxes not shown
    std::vector<std::string> skippedChanges;  // what the diagnosis would have written

    bool FileExists(const std::string& path) override;
    bool DirectoryExists(const std::string& path) override;
    bool OpenExclusiveFails(const std::string& path) override;
    bool CopyFileOver(const std::string& from, const std::string& to) override;
    bool RenameFile(const std::string& from, const std::string& to) override;
    void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
    void CreateNewFile(const std::string& path, const std::vector<std::uint8_t>& bytes) override;
    void RenameOver(const std::string& from, const std::string& to) override;
    void RemoveFile(const std::string& path) override;
    FileStart ReadFileStart(const std::string& path, std::size_t maxBytes) override;
    bool RenameDirectory(const std::string& from, const std::string& to) override;
    std::string FullLongPath(const std::string& path) override;
    int Show(const std::string& text, const std::string& caption, unsigned flags) override;
    void Show(const std::string& text, bool showProgress) override;
    void SetProgress(int position) override;
    void Hide() override;

private:
    Platform inner_;
    Platform platform_;
};
