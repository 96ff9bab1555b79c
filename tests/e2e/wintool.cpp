// Looks at the windows of other programs from inside the Wine prefix, for the
// end-to-end scripts:
//   wintool wait TITLE SECONDS    0 once a visible top-level window TITLE exists, 1 on time-out
//   wintool gone TITLE SECONDS    0 once no window TITLE exists, 1 on time-out
//   wintool watch TITLE SECONDS   prints "watching"; 1 as soon as a window TITLE exists
//   wintool exewindows NAME.EXE SECONDS  prints "watching"; 1 as soon as any process of that
//                                 image name shows a visible top-level window (its title printed),
//                                 0 when none did within SECONDS
//                                 (shown or not), 0 when none appeared in SECONDS
//   wintool list TITLE            one line per child window, in Z order:
//                                 class TAB visible TAB left,top,right,bottom TAB text
//   wintool rect TITLE            the window's screen rectangle: left top width height
//   wintool focus TITLE           class TAB text of the control holding the focus
//   wintool resize TITLE W H      gives the window a new outer size
//   wintool close TITLE           posts WM_CLOSE
//   wintool listview TITLE        the window's list view: its column captions, then
//                                 one line per row, cells joined by TAB
//   wintool enabled TITLE TEXT SECONDS  waits for window TITLE to show, then for its
//                                 button TEXT to be enabled; prints the milliseconds
//                                 between the two; 1 on time-out
//   wintool dismiss TITLE SECONDS a message box TITLE: prints its texts and presses OK;
//                                 1 when none came in SECONDS
//   wintool settext TITLE CLASS N TEXT  gives the N-th child (0: first) of CLASS that text
//   wintool owner TITLE           a message box TITLE: its owner's title (or "-") TAB 1 when
//                                 the owner takes input, 0 when it is disabled
//   wintool owned TITLE           the visible top-level windows owned by TITLE: class TAB title
//   wintool cancel TITLE          presses Cancel in the dialog TITLE
//   wintool front TITLE SECONDS   shows a window of its own, TITLE, brings it to the front
//                                 and keeps it for SECONDS; prints "front" when in front
//   wintool dpi TITLE             the DPI the window is shown at
//   wintool fits TITLE [BOLD...]  for each visible static and button with a text: 1 when
//                                 the text fits on one line of the control in the design
//                                 font at the window's DPI (bold for the texts named),
//                                 class TAB fits TAB text width TAB room TAB text
//   wintool click TITLE X Y       brings TITLE to the front, then a left click at that
//                                 point of the screen, through the system's input queue
//   wintool fileicon FILE         the sizes in the file's first icon group, the one the
//                                 shell shows, one per line
//   wintool winhttpproxy PROXY    sets the machine's proxy of the system's HTTP client, as
//                                 "netsh winhttp set proxy" does; "-" for a direct connection
//   wintool answer TITLE ID SECONDS  a message box TITLE: prints its texts and presses
//                                 the button ID (1 OK, 6 Yes, 7 No); 1 when none came
//   wintool press TITLE TEXT      clicks the button (or check box) TEXT of the window TITLE
//   wintool link TITLE TEXT       clicks the notifying label TEXT (a link) of the window TITLE
//   wintool version FILE          the version resource: translation and string values
//   wintool manifest FILE         the application manifest the file carries
// Texts are UTF-8 with CR, LF and TAB written as \r, \n and \t.
#include <windows.h>

#include <commctrl.h>
#include <winhttp.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win32/text.h"

namespace {
constexpr DWORD PollMs = 10;
constexpr UINT TextTimeoutMs = 2000;

void Print(const std::wstring& line) {
    const std::string utf8 = Narrow(line) + "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    std::fflush(stdout);
}

std::wstring Escaped(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\r') out += L"\\r";
        else if (c == L'\n') out += L"\\n";
        else if (c == L'\t') out += L"\\t";
        else if (c == L'\\') out += L"\\\\";
        else out += c;
    }
    return out;
}

