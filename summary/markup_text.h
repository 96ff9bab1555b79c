#pragma once
#include <string>

// A text from a report made safe as the content of an HTML element or a
// quoted attribute value: every character that markup is made of becomes an
// entity, so the text can add no element, attribute or link; control
// characters, which a page may not hold, become U+FFFD.
void AppendHtmlText(std::string& out, const std::string& text);
std::string HtmlText(const std::string& text);
