/*
 * Turns the typed filter texts into two forms: an expression for the master's request, and parsed
 * numbers and wildcard patterns tested against single servers. termList writes one field's terms
 * and buildExpression joins the fields; validateNumbers fills the values that matches compares
 * with. matches parses nothing itself, so validateNumbers has to run after a ping or players text
 * changes. applyFilter ties these together, remembers the applied options in m_applied and tells
 * the caller whether to refresh, switch lists or report an error. Failures of buildExpression and
 * validateNumbers leave their message in m_error through fail.
 */
#include "Matchmaking/ServerFilter.h"

#include <cctype>
#include <cstring>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"

namespace tovi::matchmaking {

using kov2::DebugMessage;

namespace {

constexpr const char* c_filterSource = "Matchmaking\\ServerFilter";
// Longest number a number filter takes; more digits are no filter.
constexpr size_t c_maxDigits = 9;

bool allDigits(const std::string& text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// A backslash would add keys to the master's request, a control character a line.
bool safeValue(const std::string& value)
{
    for (char c : value) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || u < 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

// One field's terms, "[ ][op][ ]value" joined by " and " or " or ", as the
// master's expression: key, comparison and value without blanks, "~"
// written as LIKE, text values in single quotes with "*" as "%".
bool termList(const std::string& text, const std::string& key, const char* defaultOp, bool numeric,
              std::string& result)
{
    // Example with key "hostname" and default "~": "de* or =x" becomes "hostname LIKE 'de%' or
    // hostname='x'". On failure the result may hold the terms read so far, so callers must drop
    // it.
    const size_t n = text.size();
    size_t i = 0;
    result.clear();
    for (;;) {
        if (i < n && text[i] == ' ')
            ++i;
        std::string op;
        if (i < n && std::strchr("!<=>~", text[i]) != nullptr) {
            op = text[i++];
            if (i < n && text[i] == '=')
                op += text[i++];
        }
        if (i < n && text[i] == ' ')
            ++i;
        if (op.empty())
            op = defaultOp;
        std::string value;
        // Quotes let a value contain blanks; without a closing quote the value takes the rest of
        // the text.
        if (i < n && text[i] == '\'') {
            const size_t end = text.find('\'', i + 1);
            value = text.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? n : end + 1;
        } else {
            // Both ways of reading stop at a single quote, so a value never contains one and
            // cannot end the quoted text built below.
            while (i < n && text[i] != ' ' && text[i] != '\'')
                value += text[i++];
            if (i < n && text[i] == '\'')
                ++i;
        }
        // An empty value also catches a joiner with nothing after it, such as "a and ".
        if (value.empty() || !safeValue(value) || (numeric && !allDigits(value)))
            return false;
        const bool like = op[0] == '~';
        if (!numeric) {
            // Only LIKE gets the added "*", so "=abc" stays an exact comparison while "~abc"
            // matches by its beginning.
            if (like && value.back() != '*')
                value += '*';
            for (char& c : value)
                if (c == '*')
                    c = '%';
            value = "'" + value + "'";
        }
        result += key + (like ? " LIKE " : op) + value;
        // At the end of the text i equals n, where compare is still allowed and simply finds no
        // joiner.
        if (text.compare(i, 5, " and ") == 0) {
            result += " and ";
            i += 5;
        } else if (text.compare(i, 4, " or ") == 0) {
            result += " or ";
            i += 4;
        } else {
            // Whatever follows a value without a joiner is not part of the filter.
            return true;
        }
    }
}

void joinTerms(std::string& expression, const std::string& terms)
{
    expression += (expression.empty() ? "" : " and ") + terms;
}


// The search resumes behind the inserted text, so a replacement containing the searched text
// cannot loop. The searched text must not be empty, as it would be found again at every step.
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The added "*" makes this a match on the beginning, without regard to ASCII case: "cit" matches
// "City Park".
bool matchesField(const std::string& value, const std::string& filter)
{
    return filter.empty() || matchesWildcard(value, filter + "*");
}

} // namespace

bool parseNumberFilter(const std::string& text, int defaultComparison, int& value, int& comparison)
{
    // Reset first, so a caller that gets false finds -1 and FCNone, never half a result.
    value = -1;
    comparison = FCNone;
    if (text.empty())
        return false;
    std::string rest;
    // A bare number takes the caller's comparison, which is how "100" can mean at most for ping
    // and at least for players.
    if (std::isdigit(static_cast<unsigned char>(text[0]))) {
        comparison = defaultComparison;
        rest = text;
    } else {
        size_t i = 1;
        switch (text[0]) {
        case '<': comparison = FCLess; break;
        case '=': comparison = FCEqual; break;
        case '>': comparison = FCGreater; break;
        default: comparison = FCNone; break;
        }
        // Example: ">= 16" first sets FCGreater, becomes FCAtLeast at the "=", skips one blank and
        // leaves "16" to parse.
        if (i < text.size() && text[i] == '=' && (comparison == FCLess || comparison == FCGreater)) {
            comparison = comparison == FCLess ? FCAtMost : FCAtLeast;
            ++i;
        }
        if (i < text.size() && text[i] == ' ')
            ++i;
        rest = text.substr(i);
    }
    // Nine digits give at most 999999999, which fits an int, so std::stoi cannot throw. A lone "<"
    // fails because its rest is empty.
    if (!allDigits(rest) || rest.size() > c_maxDigits) {
        comparison = FCNone;
        return false;
    }
    value = std::stoi(rest);
    return true;
}

bool passesNumberFilter(int serverValue, int value, int comparison)
{
    switch (comparison) {
    case FCLess: return serverValue < value;
    case FCGreater: return serverValue > value;
    case FCAtLeast: return serverValue >= value;
    case FCAtMost: return serverValue <= value;
    case FCEqual: return serverValue == value;
    // FCNone lands here, so a number that was never parsed filters nothing out.
    default: return true;
    }
}

bool matchesWildcard(const std::string& text, const std::string& pattern)
{
    // Greedy with one backtrack point: linear in practice, never exponential.
    size_t t = 0, p = 0, star = std::string::npos, resume = 0;
    // On a mismatch the last "*" takes one more character and matching restarts behind it. With
    // "abcbd" and "a*bd", the "b" at index 1 matches but "c" is not "d"; the star then grows to
    // cover "bc", and "bd" matches the end.
    while (t < text.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || kov2::lowerAscii(pattern[p]) == kov2::lowerAscii(text[t]))) {
            ++t;
            ++p;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = t;
        } else if (star != std::string::npos) {
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    // A "*" may stand for nothing, so those left over at the end of the pattern still match: "map"
    // fits "map*".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Returns false so that callers can set the error and leave in one statement.
bool ServerFilter::fail()
{
    m_error = c_invalidFilter;
    return false;
}

bool ServerFilter::buildExpression(std::string& expression)
{
    // Set before the checks, so it is true after a refused filter too.
    m_justApplied = true;
    m_error.clear();
    expression.clear();
    std::string terms;
    const std::string* texts[] = {&serverFilter, &playersFilter, &pingFilter, &gameTypeFilter, &mapFilter};
    // Lengths are checked for the five texts before one is parsed, so an overlong text is refused
    // whatever the others hold.
    for (const std::string* text : texts)
        if (text->size() > c_maxTextLength)
            return fail();
    if (!serverFilter.empty()) {
        if (!termList(serverFilter, "hostname", "~", false, terms))
            return fail();
        joinTerms(expression, terms);
    }
    if (!playersFilter.empty()) {
        if (!termList(playersFilter, "numplayers", ">", true, terms))
            return fail();
        joinTerms(expression, terms);
    }
    if (!pingFilter.empty()) {
        // The parsed number is thrown away; the call only checks the form. It limits ping to a
        // single comparison of at most nine digits, while the players text may join several terms
        // here.
        int value = 0, comparison = 0;
        if (!parseNumberFilter(pingFilter, FCAtLeast, value, comparison) ||
            !termList(pingFilter, "ping", ">", true, terms))
            return fail();
        joinTerms(expression, terms);
    }
    if (!gameTypeFilter.empty()) {
        if (!termList(gameTypeFilter, "gametype", "~", false, terms))
            return fail();
        joinTerms(expression, terms);
    }
    if (!mapFilter.empty()) {
        if (!termList(mapFilter, "mapname", "~", false, terms))
            return fail();
        joinTerms(expression, terms);
    }
    DebugMessage(kov2::DTDebug, c_filterSource, __LINE__) << "Filter: " << expression;
    return true;
}

bool ServerFilter::validateNumbers()
{
    m_error.clear();
    // Both pairs are reset before parsing, so a failed ping text also leaves the players filter
    // without a value.
    pingValue = -1;
    pingComparison = FCNone;
    playersValue = -1;
    playersComparison = FCNone;
    if (!pingFilter.empty() && !parseNumberFilter(pingFilter, FCAtMost, pingValue, pingComparison))
        return fail();
    // Takes one comparison only, so a joined text such as ">5 and <20", which termList accepts, is
    // refused here.
    if (!playersFilter.empty() && !parseNumberFilter(playersFilter, FCAtLeast, playersValue, playersComparison))
        return fail();
    return true;
}

bool ServerFilter::matches(const std::string& name, int players, const std::string& gameType, int ping,
                           const std::string& map) const
{
    // The test for an empty text keeps a number left from an earlier filter from being applied.
    if (!pingFilter.empty() && !passesNumberFilter(ping, pingValue, pingComparison))
        return false;
    // Names may carry "%32" in place of a blank; without the replacement a typed "my server" would
    // not match "my%32server".
    if (!matchesField(replaceAll(name, "%32", " "), serverFilter))
        return false;
    if (!playersFilter.empty() && !passesNumberFilter(players, playersValue, playersComparison))
        return false;
    return matchesField(gameType, gameTypeFilter) && matchesField(map, mapFilter);
}

ServerFilter::ApplyResult ServerFilter::applyFilter(const std::string& selectedCustomGameKey)
{
    customGameFilter = selectedCustomGameKey;
    // The key and the options are recorded before the texts are checked, so they count as applied
    // even when the result is ARInvalid.
    m_applied.customGameFilter = selectedCustomGameKey;
    for (int i = 0; i < c_optionCount; ++i)
        if (i != OFavoritesOnly)
            m_applied.options[i] = options[i];
    const bool anyText = !serverFilter.empty() || !playersFilter.empty() || !pingFilter.empty() ||
                         !gameTypeFilter.empty() || !mapFilter.empty();
    std::string expression;
    // The expression itself is dropped; it is built to check the texts, and sets m_justApplied and
    // m_error on the way. With no text typed this step is skipped.
    if (anyText && !buildExpression(expression))
        return ARInvalid;
    // A switch of lists takes precedence over a refresh. This path returns before validateNumbers,
    // so the parsed numbers stay as they were.
    if (options[OFavoritesOnly] != m_applied.options[OFavoritesOnly]) {
        m_applied.options[OFavoritesOnly] = options[OFavoritesOnly];
        return options[OFavoritesOnly] ? ARShowFavorites : ARShowAllServers;
    }
    return validateNumbers() ? ARRefresh : ARInvalid;
}

void ServerFilter::clearFilter()
{
    serverFilter.clear();
    playersFilter.clear();
    pingFilter.clear();
    gameTypeFilter.clear();
    mapFilter.clear();
    customGameFilter.clear();
    for (bool& option : options)
        option = false;
    m_applied = AppliedState();
    // The numbers go together with their texts, back to the state that filters nothing.
    playersValue = pingValue = -1;
    playersComparison = pingComparison = FCNone;
}

std::string ServerFilter::saveText() const
{
    // The script runs through the console: a quote or a line end in a typed
    // text would end the argument or the line, so neither is written.
    auto quoted = [](const std::string& text) {
        std::string clean;
        for (char c : text)
            if (c != '"' && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
                clean += c;
        return "\"" + clean + "\"";
    };
    auto flag = [](bool on) { return on ? std::string("1") : std::string("0"); };
    std::string text = "rem *** Saved Filters ***\n";
    text += "game.setServerFilter " + quoted(serverFilter) + "\n";
    text += "game.setPlayersFilter " + quoted(playersFilter) + "\n";
    text += "game.setPingFilter " + quoted(pingFilter) + "\n";
    text += "game.setGameTypeFilter " + quoted(gameTypeFilter) + "\n";
    text += "game.setMapFilter " + quoted(mapFilter) + "\n";
    // These flags come from the current options, not from m_applied, so a choice not yet applied
    // is saved too.
    text += "game.setNonPasswordOnlyFilter " + flag(options[ONonPassword]) + "\n";
    text += "game.setDedicatedOnlyFilter " + flag(options[ODedicatedOnly]) + "\n";
    text += "game.setNonEmptyOnlyFilter " + flag(options[ONonEmptyOnly]) + "\n";
    text += "game.setFavoritesOnlyFilter " + flag(options[OFavoritesOnly]) + "\n";
    text += "game.setPureOnlyFilter " + flag(options[OPureOnly]) + "\n";
    text += "game.setOfficialStatsOnlyFilter " + flag(options[OOfficialOnly]) + "\n";
    text += "game.setCustomGameFilter " + quoted(customGameFilter) + "\n";
    return text;
}

} // namespace tovi::matchmaking
