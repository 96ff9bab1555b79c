#include <algorithm>
#include <chrono>
#include <system_error>

#include "netscan/nbstat_codec.h"
#include "netscan/probe_plan.h"
#include "netscan/sweep_pacing.h"
#include "netscan/uQelFoNetScan.h"

void TNetScanThread::UpdateProgress() {
    const ScanRange& range = session_->range;
    FForm.pbScan.Position = ProgressPosition(FProbeCount, std::int64_t{range.last} - range.first);
}

// The TCP probe of the addresses swept so far runs beside the sweep, one
// batch at a time: its 100 ms waits overlap the sweep's own instead of
// following them. The batch before went out a batch of addresses ago, so
// waiting for it costs nothing unless the system stalled.
void TNetScanThread::ProbeWhileSweeping(ProbePlan& plan, std::future<void>& batchInFlight) {
    if (!plan.BatchDue()) return;
    if (batchInFlight.valid()) batchInFlight.wait();
    // Read once the batch before is over: a stop made during it holds back the next.
    if (session_->FStopping) return;
    std::vector<std::uint32_t> batch = plan.NextBatch(false);
    try {
        batchInFlight = std::async(std::launch::async, [this, batch] { FForm.ProbeBatch(*session_, batch); });
    } catch (const std::system_error&) {
        FForm.ProbeBatch(*session_, batch);  // no thread to spare: the sweep waits for this batch
    }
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
    using Clock = SweepPacing::Clock;
    SweepPacing pacing{std::chrono::milliseconds(ReplyWaitMilliseconds)};
    ProbePlan plan(s.range, ProbeBatchSize);
    std::future<void> batchInFlight;
    // Counted, not compared: the range may end at the top of the address space.
    const std::uint64_t count = s.range.count();
    for (std::uint64_t i = 0; i < count; ++i) {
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
        const auto sent = Clock::now();
        const auto end = pacing.WaitEnd(started, sent, i + 1 == count);
        const auto left = end > sent ? (end - sent + std::chrono::microseconds(500)) / std::chrono::milliseconds(1) : 0;
        pacing.WaitEnded(end, s.FReplyEvent->Wait(static_cast<unsigned>(left)));
        s.FReplyEvent->Reset();
        plan.Swept(i + 1);
        ProbeWhileSweeping(plan, batchInFlight);
    }
    if (batchInFlight.valid()) batchInFlight.wait();
    FForm.ProbeComputers(s, plan);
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
