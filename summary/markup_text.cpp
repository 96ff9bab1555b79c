#include "summary/markup_text.h"

void AppendHtmlText(std::string& out, const std::string& text) {
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '\t':
        case '\n': out += c; break;
        default:
            if ((static_cast<unsigned char>(c) < 0x20) || c == 0x7F) out += "\xEF\xBF\xBD";
            else out += c;
        }
    }
}

std::string HtmlText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    AppendHtmlText(out, text);
    return out;
}
