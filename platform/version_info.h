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

class VersionInfoReader {
public:
    virtual ~VersionInfoReader() = default;
    // nullptr when the file has no version resource or it cannot be read; a
    // bare name is looked up the way libraries are.
    virtual std::unique_ptr<VersionResource> Read(const std::string& fileName) = 0;
};
