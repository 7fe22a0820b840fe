// Shares and candidate cuts of a side's distribution of bots.
#include "AIStrategic/SAIDistribution.h"

#include <algorithm>

namespace tovi::tw::AI {

SAIShares distributionShares(float friendlyAreas, float neutralAreas, float hostileAreas, float aggression)
{
    // The order of the tests decides the case: without a friendly area the side attacks with
    // everything, even when neutral or hostile areas remain.
    if (friendlyAreas == 0.0f)
        return {1.0f, 0.0f};
    if (neutralAreas != 0.0f || hostileAreas != 0.0f)
        return {aggression, 1.0f - aggression};
    return {0.0f, 1.0f};
}

bool chooseAttack(int32_t attackSum, int32_t defenceSum, const SAIShares& shares)
{
    // Widened before adding, so that two large int32 sums can't overflow.
    const int64_t total = int64_t(attackSum) + int64_t(defenceSum);
    if (total == 0)
        return shares.attack >= 0.5f;
    // A zero attack share rules attack out, and a zero defence share forces it. Booked sums of 30
    // and 70 with equal shares give 0.3 <= 0.5: attack.
    return shares.attack > 0.0f && (shares.defence <= 0.0f || float(attackSum) / float(total) <= shares.attack);
}

void sortCandidates(std::vector<AreaValue>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const AreaValue& a, const AreaValue& b) { return a.value > b.value; });
}

namespace {

std::vector<AreaValue> cutFrom(std::vector<AreaValue>& list, size_t first)
{
    // The tail is copied out before the resize destroys it.
    std::vector<AreaValue> removed(list.begin() + std::ptrdiff_t(std::min(first, list.size())), list.end());
    list.resize(std::min(first, list.size()));
    return removed;
}

} // namespace

std::vector<AreaValue> cutDefenceCandidates(std::vector<AreaValue>& list, int32_t defences)
{
    const size_t keep = size_t(std::max(0, defences)) * 2;
    // Without a value at 2 × defences nothing falls below its share.
    if (keep == 0 || list.size() <= keep)
        return {};
    const float w = list[keep - 1].value;
    // Defences 1 with values 10, 9.5, 9.2, 8 give w 9.5 and a floor of 8.55: 9.2 stays, 8 is
    // removed.
    size_t k = keep;
    while (k < list.size() && list[k].value >= 0.9f * w)
        ++k;
    return cutFrom(list, k);
}

std::vector<AreaValue> cutAttackCandidates(std::vector<AreaValue>& list, int32_t attacks)
{
    const size_t n = size_t(std::max(0, attacks));
    if (n == 0)
        return cutFrom(list, 0);
    float w = 0.0f;
    // Attacks 2 with values 10, 8, 7, 6 give w 8 and a floor of 6.4: 7 stays and 6 is removed.
    for (size_t k = 1; k <= list.size(); ++k) {
        const float value = list[k - 1].value;
        if (k <= n)
            w = value;
        else if (k > 2 * n || value < 0.8f * w)
            return cutFrom(list, k - 1);
    }
    return {};
}

} // namespace tovi::tw::AI
