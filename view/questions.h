#pragma once
#include <initializer_list>
#include <string>

#include "platform/message_box.h"

// Every question the program asks, by name. The unattended way answers by
// these names and the log records them beside the text, so rewording a
// question's text changes neither.
enum class Question : int {
    StopInterBase,            // InterBase runs, Firebird installed: switch?
    StopInterBaseAndInstall,  // InterBase runs, no Firebird: switch and install?
    StartFirebird,            // Firebird installed but stopped: start it?
    InstallFirebird,          // nothing runs, no Firebird: install it?
    CloseRunningServer,       // the switch's warning before it closes a server (%1: its name)
    RepairMode,               // Ctrl+N was pressed: run the installer in repair mode?
    InstallerOnCd,            // is the CD in the drive?
    DownloadInstaller,        // download the installer?
    StartUnknownInstaller,    // the file (%1) is not the installer the program knows: start it anyway?
    StartUncheckedInstaller,  // no digest to check the file (%1) against: start it anyway?
    OpenToLegacyClients,      // a 3.0+ server (%1) turns 2.5 clients away: do %2 to let them in?
};

struct QuestionEntry {
    Question question;
    const char* name;  // stable, in English: what the log records
    const char* caption;
    unsigned flags;
    const char* text;  // %1, %2... stand for the arguments
};

// The whole table, in the order of the enumeration.
const std::initializer_list<QuestionEntry>& Questions();
const QuestionEntry& EntryOf(Question question);
// The question's text with the arguments in place of %1, %2...
std::string QuestionText(Question question, std::initializer_list<std::string> arguments = {});
// Asks it, as its table entry says; returns the button pressed.
int Ask(MessageBoxes& boxes, Question question, std::initializer_list<std::string> arguments = {});
// Puts it on record with the answer the program gave it; shows nothing.
void Answered(MessageBoxes& boxes, Question question, int answer, std::initializer_list<std::string> arguments = {});
