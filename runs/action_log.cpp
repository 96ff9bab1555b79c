#include "runs/action_log.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

namespace {
constexpr const char* LogFolderName = "Ustawnik";
constexpr const char* LogFileName = "Ustawnik.log";
constexpr unsigned LogLockWaitMs = 2000;

// One event, one line: the line breaks of a box's text are written as \r.
std::string OneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}
}  // namespace

std::string IsoLocalTime(const LocalTime& t, bool milliseconds) {
    char text[48];
    const int offset = std::abs(t.offsetMinutes);
    if (milliseconds)
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d%c%02d:%02d", t.year, t.month, t.day,
                      t.hour, t.minute, t.second, t.millisecond, t.offsetMinutes < 0 ? '-' : '+', offset / 60,
                      offset % 60);
    else
        std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day, t.hour,
                      t.minute, t.second, t.offsetMinutes < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

ActionLog::ActionLog(LogFiles& files, Session& session, std::string mode, std::optional<std::string> path)
    : files_(files), session_(session), mode_(std::move(mode)), path_(path.value_or("")),
      defaultPlace_(!path) {}

std::string ActionLog::OlderName(const std::string& path) {
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("\\/");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ".1";
    return path.substr(0, dot) + ".1" + path.substr(dot);
}

// The default folder is made once, with an access list that keeps users from
// planting files in it; a folder that is a link is refused.
bool ActionLog::Ready() {
    if (unusable_) return false;
    if (prepared_) return true;
    if (defaultPlace_) {
        const std::string folder = files_.CommonDataFolder() + "\\" + LogFolderName;
        path_ = folder + "\\" + LogFileName;
        files_.CreateProtectedFolder(folder, ForeignFolder::KeepContents);
    }
    prepared_ = true;
    return true;
}

void ActionLog::Write(const std::string& event) noexcept {
    std::string prefix;
    try {
        prefix = IsoLocalTime(session_.Now(), true) + " " + std::to_string(session_.ProcessId()) + " " + mode_ + " ";
        if (toSystemEvents_) {
            files_.WriteSystemEvent(prefix + OneLine(event));
            return;
        }
        if (!Ready()) return;
        Append(prefix + OneLine(event) + "\r\n");
        return;
    } catch (const std::exception& e) {
        if (!prefix.empty() && !toSystemEvents_) FallBack(prefix, event, e.what());
    } catch (...) {
        // The line is lost; the program carries on as if it had been written.
    }
}

// A run without the administrators' rights cannot write their folder; its
// refusals (740, 87) are exactly what somebody will look for, so its lines
// go to the user's temporary folder, saying first why. Where no file can
// take them (SYSTEM on a Windows without a temporary folder of its own),
// the system's event log does.
void ActionLog::FallBack(const std::string& prefix, const std::string& event, const std::string& reason) noexcept {
    const std::string failed = path_;
    prepared_ = true;
    unusable_ = true;
    if (fellBack_) return;
    fellBack_ = true;
    std::string why = "Nie można pisać do dziennika " + (failed.empty() ? "w folderze danych programów" : failed) +
                      ": " + reason;
    try {
        path_ = files_.TemporaryFolder() + "\\" + LogFileName;
        if (path_ != failed) {
            Append(prefix + OneLine(why + "; dziennik tego uruchomienia jest tutaj") + "\r\n");
            Append(prefix + OneLine(event) + "\r\n");
            unusable_ = false;
            return;
        }
    } catch (const std::exception& e) {
        why += "; " + std::string(e.what());
    } catch (...) {
    }
    path_.clear();
    try {
        files_.WriteSystemEvent(prefix + OneLine(why + "; dziennik tego uruchomienia jest w dzienniku zdarzeń Windows"));
        files_.WriteSystemEvent(prefix + OneLine(event));
        toSystemEvents_ = true;
        unusable_ = false;
    } catch (...) {
    }
}

void ActionLog::Append(const std::string& line) {
    const std::uint64_t size = files_.FileSize(path_);
    if (size > 0 && size + line.size() > RotateAtBytes) RotateUnderLock(line.size());
    files_.Append(path_, line);
}

// Two copies finding the log full at once would each move it aside, the
// second over the first's older log: the move is made by one copy at a time,
// and only while the log is still full.
void ActionLog::RotateUnderLock(std::size_t incoming) {
    std::unique_ptr<MachineLock> lock;
    try {
        lock = session_.AcquireMachineLock(LogLockName, LogLockWaitMs);
        // Another copy holds the log so long: better a log that grows than an
        // older log lost.
        if (!lock) return;
    } catch (...) {
        // No rights to the machine's namespace (a run without the
        // administrators' rights, writing its own log): moved as before.
    }
    try {
        const std::uint64_t size = files_.FileSize(path_);
        if (size == 0 || size + incoming <= RotateAtBytes) return;
        files_.Rotate(path_, OlderName(path_));
    } catch (...) {
        // A log that cannot be moved aside (held open) grows rather than
        // losing the line.
    }
}
