#pragma once
#include <exception>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "view/application_error.h"

class TfrmMain;

enum class StartMode {
    Interactive,  // no argument, or two and more: the window opens
    Automatic,    // the single argument -AUTO or /AUTO, in any case
    ExitAtOnce,   // any other single argument
};

// Arguments as the command line gives them, without the program's own name.
StartMode StartModeFor(const std::vector<std::string>& arguments);

// The automatic way on a window that is never shown; returns the exit status.
int RunAutomatic(TfrmMain& form, MessageBoxes& boxes);
