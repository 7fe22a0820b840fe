// A side's strategy entries: scoring, time limits and the weighted drawing.
#include "AIStrategic/SAIStrategies.h"

#include <algorithm>
#include <cmath>

#include "AIStrategic/StrategyManager.h"

namespace tovi::tw {

void SAIStrategies::add(const std::string& name)
{
    // Growing the vector can move the entries, so a pointer obtained from current() must not be
    // kept across this call.
    m_entries.push_back(SAIStrategy{0.0f, 0.0f, 0.0f, 1, name});
    m_current = 0;
}

const SAIStrategy* SAIStrategies::current() const
{
    return m_current >= 0 && size_t(m_current) < m_entries.size() ? &m_entries[size_t(m_current)] : nullptr;
}

Strategy* SAIStrategies::strategyAt(int32_t index) const
{
    StrategyManager* manager = StrategyManager::getInstance();
    if (manager == nullptr || index < 0 || size_t(index) >= m_entries.size())
        return nullptr;
    return manager->findStrategy(m_entries[size_t(index)].name);
}

int32_t SAIStrategies::find(const Strategy* strategy) const
{
    // Null is refused up front: an entry whose strategy is gone also resolves to null and would
    // match it.
    for (size_t i = 0; strategy != nullptr && i < m_entries.size(); ++i)
        if (strategyAt(int32_t(i)) == strategy)
            return int32_t(i);
    return -1;
}

float SAIStrategies::timeLimit(float limit, int32_t extensionCount)
{
    // The limit is a total counted from startTime, not an addition to the last one. With limit 60,
    // counts 1, 2 and 3 end at 60, 90 and 105.
    return limit * (1.0f + 2.0f * (0.5f - std::pow(0.5f, float(extensionCount))));
}

float SAIStrategies::getTimeLimit() const
{
    const SAIStrategy* entry = current();
    const Strategy* strategy = getCurrentStrategy();
    return entry != nullptr && strategy != nullptr ? timeLimit(strategy->getTimeLimit(), entry->extensionCount) : 0.0f;
}

bool SAIStrategies::score(const std::function<float(Strategy*)>& evaluate, float now)
{
    bool changed = false;
    // The loop runs on after a change is found, because draw needs a fresh heat in each entry.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        SAIStrategy& entry = m_entries[i];
        Strategy* strategy = strategyAt(int32_t(i));
        entry.heat = strategy != nullptr ? std::max(0.0f, evaluate(strategy)) : 0.0f;
        // Two zero heats keep ratio 1 and count as unchanged, which also avoids dividing by zero.
        // A heat that rises from 0 or falls to 0 gives ratio 0, a change. From 1.0 to 1.25 gives
        // 0.8, also a change.
        float ratio = 1.0f;
        if (entry.heat != 0.0f)
            ratio = entry.previousHeat / entry.heat;
        else if (entry.previousHeat != 0.0f)
            ratio = 0.0f;
        if (ratio <= 0.83f || ratio >= 1.2f)
            changed = true;
    }
    // A negative index must leave here, before it is used to index the entries.
    if (changed || m_current < 0)
        return true;
    SAIStrategy& entry = m_entries[size_t(m_current)];
    if (now - entry.startTime < getTimeLimit())
        return false;
    // startTime stays as it is, so the higher count alone moves the deadline.
    ++entry.extensionCount;
    return true;
}

int32_t SAIStrategies::draw(float random)
{
    float sum = 0.0f;
    for (SAIStrategy& entry : m_entries) {
        // This becomes the baseline for the next score, so small drifts add up until they reach a
        // threshold.
        entry.previousHeat = entry.heat;
        sum += std::max(0.0f, entry.heat);
    }
    // Heats 1 and 3 with random 0.5 give r 2, then 1, then -2: index 1. If all heats are 0, the
    // first entry is drawn. An empty list yields -1, which makeCurrent refuses.
    float r = random * sum;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        r -= std::max(0.0f, m_entries[i].previousHeat);
        if (r <= 0.0f)
            return int32_t(i);
    }
    return int32_t(m_entries.size()) - 1;
}

bool SAIStrategies::makeCurrent(int32_t index, float now)
{
    // Drawing the current entry again leaves its start time and extensions untouched.
    if (index < 0 || size_t(index) >= m_entries.size() || index == m_current)
        return false;
    m_current = index;
    m_entries[size_t(index)].startTime = now;
    m_entries[size_t(index)].extensionCount = 1;
    return true;
}

bool SAIStrategies::getHeat(size_t index, float& previous, float& heat) const
{
    if (index >= m_entries.size()) {
        previous = heat = 0.0f;
        return false;
    }
    previous = m_entries[index].previousHeat;
    heat = m_entries[index].heat;
    return true;
}

std::string SAIStrategies::list() const
{
    std::string text;
    for (size_t i = 0; i < m_entries.size(); ++i)
        text += std::to_string(i) + " " + m_entries[i].name + "\n";
    return text;
}

void SAIStrategies::resetHeats()
{
    for (SAIStrategy& entry : m_entries)
        entry.previousHeat = entry.heat = 0.0f;
}

} // namespace tovi::tw
