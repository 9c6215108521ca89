#include "core/TextFormat.h"

#include <cctype>
#include <cstdio>
#include <vector>

bool IsSingleStringFormat(const char* text) {
    if (!text)
        return false;
    int strings = 0;
    for (const char* p = text; *p; ++p) {
        if (*p != '%')
            continue;
        ++p;
        if (*p == '%')
            continue;
        while (*p == '-' || *p == '+' || *p == ' ' || *p == '#' || *p == '0')
            ++p;
        while (std::isdigit(static_cast<unsigned char>(*p)))
            ++p;
        if (*p == '.') {
            ++p;
            while (std::isdigit(static_cast<unsigned char>(*p)))
                ++p;
        }
        if (*p != 's')
            return false;
        ++strings;
    }
    return strings == 1;
}

std::string FormatTextWithString(const char* text, const char* argument) {
    if (!text)
        return std::string();
    if (!IsSingleStringFormat(text))
        return text;
    const char* value = argument ? argument : "";
    const int size = std::snprintf(nullptr, 0, text, value);
    if (size < 0)
        return text;
    std::vector<char> buffer(static_cast<size_t>(size) + 1);
    std::snprintf(buffer.data(), buffer.size(), text, value);
    return std::string(buffer.data(), static_cast<size_t>(size));
}
