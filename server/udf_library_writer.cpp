#include "server/udf_library_writer.h"

#include <cstdint>
#include <vector>

#include "platform/errors.h"

namespace {
// Temporary names tried beside a library before giving up on the write.
constexpr int TemporaryNameAttempts = 10;

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
}  // namespace

void UdfLibraryWriter::ExtractResourceToFile(const std::string& ResName, const std::string& FileName) {
    const std::vector<std::uint8_t> bytes = resources_.RawData(ResName);
    const std::string partial = FreeTemporaryName(FileName);
    try {
        files_.WriteWholeFile(partial, bytes);
        files_.RenameOver(partial, FileName);
    } catch (const PlatformError& e) {
        files_.RemoveFile(partial);
        // The administrator has to act on the library, not on our temporary file.
        throw PlatformError(ReplaceAll(e.what(), partial, FileName), e.code());
    } catch (...) {
        files_.RemoveFile(partial);
        throw;
    }
}

// A temporary file that an earlier failure left behind is removed, or passed
// by when it cannot be (read-only, held open), so it never blocks the write.
std::string UdfLibraryWriter::FreeTemporaryName(const std::string& FileName) {
    std::string name = FileName + ".tmp";
    for (int attempt = 1; attempt < TemporaryNameAttempts; ++attempt) {
        if (!files_.FileExists(name)) return name;
        files_.RemoveFile(name);
        if (!files_.FileExists(name)) return name;
        name = FileName + "." + std::to_string(attempt) + ".tmp";
    }
    return name;
}
