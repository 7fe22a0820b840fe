/*
 * Books bytes and counts per named resource in one nested map and turns that map into a text
 * report. Adding and removing both reach their entry through getResourceStat, so a removal without
 * an earlier booking creates an entry with negative numbers. The report walks the maps in key
 * order and sums items into subcategories, subcategories into groups and groups into three totals.
 * The prefix that resourceGroupKey puts before a category both sorts the groups and decides which
 * total they count toward.
 */
#include "Engine/Core/ResourceStats.h"

#include <map>

#include "Engine/Core/MemoryTracking.h"
#include "Engine/Core/ReportText.h"

namespace tovi::kov2 {

namespace {

using Items = std::map<std::string, ResourceStat>;
using Subcategories = std::map<std::string, Items>;
using Groups = std::map<std::string, Subcategories>;

Groups& groups()
{
    // Built on first use, so a booking made while other static objects are being constructed still
    // finds the map ready.
    static Groups g;
    return g;
}

struct Sum {
    int64_t bytes = 0;
    int64_t count = 0;

    void add(const Sum& other)
    {
        bytes += other.bytes;
        count += other.count;
    }
    // An entry with bytes but no count comes from unbalanced bookings: no average then.
    double average() const { return count != 0 ? double(bytes) / double(count) : 0.0; }
    double kilobytes() const { return double(bytes) / 1024.0; }
};

double percentOf(int64_t bytes, uint64_t used) { return used != 0 ? double(bytes) * 100.0 / double(used) : 0.0; }

bool inList(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* n : names)
        if (name == n)
            return true;
    return false;
}

} // namespace

// Names must match exactly: "Texture" gives "G Texture", but "texture" falls through to "O
// texture".
std::string resourceGroupKey(const std::string& category)
{
    if (inList(category, {"Texture", "VertexBlock", "IndexBlock", "Animation", "Collision", "GeometryTemplate",
                          "ObjectTemplate", "Effect"}))
        return "G " + category;
    if (inList(category, {"ObjectInstance", "MiscInstances", "PhysicInstance", "GeometryInstance"}))
        return "I " + category;
    return "O " + category;
}

ResourceStat& getResourceStat(const std::string& category, const std::string& subcategory, const std::string& item)
{
    return groups()[resourceGroupKey(category)][subcategory][item];
}

void addResourceStat(const std::string& category, const std::string& subcategory, const std::string& item,
                     int64_t size)
{
    ResourceStat& stat = getResourceStat(category, subcategory, item);
    stat.bytes += size;
    stat.count += 1;
}

void removeResourceStat(const std::string& category, const std::string& subcategory, const std::string& item,
                        int64_t size)
{
    ResourceStat& stat = getResourceStat(category, subcategory, item);
    stat.bytes -= size;
    stat.count -= 1;
}

std::string resourceReport(int32_t selector)
{
    uint64_t used = updateSystemMemoryStats().m_used;
    bool showGroups = selector < 1 || selector > 10000;
    int64_t graphics = 0, instance = 0, other = 0, all = 0;
    int32_t index = 1;
    std::string text;

    for (const auto& [groupKey, subcategories] : groups()) {
        Sum groupSum;
        // Held back because the group's own line comes first in the report, yet its sums are known
        // only after the subcategories are done.
        std::string groupText;
        for (const auto& [subName, items] : subcategories) {
            Sum subSum;
            std::string itemText;
            for (const auto& [itemName, stat] : items) {
                // The item's count is skipped along with it, so the sums above leave out whatever
                // count a 0-byte entry still has.
                if (stat.bytes == 0)
                    continue;
                Sum itemSum{stat.bytes, stat.count};
                subSum.add(itemSum);
                if (selector == -1 || selector == index)
                    appendFormat(itemText, "            %-30s  num: %-5lld avgSize %-9.1f totSize: %-5.1fk\n",
                                 itemName.c_str(), static_cast<long long>(itemSum.count), itemSum.average(),
                                 itemSum.kilobytes());
            }
            // Selector 0 passes here for each subcategory, but itemText is then empty because no
            // index is 0.
            if (subSum.bytes != 0 && (selector < 1 || selector == index)) {
                appendFormat(groupText, "%-3d   %-30s  num: %-5lld avgSize %-9.1f totSize: %-5.1fk\n", index,
                             subName.c_str(), static_cast<long long>(subSum.count), subSum.average(),
                             subSum.kilobytes());
                groupText += itemText;
            }
            groupSum.add(subSum);
            // Counts subcategories that print nothing too, so a number does not shift when another
            // subcategory drops to 0 bytes. A new subcategory that sorts earlier does move the
            // later ones up by one.
            ++index;
        }
        if (groupSum.bytes != 0 && showGroups)
            appendFormat(text, "%-30s  num: %-5lld avgSize %-9.1f totSize: %-5.1fk\n", groupKey.c_str(),
                         static_cast<long long>(groupSum.count), groupSum.average(), groupSum.kilobytes());
        text += groupText;
        all += groupSum.bytes;
        if (groupKey[0] == 'G')
            graphics += groupSum.bytes;
        else if (groupKey[0] == 'I')
            instance += groupSum.bytes;
        else
            other += groupSum.bytes;
    }

    if (showGroups) {
        // Signed because the bookings can exceed the used figure: used 1000 and all 1500 give
        // -500, shown as -0.5k and -50.0%.
        int64_t unknown = int64_t(used) - all;
        appendFormat(text, "Graphics memory:    %-9.1fk (%.1f%%)\n", double(graphics) / 1024.0, percentOf(graphics, used));
        appendFormat(text, "Instance memory:    %-9.1fk (%.1f%%)\n", double(instance) / 1024.0, percentOf(instance, used));
        appendFormat(text, "Other memory:       %-9.1fk (%.1f%%)\n", double(other) / 1024.0, percentOf(other, used));
        appendFormat(text, "Unknown memory:     %-9.1fk (%.1f%%)\n", double(unknown) / 1024.0, percentOf(unknown, used));
        appendFormat(text, "Total memory:       %-9.1fk\n", double(used) / 1024.0);
    }
    return text;
}

void resetResourceStats() { groups().clear(); }

} // namespace tovi::kov2
