/*
 * Text forms of console argument and result types.
 *
 * ConsoleType<T> tells a binding how a value of type T crosses the console:
 *
 *     template <> struct ConsoleType<MyType> {
 *         static const char* name() { return "MyType"; }       // as declarations spell it
 *         static bool parse(const std::string& text, MyType& v); // false: v keeps its value
 *         static void format(std::string& out, const MyType& v); // appends the text
 *     };
 *
 * Reading follows stream extraction: blanks before a value are skipped and
 * whatever follows the value is ignored ("12abc" reads 12). A text that does
 * not parse leaves the holder as it was. Enumerations use parseConsoleEnum /
 * formatConsoleEnum with their owner's name table and default; types with
 * stream operators of their own can derive from ConsoleStreamType.
 */
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "Engine/Core/StringUtil.h"

namespace tovi::kov2 {

template <class T>
struct ConsoleType; // specialised per type

// Number readers with stream-extraction rules; false when no value is read.
bool parseConsoleInt(const char* text, int& value);
bool parseConsoleUnsigned(const char* text, uint32_t& value);
bool parseConsoleFloat(const char* text, float& value);
bool parseConsoleDouble(const char* text, double& value);
// Read a number at *cursor (blanks skipped) and advance past it; the cursor
// stays where it was when no number is read.
bool parseConsoleFloatAt(const char*& cursor, float& value);
bool parseConsoleIntAt(const char*& cursor, int& value);
// Writers: decimal, and the general form with 6 significant digits.
void formatConsoleInt(std::string& out, int64_t value);
void formatConsoleUnsigned(std::string& out, uint64_t value);
void formatConsoleFloat(std::string& out, double value);

template <>
struct ConsoleType<bool> {
    static const char* name() { return "bool"; }
    // An integer that must be 0 or 1; "true" and "false" do not parse.
    static bool parse(const std::string& text, bool& value)
    {
        int n = 0;
        if (!parseConsoleInt(text.c_str(), n) || (n != 0 && n != 1))
            return false;
        value = n != 0;
        return true;
    }
    static void format(std::string& out, bool value) { out += value ? '1' : '0'; }
};

template <>
struct ConsoleType<int> {
    static const char* name() { return "int"; }
    static bool parse(const std::string& text, int& value) { return parseConsoleInt(text.c_str(), value); }
    static void format(std::string& out, int value) { formatConsoleInt(out, value); }
};

template <>
struct ConsoleType<uint32_t> {
    static const char* name() { return "uint"; }
    static bool parse(const std::string& text, uint32_t& value) { return parseConsoleUnsigned(text.c_str(), value); }
    static void format(std::string& out, uint32_t value) { formatConsoleUnsigned(out, value); }
};

// One character; the value is its code.
template <>
struct ConsoleType<uint8_t> {
    static const char* name() { return "U8"; }
    static bool parse(const std::string& text, uint8_t& value)
    {
        for (char c : text) {
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') {
                value = static_cast<uint8_t>(c);
                return true;
            }
        }
        return false;
    }
    static void format(std::string& out, uint8_t value) { out += static_cast<char>(value); }
};

template <>
struct ConsoleType<float> {
    static const char* name() { return "float"; }
    static bool parse(const std::string& text, float& value) { return parseConsoleFloat(text.c_str(), value); }
    static void format(std::string& out, float value) { formatConsoleFloat(out, value); }
};

template <>
struct ConsoleType<double> {
    static const char* name() { return "double"; }
    static bool parse(const std::string& text, double& value) { return parseConsoleDouble(text.c_str(), value); }
    static void format(std::string& out, double value) { formatConsoleFloat(out, value); }
};

// Handed over unparsed (see ConsoleMethod::typeNameFlag).
template <>
struct ConsoleType<std::string> {
    static const char* name() { return "std::string"; }
    static bool parse(const std::string& text, std::string& value)
    {
        value = text;
        return true;
    }
    static void format(std::string& out, const std::string& value) { out += value; }
};

// Types whose owner gives stream insertion and extraction: one string
// stream each way. Derive the ConsoleType from it and add name().
template <class T>
struct ConsoleStreamType {
    static bool parse(const std::string& text, T& value)
    {
        std::istringstream in(text);
        in >> value;
        return !in.fail();
    }
    static void format(std::string& out, const T& value)
    {
        std::ostringstream text;
        text << value;
        out += text.str();
    }
};

// Enumerations: a table of {name, value} pairs of the owner's.
template <class E>
struct ConsoleEnumName {
    const char* name;
    E value;
};

// One word (up to the next blank) compared with the names, exactly or without
// case as the owner wants; an unknown word gives the default.
template <class E, size_t N>
E parseConsoleEnum(const std::string& text, const ConsoleEnumName<E> (&names)[N], E unknown, bool ignoreCase = false)
{
    size_t begin = text.find_first_not_of(" \t\r\n\v\f");
    if (begin == std::string::npos)
        return unknown;
    size_t end = text.find_first_of(" \t\r\n\v\f", begin);
    std::string word = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    for (const auto& entry : names) {
        if (ignoreCase ? equalsNoCase(word, entry.name) : word == entry.name)
            return entry.value;
    }
    return unknown;
}

// The value's name; empty text for a value outside the table.
template <class E, size_t N>
void formatConsoleEnum(std::string& out, E value, const ConsoleEnumName<E> (&names)[N])
{
    for (const auto& entry : names) {
        if (entry.value == value) {
            out += entry.name;
            return;
        }
    }
}

} // namespace tovi::kov2
