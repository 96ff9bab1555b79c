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

// Writes each file through a temporary file of its own beside it, named
// after the target, this computer and a random part (NAME.COMPUTER-RANDOM.tmp,
// so that two runs, even on two machines of one process id, never share
// one), then renamed over the target; a target held open by another program
// (a spreadsheet) is waited for up to 2 s. A file that cannot be written
// leaves nothing behind and does not stop the others: the failures are
// returned, in order. Temporary files this computer left over an hour ago
// (a killed run) go first; those of other runs are never touched.
std::vector<OutputFailure> WriteOutputFiles(Platform& platform, const std::string& folder,
                                            const std::vector<OutputFile>& files, std::int64_t nowUtc);

// A file of the output folder the summary keeps (its state, its history):
// none when it is missing, cannot be read or is larger than `maxBytes`.
std::optional<std::string> ReadKeptFile(Platform& platform, const std::string& path, std::size_t maxBytes);
