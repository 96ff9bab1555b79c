#include "runs/summary_run.h"

#include <exception>

#include "runs/program_run.h"
#include "common/paths.h"
#include "summary/fleet_history.h"
#include "summary/fleet_output.h"
#include "summary/fleet_page.h"
#include "summary/fleet_sheet.h"
#include "summary/report_folder.h"
#include "report/report_time.h"

namespace {
std::string Bare(const std::string& folder) {
    std::string bare = folder;
    while (bare.size() > 1 && bare.back() == '\\' && bare[bare.size() - 2] != ':') bare.pop_back();
    return bare;
}

std::string Counts(const Fleet& fleet, std::size_t files) {
    return "plików " + std::to_string(files) + ", stanowisk " + std::to_string(fleet.workstations.size()) + ": OK " +
           std::to_string(fleet.ok) + ", z problemem " + std::to_string(fleet.problem) + ", diagnoza nieudana " +
           std::to_string(fleet.failed) + ", zegar błędny " + std::to_string(fleet.clock) + ", nieaktualne " +
           std::to_string(fleet.stale) + ", nigdy niezgłoszone " + std::to_string(fleet.never) +
           ", pliki nieodczytane " + std::to_string(fleet.unreadFiles);
}
}  // namespace

int RunSummary(const CommandLine& command, Platform& platform, ActionLog& log) {
    const std::string& folder = command.summaryFolder;
    const bool shared = !command.summaryOut;
    const std::string out = shared ? folder : *command.summaryOut;
    if (!platform.files.DirectoryExists(Bare(out))) {
        log.Write("Folder wyników \"" + out + "\" nie istnieje albo jest niedostępny");
        return ExitFailed;
    }
    if (shared)
        log.Write("Uwaga: podsumowanie trafia do folderu raportów \"" + folder +
                  "\", do którego piszą stanowiska; każde może je podmienić. Wskaż folder, do którego piszą tylko "
                  "administratorzy: -OUT=FOLDER");
    FleetInputs inputs;
    if (command.expectedFile) {
        try {
            inputs.expected = ReadExpectedComputers(platform, *command.expectedFile);
        } catch (const std::exception& e) {
            log.Write(std::string("Nie można odczytać listy stanowisk: ") + e.what());
            return ExitFailed;
        }
    }
    std::vector<ReportReading> readings;
    try {
        readings = ReadReportFolder(platform, folder);
    } catch (const std::exception& e) {
        log.Write(std::string("Nie można odczytać folderu raportów: ") + e.what());
        return ExitFailed;
    }
    const std::string prefix = WithTrailingBackslash(out);
    constexpr std::size_t MaxKept = 8 * 1024 * 1024;
    if (const auto state = ReadKeptFile(platform, prefix + StateFileName, MaxKept)) {
        inputs.previous = ParseState(*state);
        if (!inputs.previous)
            log.Write(std::string("Zapis poprzedniego podsumowania (") + StateFileName +
                      ") jest uszkodzony albo nieznanej wersji: to podsumowanie liczy się jako pierwsze");
    }
    std::vector<HistoryRow> history;
    if (const auto text = ReadKeptFile(platform, prefix + HistoryFileName, MaxKept)) history = ParseHistory(*text);

    const std::size_t files = readings.size();
    const LocalTime now = platform.session.Now();
    inputs.nowUtc = UtcSeconds(now);
    inputs.staleDays = command.staleDays;
    const Fleet fleet = SummariseFleet(std::move(readings), inputs);
    history.push_back(HistoryRowOf(fleet, inputs.nowUtc));
    PageContext context{folder, shared, now, command.staleDays, ProgramVersion(), command.expectedFile.has_value(),
                        std::move(history)};

    // The page first: it is what the administrator opens; the state last, so
    // that a run whose page was not written compares with the same past.
    const std::vector<OutputFile> outputs{{"index.html", FleetPage(fleet, context)},
                                          {"stanowiska.csv", FleetSheet(fleet)},
                                          {"pominiete.csv", SkippedSheet(fleet)},
                                          {HistoryFileName, HistoryText(context.history)},
                                          {StateFileName, StateText(StateOf(fleet))}};
    const std::vector<OutputFailure> failures = WriteOutputFiles(platform, out, outputs, inputs.nowUtc);
    for (const OutputFailure& f : failures) log.Write("Nie można zapisać " + prefix + f.name + ": " + f.reason);
    std::string written;
    for (const OutputFile& o : outputs) {
        bool failed = false;
        for (const OutputFailure& f : failures) failed = failed || f.name == o.name;
        if (!failed) written += (written.empty() ? "" : ", ") + o.name;
    }
    log.Write("Podsumowanie zapisane w " + prefix + ": " + (written.empty() ? "nic" : written) + " (" +
              Counts(fleet, files) + ")");
    return failures.empty() ? FleetExitCode(fleet) : ExitFailed;
}
