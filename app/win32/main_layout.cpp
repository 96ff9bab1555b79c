#include "app/win32/main_layout.h"

#include <algorithm>
#include <tuple>

#include "common/dpi_scale.h"

namespace {
// Design sizes at 96 DPI.
constexpr int PanelMargin = 8;   // window edge to the controls of a panel
constexpr int FrameInset = 4;    // window edge to a group box frame
constexpr int FrameMargin = 12;  // window edge to the controls inside a frame
constexpr int ButtonWidth = 110;
constexpr int ButtonHeight = 25;
constexpr int LabelHeight = 16;  // a line of the 13 px font, descenders and ogonki included
constexpr int EditHeight = 21;
constexpr int BrowseWidth = 23;
constexpr int DropDownHeight = 200;  // a combo box's rectangle includes its open list

int AtLeastZero(int v) { return std::max(v, 0); }

// Places controls in client pixels from design pixels at one DPI; the client
// size is already in real pixels.
class Placer {
public:
    explicit Placer(unsigned dpi) : dpi_(dpi) {}
    int operator()(int design) const { return ScaleForDpi(design, dpi_); }
    LayoutRect Rect(int x, int y, int width, int height) const { return {(*this)(x), (*this)(y), (*this)(width), (*this)(height)}; }
    // A control whose right edge keeps its distance to the window's right edge.
    LayoutRect AnchoredRight(int right, int y, int width, int height) const {
        return {right - (*this)(width), y, (*this)(width), (*this)(height)};
    }

private:
    unsigned dpi_;
};

void PlacePanel1(MainLayout& at, const Placer& s, int w) {
    using enum MainControl;
    const int inner = AtLeastZero(w - 2 * s(PanelMargin));
    // The server selector stays hidden; the button holds its place.
    at[Label1] = s.Rect(PanelMargin, 8, 300, LabelHeight);
    at[cbSerwer] = s.Rect(PanelMargin, 24, 200, DropDownHeight);
    at[btnZatwierdz] = {s(PanelMargin), s(8), inner, s(48)};
    at[Label4] = {s(PanelMargin), s(64), inner, s(LabelHeight)};
    at[edPathBrowse] = s.AnchoredRight(w - s(PanelMargin), s(82), BrowseWidth, EditHeight);
    at[edPath] = {s(PanelMargin), s(82), AtLeastZero(at[edPathBrowse].x - s(2) - s(PanelMargin)), s(EditHeight)};
    at[Label5] = s.Rect(PanelMargin, 111, 96, LabelHeight);
    at[cbIP] = s.Rect(PanelMargin + 100, 108, 160, DropDownHeight);
}

void PlaceServers(MainLayout& at, const Placer& s, int w, int top) {
    using enum MainControl;
    at[GroupBox1] = {s(FrameInset), top, AtLeastZero(w - 2 * s(FrameInset)), s(GroupBox1Height)};
    at[btnFind] = s.AnchoredRight(w - s(FrameMargin), top + s(24), ButtonWidth, ButtonHeight);
    const int versionWidth = AtLeastZero(at[btnFind].x - s(8) - s(230));
    for (auto [heading, state, version, y] : {std::tuple{Label2, lIB, lIBVersion, 19},
                                              std::tuple{Label3, lFB, lFBVersion, 41}}) {
        at[heading] = {s(FrameMargin + 4), top + s(y), s(80), s(LabelHeight)};
        at[state] = {s(100), top + s(y), s(124), s(LabelHeight)};
        at[version] = {s(230), top + s(y), versionWidth, s(LabelHeight)};
    }
}

void PlaceMessages(MainLayout& at, const Placer& s, int w, int top, int height) {
    using enum MainControl;
    const int inner = AtLeastZero(w - 2 * s(FrameMargin));
    at[GroupBox3] = {s(FrameInset), top, AtLeastZero(w - 2 * s(FrameInset)), height};
    at[lKom] = {s(FrameMargin), top + s(16), inner, s(24)};
    at[Label6] = {s(FrameMargin), top + s(43), s(100), s(LabelHeight)};
    at[mKomunikaty] = {s(FrameMargin), top + s(60), inner, AtLeastZero(height - s(60) - s(10))};
}

void PlaceFirewall(MainLayout& at, const Placer& s, int w, int top) {
    using enum MainControl;
    at[gbZapora] = {s(FrameInset), top, AtLeastZero(w - 2 * s(FrameInset)), s(gbZaporaHeight)};
    at[btnPort] = s.AnchoredRight(w - s(FrameMargin), top + s(24), ButtonWidth, ButtonHeight);
    const int labelWidth = AtLeastZero(at[btnPort].x - s(8) - s(FrameMargin + 4));
    at[lZapora] = {s(FrameMargin + 4), top + s(19), labelWidth, s(LabelHeight)};
    at[lZaporaInfo] = {s(FrameMargin + 4), top + s(41), labelWidth, s(LabelHeight)};
}

void PlaceClientLibrary(MainLayout& at, const Placer& s, int w, int top) {
    using enum MainControl;
    at[GroupBox2] = {s(FrameInset), top, AtLeastZero(w - 2 * s(FrameInset)), s(GroupBox2Height)};
    // The version fills the box and stays centred on it; the button lies on top.
    at[lgds32] = {s(FrameMargin), top + s(16), AtLeastZero(w - 2 * s(FrameMargin)), s(26)};
    at[btnCopy] = s.AnchoredRight(w - s(FrameMargin), top + s(16), ButtonWidth, ButtonHeight);
}

void PlacePanel2(MainLayout& at, const Placer& s, int w, int top) {
    using enum MainControl;
    at[rUtl] = {s(FrameMargin), top + s(18), s(300), s(16)};
    at[Button1] = s.AnchoredRight(w - s(FrameMargin), top + s(10), 110, 31);
}
}  // namespace

MainLayout ComputeMainLayout(int clientWidth, int clientHeight, unsigned dpi) {
    const Placer s(dpi);
    const int w = AtLeastZero(clientWidth);
    const int h = AtLeastZero(clientHeight);
    // Bands stack from the top and from the bottom; GroupBox3 fills the gap.
    const int serversTop = s(Panel1Height);
    const int messagesTop = serversTop + s(GroupBox1Height);
    const int panel2Top = h - s(Panel2Height);
    const int clientLibraryTop = panel2Top - s(GroupBox2Height);
    const int firewallTop = clientLibraryTop - s(gbZaporaHeight);

    MainLayout at;
    at.Panel1 = {0, 0, w, s(Panel1Height)};
    at.Panel2 = {0, panel2Top, w, s(Panel2Height)};
    PlacePanel1(at, s, w);
    PlaceServers(at, s, w, serversTop);
    PlaceMessages(at, s, w, messagesTop, AtLeastZero(firewallTop - messagesTop));
    PlaceFirewall(at, s, w, firewallTop);
    PlaceClientLibrary(at, s, w, clientLibraryTop);
    PlacePanel2(at, s, w, panel2Top);
    return at;
}
