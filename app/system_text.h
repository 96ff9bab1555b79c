#pragma once
#include <string>

// The system's message text as the window shows it: at most 256 bytes, no
// trailing blanks, line breaks or full stops, so a sentence of ours can follow.
std::string TrimSystemMessage(std::string text);

// The same on one line: every run of line breaks and tabs becomes one blank,
// for a label that has room for one line only.
std::string OneLineSystemMessage(const std::string& text);
