#include "summary/fleet_output.h"

#include <exception>

#include "common/paths.h"
#include "platform/whole_file_write.h"

std::vector<OutputFailure> WriteOutputFiles(Platform& platform, const std::string& folder,
                                            const std::vector<OutputFile>& files, std::int64_t nowUtc) {
    const std::string prefix = WithTrailingBackslash(folder);
    std::vector<OutputFailure> failures;
    for (const OutputFile& file : files) {
        try {
            WriteWholeFile(platform, prefix + file.name, file.bytes, nowUtc);
        } catch (const std::exception& e) {
            failures.push_back({file.name, e.what()});
        }
    }
    return failures;
}

std::optional<std::string> ReadKeptFile(Platform& platform, const std::string& path, std::size_t maxBytes) {
    try {
        if (!platform.files.FileExists(path)) return std::nullopt;
        FileStart start = platform.files.ReadFileStart(path, maxBytes);
        if (start.size > maxBytes) return std::nullopt;
        return std::move(start.bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
