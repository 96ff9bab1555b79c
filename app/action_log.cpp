#include "app/action_log.h"

#include <cstdio>
#include <cstdlib>

namespace {
constexpr const char* LogFolderName = "Ustawnik";
constexpr const char* LogFileName = "Ustawnik.log";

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
// planting files in it; a folder that is a link is refused and no line is
// written anywhere.
bool ActionLog::Ready() {
    if (unusable_) return false;
    if (prepared_) return true;
    if (defaultPlace_) {
        const std::string folder = files_.CommonDataFolder() + "\\" + LogFolderName;
        files_.CreateProtectedFolder(folder);
        path_ = folder + "\\" + LogFileName;
    }
    prepared_ = true;
    return true;
}

void ActionLog::Write(const std::string& event) noexcept {
    try {
        bool ready = false;
        try {
            ready = Ready();
        } catch (...) {
            unusable_ = true;
            path_.clear();
        }
        if (!ready) return;
        const std::string line = IsoLocalTime(session_.Now(), true) + " " + std::to_string(session_.ProcessId()) +
                                 " " + mode_ + " " + OneLine(event) + "\r\n";
        Append(line);
    } catch (...) {
        // The line is lost; the program carries on as if it had been written.
    }
}

void ActionLog::Append(const std::string& line) {
    const std::uint64_t size = files_.FileSize(path_);
    if (size > 0 && size + line.size() > RotateAtBytes) {
        try {
            files_.Rotate(path_, OlderName(path_));
        } catch (...) {
            // A log that cannot be moved aside (held open) grows rather than
            // losing the line.
        }
    }
    files_.Append(path_, line);
}
