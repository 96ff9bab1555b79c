#include "platform/win32/message_boxes_win32.h"

#include <algorithm>
#include <vector>

#include "platform/win32/text.h"

namespace {
// Owners in the order they registered; a dialog registers after the window
// it is modal to, and leaves before it.
std::vector<HWND>& Owners() {
    static std::vector<HWND> owners;
    return owners;
}
}  // namespace

MessageBoxOwner::MessageBoxOwner(HWND window) : window_(window) { Owners().push_back(window); }

MessageBoxOwner::~MessageBoxOwner() {
    auto& owners = Owners();
    // Normally the last one; removed wherever it is, so an odd order of
    // destruction cannot leave a window that is gone as the owner.
    if (const auto it = std::find(owners.rbegin(), owners.rend(), window_); it != owners.rend())
        owners.erase(std::next(it).base());
}

// A window not shown yet (the main window during its first diagnosis) owns
// no box: an owned box has no taskbar button of its own, and with its owner
// hidden nothing would lead the user to it.
HWND MessageBoxOwner::Current() {
    const auto& owners = Owners();
    for (auto it = owners.rbegin(); it != owners.rend(); ++it)
        if (IsWindow(*it) && IsWindowVisible(*it)) return *it;
    return nullptr;
}

int Win32MessageBoxes::Show(const std::string& text, const std::string& caption, unsigned flags) {
    // Not GetActiveWindow(): while another program is in front it is null, the
    // box would stand alone and the main window would stay clickable under it.
    return MessageBoxW(MessageBoxOwner::Current(), Widen(text).c_str(), Widen(caption).c_str(), flags);
}
