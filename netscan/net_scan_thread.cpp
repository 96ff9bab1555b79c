#include <algorithm>
#include <chrono>

#include "netscan/nbstat_codec.h"
#include "netscan/uQelFoNetScan.h"

void TNetScanThread::UpdateProgress() {
    const ScanRange& range = session_->range;
    FForm.pbScan.Position = ProgressPosition(FProbeCount, std::int64_t{range.last} - range.first);
}


void TNetScanThread::Execute() {
    ScanSession& s = *session_;
    FForm.RunOnDialogThread([&] {
        FForm.btnStop.Enabled = true;
        FForm.pbScan.Visible = true;
        FForm.btnStart.Enabled = false;
    });
    FProbeCount = 0;
    const auto& query = nbstat::NodeStatusQuery();
    const std::int64_t rangeSize = std::int64_t{s.range.last} - s.range.first;
    int shownPosition = -1;
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline{};
    bool timedOut = false;
    // Counted, not compared: the range may end at the top of the address space.
    for (std::uint64_t i = 0; i < s.range.count(); ++i) {
        const auto started = Clock::now();
        ++FProbeCount;
        if (s.FStopping) break;
        // A trip to the dialog's thread only when the bar moves: about a
        // hundred of them for a /24 instead of one per address.
        if (const int position = ProgressPosition(FProbeCount, rangeSize); position != shownPosition) {
            FForm.RunOnDialogThread([&] { UpdateProgress(); });
            shownPosition = position;
        }
        const auto target = static_cast<std::uint32_t>(s.range.first + i);
        {
            std::lock_guard lock(s.lock);
            if (s.FSocket) s.FSocket->SendTo(target, nbstat::NameServicePort, query.data(), query.size());
        }
        // Each address gets at most 10 ms, counted from its start, so the
        // progress and the send come out of them. After a silent address the
        // next one's 10 ms run from where the last should have ended: a wait
        // that overran (the system's timer is coarse) shortens the next, and
        // a silent /24 takes its 2.55 s instead of drifting past 3.
        const auto fresh = started + std::chrono::milliseconds(ReplyWaitMilliseconds);
        deadline = timedOut ? std::min(deadline + std::chrono::milliseconds(ReplyWaitMilliseconds), fresh) : fresh;
        const auto now = Clock::now();
        const auto left = deadline > now ? (deadline - now + std::chrono::microseconds(500)) / std::chrono::milliseconds(1) : 0;
        timedOut = !s.FReplyEvent->Wait(static_cast<unsigned>(left));
        s.FReplyEvent->Reset();
    }
    FForm.ProbeComputers();
    // The grid and the buttons in one step: once Start is back, this worker
    // needs the dialog no more, and a new scan cannot overlap its end.
    FForm.RunOnDialogThread([&] {
        FForm.FillComputerGrid();
        FForm.RestoreButtons();
        s.dialogDone = true;
    });
    s.dialogDone = true;
    s.FStopping = true;
    std::lock_guard lock(s.lock);
    s.FSocket.reset();
}
