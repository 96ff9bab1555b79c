// The progress window on a real desktop: layout, bar, cursor, the windows it
// keeps from taking input, and the focus rule.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include "common/dpi_scale.h"
#include "installer/win32/waiting_window_win32.h"
#include "platform/win32/window_dpi.h"
#include "tests/win32/win32_test_support.h"

namespace {
using namespace win32test;

void Pump() {
    MSG message;
    for (int round = 0; round < 5; ++round) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(20);
    }
}

BOOL CALLBACK CountWaitingWindows(HWND window, LPARAM count) {
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    if (std::wstring(name) == L"TFoWaiting") ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int WaitingWindowsOfThisThread() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWaitingWindows, reinterpret_cast<LPARAM>(&count));
    return count;
}

HWND ProgressBarOf(HWND window) { return FindWindowExW(window, nullptr, PROGRESS_CLASSW, nullptr); }

// A plain top-level window standing in for the main window.
struct MainStandIn {
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    ~MainStandIn() { DestroyWindow(hwnd); }
};

TEST(WaitingWindowTest, LayoutTextAndBar) {
    Win32WaitingWindow waiting;
    waiting.Show("Proszę czekać...", true);
    const HWND window = waiting.Handle();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    const unsigned dpi = DpiForWindow(window);
    RECT client{}, outer{};
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    EXPECT_EQ(client.right, ScaleForDpi(332, dpi));
    EXPECT_EQ(client.bottom, ScaleForDpi(144, dpi));
    EXPECT_EQ(outer.right - outer.left, client.right);  // no border, no caption
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - client.right) / 2);
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - client.bottom) / 2);
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    EXPECT_EQ(Utf8(text), "Proszę czekać...");

    const HWND bar = ProgressBarOf(window);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(IsWindowVisible(bar));
    RECT barRect{};
    GetWindowRect(bar, &barRect);
    EXPECT_EQ(barRect.bottom - barRect.top, ScaleForDpi(17, dpi));
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
    for (auto [given, shown] : {std::pair{55, 55}, {100, 100}, {250, 100}, {-4, 0}}) {
        waiting.SetProgress(given);
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), shown);
    }
    waiting.Hide();
    EXPECT_FALSE(IsWindow(window));
}

TEST(WaitingWindowTest, WithoutBarAndNeverTwoWindows) {
    Win32WaitingWindow waiting;
    waiting.Show("Trwa przełączanie serwera...", false);
    const HWND first = waiting.Handle();
    EXPECT_FALSE(IsWindowVisible(ProgressBarOf(first)));
    waiting.Show("Trwa przełączanie serwera...", false);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(WaitingWindowsOfThisThread(), 1);
    waiting.Hide();
    waiting.Hide();  // nothing left to hide
    EXPECT_EQ(WaitingWindowsOfThisThread(), 0);
}

TEST(WaitingWindowTest, HourglassWhileShownArrowAfter) {
    const HCURSOR wait = LoadCursorW(nullptr, IDC_WAIT), arrow = LoadCursorW(nullptr, IDC_ARROW);
    Win32WaitingWindow waiting;
    waiting.Show("Proszę czekać...", false);
    EXPECT_EQ(GetCursor(), wait);
    waiting.Hide();
    EXPECT_EQ(GetCursor(), arrow);
}

TEST(WaitingWindowTest, OtherWindowsTakeNoInputAndGiveTheFocusBack) {
    MainStandIn main;
    SetForegroundWindow(main.hwnd);
    Pump();
    {
        Win32WaitingWindow waiting;
        waiting.Show("Trwa przełączanie serwera...", false);
        EXPECT_EQ(GetWindow(waiting.Handle(), GW_OWNER), main.hwnd);
        EXPECT_FALSE(IsWindowEnabled(main.hwnd));
        // The main window activated (a click on it): the progress window comes back.
        SendMessageW(waiting.Handle(), WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(main.hwnd));
        SetActiveWindow(main.hwnd);
        Pump();
        EXPECT_EQ(GetActiveWindow(), waiting.Handle());
    }
    EXPECT_TRUE(IsWindowEnabled(main.hwnd));
}
}  // namespace

