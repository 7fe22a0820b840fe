/*
 * Copies, converts and formats the framework's texts. The functions that take a slot treat its
 * text as owned heap memory from new[]: they free it and leave null or a fresh copy behind. Those
 * that write into a caller's buffer are given no size, so the caller provides the room, terminator
 * included.
 */
#include "TwLumo/LumoString.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace tovi::lumo {

char* copyString(const char* text)
{
    if (text == nullptr)
        return nullptr;
    size_t size = std::strlen(text) + 1;
    char* copy = new (std::nothrow) char[size];
    if (copy != nullptr)
        std::memcpy(copy, text, size);
    return copy;
}

void freeString(char** slot)
{
    delete[] *slot;
    *slot = nullptr;
}

bool replaceString(char** slot, const char* text)
{
    // Copied before the old text is freed: a failed allocation then leaves the slot as it was, and
    // text may even be the slot's own string.
    char* copy = copyString(text);
    if (text != nullptr && copy == nullptr)
        return false;
    freeString(slot);
    *slot = copy;
    return true;
}

int wideLength(const wchar16* text)
{
    int length = 0;
    if (text != nullptr)
        while (text[length] != 0)
            ++length;
    return length;
}

wchar16* copyWideString(const wchar16* text)
{
    int length = wideLength(text);
    if (length == 0)
        return nullptr;
    wchar16* copy = new (std::nothrow) wchar16[length + 1];
    if (copy != nullptr)
        std::memcpy(copy, text, sizeof(wchar16) * (length + 1));
    return copy;
}

void freeWideString(wchar16** slot)
{
    delete[] *slot;
    *slot = nullptr;
}

void narrowCopy(char* dst, const wchar16* src)
{
    // The test comes after the copy so that the terminator is written too. A unit above 0xff loses
    // its high byte: 0x0141 becomes 0x41.
    do
        *dst++ = static_cast<char>(*src & 0xff);
    while (*src++ != 0);
}

void widenCopy(wchar16* dst, const char* src)
{
    // The cast to unsigned char prevents sign extension where char is signed: byte 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    do
        *dst++ = static_cast<unsigned char>(*src);
    while (*src++ != 0);
}

int replaceChar(char* text, char with, char what)
{
    int count = 0;
    if (text != nullptr)
        for (; *text != 0; ++text)
            if (*text == what) {
                *text = with;
                ++count;
            }
    return count;
}

float wideToFloat(const wchar16* text)
{
    if (text == nullptr)
        return 0.0f;
    char narrow[64];
    int i = 0;
    for (; i < 63 && text[i] != 0; ++i)
        narrow[i] = static_cast<char>(text[i] & 0xff);
    narrow[i] = 0;
    return static_cast<float>(std::atof(narrow));
}

void floatToText(int decimals, char* buffer, float value)
{
    char* out = buffer;
    if (std::isnan(value))
        value = 0.0f;
    // The sign depends on the value, not on the digits shown: -0.25 without decimals gives "-0".
    if (value < 0.0f) {
        *out++ = '-';
        value = -value;
    }
    // Beyond 32 bits the integer part saturates and has no fraction.
    double magnitude = value;
    long long whole = magnitude >= 2147483647.0 ? 2147483647LL : static_cast<long long>(magnitude);
    double fraction = magnitude >= 2147483647.0 ? 0.0 : magnitude - static_cast<double>(whole);
    // Eleven bytes hold the ten digits of 2147483647 and a terminator, which the next character
    // written replaces.
    out += std::snprintf(out, 11, "%lld", whole);
    if (decimals > 0) {
        *out++ = '.';
        // The fraction in single precision, as the value itself is.
        float rest = static_cast<float>(fraction);
        // For 2.75 with two decimals, rest goes from 0.75 to 7.5, which writes 7 and leaves 0.5,
        // then to 5.0, which writes 5.
        for (int i = 0; i < decimals && i < 31; ++i) {
            rest *= 10.0f;
            int digit = static_cast<int>(rest);
            if (digit > 9)
                digit = 9;
            *out++ = static_cast<char>('0' + digit);
            rest -= static_cast<float>(digit);
        }
    }
    *out = 0;
}

void intToText(int value, char* buffer) { std::snprintf(buffer, 12, "%i", value); }

} // namespace tovi::lumo
