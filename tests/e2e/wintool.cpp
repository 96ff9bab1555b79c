// Looks at the windows of other programs from inside the Wine prefix, for the
// end-to-end scripts:
//   wintool wait TITLE SECONDS    0 once a visible top-level window TITLE exists, 1 on time-out
//   wintool gone TITLE SECONDS    0 once no window TITLE exists, 1 on time-out
//   wintool watch TITLE SECONDS   prints "watching"; 1 as soon as a window TITLE exists
//                                 (shown or not), 0 when none appeared in SECONDS
//   wintool list TITLE            one line per child window, in Z order:
//                                 class TAB visible TAB left,top,right,bottom TAB text
//   wintool rect TITLE            the window's screen rectangle: left top width height
//   wintool focus TITLE           class TAB text of the control holding the focus
//   wintool resize TITLE W H      gives the window a new outer size
//   wintool close TITLE           posts WM_CLOSE
//   wintool dismiss TITLE SECONDS a message box TITLE: prints its texts and presses OK;
//                                 1 when none came in SECONDS
//   wintool answer TITLE ID SECONDS  a message box TITLE: prints its texts and presses
//                                 the button ID (1 OK, 6 Yes, 7 No); 1 when none came
//   wintool press TITLE TEXT      clicks the button TEXT of the window TITLE
//   wintool click TITLE TEXT      clicks the notifying label TEXT (a link) of the window TITLE
//   wintool version FILE          the version resource: translation and string values
//   wintool manifest FILE         the application manifest the file carries
// Texts are UTF-8 with CR, LF and TAB written as \r, \n and \t.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>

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

int Usage() {
    std::fputs("usage: wintool wait|gone|watch|dismiss TITLE SECONDS | answer TITLE ID SECONDS | press|click TITLE TEXT"
               " | list|rect|focus|close TITLE"
               " | resize TITLE W H | version|manifest FILE\n", stderr);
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
    if (argc == 3 && command == L"version") return PrintVersion(argv[2]);
    if (argc == 3 && command == L"manifest") return PrintManifest(argv[2]);
    if (argc > 4 && command != L"resize") return Usage();
    if (argc == 4 && command == L"press") {
        const HWND window = TopLevel(title);
        if (!window) return NoWindow();
        const HWND button = FindWindowExW(window, nullptr, L"Button", argv[3]);
        return button && PostMessageW(button, BM_CLICK, 0, 0) ? 0 : 1;
    }
    if (argc == 4 && command == L"click") {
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
    return Usage();
}
