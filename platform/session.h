#pragma once
#include <cstdint>
#include <memory>
#include <string>

// The local time with the zone's offset at that moment.
struct LocalTime {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int offsetMinutes = 0;  // east of UTC is positive
};

// A lock of the whole machine, shared by every session (the services' and
// every user's), held while this object lives.
class MachineLock {
public:
    virtual ~MachineLock() = default;
};

// Why a machine-wide lock is refused when an object of its name was made
// first by an account other than the administrators or SYSTEM: any user may
// create such a name and would then decide who may hold it.
inline std::string ForeignMachineLockText(const std::string& name) {
    return "Blokadę \"Global\\" + name +
           "\" utworzył wcześniej inny użytkownik niż Administratorzy lub SYSTEM, więc nie można sprawdzić, czy inna "
           "kopia programu zmienia teraz ten komputer: nic nie zostało zmienione. Zakończ program, który ją "
           "utworzył, albo uruchom ponownie komputer.";
}

// Facts about this run of the program and where its report may go.
class Session {
public:
    virtual ~Session() = default;
    virtual LocalTime Now() = 0;
    virtual std::uint32_t ProcessId() = 0;
    // The account the program runs as, DOMAIN\name when a domain is known.
    virtual std::string UserName() = 0;
    // Whether the process runs with the administrators' full token.
    virtual bool Elevated() = 0;
    virtual std::string ComputerName() = 0;
    // Whether the run has a desktop somebody can see (a visible window
    // station): not so for SYSTEM at startup or in a service's session,
    // where a window would wait for ever. True when it cannot be told.
    virtual bool InteractiveDesktop() = 0;
    // Writes the bytes unchanged to the standard output the program was given
    // (a redirected handle, or the console of the process that started it);
    // PlatformError when there is none or the write fails.
    virtual void WriteStandardOutput(const std::string& bytes) = 0;
    // Takes the machine-wide lock of this name, waiting at most `timeoutMs`
    // while another process holds it; nullptr when it is still held then. A
    // lock whose holder ended without releasing it is taken. PlatformError
    // with the system's text when it cannot be made or opened (a run without
    // the rights to the machine's namespace), or with ForeignMachineLockText
    // when an object of that name was made first by another account, of any
    // kind: never waited for, never taken.
    virtual std::unique_ptr<MachineLock> AcquireMachineLock(const std::string& name, unsigned timeoutMs) = 0;
};
