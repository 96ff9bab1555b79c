#include "app/unchanging_platform.h"

#include "platform/message_box.h"

UnchangingPlatform::UnchangingPlatform(const Platform& inner) : inner_(inner), platform_(Platform::Of(*this, inner_)) {}

bool UnchangingPlatform::FileExists(const std::string& path) { return inner_.files.FileExists(path); }
bool UnchangingPlatform::DirectoryExists(const std::string& path) { return inner_.files.DirectoryExists(path); }
bool UnchangingPlatform::OpenExclusiveFails(const std::string& path) { return inner_.files.OpenExclusiveFails(path); }

// A write "succeeds" without touching the disk, so the diagnosis goes on to
// its verdict as the window's would; the file stays missing and is reported so.
bool UnchangingPlatform::CopyFileOver(const std::string& from, const std::string& to) {
    skippedChanges.push_back("copy " + from + " -> " + to);
    return false;
}
bool UnchangingPlatform::RenameFile(const std::string& from, const std::string& to) {
    skippedChanges.push_back("rename " + from + " -> " + to);
    return false;
}
void UnchangingPlatform::WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>&) {
    skippedChanges.push_back("write " + path);
}
void UnchangingPlatform::CreateNewFile(const std::string& path, const std::vector<std::uint8_t>&) {
    skippedChanges.push_back("write " + path);
}
void UnchangingPlatform::RenameOver(const std::string& from, const std::string& to) {
    skippedChanges.push_back("rename " + from + " -> " + to);
}
void UnchangingPlatform::RemoveFile(const std::string& path) { skippedChanges.push_back("remove " + path); }
bool UnchangingPlatform::RenameDirectory(const std::string& from, const std::string& to) {
    skippedChanges.push_back("rename folder " + from + " -> " + to);
    return false;
}

FileStart UnchangingPlatform::ReadFileStart(const std::string& path, std::size_t maxBytes) {
    return inner_.files.ReadFileStart(path, maxBytes);
}
std::string UnchangingPlatform::FullLongPath(const std::string& path) { return inner_.files.FullLongPath(path); }
int UnchangingPlatform::Show(const std::string& text, const std::string&, unsigned flags) {
    boxes.push_back(text);
    return (flags & 0xF) == mb::YesNo ? mb::IdNo : mb::IdOk;
}
void UnchangingPlatform::Show(const std::string&, bool) {}
void UnchangingPlatform::SetProgress(int) {}
void UnchangingPlatform::Hide() {}
