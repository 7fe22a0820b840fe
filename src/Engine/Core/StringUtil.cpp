#include "Engine/Core/StringUtil.h"

#include <cstdarg>
#include <cstdio>

namespace tovi::kov2 {

namespace {
inline unsigned char foldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
} // namespace

std::string formatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result;
    if (length > 0) {
        result.resize(static_cast<size_t>(length));
        std::vsnprintf(result.data(), result.size() + 1, format, args);
    }
    va_end(args);
    return result;
}

int compareNoCase(const std::string& a, const std::string& b)
{
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        int d = int(foldAscii(static_cast<unsigned char>(a[i]))) - int(foldAscii(static_cast<unsigned char>(b[i])));
        if (d != 0)
            return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool equalsNoCase(const std::string& a, const std::string& b) { return a.size() == b.size() && compareNoCase(a, b) == 0; }

} // namespace tovi::kov2
