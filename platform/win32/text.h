#pragma once
#include <string>
#include <string_view>

// The program's texts are UTF-8; Windows is asked in UTF-16 through the wide
// functions, so Polish letters survive whatever the system's code page is.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);
