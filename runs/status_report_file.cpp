// The report of -STATUS on its way to a folder or a file: where it goes and
// how it gets there whole.
#include "runs/status_report_file.h"

#include <algorithm>

#include "diagnosis/diagnosis_report.h"
#include "common/letter_case.h"
#include "platform/errors.h"
#include "platform/whole_file_write.h"
#include "report/report_time.h"

namespace {
bool EndsWithJson(const std::string& path) {
    return path.size() >= 5 && EqualIgnoringAsciiCase(path.substr(path.size() - 5), ".json");
}

}  // namespace

// A share that is not up yet at boot must not turn the folder's name into a
// file that every workstation then overwrites: a folder that cannot be
// reached is an error, and nothing is written anywhere else.
std::string StatusReportFile(Platform& platform, const std::string& path, const std::string& computer) {
    if (EndsWithJson(path)) return path;
    // A report named by nobody's computer would be every such computer's,
    // each overwriting the last.
    if (computer.empty())
        throw PlatformError("nazwa komputera jest nieznana, a od niej pochodzi nazwa raportu w folderze \"" + path +
                            "\"; raportu nie zapisano");
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '\\' && folder[folder.size() - 2] != ':') folder.pop_back();
    if (!platform.files.DirectoryExists(folder))
        throw PlatformError("folder \"" + path + "\" nie istnieje albo jest niedostępny");
    return StatusReportTarget(path, computer);
}

// Written beside its final name and renamed over the old report, so a
// program reading the share never sees half a report; workstations of one
// share never touch each other's temporary files.
void WriteStatusReport(Platform& platform, const std::string& target, const std::string& json) {
    WriteWholeFile(platform, target, json, UtcSeconds(platform.session.Now()));
}
