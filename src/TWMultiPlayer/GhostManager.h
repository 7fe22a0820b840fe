/*
 * The ghost manager of a server connection (stream manager id 2), as a
 * stand-in until ghosts are replicated: it records what the server asks of
 * it (descriptors to ghost with their priorities, objects deleted, objects
 * forced into the connection's scope) and writes nothing, so no ghost part
 * ever leaves. Like every part nobody reads, a received ghost part fails.
 *
 *     connection.getGhostManager()->addGhost(descriptor, -1.0f, false);   // always replicated
 *     manager->forceInScope(networkId);                                   // the client knows it
 */
#pragma once

#include <cstdint>
#include <map>
#include <set>

#include "TWMultiPlayer/NullStreamManager.h"

namespace tovi::kov2::io {
class NetworkableDescriptor;
}

namespace tovi::tw {

class GhostManager : public NullStreamManager {
public:
    // A priority for the descriptor; with keepHigher a higher one already given stays.
    void addGhost(kov2::io::NetworkableDescriptor* descriptor, float priority, bool keepHigher);
    void markDeleted(uint16_t networkId);
    void forceInScope(uint16_t networkId);
    void removeFromForcedScope(uint16_t networkId);
    // The relevance pass starts afresh.
    void beginScopePass() { ++m_scopePasses; }

    // What was asked, by network id.
    const std::map<uint16_t, float>& getGhosts() const { return m_ghosts; }
    const std::set<uint16_t>& getDeleted() const { return m_deleted; }
    const std::set<uint16_t>& getForcedScope() const { return m_forcedScope; }
    int32_t getScopePasses() const { return m_scopePasses; }

private:
    std::map<uint16_t, float> m_ghosts;
    std::set<uint16_t> m_deleted;
    std::set<uint16_t> m_forcedScope;
    int32_t m_scopePasses = 0;
};

} // namespace tovi::tw
