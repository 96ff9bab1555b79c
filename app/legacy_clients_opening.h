#pragma once
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "diagnosis/diagnosis.h"
#include "common/server_answer.h"
#include "platform/platform.h"
#include "server/uInfo.h"

// Opening a Firebird 3.0+ server to the maker's applications (clients of
// 2.5): the three keys of its firebird.conf changed, with a copy of the file
// beside it first, the server restarted through its service and asked again.
// It counts as done only when the server's own answer lets a 2.5 client in;
// otherwise the file goes back as it was and the server is restarted on it.

// What was done, for the window's box and the log.
struct LegacyClientsOpened {
    std::string confPath;
    std::string copyPath;                   // the file as it was; empty when nothing had to change in it
    std::vector<std::string> changedLines;  // as written: "WireCrypt = Enabled"...
    int major = 3;                          // the server's generation
};

// The opening did not happen; the text says why and what was put back.
class LegacyClientsOpeningFailed : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LegacyClientsOpening {
public:
    // What answers on the server's port now; none when nothing does (yet).
    using Asker = std::function<std::optional<ServerAnswer>()>;
    // How long a restarted server is given to answer.
    static constexpr unsigned AnswerWaitMs = 15000;
    static constexpr unsigned AnswerPauseMs = 250;

    LegacyClientsOpening(Platform& platform, TSerwerInfo& info, Asker ask)
        : platform_(platform), info_(info), ask_(std::move(ask)) {}

    // For the server whose firebird.conf the facts name.
    LegacyClientsOpened Open(const DiagnosisFacts& facts);

private:
    std::string ServiceToRestart();
    void Restart(const std::string& service);
    std::optional<ServerAnswer> AnswerAfterRestart();
    // After a failure: the copy back over the file, and the server on it again.
    std::string PutBack(const std::string& path, const std::string& copy, const std::string& service);

    Platform& platform_;
    TSerwerInfo& info_;
    Asker ask_;
};

// Asks the local server where the listener table shows it listening.
LegacyClientsOpening::Asker LocalServerAsker(Platform& platform);

// What the box says after the opening: the lines set, the copy, and how a
// user for the 2.5 clients is made with the server's own isql (the program
// makes none and keeps no password).
std::string LegacyClientsOpenedText(const LegacyClientsOpened& opened, const std::string& serverFolder);
