/*
 * Picks known options and their values out of a text. scan does the searching and reports each
 * match with the range its value covers; parseString collects the matches, findLastValue keeps the
 * last one for an id, and maskSecrets covers secret values before parseString logs the text.
 * Options have to be added before parsing, as scan recognizes no others.
 */
#include "TWMainNewRend/SimpleParser.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using kov2::DebugMessage;

namespace {

constexpr const char* c_simpleParserSource = "TWMainNewRend\\SimpleParser";

bool isQuote(char c) { return c == '"' || c == '\''; }

} // namespace

// An id that is already present keeps its first name, since emplace does not overwrite.
void SimpleParser::addOption(int id, const std::string& name) { m_options.emplace(id, name); }

template <class Visit>
void SimpleParser::scan(const std::string& text, Visit visit) const
{
    for (size_t p = text.find(m_separator); p != std::string::npos; p = text.find(m_separator, p + 1)) {
        const size_t rest = p + 1;
        for (const auto& [id, name] : m_options) {
            // The space after the name keeps a short name from matching the start of a longer one;
            // an option at the very end of the text is no match. With '+' as the separator, "+name
            // Bob" gives begin 6, end 9 and the value Bob.
            if (text.compare(rest, name.size(), name) != 0 || rest + name.size() >= text.size() ||
                text[rest + name.size()] != ' ')
                continue;
            Match match{id, rest + name.size() + 1, 0, std::string(), false};
            const size_t start = match.begin;
            if (start < text.size() && isQuote(text[start])) {
                size_t close = text.find('"', start + 1);
                if (close == std::string::npos)
                    close = text.find('\'', start + 1);
                if (close == std::string::npos) {
                    // An unclosed quote claims the rest of the text, so maskSecrets hides all of
                    // it.
                    match.end = text.size();
                    match.dropped = true;
                } else {
                    match.end = close + 1;
                    match.value = text.substr(start + 1, close - start - 1);
                }
            } else {
                size_t end = start;
                while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])))
                    ++end;
                match.end = end;
                match.value = text.substr(start, end - start);
            }
            // The value is kept, which lets parseString tell this case from an unclosed quote.
            if (match.value.size() > c_maxValueLength)
                match.dropped = true;
            visit(match);
            break;
        }
    }
}

bool SimpleParser::parseString(const std::string& text, std::list<Option>& out) const
{
    out.clear();
    DebugMessage(kov2::DTDebug, c_simpleParserSource, __LINE__) << "parseString " << maskSecrets(text);
    // False means no separator at all; a text whose options are all unknown or dropped still gives
    // true and an empty list.
    if (text.find(m_separator) == std::string::npos)
        return false;
    scan(text, [&](const Match& match) {
        if (match.dropped) {
            if (match.value.size() > c_maxValueLength)
                DebugMessage(kov2::DTWarning, c_simpleParserSource, __LINE__)
                    << "Value of option '" << m_options.at(match.id) << "' is longer than " << c_maxValueLength
                    << " characters, option dropped";
            return;
        }
        out.push_back({match.id, match.value});
    });
    return true;
}

bool SimpleParser::findLastValue(const std::string& text, int id, std::string& value) const
{
    bool found = false;
    scan(text, [&](const Match& match) {
        if (match.id == id && !match.dropped) {
            // Later matches overwrite earlier ones, while dropped ones leave the value as it was.
            value = match.value;
            found = true;
        }
    });
    return found;
}

std::string SimpleParser::maskSecrets(const std::string& text) const
{
    if (m_secrets.empty())
        return text;
    std::vector<std::pair<size_t, size_t>> spans;
    scan(text, [&](const Match& match) {
        if (m_secrets.count(match.id) != 0 && match.end > match.begin)
            spans.emplace_back(match.begin, match.end);
    });
    if (spans.empty())
        return text;
    std::sort(spans.begin(), spans.end());
    std::string masked;
    size_t copied = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
        // A secret inside another value's quotes overlaps it; merge the two.
        size_t begin = spans[i].first;
        size_t end = spans[i].second;
        // Spans (6, 20) and (12, 25) become (6, 25) and get a single mask.
        while (i + 1 < spans.size() && spans[i + 1].first < end)
            end = std::max(end, spans[++i].second);
        // Keeps the unsigned begin - copied from wrapping round.
        if (begin < copied)
            begin = copied;
        masked.append(text, copied, begin - copied);
        masked += c_mask;
        copied = std::max(copied, end);
    }
    masked.append(text, copied, std::string::npos);
    return masked;
}

} // namespace tovi::tw
