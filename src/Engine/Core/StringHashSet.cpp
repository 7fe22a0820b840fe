/*
 * Keeps each entry as a heap node in the singly linked chain of its bucket; the set owns the nodes
 * and frees them in remove and clear. The bucket count never changes, so nodes never move and a
 * pointer from find stays good until its key is removed or the set is cleared.
 */
#include "Engine/Core/StringHashSet.h"

namespace tovi::kov2 {

// A count of 0 becomes 1, since bucketOf takes the remainder by the number of buckets.
StringHashSet::StringHashSet(size_t bucketCount) : m_buckets(bucketCount == 0 ? 1 : bucketCount, nullptr) {}

StringHashSet::~StringHashSet() { clear(); }

size_t StringHashSet::bucketOf(const std::string& key) const
{
    // FNV-1a over the whole key.
    uint32_t h = 2166136261u;
    for (unsigned char c : key) {
        h ^= c;
        h *= 16777619u;
    }
    return h % m_buckets.size();
}

// A key already present keeps its old value; the new one is ignored.
bool StringHashSet::insert(const std::string& key, const std::string& value)
{
    Entry*& head = m_buckets[bucketOf(key)];
    for (Entry* e = head; e != nullptr; e = e->next)
        if (e->key == key)
            return false;
    head = new Entry{key, value, head};
    ++m_size;
    return true;
}

bool StringHashSet::remove(const std::string& key)
{
    // Points at the link itself, so the head and a later entry are unlinked the same way.
    Entry** link = &m_buckets[bucketOf(key)];
    while (*link != nullptr) {
        if ((*link)->key == key) {
            Entry* dead = *link;
            *link = dead->next;
            delete dead;
            --m_size;
            return true;
        }
        link = &(*link)->next;
    }
    return false;
}

const std::string* StringHashSet::find(const std::string& key) const
{
    for (const Entry* e = m_buckets[bucketOf(key)]; e != nullptr; e = e->next)
        if (e->key == key)
            return &e->value;
    return nullptr;
}

bool StringHashSet::contains(const std::string& key) const { return find(key) != nullptr; }

void StringHashSet::clear()
{
    for (Entry*& head : m_buckets) {
        while (head != nullptr) {
            Entry* next = head->next;
            delete head;
            head = next;
        }
    }
    m_size = 0;
}

} // namespace tovi::kov2
