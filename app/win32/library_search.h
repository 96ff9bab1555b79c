#pragma once

// Makes the system folder the only place libraries are loaded from for the
// rest of the process (the libraries the program imports late, and theirs):
// the program runs elevated, and a library of the right name placed beside
// it, in the current folder or on PATH must never run inside it. Called
// first thing, before any library beyond those loaded with the program.
void RestrictLibrarySearchToSystemFolder();