namespace {
HWND CancelButtonOf(HWND window) { return FindWindowExW(window, nullptr, L"BUTTON", L"Anuluj"); }

// Work that can be given up: a cancel button inside the window, and Esc or
// the button asks to stop; a new window starts afresh.
TEST(WaitingWindowTest, CancelButtonAndEscAskToStop) {
    Win32WaitingWindow waiting;
    waiting.Show("Proszę czekać...", true);
    EXPECT_EQ(CancelButtonOf(waiting.Handle()), nullptr);  // only when asked for
    waiting.AllowCancel();
    const HWND button = CancelButtonOf(waiting.Handle());
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(IsWindowVisible(button));
    RECT buttonRect{}, barRect{}, window{};
    GetWindowRect(button, &buttonRect);
    GetWindowRect(ProgressBarOf(waiting.Handle()), &barRect);
    GetWindowRect(waiting.Handle(), &window);
    EXPECT_LE(buttonRect.bottom, barRect.top);  // clear of the bar
    EXPECT_LE(buttonRect.right, window.right);
    EXPECT_FALSE(waiting.CancelRequested());

    SendMessageW(button, BM_CLICK, 0, 0);
    Pump();
    EXPECT_TRUE(waiting.CancelRequested());
    EXPECT_FALSE(IsWindowEnabled(button));

    waiting.Show("Proszę czekać...", true);
    EXPECT_FALSE(waiting.CancelRequested());
    waiting.AllowCancel();
    PostMessageW(waiting.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_TRUE(waiting.CancelRequested());
    waiting.Hide();
    EXPECT_FALSE(waiting.CancelRequested() && waiting.Handle());

    // Esc means nothing to work that cannot be given up.
    waiting.Show("Trwa przełączanie serwera...", false);
    PostMessageW(waiting.Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_FALSE(waiting.CancelRequested());
    waiting.Hide();
}
}  // namespace

namespace {
RECT ClientRectOf(HWND child, HWND parent) {
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Moved to a screen of another DPI (Wine never sends it: the test does): the
// window takes the suggested size, and the bar and the button their places
// at the new DPI.
TEST(WaitingWindowTest, FollowsAMoveToAScreenOfAnotherDpi) {
    Win32WaitingWindow waiting;
    waiting.Show("Proszę czekać...", true);
    waiting.AllowCancel();
    const HWND window = waiting.Handle();
    const unsigned next = DpiForWindow(window) * 2;
    RECT suggested{0, 0, ScaleForDpi(332, next), ScaleForDpi(144, next)};
    SendMessageW(window, WM_DPICHANGED_MESSAGE, MAKEWPARAM(next, next), reinterpret_cast<LPARAM>(&suggested));

    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, ScaleForDpi(332, next));
    EXPECT_EQ(client.bottom, ScaleForDpi(144, next));
    const RECT bar = ClientRectOf(ProgressBarOf(window), window);
    EXPECT_EQ(bar.bottom - bar.top, ScaleForDpi(17, next));
    EXPECT_EQ(bar.bottom, client.bottom - ScaleForDpi(1, next));
    EXPECT_EQ(bar.right - bar.left, client.right - 2 * ScaleForDpi(1, next));
    const RECT button = ClientRectOf(CancelButtonOf(window), window);
    EXPECT_EQ(button.right - button.left, ScaleForDpi(75, next));
    EXPECT_EQ(button.bottom - button.top, ScaleForDpi(23, next));
    EXPECT_EQ(button.right, client.right - ScaleForDpi(1, next) - ScaleForDpi(8, next));
    EXPECT_LE(button.bottom, bar.top);
    waiting.Hide();
}
}  // namespace
