// What every window shares, on real windows under Wine: the event dispatch
// around a handler, the one DPI path, and the control sync that writes only
// what the form changed and reads only what the user changed.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "common/dpi_scale.h"
#include "platform/win32/window_dpi.h"
#include "tests/win32/win32_test_support.h"
#include "view/win32/control_sync.h"
#include "view/win32/object_window.h"

namespace {
using namespace win32test;

// A window that records each step of a dispatch and each DPI change.
class ProbeWindow final : public ObjectWindow {
public:
    ProbeWindow() = default;
    ~ProbeWindow() {
        if (Window()) DestroyWindow(Window());
    }
    HWND Open(int designWidth, int designHeight) {
        return CreateObjectWindow({L"UstawnikProbeWindow", IDC_ARROW},
                                  {L"probe", WS_OVERLAPPEDWINDOW, 0, designWidth, designHeight},
                                  GetModuleHandleW(nullptr));
    }
    using ObjectWindow::Dispatch;
    using ObjectWindow::Dpi;
    using ObjectWindow::Window;

    std::vector<std::string> steps;
    int dpiChanges = 0;

private:
    LRESULT HandleMessage(UINT message, WPARAM wp, LPARAM lp) override {
        return DefWindowProcW(Window(), message, wp, lp);
    }
    void PullInput() override { steps.push_back("pull"); }
    void HandlerEnded() override { steps.push_back("ended"); }
    void ShowHandlerError(const std::exception& error) override { steps.push_back(std::string("error ") + error.what()); }
    void PushChanges() override { steps.push_back("push"); }
    void DispatchEnded(bool outermost) override { steps.push_back(outermost ? "outermost" : "nested"); }
    void DpiChanged() override { ++dpiChanges; }
};

RECT OuterRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

TEST(ObjectWindowTest, DispatchPullsRunsTheHandlerGuardedAndPushes) {
    using Steps = std::vector<std::string>;
    ProbeWindow window;
    ASSERT_NE(window.Open(200, 100), nullptr);
    const struct {
        const char* name;
        std::function<void()> handler;
        Steps expected;
    } cases[] = {
        {"a handler that returns", [&] { window.steps.push_back("handler"); },
         {"pull", "handler", "ended", "push", "outermost"}},
        // The error is shown and the form's changes still come out.
        {"a handler that raises", [&] { throw std::runtime_error("Brak dostępu"); },
         {"pull", "error Brak dostępu", "push", "outermost"}},
        {"a handler inside a handler",
         [&] { window.Dispatch([&] { window.steps.push_back("inner"); }); },
         {"pull", "pull", "inner", "ended", "push", "nested", "ended", "push", "outermost"}},
    };
    for (const auto& c : cases) {
        window.steps.clear();
        window.Dispatch(c.handler);
        EXPECT_EQ(window.steps, c.expected) << c.name;
    }

    // A closed window runs no handler at all.
    DestroyWindow(window.Window());
    window.steps.clear();
    window.Dispatch([&] { window.steps.push_back("handler"); });
    EXPECT_EQ(window.steps, Steps{});
}

TEST(ObjectWindowTest, ScalesItsDesignSizeAndFollowsAMoveToAnotherDpi) {
    ProbeWindow window;
    const HWND h = window.Open(200, 100);
    ASSERT_NE(h, nullptr);
    const unsigned dpi = DpiForWindow(h);
    EXPECT_EQ(window.Dpi(), dpi);
    const RECT outer = OuterRect(h);
    EXPECT_EQ(outer.right - outer.left, ScaleForDpi(200, DpiForNewWindow()));
    EXPECT_EQ(outer.bottom - outer.top, ScaleForDpi(100, DpiForNewWindow()));

    // Another DPI: fonts and layout follow once, then the suggested place.
    const unsigned next = dpi * 2;
    RECT suggested{40, 30, 40 + ScaleForDpi(200, next), 30 + ScaleForDpi(100, next)};
    SendMessageW(h, WM_DPICHANGED_MESSAGE, MAKEWPARAM(next, next), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(window.Dpi(), next);
    EXPECT_EQ(window.dpiChanges, 1);
    RECT now = OuterRect(h);
    EXPECT_TRUE(EqualRect(&now, &suggested));

    // The same DPI again only moves the window.
    RECT moved{60, 50, 60 + ScaleForDpi(200, next), 50 + ScaleForDpi(100, next)};
    SendMessageW(h, WM_DPICHANGED_MESSAGE, MAKEWPARAM(next, next), reinterpret_cast<LPARAM>(&moved));
    EXPECT_EQ(window.dpiChanges, 1);
    now = OuterRect(h);
    EXPECT_TRUE(EqualRect(&now, &moved));
}

// A hidden top-level window holding the controls of a test.
struct Parent {
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"parent", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ~Parent() { DestroyWindow(hwnd); }
    HWND Child(const wchar_t* windowClass, const wchar_t* text, DWORD style) const {
        return CreateWindowExW(0, windowClass, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 120, 100, hwnd, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }
};

std::string TextOf(HWND h) {
    wchar_t text[64] = {};
    GetWindowTextW(h, text, 64);
    return Utf8(text);
}

TEST(SyncedControlTest, WritesWhatTheFormChangedAndReadsWhatTheUserChanged) {
    Parent parent;
    const HWND edit = parent.Child(L"EDIT", L"C:\\Firebird", 0);
    SyncedControl control;
    control.Attach(edit, "C:\\Firebird", true, true);

    // The user types; a push of the form's unchanged text leaves the typing alone.
    SetWindowTextW(edit, L"D:\\Łódź");
    control.PushText("C:\\Firebird");
    EXPECT_EQ(TextOf(edit), "D:\\Łódź");
    std::string text = "C:\\Firebird";
    control.PullText(text);
    EXPECT_EQ(text, "D:\\Łódź");

    // A handler changes the form; the control, untouched since, does not undo it.
    text = "E:\\";
    control.PullText(text);
    EXPECT_EQ(text, "E:\\");
    control.PushText(text);
    EXPECT_EQ(TextOf(edit), "E:\\");

    EXPECT_FALSE(control.PushVisible(true));
    EXPECT_TRUE(control.PushVisible(false));
    EXPECT_FALSE(IsWindowVisible(edit));
    EXPECT_FALSE(control.PushVisible(false));
    control.PushEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(edit));

    EXPECT_EQ(control.TextColour(), std::nullopt);
    control.PushColour(clRed);
    EXPECT_EQ(control.TextColour(), RGB(255, 0, 0));
}

TEST(SyncedControlTest, ListsAndChecksOfAControlNothingIsKnownOf) {
    Parent parent;
    SyncedControl list;
    list.Attach(parent.Child(L"COMBOBOX", L"", CBS_DROPDOWNLIST));
    const HWND combo = list.Handle();
    list.PushItems({"192.168.1.5", "10.0.0.7"}, 1);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 1);

    SendMessageW(combo, CB_SETCURSEL, 0, 0);  // the user's pick
    int index = 1;
    list.PullIndex(index);
    EXPECT_EQ(index, 0);
    // New items select again, also the index the control showed before.
    list.PushItems({"192.168.1.5", "10.0.0.7", "172.16.0.2"}, 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);

    SyncedControl check;
    check.Attach(parent.Child(L"BUTTON", L"pokaż szczegoły", BS_AUTOCHECKBOX));
    check.PushChecked(true);
    EXPECT_EQ(SendMessageW(check.Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(check.Handle(), BM_SETCHECK, BST_UNCHECKED, 0);  // the user's click
    bool checked = true;
    check.PullChecked(checked);
    EXPECT_FALSE(checked);
}
}  // namespace
