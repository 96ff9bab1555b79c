#pragma once
#include <exception>

// Runs one event handler of a window. An error that escapes it goes to
// `failed` (the application's error box) and the window carries on, as after
// any event.
template <typename Handler, typename Failed>
void CallGuarded(Handler&& handler, Failed&& failed) {
    try {
        handler();
    } catch (const std::exception& e) {
        failed(e);
    }
}
