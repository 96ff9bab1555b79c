#include "platform/win32/message_boxes_win32.h"

#include <windows.h>

#include "platform/win32/text.h"

int Win32MessageBoxes::Show(const std::string& text, const std::string& caption, unsigned flags) {
    // Owned by the active window when there is one; in the automatic way
    // there is none and the box stands alone.
    return MessageBoxW(GetActiveWindow(), Widen(text).c_str(), Widen(caption).c_str(), flags);
}
