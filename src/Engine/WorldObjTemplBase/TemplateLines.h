/*
 * Writing a template's console lines: one line per property, the key, a
 * blank and the value in its console text form:
 *
 *     std::string text;
 *     LineWriter line(text);
 *     line.number("ObjectTemplate.mass", 20.0f);     // "ObjectTemplate.mass 20\n"
 */
#pragma once

#include <cstdint>
#include <string>

#include "Engine/Core/ConsoleTypes.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2::world {

class LineWriter {
public:
    explicit LineWriter(std::string& out) : m_out(out) {}

    void flag(const char* key)
    {
        begin(key);
        m_out += "1\n";
    }
    void boolean(const char* key, bool on) { m_out.append(key).append(on ? " 1\n" : " 0\n"); }
    void text(const char* key, const std::string& value) { m_out.append(key).append(" ").append(value).append("\n"); }
    void number(const char* key, float value)
    {
        begin(key);
        formatConsoleFloat(m_out, value);
        m_out += '\n';
    }
    void number(const char* key, int32_t value)
    {
        begin(key);
        formatConsoleInt(m_out, value);
        m_out += '\n';
    }
    void number(const char* key, uint32_t value)
    {
        begin(key);
        formatConsoleUnsigned(m_out, value);
        m_out += '\n';
    }
    void vector(const char* key, const Vec3& value)
    {
        begin(key);
        ConsoleType<Vec3>::format(m_out, value);
        m_out += '\n';
    }
    // Any value in its console text form.
    template <class T>
    void value(const char* key, const T& v)
    {
        begin(key);
        ConsoleType<T>::format(m_out, v);
        m_out += '\n';
    }

private:
    void begin(const char* key) { m_out.append(key).append(" "); }

    std::string& m_out;
};

// Whether a component lies outside -0.0001 .. 0.0001: vectors nearer to zero
// are not saved.
inline bool isNotNearZero(const Vec3& v)
{
    constexpr float c_epsilon = 0.0001f;
    auto outside = [](float c) { return c < -c_epsilon || c > c_epsilon; };
    return outside(v.x) || outside(v.y) || outside(v.z);
}

} // namespace tovi::kov2::world
