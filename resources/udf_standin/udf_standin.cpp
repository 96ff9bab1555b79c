// A stand-in for one of the maker's UDF libraries, which are separate products:
// a real, loadable DLL with one exported function, so that the program carries,
// writes and tests payloads of the right kind.
#include <windows.h>

extern "C" __declspec(dllexport) const char* UstawnikStandInName() { return USTAWNIK_UDF_NAME; }

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
