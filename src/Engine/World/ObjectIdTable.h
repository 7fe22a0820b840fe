/*
 * The registered objects indexed by id, for look-ups in constant time. Ids
 * count up from 1 within a world generation, so the table is a directory
 * of fixed pages of slots; a page goes once its last object leaves, so a
 * long round's spent ids cost only their directory entries.
 *
 *     table.insert(object);                 // at registration
 *     IObject* same = table.find(object->getId());
 *     table.erase(object);                  // only clears the object's own slot
 */
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Engine/World/IObject.h"

namespace tovi::kov2::world {

class ObjectIdTable {
public:
    // The object registered under the id, or null.
    IObject* find(uint32_t id) const
    {
        const size_t page = id >> c_pageBits;
        if (page >= m_pages.size() || m_pages[page] == nullptr)
            return nullptr;
        return m_pages[page]->slots[id & c_pageMask];
    }

    // Takes the id's slot, as a map's assignment would.
    void insert(IObject* object)
    {
        const uint32_t id = object->getId();
        const size_t page = id >> c_pageBits;
        if (page >= m_pages.size())
            m_pages.resize(page + 1);
        if (m_pages[page] == nullptr)
            m_pages[page] = std::make_unique<Page>();
        IObject*& slot = m_pages[page]->slots[id & c_pageMask];
        m_pages[page]->used += slot == nullptr ? 1 : 0;
        slot = object;
    }

    // Empties the id's slot when it holds this object (a successor under
    // the same id after clearWorld keeps its slot).
    void erase(IObject* object)
    {
        const uint32_t id = object->getId();
        const size_t page = id >> c_pageBits;
        if (page >= m_pages.size() || m_pages[page] == nullptr)
            return;
        IObject*& slot = m_pages[page]->slots[id & c_pageMask];
        if (slot != object)
            return;
        slot = nullptr;
        if (--m_pages[page]->used == 0)
            m_pages[page].reset();
    }

    // Pages in use, for tests.
    size_t pageCount() const
    {
        size_t count = 0;
        for (const auto& page : m_pages)
            count += page != nullptr ? 1 : 0;
        return count;
    }

    static constexpr uint32_t c_pageBits = 10;

private:
    static constexpr uint32_t c_pageMask = (1u << c_pageBits) - 1;

    struct Page {
        IObject* slots[1u << c_pageBits] = {};
        uint32_t used = 0;
    };

    std::vector<std::unique_ptr<Page>> m_pages;
};

} // namespace tovi::kov2::world
