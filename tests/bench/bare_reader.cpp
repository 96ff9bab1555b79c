// The least a program can do with a folder of reports: list "*.json", then
// open, read and close each file, one after another. -SUMMARY is timed
// against it in the same run (summary_bench.sh).
//   bare_reader.exe FOLDER
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 87;
    const std::wstring folder = std::wstring(argv[1]) + L"\\";
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((folder + L"*.json").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 1;
    do names.push_back(data.cFileName);
    while (FindNextFileW(find, &data));
    FindClose(find);
    std::vector<char> buffer(256 * 1024);
    unsigned long long total = 0;
    for (const std::wstring& name : names) {
        HANDLE file = CreateFileW((folder + name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (file == INVALID_HANDLE_VALUE) continue;
        DWORD read = 0;
        if (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) total += read;
        CloseHandle(file);
    }
    std::printf("%zu files, %llu bytes\n", names.size(), total);
    return 0;
}
