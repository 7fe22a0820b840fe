/*
 * Console text forms of the math types: vectors as their components with "/"
 * between them (1/2.5/0), read with any one non-blank character as the
 * separator; a component that does not parse becomes 0, as do the ones after
 * it. Pairs of counts (BaseVector2<uint>) read and write the same way with
 * unsigned integers. RandomDistribution uses its own stream form (CRD_UNIFORM/1/3/0); a
 * text that does not parse in full, or holds a number out of range, is
 * refused: the holder gets a parameter NaN, which setters of distributions
 * turn away (RandomDistribution::isFinite). Over-time distributions read
 * into a fresh record of base value 1 (OverTimeDistribution.h).
 */
#pragma once

#include <cmath>
#include <limits>

#include "Engine/Core/ConsoleTypes.h"
#include "Engine/Math/OverTimeDistribution.h"
#include "Engine/Math/Random.h"
#include "Engine/Math/Vector.h"

namespace tovi::kov2 {

// Reads count components into c; false when one did not parse.
bool parseConsoleVector(const std::string& text, float* const* c, int count);
void formatConsoleVector(std::string& out, const float* c, int count);

template <>
struct ConsoleType<Vec2> {
    static const char* name() { return "Vec2"; }
    static bool parse(const std::string& text, Vec2& v)
    {
        float* const c[] = {&v.x, &v.y};
        return parseConsoleVector(text, c, 2);
    }
    static void format(std::string& out, const Vec2& v)
    {
        const float c[] = {v.x, v.y};
        formatConsoleVector(out, c, 2);
    }
};

template <>
struct ConsoleType<Vec3> {
    static const char* name() { return "Vec3"; }
    static bool parse(const std::string& text, Vec3& v)
    {
        float* const c[] = {&v.x, &v.y, &v.z};
        return parseConsoleVector(text, c, 3);
    }
    static void format(std::string& out, const Vec3& v)
    {
        const float c[] = {v.x, v.y, v.z};
        formatConsoleVector(out, c, 3);
    }
};

template <>
struct ConsoleType<Vec4> {
    static const char* name() { return "Vec4"; }
    static bool parse(const std::string& text, Vec4& v)
    {
        float* const c[] = {&v.x, &v.y, &v.z, &v.w};
        return parseConsoleVector(text, c, 4);
    }
    static void format(std::string& out, const Vec4& v)
    {
        const float c[] = {v.x, v.y, v.z, v.w};
        formatConsoleVector(out, c, 4);
    }
};

// Reads count unsigned components into c; false when one did not parse.
bool parseConsoleUnsignedVector(const std::string& text, uint32_t* const* c, int count);

template <>
struct ConsoleType<BaseVector2<uint32_t>> {
    static const char* name() { return "BaseVector2<uint>"; }
    static bool parse(const std::string& text, BaseVector2<uint32_t>& v)
    {
        uint32_t* const c[] = {&v.x, &v.y};
        return parseConsoleUnsignedVector(text, c, 2);
    }
    static void format(std::string& out, const BaseVector2<uint32_t>& v)
    {
        formatConsoleUnsigned(out, v.x);
        out += '/';
        formatConsoleUnsigned(out, v.y);
    }
};

template <>
struct ConsoleType<BaseVector3<uint32_t>> {
    static const char* name() { return "BaseVector3<uint>"; }
    static bool parse(const std::string& text, BaseVector3<uint32_t>& v)
    {
        uint32_t* const c[] = {&v.x, &v.y, &v.z};
        return parseConsoleUnsignedVector(text, c, 3);
    }
    static void format(std::string& out, const BaseVector3<uint32_t>& v)
    {
        formatConsoleUnsigned(out, v.x);
        out += '/';
        formatConsoleUnsigned(out, v.y);
        out += '/';
        formatConsoleUnsigned(out, v.z);
    }
};

template <>
struct ConsoleType<RandomDistribution> {
    static const char* name() { return "RandomDistribution"; }
    static bool parse(const std::string& text, RandomDistribution& value)
    {
        RandomDistribution read;
        if (!ConsoleStreamType<RandomDistribution>::parse(text, read) || !read.isFinite()) {
            value.a = std::numeric_limits<float>::quiet_NaN();
            return false;
        }
        value = read;
        return true;
    }
    static void format(std::string& out, const RandomDistribution& value)
    {
        ConsoleStreamType<RandomDistribution>::format(out, value);
    }
};

template <>
struct ConsoleType<OverTimeDistribution> {
    static const char* name() { return "OverTimeDistribution"; }
    // The holder's base value stays 1: reading resets it to that base.
    static bool parse(const std::string& text, OverTimeDistribution& value)
    {
        value.readText(text);
        return true;
    }
    static void format(std::string& out, const OverTimeDistribution& value) { value.writeText(out); }
};

template <>
struct ConsoleType<OverTimeVec4Distribution> {
    static const char* name() { return "OverTimeVec4Distribution"; }
    static bool parse(const std::string& text, OverTimeVec4Distribution& value)
    {
        value.readText(text);
        return true;
    }
    static void format(std::string& out, const OverTimeVec4Distribution& value) { value.writeText(out); }
};

} // namespace tovi::kov2
