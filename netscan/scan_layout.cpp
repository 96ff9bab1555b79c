#include "netscan/scan_layout.h"

#include "common/dpi_scale.h"

ScanLayout ComputeScanLayout(int w, int h, unsigned dpi, bool progressVisible) {
    const auto s = [dpi](int designPixels) { return ScaleForDpi(designPixels, dpi); };
    using enum ScanControl;
    ScanLayout l;
    const int panel = s(41);
    l.Panel2 = {0, 0, w, panel};
    l.Panel1 = {0, h - panel, w, panel};
    const int top1 = l.Panel1.y;
    l[Label1] = {s(8), s(14), s(82), s(16)};
    l[cbIP] = {s(93), s(10), s(145), s(200)};  // the height includes the drop-down list
    l[btnOK] = {w - s(9) - s(109), s(7), s(109), s(30)};
    l[cbAllComp] = {s(8), top1 + s(3), s(241), s(17)};
    l[cbDetails] = {s(8), top1 + s(21), s(241), s(17)};
    l[btnStart] = {w - s(101) - s(87), top1 + s(7), s(87), s(30)};
    l[btnStop] = {w - s(9) - s(85), top1 + s(7), s(85), s(30)};
    const int bar = progressVisible ? s(17) : 0;
    l[pbScan] = {0, top1 - s(17), w, s(17)};
    const int gridBottom = top1 - bar;
    l[grid] = {0, panel, w, gridBottom > panel ? gridBottom - panel : 0};
    return l;
}

std::vector<int> FillColumnWidths(const std::vector<int>& designWidths, int width) {
    std::vector<int> widths;
    long long total = 0;
    for (const int d : designWidths) total += d;
    if (total <= 0) return std::vector<int>(designWidths.size(), 0);
    int used = 0;
    for (std::size_t i = 0; i < designWidths.size(); ++i) {
        const int share = i + 1 == designWidths.size() ? width - used
                                                        : static_cast<int>(designWidths[i] * static_cast<long long>(width) / total);
        widths.push_back(share > 0 ? share : 0);
        used += share;
    }
    return widths;
}