HWND TopLevel(const wchar_t* title) { return FindWindowW(nullptr, title); }

// Asks the window itself, so an edit's contents come back too.
std::wstring TextOf(HWND h) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, TextTimeoutMs, &length)) return L"";
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(h, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, TextTimeoutMs, &copied))
        return L"";
    text.resize(copied);
    return text;
}

std::wstring ClassOf(HWND h) {
    wchar_t name[256] = {};
    GetClassNameW(h, name, 256);
    return name;
}

void ListChildren(HWND parent) {
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(h, &r);
        const bool visible = (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) != 0;
        wchar_t place[96];
        std::swprintf(place, 96, L"%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
        Print(ClassOf(h) + L"\t" + (visible ? L"1" : L"0") + L"\t" + place + L"\t" + Escaped(TextOf(h)));
        ListChildren(h);
    }
}

HWND ChildOf(HWND parent, const std::wstring& className, const std::wstring* text) {
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (_wcsicmp(ClassOf(h).c_str(), className.c_str()) == 0 && (!text || TextOf(h) == *text)) return h;
        if (const HWND inner = ChildOf(h, className, text)) return inner;
    }
    return nullptr;
}

// Memory in the list view's process for the structures its messages fill.
class RemoteBuffer {
public:
    RemoteBuffer(HWND window, SIZE_T size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process_) memory_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    }
    ~RemoteBuffer() {
        if (memory_) VirtualFreeEx(process_, memory_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
    explicit operator bool() const { return memory_ != nullptr; }
    char* at(SIZE_T offset) const { return static_cast<char*>(memory_) + offset; }
    bool Write(SIZE_T offset, const void* data, SIZE_T size) const {
        return WriteProcessMemory(process_, at(offset), data, size, nullptr) != 0;
    }
    bool Read(SIZE_T offset, void* data, SIZE_T size) const {
        return ReadProcessMemory(process_, at(offset), data, size, nullptr) != 0;
    }

private:
    HANDLE process_ = nullptr;
    void* memory_ = nullptr;
};

int PrintListView(HWND window) {
    const HWND list = ChildOf(window, L"SysListView32", nullptr);
    if (!list) return 1;
    constexpr SIZE_T TextAt = 512, TextChars = 256;
    const RemoteBuffer buffer(list, TextAt + TextChars * sizeof(wchar_t));
    if (!buffer) return 1;
    const auto text = [&] {
        wchar_t local[TextChars] = {};
        buffer.Read(TextAt, local, sizeof local);
        local[TextChars - 1] = 0;
        return std::wstring(local);
    };
    const HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    const int columns = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
    std::wstring line;
    for (int c = 0; c < columns; ++c) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT;
        column.pszText = reinterpret_cast<LPWSTR>(buffer.at(TextAt));
        column.cchTextMax = TextChars;
        buffer.Write(0, &column, sizeof column);
        SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(buffer.at(0)));
        line += (c ? L"\t" : L"") + text();
    }
    Print(line);
    const int rows = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int r = 0; r < rows; ++r) {
        line.clear();
        for (int c = 0; c < columns; ++c) {
            LVITEMW item{};
            item.iSubItem = c;
            item.pszText = reinterpret_cast<LPWSTR>(buffer.at(TextAt));
            item.cchTextMax = TextChars;
            buffer.Write(0, &item, sizeof item);
            SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(r), reinterpret_cast<LPARAM>(buffer.at(0)));
            line += (c ? L"\t" : L"") + text();
        }
        Print(line);
    }
    return 0;
}

template <typename Done>
int PollFor(double seconds, Done done) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    for (;;) {
        if (done()) return 0;
        if (GetTickCount64() >= deadline) return 1;
        Sleep(PollMs);
    }
}

