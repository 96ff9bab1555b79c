#pragma once
#include <exception>

#include "platform/message_box.h"

// The caption of the application's own boxes, whichever window raises them.
inline constexpr const char* ApplicationTitle = "Ustawnik";

// The application's standard error box for an error that escaped a handler.
void ShowApplicationError(MessageBoxes& boxes, const std::exception& error);
