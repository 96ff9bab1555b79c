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
    l[Label1] = {s(8), s(14), s(84), s(16)};
    l[cbIP] = {s(93), s(10), s(145), s(200)};  // the height includes the drop-down list
    l[btnOK] = {w - s(9) - s(109), s(7), s(109), s(30)};
    l[cbAllComp] = {s(8), top1 + s(3), s(290), s(17)};  // room for a wider substitute of Arial
    l[cbDetails] = {s(8), top1 + s(21), s(290), s(17)};
    l[btnStart] = {w - s(101) - s(87), top1 + s(7), s(87), s(30)};
    l[btnStop] = {w - s(9) - s(85), top1 + s(7), s(85), s(30)};
    const int bar = progressVisible ? s(17) : 0;
    l[pbScan] = {0, top1 - s(17), w, s(17)};
    const int gridBottom = top1 - bar;
    l[grid] = {0, panel, w, gridBottom > panel ? gridBottom - panel : 0};
    return l;
}

std::vector<int> FillColumnWidths(const std::vector<int>& designWidths, const std::vector<int>& minimums, int width) {
    const std::size_t n = designWidths.size();
    long long total = 0;
    for (const int d : designWidths) total += d;
    std::vector<int> widths(n, 0);
    if (total <= 0) return widths;
    const auto least = [&](std::size_t i) { return i < minimums.size() && minimums[i] > 0 ? minimums[i] : 0; };
    int used = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const int share = i + 1 == n ? width - used : static_cast<int>(designWidths[i] * static_cast<long long>(width) / total);
        widths[i] = share > 0 ? share : 0;
        used += share;
    }
    // Raise the columns below their minimum, taking the width from the
    // surplus of the others in proportion to it.
    long long missing = 0, surplus = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (widths[i] < least(i)) missing += least(i) - widths[i];
        else surplus += widths[i] - least(i);
    }
    if (missing == 0) return widths;
    const long long taken = missing < surplus ? missing : surplus;
    for (std::size_t i = 0; i < n; ++i) {
        if (widths[i] < least(i)) continue;
        const long long cut = surplus > 0 ? (widths[i] - least(i)) * taken / surplus : 0;
        widths[i] -= static_cast<int>(cut);
    }
    for (std::size_t i = 0; i < n; ++i)
        if (widths[i] < least(i)) widths[i] = least(i);
    // Rounding: the last column with room evens the sum out.
    long long sum = 0;
    for (const int w : widths) sum += w;
    const long long target = taken == missing ? width : sum;
    for (std::size_t i = n; i-- > 0 && sum != target;) {
        const long long room = widths[i] - least(i);
        const long long change = target - sum < -room ? -room : target - sum;
        widths[i] += static_cast<int>(change);
        sum += change;
    }
    return widths;
}
