#include "app/summary_run.h"

#include <exception>

#include "app/program_run.h"
#include "app/status_report_file.h"
#include "common/paths.h"
#include "summary/fleet_page.h"
#include "summary/fleet_sheet.h"
#include "summary/report_folder.h"
#include "summary/report_time.h"

int RunSummary(const CommandLine& command, Platform& platform, ActionLog& log) {
    const std::string& folder = command.summaryFolder;
    std::vector<ReportReading> readings;
    try {
        readings = ReadReportFolder(platform, folder);
    } catch (const std::exception& e) {
        log.Write(std::string("Nie można odczytać folderu raportów: ") + e.what());
        return ExitFailed;
    }
    const std::size_t files = readings.size();
    const LocalTime now = platform.session.Now();
    const Fleet fleet = SummariseFleet(std::move(readings), UtcSeconds(now), command.staleDays);
    const PageContext context{folder, now, command.staleDays, ProgramVersion()};
    const std::string prefix = WithTrailingBackslash(folder);
    try {
        // The page first: it is what the administrator opens.
        WriteStatusReport(platform, prefix + "index.html", FleetPage(fleet, context));
        WriteStatusReport(platform, prefix + "stanowiska.csv", FleetSheet(fleet));
    } catch (const std::exception& e) {
        log.Write(std::string("Nie można zapisać podsumowania: ") + e.what());
        return ExitFailed;
    }
    log.Write("Podsumowanie zapisane: " + prefix + "index.html, " + prefix + "stanowiska.csv (plików " +
              std::to_string(files) + ", stanowisk " + std::to_string(fleet.workstations.size()) + ": OK " +
              std::to_string(fleet.ok) + ", z problemem " + std::to_string(fleet.problem) + ", diagnoza nieudana " +
              std::to_string(fleet.failed) + ", nieaktualne " + std::to_string(fleet.stale) +
              ", pliki nieodczytane " + std::to_string(fleet.unreadFiles) + ")");
    return FleetExitCode(fleet);
}
