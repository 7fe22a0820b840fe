/*
 * Keeps a piecewise-linear curve as a full table of samples plus a bit set that marks which
 * samples are keys. Setting or removing a key changes its sample and bit and then refills the
 * table through interpolate, so a read is a table lookup with one blend between neighbours. The
 * text readers start with reset and then go through setKey, which leaves the same state as direct
 * edits. The four-channel type passes its calls on to four such curves and shares the parsing and
 * index-writing helpers with the single one.
 */
#include "Engine/Math/OverTimeDistribution.h"

#include "Engine/Core/ConsoleTypes.h"

namespace tovi::kov2 {

namespace {

bool isIndex(int32_t index) { return index >= 0 && index <= OverTimeDistribution::c_lastIndex; }

bool isBlankChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The separator between the fields of a pair: any one non-blank character.
bool skipSeparator(const char*& cursor)
{
    while (isBlankChar(*cursor))
        ++cursor;
    // The cursor stays on the terminator, so a text that ends early is never read past its end.
    if (*cursor == '\0')
        return false;
    ++cursor;
    return true;
}

// The index and the first value of a pair; false when a field does not parse.
bool readPairStart(const char*& cursor, int& index, float& value)
{
    return parseConsoleIntAt(cursor, index) && skipSeparator(cursor) && parseConsoleFloatAt(cursor, value);
}

// Another pair follows only when "|" comes right after the value.
bool nextPair(const char*& cursor)
{
    if (*cursor != '|')
        return false;
    ++cursor;
    return true;
}

void appendKeyIndex(std::string& out, int32_t index)
{
    // The separator goes in front of an index, so the first key gets none and the text does not
    // end in one.
    if (!out.empty() && out.back() != '|')
        out += '|';
    formatConsoleInt(out, index);
}

} // namespace

// The base value has to be set before reset, which copies it into the samples.
OverTimeDistribution::OverTimeDistribution(float value) : m_base(value) { reset(); }

void OverTimeDistribution::reset()
{
    for (float& sample : m_samples)
        sample = m_base;
    for (uint32_t& word : m_keys)
        word = 0;
}

bool OverTimeDistribution::isKey(int32_t index) const
{
    // The range test comes first and keeps the word index inside m_keys. Index 50 is bit 18 of
    // word 1, index 100 is bit 4 of word 3.
    return isIndex(index) && (m_keys[index / 32] & (1u << (index % 32))) != 0;
}

float OverTimeDistribution::getSample(int32_t index) const { return isIndex(index) ? m_samples[index] : 0.0f; }

void OverTimeDistribution::setKey(int32_t index, float value)
{
    if (!isIndex(index))
        return;
    m_samples[index] = value;
    m_keys[index / 32] |= 1u << (index % 32);
    interpolate();
}

void OverTimeDistribution::removeKey(int32_t index)
{
    if (!isIndex(index))
        return;
    // The base value lasts only at index 0, where it anchors the curve; interpolate overwrites any
    // other sample that is not a key.
    m_samples[index] = m_base;
    m_keys[index / 32] &= ~(1u << (index % 32));
    interpolate();
}

// Goes from span to span: j is the start of one, i the next key after it. With keys 0 = 1 and 50 =
// 0.5, sample 25 becomes (25 * 1 + 25 * 0.5) / 50 = 0.75, and the last span holds 0.5 up to sample
// 100.
void OverTimeDistribution::interpolate()
{
    int32_t j = 0;
    while (j < c_lastIndex) {
        int32_t i = j + 1;
        while (i <= c_lastIndex && !isKey(i))
            ++i;
        if (i > c_lastIndex) {
            i = c_lastIndex;
            m_samples[i] = m_samples[j];
        }
        // The products are exact in the wider type, so finite values at both ends of a span come
        // back unchanged and keys do not drift however often the table is refilled.
        long double a = m_samples[j];
        long double b = m_samples[i];
        for (int32_t k = j; k <= i; ++k)
            m_samples[k] = static_cast<float>(((i - k) * a + (k - j) * b) / (i - j));
        j = i;
    }
}

void OverTimeDistribution::splitTime(float t, int32_t& index, float& fraction)
{
    // Written so that NaN takes the first branch; the cast needs a finite value in range.
    if (!(t > 0.0f)) {
        index = 0;
        fraction = 0.0f;
        return;
    }
    if (t >= 1.0f) {
        index = c_lastIndex;
        fraction = 0.0f;
        return;
    }
    // For t = 0.375 this is 37.5, which gives index 37 and fraction 0.5.
    float scaled = t * 100.0f;
    index = static_cast<int32_t>(scaled);
    fraction = scaled - static_cast<float>(index);
}

float OverTimeDistribution::getValueAt(int32_t index, float fraction) const
{
    // t = 1 lands on the last sample, which has no successor.
    if (index >= c_lastIndex)
        return m_samples[c_lastIndex];
    if (index < 0)
        return m_samples[0];
    return (1.0f - fraction) * m_samples[index] + fraction * m_samples[index + 1];
}

float OverTimeDistribution::getValue(float t) const
{
    int32_t index = 0;
    float fraction = 0.0f;
    splitTime(t, index, fraction);
    return getValueAt(index, fraction);
}

void OverTimeDistribution::writeText(std::string& out) const
{
    // Built apart from out, so that text already there is not taken for an earlier key and brings
    // no leading separator.
    std::string text;
    for (int32_t k = 0; k <= c_lastIndex; ++k) {
        if (!isKey(k))
            continue;
        appendKeyIndex(text, k);
        text += '/';
        formatConsoleFloat(text, m_samples[k]);
    }
    out += text;
}

void OverTimeDistribution::readText(const std::string& text)
{
    reset();
    const char* cursor = text.c_str();
    do {
        int index = 0;
        float value = 0.0f;
        if (!readPairStart(cursor, index, value))
            return;
        // A repeated index replaces the earlier value; an index out of range is dropped, but the
        // reading goes on.
        setKey(index, value);
    } while (nextPair(cursor));
}

OverTimeVec4Distribution::OverTimeVec4Distribution(float x, float y, float z, float w)
    : m_channels{OverTimeDistribution(x), OverTimeDistribution(y), OverTimeDistribution(z), OverTimeDistribution(w)}
{
}

void OverTimeVec4Distribution::reset()
{
    for (OverTimeDistribution& c : m_channels)
        c.reset();
}

void OverTimeVec4Distribution::setKey(int32_t index, const Vec4& value)
{
    // The channels share one index, which is why the text form can write a single index for four
    // values.
    m_channels[0].setKey(index, value.x);
    m_channels[1].setKey(index, value.y);
    m_channels[2].setKey(index, value.z);
    m_channels[3].setKey(index, value.w);
}

bool OverTimeVec4Distribution::isKey(int32_t index) const
{
    for (const OverTimeDistribution& c : m_channels)
        if (c.isKey(index))
            return true;
    return false;
}

bool OverTimeVec4Distribution::hasKeys() const
{
    for (const OverTimeDistribution& c : m_channels)
        if (c.hasKeys())
            return true;
    return false;
}

Vec4 OverTimeVec4Distribution::getSample(int32_t index) const
{
    return Vec4(m_channels[0].getSample(index), m_channels[1].getSample(index), m_channels[2].getSample(index),
                m_channels[3].getSample(index));
}

void OverTimeVec4Distribution::writeText(std::string& out) const
{
    std::string text;
    for (int32_t k = 0; k <= OverTimeDistribution::c_lastIndex; ++k) {
        if (!isKey(k))
            continue;
        appendKeyIndex(text, k);
        for (const OverTimeDistribution& c : m_channels) {
            text += '/';
            formatConsoleFloat(text, c.getSample(k));
        }
    }
    out += text;
}

void OverTimeVec4Distribution::readText(const std::string& text)
{
    reset();
    const char* cursor = text.c_str();
    do {
        int index = 0;
        Vec4 value;
        // The whole group is parsed before a channel is touched, so one cut short, such as 50/1/0,
        // sets no key at all.
        if (!readPairStart(cursor, index, value.x) || !skipSeparator(cursor) || !parseConsoleFloatAt(cursor, value.y) ||
            !skipSeparator(cursor) || !parseConsoleFloatAt(cursor, value.z) || !skipSeparator(cursor) ||
            !parseConsoleFloatAt(cursor, value.w))
            return;
        setKey(index, value);
    } while (nextPair(cursor));
}

} // namespace tovi::kov2
