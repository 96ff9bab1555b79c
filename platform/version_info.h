#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct VersionTranslation {
    std::uint16_t language = 0;
    std::uint16_t codePage = 0;
};

// The version resource of one file, read into memory.
class VersionResource {
public:
    virtual ~VersionResource() = default;
    // The entries of "\VarFileInfo\Translation"; empty when the query fails.
    virtual std::vector<VersionTranslation> Translations() const = 0;
    // The zero-terminated text at a "\StringFileInfo\..." sub-block.
    virtual std::optional<std::string> QueryString(const std::string& subBlock) const = 0;
};

// What tells one content of a file from another without reading it: the
// file that a name leads to, its size and its last write time.
struct FileStamp {
    std::string path;
    std::uint64_t size = 0;
    std::uint64_t writeTime = 0;
    bool operator==(const FileStamp&) const = default;
};

class VersionInfoReader {
public:
    virtual ~VersionInfoReader() = default;
    // The stamp of the file Read would read, found the same way; nothing
    // when there is no such file.
    virtual std::optional<FileStamp> Stamp(const std::string& fileName) = 0;
    // nullptr when the file has no version resource or it cannot be read; a
    // bare name is looked up the way libraries are.
    virtual std::unique_ptr<VersionResource> Read(const std::string& fileName) = 0;
};