// A message box: the texts of its labels, then OK, as a user would.
int Dismiss(const wchar_t* title, double seconds, int button = IDOK) {
    HWND box = nullptr;
    if (PollFor(seconds, [&] { return (box = FindWindowW(L"#32770", title)) != nullptr; }) != 0) return 1;
    for (HWND h = GetWindow(box, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        const std::wstring text = TextOf(h);
        if (ClassOf(h) == L"Static" && !text.empty()) Print(Escaped(text));
    }
    return PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(box, button)))
               ? 0
               : 1;
}

int NoBox();

// The title of a visible top-level window of a process whose image is `exe`,
// if there is one.
std::wstring VisibleWindowOf(const std::wstring& exe) {
    struct Search {
        std::wstring exe, found;
    } search{exe, L""};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto& s = *reinterpret_cast<Search*>(data);
            if (!IsWindowVisible(window)) return TRUE;
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
            if (!process) return TRUE;
            wchar_t image[MAX_PATH * 2];
            DWORD size = MAX_PATH * 2;
            const bool named = QueryFullProcessImageNameW(process, 0, image, &size);
            CloseHandle(process);
            if (!named) return TRUE;
            const std::wstring path(image, size);
            const std::size_t slash = path.find_last_of(L"\\/");
            if (_wcsicmp(path.substr(slash == std::wstring::npos ? 0 : slash + 1).c_str(), s.exe.c_str()) != 0)
                return TRUE;
            wchar_t title[256] = L"";
            GetWindowTextW(window, title, 256);
            s.found = std::wstring(L"[") + title + L"]";
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND NthChild(HWND parent, const std::wstring& windowClass, int n) {
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
        if (ClassOf(h) == windowClass && n-- == 0) return h;
    return nullptr;
}

std::wstring TitleOf(HWND h) { return h ? TextOf(h) : L"-"; }

int PrintOwner(const wchar_t* title) {
    const HWND box = FindWindowW(L"#32770", title);
    if (!box) return NoBox();
    const HWND owner = GetWindow(box, GW_OWNER);
    Print(Escaped(TitleOf(owner)) + L"\t" + (owner && IsWindowEnabled(owner) ? L"1" : L"0"));
    return 0;
}

int PrintOwned(HWND owner) {
    struct Search {
        HWND owner;
    } search{owner};
    EnumWindows(
        [](HWND h, LPARAM lp) -> BOOL {
            if (GetWindow(h, GW_OWNER) == reinterpret_cast<Search*>(lp)->owner && IsWindowVisible(h))
                Print(ClassOf(h) + L"\t" + Escaped(TextOf(h)));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return 0;
}

// A window of another program in front of the one under test.
int HoldFront(const wchar_t* title, double seconds) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"WintoolFront";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&wc);
    const HWND h = CreateWindowExW(0, wc.lpszClassName, title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                   nullptr, nullptr, wc.hInstance, nullptr);
    if (!h) return 1;
    SetForegroundWindow(h);
    SetActiveWindow(h);
    bool announced = false;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    while (GetTickCount64() < deadline) {
        MSG m;
        while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        if (!announced && GetForegroundWindow() == h) {
            Print(L"front");
            announced = true;
        }
        Sleep(PollMs);
    }
    DestroyWindow(h);
    return announced ? 0 : 1;
}

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

unsigned DpiOf(HWND h) {
    const auto entry = reinterpret_cast<GetDpiForWindowFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    return entry ? entry(h) : 0;
}

// The design font of the window's texts at the window's DPI, bold for the
// texts named: a font handle of another process means nothing here.
int PrintFits(HWND window, const std::vector<std::wstring>& boldTexts) {
    const int dpi = static_cast<int>(DpiOf(window));
    const HDC dc = GetDC(nullptr);
    LOGFONTW design{};
    design.lfCharSet = EASTEUROPE_CHARSET;
    design.lfOutPrecision = OUT_TT_PRECIS;
    design.lfQuality = CLEARTYPE_QUALITY;
    design.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    std::wcsncpy(design.lfFaceName, L"Microsoft Sans Serif", LF_FACESIZE - 1);
    for (HWND h = GetWindow(window, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        const std::wstring windowClass = ClassOf(h);
        const std::wstring text = TextOf(h);
        const LONG style = GetWindowLongW(h, GWL_STYLE);
        if (text.empty() || !(style & WS_VISIBLE) || (windowClass != L"Static" && windowClass != L"Button"))
            continue;
        const bool frame = windowClass == L"Button" && (style & 0xF) == BS_GROUPBOX;
        const bool picture = windowClass == L"Button" && SendMessageW(h, BM_GETIMAGE, IMAGE_ICON, 0) != 0;
        // The verdict, centred without the vertical centring of the version line, is larger.
        const bool verdict = windowClass == L"Static" && (style & SS_TYPEMASK) == SS_CENTER && !(style & SS_CENTERIMAGE);
        LOGFONTW font = design;
        font.lfHeight = -MulDiv(verdict ? 19 : 13, dpi, 96);
        const bool bold = std::find(boldTexts.begin(), boldTexts.end(), text) != boldTexts.end();
        font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
        const HFONT made = CreateFontIndirectW(&font);
        const HGDIOBJ old = SelectObject(dc, made);
        SIZE extent{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        SelectObject(dc, old);
        DeleteObject(made);
        RECT r{};
        GetClientRect(h, &r);
        // Room the control keeps for itself: a button's edges, a frame's
        // corner, a picture beside the caption.
        int room = r.right;
        if (windowClass == L"Button") room -= MulDiv(frame ? 16 : 8, dpi, 96);
        if (picture) room -= MulDiv(24 + 4, dpi, 96);
        wchar_t line[64];
        std::swprintf(line, 64, L"\t%d\t%ld\t%d", extent.cx <= room ? 1 : 0, extent.cx, room);
        Print(windowClass + line + L"\t" + Escaped(text));
    }
    ReleaseDC(nullptr, dc);
    return 0;
}

int Click(HWND window, int x, int y) {
    SetForegroundWindow(window);
    INPUT clicks[3]{};
    clicks[0].type = clicks[1].type = clicks[2].type = INPUT_MOUSE;
    // Absolute coordinates run from 0 to 65535 across the primary screen.
    clicks[0].mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    clicks[0].mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    clicks[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    clicks[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    return SendInput(3, clicks, sizeof(INPUT)) == 3 ? 0 : 1;
}

int PrintFileIcon(const wchar_t* file) {
    const HMODULE module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return 1;
    LPWSTR first = nullptr;
    EnumResourceNamesW(
        module, MAKEINTRESOURCEW(14),
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) -> BOOL {
            *reinterpret_cast<LPWSTR*>(found) = name;
            return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&first));
    int result = 1;
    if (const HRSRC group = first ? FindResourceW(module, first, MAKEINTRESOURCEW(14)) : nullptr) {
        const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
        const int count = bytes ? *reinterpret_cast<const WORD*>(bytes + 4) : 0;
        for (int i = 0; i < count; ++i) Print(std::to_wstring(bytes[6 + 14 * i] ? bytes[6 + 14 * i] : 256));
        result = count > 0 ? 0 : 1;
    }
    FreeLibrary(module);
    return result;
}

int PrintVersion(const wchar_t* file) {
    const DWORD size = GetFileVersionInfoSizeW(file, nullptr);
    std::string block(size, '\0');
    if (!size || !GetFileVersionInfoW(file, 0, size, block.data())) return 1;
    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                        &length) ||
        length < sizeof(Translation))
        return 1;
    wchar_t line[64];
    std::swprintf(line, 64, L"Translation\t%04x %u", translation->language, translation->codePage);
    Print(line);
    for (const wchar_t* name : {L"ProductName", L"FileDescription", L"FileVersion", L"ProductVersion"}) {
        wchar_t path[128];
        std::swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language,
                      translation->codePage, name);
        wchar_t* value = nullptr;
        if (VerQueryValueW(block.data(), path, reinterpret_cast<void**>(&value), &length) && value)
            Print(std::wstring(name) + L"\t" + value);
    }
    return 0;
}

int PrintManifest(const wchar_t* file) {
    const HMODULE module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return 1;
    int result = 1;
    if (const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        const auto* text = static_cast<const char*>(LockResource(LoadResource(module, found)));
        if (text) {
            std::fwrite(text, 1, SizeofResource(module, found), stdout);
            result = 0;
        }
    }
    FreeLibrary(module);
    return result;
}

int NoBox() {
    std::fputs("wintool: no such box\n", stderr);
    return 2;
}

int Usage() {
    std::fputs("usage: wintool wait|gone|watch|dismiss|front TITLE SECONDS | answer TITLE ID SECONDS"
               " | enabled TITLE TEXT SECONDS | list|rect|focus|close|owner|owned|cancel|dpi|listview TITLE"
               " | fits TITLE [BOLD...] | press|link TITLE TEXT | resize TITLE W H | click TITLE X Y"
               " | settext TITLE CLASS N TEXT | send TITLE MESSAGE WPARAM LPARAM | version|manifest|fileicon FILE\n", stderr);
    return 2;
}

int NoWindow() {
    std::fputs("wintool: no such window\n", stderr);
    return 2;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 3) return Usage();
    const std::wstring command = argv[1];
    const wchar_t* title = argv[2];

    if (argc == 3 && command == L"winhttpproxy") {
        WINHTTP_PROXY_INFO info{};
        const bool direct = std::wstring(argv[2]) == L"-";
        info.dwAccessType = direct ? WINHTTP_ACCESS_TYPE_NO_PROXY : WINHTTP_ACCESS_TYPE_NAMED_PROXY;
        info.lpszProxy = direct ? nullptr : argv[2];
        return WinHttpSetDefaultProxyConfiguration(&info) ? 0 : 1;
    }
    if (argc == 4 && command == L"wait")
        return PollFor(_wtof(argv[3]), [&] {
            const HWND h = TopLevel(title);
            return h && IsWindowVisible(h);
        });
    if (argc == 4 && command == L"gone") return PollFor(_wtof(argv[3]), [&] { return !TopLevel(title); });
    if (argc == 4 && command == L"dismiss") return Dismiss(title, _wtof(argv[3]));
    if (argc == 5 && command == L"answer") return Dismiss(title, _wtof(argv[4]), _wtoi(argv[3]));
    if (argc == 4 && command == L"watch") {
        Print(L"watching");
        return PollFor(_wtof(argv[3]), [&] { return TopLevel(title) != nullptr; }) == 0 ? 1 : 0;
    }
    if (argc == 4 && command == L"exewindows") {
        Print(L"watching");
        std::wstring seen;
        PollFor(_wtof(argv[3]), [&] { return !(seen = VisibleWindowOf(title)).empty(); });
        if (seen.empty()) return 0;
        Print(seen);
        return 1;
    }
    if (argc == 5 && command == L"enabled") {
        const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(_wtof(argv[4]) * 1000);
        HWND window = nullptr;
        while (!(window = TopLevel(title)) || !IsWindowVisible(window)) {
            if (GetTickCount64() >= deadline) return 1;
            Sleep(1);
        }
        LARGE_INTEGER frequency, shown, now;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&shown);
        const std::wstring text = argv[3];
        HWND button = nullptr;
        // Sleep(1) between looks: the button is seen within a millisecond or two.
        while (!(button = ChildOf(window, L"Button", &text)) || !IsWindowEnabled(button)) {
            if (GetTickCount64() >= deadline || !IsWindow(window)) return 1;
            Sleep(1);
        }
        QueryPerformanceCounter(&now);
        Print(std::to_wstring((now.QuadPart - shown.QuadPart) * 1000 / frequency.QuadPart));
        return 0;
    }
    if (argc == 3 && command == L"version") return PrintVersion(argv[2]);
    if (argc == 3 && command == L"owner") return PrintOwner(title);
    if (argc == 3 && command == L"fileicon") return PrintFileIcon(argv[2]);
    if (argc == 4 && command == L"front") return HoldFront(title, _wtof(argv[3]));
    if (argc == 3 && command == L"cancel") {
        const HWND dialog = FindWindowW(L"#32770", title);
        if (!dialog) return NoBox();
        return PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0) ? 0 : 1;
    }
    if (argc == 3 && command == L"manifest") return PrintManifest(argv[2]);
    if (argc > 4 && command != L"resize" && command != L"settext" && command != L"fits" && command != L"click" &&
        command != L"send")
        return Usage();
    if (argc == 4 && command == L"press") {
        const HWND window = TopLevel(title);
        if (!window) return NoWindow();
        const std::wstring text = argv[3];
        const HWND button = ChildOf(window, L"Button", &text);
        return button && PostMessageW(button, BM_CLICK, 0, 0) ? 0 : 1;
    }
    if (argc == 4 && command == L"link") {
        const HWND window = TopLevel(title);
        if (!window) return NoWindow();
        const HWND label = FindWindowExW(window, nullptr, L"Static", argv[3]);
        if (!label) return 1;
        const int id = GetDlgCtrlID(label);
        return PostMessageW(window, WM_COMMAND, MAKEWPARAM(id, STN_CLICKED), reinterpret_cast<LPARAM>(label)) ? 0 : 1;
    }

    const HWND window = TopLevel(title);
    if (!window) return NoWindow();
    if (command == L"list") {
        ListChildren(window);
        return 0;
    }
    if (command == L"rect") {
        RECT r{};
        GetWindowRect(window, &r);
        wchar_t line[96];
        std::swprintf(line, 96, L"%ld %ld %ld %ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
        Print(line);
        return 0;
    }
    if (command == L"focus") {
        GUITHREADINFO info{};
        info.cbSize = sizeof(info);
        if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) || !info.hwndFocus) return 1;
        Print(ClassOf(info.hwndFocus) + L"\t" + Escaped(TextOf(info.hwndFocus)));
        return 0;
    }
    if (command == L"resize" && argc == 5) {
        return SetWindowPos(window, nullptr, 0, 0, _wtoi(argv[3]), _wtoi(argv[4]),
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE)
                   ? 0
                   : 1;
    }
    if (command == L"close") return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : 1;
    if (command == L"owned") return PrintOwned(window);
    if (command == L"click" && argc == 5) return Click(window, _wtoi(argv[3]), _wtoi(argv[4]));
    if (command == L"dpi") {
        Print(std::to_wstring(DpiOf(window)));
        return 0;
    }
    if (command == L"fits") return PrintFits(window, std::vector<std::wstring>(argv + 3, argv + argc));
    if (command == L"settext" && argc == 6) {
        const HWND child = NthChild(window, argv[3], _wtoi(argv[4]));
        DWORD_PTR ignored = 0;
        return child && SendMessageTimeoutW(child, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[5]), SMTO_ABORTIFHUNG,
                                            TextTimeoutMs, &ignored)
                   ? 0
                   : 1;
    }
    if (command == L"listview") return PrintListView(window);
    if (command == L"send" && argc == 6) {  // a message as any other program could send it; numbers as in C
        const auto number = [](const wchar_t* text) { return std::wcstoull(text, nullptr, 0); };
        DWORD_PTR ignored = 0;
        return SendMessageTimeoutW(window, static_cast<UINT>(number(argv[3])), static_cast<WPARAM>(number(argv[4])),
                                   static_cast<LPARAM>(number(argv[5])), SMTO_ABORTIFHUNG, TextTimeoutMs, &ignored)
                   ? 0
                   : 1;
    }
    return Usage();
}
