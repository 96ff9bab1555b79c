#include "app/system_text.h"

namespace {
constexpr std::size_t SystemMessageLimit = 256;

bool IsLineBreakOrTab(char c) { return c == '\r' || c == '\n' || c == '\t'; }
}  // namespace

std::string TrimSystemMessage(std::string text) {
    if (text.size() > SystemMessageLimit) text.resize(SystemMessageLimit);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) <= 32 || text.back() == '.'))
        text.pop_back();
    return text;
}

std::string OneLineSystemMessage(const std::string& text) {
    std::string line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsLineBreakOrTab(text[i])) {
            line += text[i];
            continue;
        }
        while (i + 1 < text.size() && IsLineBreakOrTab(text[i + 1])) ++i;
        if (!line.empty() && line.back() != ' ') line += ' ';
    }
    return TrimSystemMessage(line);
}
