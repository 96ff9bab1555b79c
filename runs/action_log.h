#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "platform/log_files.h"
#include "platform/session.h"

// ISO 8601 local time with the zone's offset: 2026-12-16T10:30:05+01:00, or
// with milliseconds 2026-12-16T10:30:05.042+01:00.
std::string IsoLocalTime(const LocalTime& time, bool milliseconds);

// The action log: one line per event, UTF-8, written as it happens so that a
// run cut short still leaves what it did. A log that cannot be written is
// skipped; the program's work never depends on it.
class ActionLog {
public:
    static constexpr std::uint64_t RotateAtBytes = 1024 * 1024;

    // `path` empty: %ProgramData%\Ustawnik\Ustawnik.log in a folder the log
    // creates with its own access list. Where that place (or `path`) cannot
    // be written, %TEMP%\Ustawnik.log; where neither can, the system's event
    // log.
    ActionLog(LogFiles& files, Session& session, std::string mode, std::optional<std::string> path);

    void Write(const std::string& event) noexcept;
    void SetMode(std::string mode) { mode_ = std::move(mode); }
    // Where the lines go; empty while the default place is not known yet or
    // could not be set up.
    const std::string& Path() const { return path_; }

    // The name the full log is moved to: Ustawnik.log -> Ustawnik.1.log.
    static std::string OlderName(const std::string& path);
    // The machine-wide lock under which the full log is moved aside.
    static constexpr const char* LogLockName = "Ustawnik.Dziennik";

private:
    bool Ready();
    void Append(const std::string& line);
    void RotateUnderLock(std::size_t incoming);
    void FallBack(const std::string& prefix, const std::string& event, const std::string& reason) noexcept;

    LogFiles& files_;
    Session& session_;
    std::string mode_;
    std::string path_;
    bool defaultPlace_;
    bool prepared_ = false;
    bool unusable_ = false;
    bool fellBack_ = false;
    bool toSystemEvents_ = false;
};
