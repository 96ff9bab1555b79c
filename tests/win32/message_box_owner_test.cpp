// Which window owns the program's message boxes.
#include <gtest/gtest.h>

#include "platform/win32/message_boxes_win32.h"

namespace {
struct Window {
    HWND h = CreateWindowExW(0, L"Static", L"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                             nullptr);
    ~Window() {
        if (IsWindow(h)) DestroyWindow(h);
    }
};

TEST(MessageBoxOwner, TheMainWindowOrTheDialogInFrontOfItOwnsTheBoxes) {
    EXPECT_EQ(MessageBoxOwner::Current(), nullptr);  // the automatic way: no window
    Window main, dialog;
    ASSERT_TRUE(main.h && dialog.h) << "windows need an X server";
    {
        const MessageBoxOwner mainOwns(main.h);
        EXPECT_EQ(MessageBoxOwner::Current(), main.h);
        {
            const MessageBoxOwner dialogOwns(dialog.h);
            EXPECT_EQ(MessageBoxOwner::Current(), dialog.h);
        }
        EXPECT_EQ(MessageBoxOwner::Current(), main.h);
    }
    EXPECT_EQ(MessageBoxOwner::Current(), nullptr);
}

TEST(MessageBoxOwner, AWindowThatIsGoneOrNotShownOwnsNoBox) {
    Window main, dialog;
    ASSERT_TRUE(main.h && dialog.h) << "windows need an X server";
    const MessageBoxOwner mainOwns(main.h);
    const MessageBoxOwner dialogOwns(dialog.h);
    DestroyWindow(dialog.h);
    EXPECT_EQ(MessageBoxOwner::Current(), main.h);
    // Before the main window first shows, a box stands alone.
    ShowWindow(main.h, SW_HIDE);
    EXPECT_EQ(MessageBoxOwner::Current(), nullptr);
}
}  // namespace
