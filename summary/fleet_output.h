#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"

// The summary's files on their way into the output folder, each whole.
struct OutputFile {
    std::string name;  // in the output folder
    std::string bytes;
};

struct OutputFailure {
    std::string name;
    std::string reason;
};

// Writes each file whole (WriteWholeFile: a temporary file of this computer
// and a random part beside it, renamed over the target). A file that cannot
// be written leaves nothing behind and does not stop the others: the
// failures are returned, in order.
std::vector<OutputFailure> WriteOutputFiles(Platform& platform, const std::string& folder,
                                            const std::vector<OutputFile>& files, std::int64_t nowUtc);

// A file of the output folder the summary keeps (its state, its history):
// none when it is missing, cannot be read or is larger than `maxBytes`.
std::optional<std::string> ReadKeptFile(Platform& platform, const std::string& path, std::size_t maxBytes);
