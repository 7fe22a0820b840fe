/*
 * Chained hash set of strings with a fixed bucket count. Keys compare exactly
 * (case-sensitive); a new key goes to the head of its bucket. Each entry may
 * carry a second string as its value.
 */
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tovi::kov2 {

class StringHashSet {
public:
    explicit StringHashSet(size_t bucketCount = 3011);
    ~StringHashSet();
    StringHashSet(const StringHashSet&) = delete;
    StringHashSet& operator=(const StringHashSet&) = delete;

    // False when the key is already present.
    bool insert(const std::string& key, const std::string& value = std::string());
    bool remove(const std::string& key);
    bool contains(const std::string& key) const;
    // The value stored with the key, or null when absent.
    const std::string* find(const std::string& key) const;
    void clear();
    size_t size() const { return m_size; }

    // Visits every entry (bucket order, then chain order).
    template <class F>
    void forEach(F&& f) const
    {
        for (const Entry* head : m_buckets)
            for (const Entry* e = head; e != nullptr; e = e->next)
                f(e->key, e->value);
    }

private:
    struct Entry {
        std::string key;
        std::string value;
        Entry* next;
    };
    size_t bucketOf(const std::string& key) const;

    std::vector<Entry*> m_buckets;
    size_t m_size = 0;
};

} // namespace tovi::kov2
