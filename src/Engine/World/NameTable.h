/*
 * The world's name tables: objects and templates by name, without regard to
 * letter case. A fixed 3011 buckets; a new entry goes to the head of its
 * bucket and a name is entered at most once.
 *
 *     NameTable<IObject> names;
 *     names.insert("Tank", tank);          // false when "tank" is there already
 *     IObject* o = names.find("TANK");
 */
#pragma once

#include <cstdint>
#include <forward_list>
#include <string>
#include <string_view>
#include <vector>

#include "Engine/Core/StringUtil.h"

namespace tovi::kov2::world {

// The hash of a name: the same for any mix of ASCII letter case.
uint32_t hashName(std::string_view name);

template <class T>
class NameTable {
public:
    static constexpr uint32_t c_bucketCount = 3011;

    NameTable() : m_buckets(c_bucketCount) {}

    static uint32_t bucketOf(std::string_view name) { return hashName(name) % c_bucketCount; }

    T* find(std::string_view name) const
    {
        for (const Entry& entry : m_buckets[bucketOf(name)])
            if (equalsNoCase(entry.name, name))
                return entry.value;
        return nullptr;
    }

    // False, and nothing changes, when the name is entered already.
    bool insert(const std::string& name, T* value)
    {
        std::forward_list<Entry>& bucket = m_buckets[bucketOf(name)];
        for (const Entry& entry : bucket)
            if (equalsNoCase(entry.name, name))
                return false;
        bucket.push_front(Entry{name, value});
        return true;
    }

    // Erases the entry of the name, whichever value it holds.
    bool erase(std::string_view name)
    {
        std::forward_list<Entry>& bucket = m_buckets[bucketOf(name)];
        for (auto before = bucket.before_begin(), it = bucket.begin(); it != bucket.end(); before = it++) {
            if (equalsNoCase(it->name, name)) {
                bucket.erase_after(before);
                return true;
            }
        }
        return false;
    }

    void clear()
    {
        for (std::forward_list<Entry>& bucket : m_buckets)
            bucket.clear();
    }

private:
    struct Entry {
        std::string name;
        T* value;
    };

    std::vector<std::forward_list<Entry>> m_buckets;
};

} // namespace tovi::kov2::world
