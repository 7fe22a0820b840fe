/*
 * Recognizes lamp template names and reads their numbers without trusting the text. A small
 * scanner moves over the characters and advances past a literal or number when it matches, so the
 * parser is a fixed chain of reads that stops at the first failure. Each value is checked before
 * it is stored, which leaves the lamp's earlier contents in place for the rest.
 */
#include "Engine/ToolRayTracer/LampName.h"

#include <charconv>
#include <cmath>

namespace tovi::kov2 {

namespace {

// Must stay in lower case, since isLampName lowers just the name's letters before comparing.
constexpr std::string_view c_lampPrefix = "lamp:";

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The reading position over the text, as a formatted scan reads it: numbers
// may have blanks and a sign before them, literal text must match exactly.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_at(text.data()), m_end(text.data() + text.size()) {}

    bool literal(std::string_view text)
    {
        // substr shortens itself at the end of the text, so a remainder that is too short compares
        // unequal and nothing is read past the end.
        if (std::string_view(m_at, size_t(m_end - m_at)).substr(0, text.size()) != text)
            return false;
        m_at += text.size();
        return true;
    }

    template <class T>
    bool number(T& value)
    {
        while (m_at != m_end && isSpace(*m_at))
            ++m_at;
        // "+5" reads as 5, while "+-5" keeps its plus and is refused by the conversion.
        const char* start = m_at;
        // The conversion takes a minus sign but no plus sign.
        if (start != m_end && *start == '+' && start + 1 != m_end && *(start + 1) != '-')
            ++start;
        T read{};
        // Stops at the first character that is no part of the number, so "12_radius" yields 12 and
        // leaves "_radius". It also accepts "inf" and "nan" for floats, hence the finite checks in
        // parseLampName.
        const auto [end, error] = std::from_chars(start, m_end, read);
        if (error != std::errc())
            return false;
        value = read;
        m_at = end;
        return true;
    }

private:
    const char* m_at;
    const char* m_end;
};

} // namespace

bool isLampName(std::string_view name)
{
    if (name.size() < c_lampPrefix.size())
        return false;
    for (size_t i = 0; i < c_lampPrefix.size(); ++i) {
        const char c = name[i];
        const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        if (lower != c_lampPrefix[i])
            return false;
    }
    return true;
}

// "3_radius:25000_fov:90_intensity:2" returns 4 with the radius cut to 20000. With "_fov:180" it
// returns 2 and leaves fov and intensity as they were. Text after the last field is not looked at.
int parseLampName(std::string_view text, LampName& lamp)
{
    Scanner scan(text);
    int id = 0;
    if (!scan.number(id))
        return 0;
    lamp.id = id;
    float radius = 0.0f;
    if (!scan.literal("_radius:") || !scan.number(radius) || !std::isfinite(radius) || !(radius > 0.0f))
        return 1;
    lamp.radius = std::fmin(radius, c_lampMaxRadius);
    float fov = 0.0f;
    if (!scan.literal("_fov:") || !scan.number(fov) || !(fov > 0.0f && fov < 180.0f))
        return 2;
    lamp.fov = fov;
    float intensity = 0.0f;
    if (!scan.literal("_intensity:") || !scan.number(intensity) || !std::isfinite(intensity))
        return 3;
    lamp.intensity = intensity;
    return 4;
}

} // namespace tovi::kov2
