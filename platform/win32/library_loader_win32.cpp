#include "platform/win32/library_loader_win32.h"

#include <float.h>
#include <windows.h>

#include "platform/win32/text.h"
#include "platform/win32/unique_handle.h"

LibraryLoadOutcome Win32LibraryLoader::TryLoad(const std::string& name) {
    // Some client libraries change the floating-point control word in their
    // start-up; the program's own arithmetic must not notice.
    const unsigned int controlWord = _control87(0, 0);
    unique_hmodule library(LoadLibraryW(Widen(name).c_str()));
    _control87(controlWord, 0xFFFFFFFFu);
    return library ? LibraryLoadOutcome::Loaded : LibraryLoadOutcome::Failed;
}
