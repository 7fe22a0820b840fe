#include "Engine/Math/Random.h"

#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>

namespace tovi::kov2 {

Random sharedRandom;

namespace {

constexpr int64_t c_modulus = 0x7FFFFFFF; // 2^31 - 1

// s * a mod 2^31 - 1 by 16-bit halves (Schrage's split), the way the
// sequence has always been computed; 64-bit intermediates keep the sums of
// unusual states (2^31 - 1 itself) free of overflow.
int64_t mulMod(int64_t s, int64_t a)
{
    int64_t lo = (s & 0xFFFF) * a;
    int64_t hi = (s >> 16) * a + (lo >> 16);
    int64_t r = ((hi & 0x7FFF) << 16) + (hi >> 15) + (lo & 0xFFFF) - c_modulus;
    if (r < 0)
        r += c_modulus;
    return r;
}

// The normal draw's second value, shared by all generators.
float s_cachedNormal = 0.0f;
float s_hasCachedNormal = 0.0f;

// A generator stuck at state 0 never leaves the rejection region; give up
// long after any working generator would have succeeded (odds ~1e-43).
constexpr int c_maxNormalRounds = 64;

const char* const c_typeNames[] = {"CRD_NONE", "CRD_UNIFORM", "CRD_EXPONENTIAL", "CRD_NORMAL"};
constexpr int c_typeCount = 4;
constexpr int c_maxTypeNameLength = 63;

} // namespace

int32_t Random::next()
{
    // Only the low 31 bits form a state.
    int64_t s = static_cast<uint32_t>(m_state) & 0x7FFFFFFF;
    s = mulMod(mulMod(s, 24112), 26143);
    m_state = static_cast<int32_t>(s);
    return m_state;
}

float Random::nextFloat()
{
    uint32_t n = static_cast<uint32_t>(next());
    return static_cast<float>(((n >> 7) | 1u) + 1u) * 5.9604645e-8f; // 2^-24
}

float Random::uniform(float a, float b) { return a + nextFloat() * (b - a); }

float Random::exponential(float mean) { return -std::log(nextFloat()) * mean; }

float Random::normal()
{
    if (s_hasCachedNormal != 0.0f) {
        s_hasCachedNormal = 0.0f;
        return s_cachedNormal;
    }
    for (int round = 0; round < c_maxNormalRounds; ++round) {
        float u = 2.0f * nextFloat() - 1.0f;
        float v = 2.0f * nextFloat() - 1.0f;
        float s = v * v + u * u;
        if (s > 1.0f || s == 0.0f)
            continue;
        float f = std::sqrt(-2.0f * std::log(s) / s);
        s_cachedNormal = v * f;
        s_hasCachedNormal = 1.0f;
        return u * f;
    }
    return 0.0f;
}

float Random::normal(float mean, float deviation) { return normal() * deviation + mean; }

float Random::value(int32_t type, float a, float b)
{
    switch (type) {
    case CRD_NONE:
        return a;
    case CRD_UNIFORM:
        return uniform(a, b);
    case CRD_EXPONENTIAL:
        return exponential(a);
    case CRD_NORMAL:
        return normal() * b + a;
    default:
        return 0.0f;
    }
}

float RandomDistribution::getValue(Random& generator) const
{
    if (!randomSign)
        return generator.value(type, a, b);
    // The sign is drawn before the value.
    float r = generator.nextFloat();
    float v = generator.value(type, a, b);
    return r > 0.5f ? v : -v;
}

bool RandomDistribution::isFinite() const { return std::isfinite(a) && std::isfinite(b); }

std::ostream& operator<<(std::ostream& out, const RandomDistribution& d)
{
    const char* name = d.type >= 0 && d.type < c_typeCount ? c_typeNames[d.type] : c_typeNames[CRD_NONE];
    return out << name << '/' << d.a << '/' << d.b << '/' << (d.randomSign ? '1' : '0');
}

std::istream& operator>>(std::istream& in, RandomDistribution& d)
{
    in >> std::ws;
    char name[c_maxTypeNameLength + 1] = {};
    in.getline(name, sizeof(name), '/');
    if (!in)
        return in; // no "/" within 63 characters, or nothing to read
    d.type = CRD_NONE;
    for (int i = 0; i < c_typeCount; ++i)
        if (std::strcmp(name, c_typeNames[i]) == 0)
            d.type = i;
    float a = 0.0f, b = 0.0f;
    int flag = 0;
    char separator = 0;
    in >> a >> separator >> b >> separator >> flag;
    d.a = a;
    d.b = b;
    d.randomSign = flag != 0;
    return in;
}

} // namespace tovi::kov2
