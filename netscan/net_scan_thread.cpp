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
    // Counted, not compared: the range may end at the top of the address space.
    for (std::uint64_t i = 0; i < s.range.count(); ++i) {
        ++FProbeCount;
        if (s.FStopping) break;
        FForm.RunOnDialogThread([&] { UpdateProgress(); });
        const auto target = static_cast<std::uint32_t>(s.range.first + i);
        {
            std::lock_guard lock(s.lock);
            if (s.FSocket) s.FSocket->SendTo(target, nbstat::NameServicePort, query.data(), query.size());
        }
        s.FReplyEvent->Wait(ReplyWaitMilliseconds);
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
