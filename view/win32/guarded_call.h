#pragma once
#include <exception>

#include "platform/message_box.h"
#include "view/application_error.h"

// Runs one event handler of a window. An error that escapes it goes to the
// application's error box and the window carries on, as after any event.
template <typename Handler>
void CallGuarded(MessageBoxes& boxes, Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowApplicationError(boxes, e);
    }
}
