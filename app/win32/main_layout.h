#pragma once
#include <array>
#include <cstddef>

// The main window's child windows in creation order, which is also their tab
// order. Within a band the contents come before the group box that frames
// them, so the frame lies beneath them.
enum class MainControl : int {
    Label1, cbSerwer, btnZatwierdz, Label4, edPath, edPathBrowse, Label5, cbIP,
    Label2, lIB, lIBVersion, Label3, lFB, lFBVersion, btnFind, GroupBox1,
    lKom, Label6, mKomunikaty, GroupBox3,
    lZapora, lZaporaInfo, btnPort, gbZapora,
    btnCopy, lgds32, GroupBox2,
    rUtl, Button1,
    Count
};
inline constexpr std::size_t MainControlCount = static_cast<std::size_t>(MainControl::Count);

struct LayoutRect {
    int x = 0, y = 0, width = 0, height = 0;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    friend bool operator==(const LayoutRect&, const LayoutRect&) = default;
};

struct MainLayout {
    std::array<LayoutRect, MainControlCount> controls{};
    // The two panels have no window of their own; the view draws their bevels.
    LayoutRect Panel1, Panel2;

    LayoutRect& operator[](MainControl c) { return controls[static_cast<std::size_t>(c)]; }
    const LayoutRect& operator[](MainControl c) const { return controls[static_cast<std::size_t>(c)]; }
};

// Band heights of the main window at 96 DPI, top to bottom; GroupBox3 takes the rest.
inline constexpr int Panel1Height = 137;
inline constexpr int GroupBox1Height = 68;
inline constexpr int gbZaporaHeight = 68;
inline constexpr int GroupBox2Height = 48;
inline constexpr int Panel2Height = 51;

// Every control's place for a client area of the given size, from the 96-DPI
// design scaled to the window's DPI. Recomputed from scratch on each resize
// and DPI change: anchors are rules on the size, never deltas.
MainLayout ComputeMainLayout(int clientWidth, int clientHeight, unsigned dpi);
