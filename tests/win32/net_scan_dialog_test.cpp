// The scan dialog's private messages under Wine: the worker's call arrives by
// number, and a message with parameters of anyone else's does nothing. The
// dialog opens on a machine with no address, so no sweep ever starts.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "netscan/uQelFoNetScan.h"
#include "netscan/win32/net_scan_dialog.h"
#include "app/win32/win32_platform.h"

namespace {
constexpr UINT WorkerCallMessage = WM_APP + 2;

class NoAddresses final : public SystemInfo {
public:
    explicit NoAddresses(SystemInfo& real) : real_(real) {}
    Wow64Answer IsWow64Process() override { return real_.IsWow64Process(); }
    OsVersion Version() override { return real_.Version(); }
    std::uint32_t ProcessorCount() override { return real_.ProcessorCount(); }
    std::string TempPath() override { return real_.TempPath(); }
    std::string SystemDirectory() override { return real_.SystemDirectory(); }
    std::vector<std::string> LocalHostAddresses() override { return {}; }
    void Pause(unsigned milliseconds) override { real_.Pause(milliseconds); }
    std::uint64_t MonotonicMilliseconds() override { return real_.MonotonicMilliseconds(); }

private:
    SystemInfo& real_;
};

struct RecordedBoxes final : public MessageBoxes {
    std::vector<std::string> texts;
    int Show(const std::string& text, const std::string&, unsigned) override {
        texts.push_back(text);
        return 1;
    }
};

TEST(NetScanDialog, RunsOnlyTheWorkersOwnCallsFromItsPrivateMessage) {
    Win32Platform win32;
    Platform& real = win32.platform();
    NoAddresses system(real.system);
    RecordedBoxes boxes;
    Platform platform = Platform::Of(system, boxes, real);
    TQelFoNetScan form(platform);
    form.FormCreate();
    NetScanDialog dialog(form, boxes);

    const DWORD dialogThread = GetCurrentThreadId();
    std::atomic<int> forgedRuns{0};
    std::atomic<int> ownRuns{0};
    std::atomic<bool> ownRanOnDialogThread{false};
    std::atomic<bool> windowAnswered{true};
    const std::function<void()> forged = [&] { ++forgedRuns; };
    std::thread other([&] {
        HWND h = nullptr;
        for (int i = 0; i < 500 && !(h = reinterpret_cast<HWND>(dialog.Handle())); ++i) Sleep(10);
        if (!h) return;
        // Parameters as another program could send them, one of them a
        // pointer to a callable of this process: none runs anything.
        const LPARAM pointer = reinterpret_cast<LPARAM>(&forged);
        for (const auto& [wp, lp] : std::vector<std::pair<WPARAM, LPARAM>>{
                 {0, pointer}, {1, pointer}, {2, pointer}, {1, 0}, {2, 0}, {0, 0}, {0xFFFFFFFF, 0x41414141}}) {
            DWORD_PTR ignored = 0;
            windowAnswered = windowAnswered && SendMessageTimeoutW(h, WorkerCallMessage, wp, lp, SMTO_ABORTIFHUNG,
                                                                    2000, &ignored) != 0;
        }
        // The worker's own call, from another thread, runs on the dialog's.
        dialog.RunOnDialogThread([&] {
            ++ownRuns;
            ownRanOnDialogThread = GetCurrentThreadId() == dialogThread;
        });
        PostMessageW(h, WM_CLOSE, 0, 0);
    });
    const int result = dialog.ShowModal();
    other.join();
    form.FormDestroy();

    EXPECT_EQ(result, mrCancel);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"Komputer nie jest podłączony do sieci."});
    EXPECT_TRUE(windowAnswered);
    EXPECT_EQ(forgedRuns, 0);
    EXPECT_EQ(ownRuns, 1);
    EXPECT_TRUE(ownRanOnDialogThread);
}

}  // namespace
