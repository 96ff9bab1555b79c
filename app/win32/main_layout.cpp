#include "app/win32/main_layout.h"

#include <algorithm>
#include <tuple>

namespace {
constexpr int PanelMargin = 8;   // window edge to the controls of a panel
constexpr int FrameInset = 4;    // window edge to a group box frame
constexpr int FrameMargin = 12;  // window edge to the controls inside a frame
constexpr int ButtonWidth = 100;
constexpr int ButtonHeight = 25;
constexpr int LabelHeight = 16;  // a line of the 13 px font, descenders and ogonki included
constexpr int EditHeight = 21;
constexpr int BrowseWidth = 23;
constexpr int DropDownHeight = 200;  // a combo box's rectangle includes its open list

int AtLeastZero(int v) { return std::max(v, 0); }

// A control whose right edge keeps its distance to the window's right edge.
LayoutRect AnchoredRight(int right, int y, int width, int height) {
    return {right - width, y, width, height};
}

void PlacePanel1(MainLayout& at, int w) {
    using enum MainControl;
    const int inner = AtLeastZero(w - 2 * PanelMargin);
    // The server selector stays hidden; the button holds its place.
    at[Label1] = {PanelMargin, 8, 300, LabelHeight};
    at[cbSerwer] = {PanelMargin, 24, 200, DropDownHeight};
    at[btnZatwierdz] = {PanelMargin, 8, inner, 48};
    at[Label4] = {PanelMargin, 64, inner, LabelHeight};
    at[edPath] = {PanelMargin, 82, AtLeastZero(inner - BrowseWidth - 2), EditHeight};
    at[edPathBrowse] = AnchoredRight(w - PanelMargin, 82, BrowseWidth, EditHeight);
    at[Label5] = {PanelMargin, 111, 96, LabelHeight};
    at[cbIP] = {PanelMargin + 100, 108, 160, DropDownHeight};
}

void PlaceServers(MainLayout& at, int w, int top) {
    using enum MainControl;
    at[GroupBox1] = {FrameInset, top, AtLeastZero(w - 2 * FrameInset), GroupBox1Height};
    at[btnFind] = AnchoredRight(w - FrameMargin, top + 24, ButtonWidth, ButtonHeight);
    const int versionWidth = AtLeastZero(at[btnFind].x - 8 - 230);
    for (auto [heading, state, version, y] : {std::tuple{Label2, lIB, lIBVersion, top + 19},
                                              std::tuple{Label3, lFB, lFBVersion, top + 41}}) {
        at[heading] = {FrameMargin + 4, y, 80, LabelHeight};
        at[state] = {100, y, 124, LabelHeight};
        at[version] = {230, y, versionWidth, LabelHeight};
    }
}

void PlaceMessages(MainLayout& at, int w, int top, int height) {
    using enum MainControl;
    const int inner = AtLeastZero(w - 2 * FrameMargin);
    at[GroupBox3] = {FrameInset, top, AtLeastZero(w - 2 * FrameInset), height};
    at[lKom] = {FrameMargin, top + 16, inner, 24};
    at[Label6] = {FrameMargin, top + 43, 100, LabelHeight};
    at[mKomunikaty] = {FrameMargin, top + 60, inner, AtLeastZero(height - 60 - 10)};
}

void PlaceFirewall(MainLayout& at, int w, int top) {
    using enum MainControl;
    at[gbZapora] = {FrameInset, top, AtLeastZero(w - 2 * FrameInset), gbZaporaHeight};
    at[btnPort] = AnchoredRight(w - FrameMargin, top + 24, ButtonWidth, ButtonHeight);
    const int labelWidth = AtLeastZero(at[btnPort].x - 8 - (FrameMargin + 4));
    at[lZapora] = {FrameMargin + 4, top + 19, labelWidth, LabelHeight};
    at[lZaporaInfo] = {FrameMargin + 4, top + 41, labelWidth, LabelHeight};
}

void PlaceClientLibrary(MainLayout& at, int w, int top) {
    using enum MainControl;
    at[GroupBox2] = {FrameInset, top, AtLeastZero(w - 2 * FrameInset), GroupBox2Height};
    // The version fills the box and stays centred on it; the button lies on top.
    at[lgds32] = {FrameMargin, top + 16, AtLeastZero(w - 2 * FrameMargin), 26};
    at[btnCopy] = AnchoredRight(w - FrameMargin, top + 16, ButtonWidth, ButtonHeight);
}

void PlacePanel2(MainLayout& at, int w, int top) {
    using enum MainControl;
    at[rUtl] = {FrameMargin, top + 18, 300, 16};
    at[Button1] = AnchoredRight(w - FrameMargin, top + 10, 110, 31);
}
}  // namespace

MainLayout ComputeMainLayout(int clientWidth, int clientHeight) {
    const int w = AtLeastZero(clientWidth);
    const int h = AtLeastZero(clientHeight);
    // Bands stack from the top and from the bottom; GroupBox3 fills the gap.
    const int serversTop = Panel1Height;
    const int messagesTop = serversTop + GroupBox1Height;
    const int panel2Top = h - Panel2Height;
    const int clientLibraryTop = panel2Top - GroupBox2Height;
    const int firewallTop = clientLibraryTop - gbZaporaHeight;

    MainLayout at;
    at.Panel1 = {0, 0, w, Panel1Height};
    at.Panel2 = {0, panel2Top, w, Panel2Height};
    PlacePanel1(at, w);
    PlaceServers(at, w, serversTop);
    PlaceMessages(at, w, messagesTop, AtLeastZero(firewallTop - messagesTop));
    PlaceFirewall(at, w, firewallTop);
    PlaceClientLibrary(at, w, clientLibraryTop);
    PlacePanel2(at, w, panel2Top);
    return at;
}
