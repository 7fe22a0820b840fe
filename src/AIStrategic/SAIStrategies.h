/*
 * The strategies a side's strategic AI chooses from, with each one's heat
 * (its latest score), the heat it had at the last drawing, when it was last
 * made current and how often its time limit ran out. Each strategic cycle
 * scores every entry; a score that moved by a fifth or more, or a time limit
 * that ran out, leads to a drawing weighted by the heats:
 *
 *     SAIStrategies list;
 *     list.add("Attack"); list.add("Hold");        // "Attack" is current
 *     if (list.score(evaluate, now))
 *         list.makeCurrent(list.draw(random.nextFloat()), now);
 *
 * Entries hold the strategy's name and look it up in the strategy manager
 * at each use: AI.kill deletes strategies while a side's strategic AI lives,
 * and an entry whose strategy is gone answers null.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovi::tw {

class Strategy;

struct SAIStrategy {
    float previousHeat = 0.0f;
    float heat = 0.0f;
    float startTime = 0.0f;
    int32_t extensionCount = 1;
    std::string name;
};

class SAIStrategies {
public:
    // Appends an entry and makes the first entry current.
    void add(const std::string& name);
    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const std::vector<SAIStrategy>& entries() const { return m_entries; }
    // -1 without entries.
    int32_t getCurrentIndex() const { return m_current; }
    const SAIStrategy* current() const;
    // The strategy of an entry (null when the index or the strategy is gone).
    Strategy* strategyAt(int32_t index) const;
    Strategy* getCurrentStrategy() const { return strategyAt(m_current); }
    // The index of the entry that holds the strategy; -1 for none.
    int32_t find(const Strategy* strategy) const;

    // T × (1 + 2 × (0.5 − 0.5^n)): T, 1.5 T, 1.75 T … never 2 T.
    static float timeLimit(float limit, int32_t extensionCount);
    // The current entry's limit; 0 without one.
    float getTimeLimit() const;

    // Scores every entry (negative scores count 0). True when a drawing is
    // due: a heat moved from its previous value by a ratio ≤ 0.83 or ≥ 1.2,
    // or the current entry's limit ran out (its extension count then grows).
    bool score(const std::function<float(Strategy*)>& evaluate, float now);
    // Keeps every heat as the previous one and draws an entry weighted by
    // the heats, random in (0, 1]; the last entry when none is reached.
    int32_t draw(float random);
    // False when the entry is current already or out of range; else it
    // becomes current from now with extension count 1.
    bool makeCurrent(int32_t index, float now);

    // False for an index past the end.
    bool getHeat(size_t index, float& previous, float& heat) const;
    // "index name" a line.
    std::string list() const;
    void resetHeats();

private:
    std::vector<SAIStrategy> m_entries;
    int32_t m_current = -1;
};

} // namespace tovi::tw
