/*
 * ServerFilter: the server browser's filter fields as plain data. The player
 * types texts for server name, players, ping, game type and map and ticks
 * option boxes; the filter turns the texts into the query expression the
 * internet master evaluates, checks the number filters, matches servers
 * locally for the list rows and writes its state as the console script
 * "Filter.con". The filter screen binds the fields and forwards its actions:
 *
 *     ServerFilter filter;
 *     filter.serverFilter = "abc";
 *     filter.playersFilter = "5";
 *     std::string expression;
 *     if (filter.buildExpression(expression) && filter.validateNumbers())
 *         join.updateFiltered("internet", "(" + expression + ")", 1);  // hostname LIKE 'abc%' and numplayers>5
 *     filter.matches("abc server", 7, "CTF", 40, "DEMO");               // true: 7 >= 5
 *
 * Failures leave error() at c_invalidFilter, the text the screen shows.
 */
#pragma once

#include <string>

namespace tovi::matchmaking {

// Comparison codes of a number filter.
enum FilterComparison : int {
    FCNone = 0, // always true
    FCLess = 1,
    FCGreater = 2,
    FCAtLeast = 3,
    FCAtMost = 4,
    FCEqual = 5,
};

// A number filter text ("5", ">= 20", "<100"), with the comparison used
// when the text names none. False for a text that is no such filter.
bool parseNumberFilter(const std::string& text, int defaultComparison, int& value, int& comparison);
bool passesNumberFilter(int serverValue, int value, int comparison);
// "*" matches any run of characters and "?" any one; case is ignored.
bool matchesWildcard(const std::string& text, const std::string& pattern);

class ServerFilter {
public:
    static constexpr const char* c_invalidFilter = "ERROR_INVALID_FILTER";
    static constexpr const char* c_filterAll = "FILTER_ALL";
    static constexpr const char* c_fileName = "Filter.con";
    // Longest filter text kept; longer typed texts are refused.
    static constexpr size_t c_maxTextLength = 256;

    enum Option : int {
        ONonPassword = 0,
        ODedicatedOnly = 1,
        ONonEmptyOnly = 2,
        OFavoritesOnly = 3,
        OPureOnly = 4,
        OOfficialOnly = 5,
        c_optionCount = 6,
    };

    // What the last apply chose; the lobby's rows read it.
    struct AppliedState {
        std::string customGameFilter;
        bool options[c_optionCount] = {};
    };

    // What applyFilter asks of the internet list.
    enum ApplyResult : int {
        ARInvalid = 0,        // a text is no filter: show error()
        ARShowFavorites = 1,  // the favourites-only box changed on: show the favourites
        ARShowAllServers = 2, // it changed off: show all servers
        ARRefresh = 3,        // ask the master again
    };

    // The master's expression; "" when every text is empty. False on a text
    // that is no filter.
    bool buildExpression(std::string& expression);
    // Parses the ping (default "<=") and players (default ">=") filters for matches().
    bool validateNumbers();
    // The local test of one server's values.
    bool matches(const std::string& name, int players, const std::string& gameType, int ping,
                 const std::string& map) const;
    // The custom game key of the selected row and the boxes become the applied state.
    ApplyResult applyFilter(const std::string& selectedCustomGameKey);
    // Every text, box and the custom game emptied.
    void clearFilter();
    // The console script "Filter.con" (13 lines).
    std::string saveText() const;

    const AppliedState& getAppliedState() const { return m_applied; }
    bool wasJustApplied() const { return m_justApplied; }
    void clearJustApplied() { m_justApplied = false; }
    const std::string& error() const { return m_error; }

    std::string serverFilter;
    std::string playersFilter;
    std::string pingFilter;
    std::string gameTypeFilter;
    std::string mapFilter;
    bool options[c_optionCount] = {};
    std::string customGameFilter;

    int playersValue = -1;
    int playersComparison = FCNone;
    int pingValue = -1;
    int pingComparison = FCNone;

private:
    bool fail();

    bool m_justApplied = false;
    AppliedState m_applied;
    std::string m_error;
};

} // namespace tovi::matchmaking
