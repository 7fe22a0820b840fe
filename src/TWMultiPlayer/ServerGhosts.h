/*
 * ServerGhosts: the game server's ghosting. Once per frame it gathers the
 * changed state of every networked object and ORs it into every
 * connection's ghosts; each connection's relevance pass keeps its scope to
 * what its player can see (and its living team mates); the network
 * manager's reports of objects that appear or go reach every connection:
 * the server hands the part out for the ghosting interface, whose
 * references and other ids are the server's. It reaches the connections
 * through its host.
 */
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Engine/Math/Vector.h"
#include "Engine/World/IGame.h"
#include "TWMultiPlayer/GhostManager.h"
#include "TWMultiPlayer/ServerPart.h"

namespace tovi::kov2::world {
class IObject;
class IPlayer;
}

namespace tovi::tw {

class ClientConnection;
class ServerHost;

class ServerGhosts final : public ServerPart<kov2::world::IServerGhosting> {
public:
    using IObject = kov2::world::IObject;
    using IPlayer = kov2::world::IPlayer;
    using Vec3 = kov2::Vec3;

    static constexpr float c_relevanceInterval = 0.1f;

    explicit ServerGhosts(ServerHost& host) : ServerPart(host) {}
    ServerGhosts(const ServerGhosts&) = delete;
    ServerGhosts& operator=(const ServerGhosts&) = delete;


    // Where a player looks from, how far it sees and how wide.
    struct GhostViewer {
        IPlayer* player = nullptr;
        Vec3 position;
        Vec3 direction;
        float limit = 0.0f;
        float threshold = 0.0f;
        // The roots of the player's vehicle and body, which are never relevant to him (see ownRootsOf).
        IObject* ownVehicle = nullptr;
        IObject* ownBody = nullptr;
    };
    // What an object's relevance takes from the object alone, the same for
    // every viewer: worked out once a frame for every candidate.
    struct RelevanceFacts {
        IObject* root = nullptr;
        Vec3 position;
        float speed = 0.0f;
        float bonus = 0.0f;
        float basePriority = 0.0f;
    };
    // The changed state of every networked object, once per frame, ORed into every connection's ghosts.
    void UpdateStateMasks();
    // Scope starts empty but for permanent ghosts; what the player sees (and its living team mates) is added again.
    void relevancePass(int32_t connectionId);
    // The connection's correction target, scope and send queue, before its packet is written.
    void updateGhosts(int32_t connectionId, ClientConnection& connection);
    // The player's view with the application's view distance plus the margin; false without one.
    static bool viewOf(IPlayer* player, float margin, GhostViewer& viewer);
    // 0 for the viewer's own objects and those beyond its limit; else grows with nearness, view, speed.
    static float relevanceOf(IObject* object, float basePriority, const GhostViewer& viewer);
    // The facts of relevanceOf; false when the object has no root (never relevant).
    static bool relevanceFactsOf(IObject* object, float basePriority, RelevanceFacts& facts);
    // relevanceOf of an object by its facts, for a viewer whose own roots are set.
    static float relevanceFrom(const RelevanceFacts& facts, const GhostViewer& viewer);
    // Sets the viewer's own roots from its player.
    static void ownRootsOf(GhostViewer& viewer);
    const std::vector<kov2::io::NetworkableDescriptor*>& getRelevanceCandidates() const { return m_relevanceCandidates; }

    // A new object: each connected connection whose player sees it ghosts it by its relevance.
    void onDescriptorAdded(kov2::io::NetworkableDescriptor* descriptor) override;
    // The object goes: every connection tells its client to drop it.
    void onDescriptorRemoved(kov2::io::NetworkableDescriptor* descriptor) override;
    // Every connected connection replicates it always.
    void onGlobalDescriptorAdded(kov2::io::NetworkableDescriptor* descriptor) override;

private:
    void addTeamMates(GhostManager& ghosts, IPlayer* player);

    std::vector<std::pair<kov2::io::NetworkableDescriptor*, StateMaskSet>> m_changedDescriptors;
    std::vector<kov2::io::NetworkableDescriptor*> m_relevanceCandidates;
    // The facts of each candidate (side by side with them; a candidate without a root has none).
    std::vector<RelevanceFacts> m_relevanceFacts;
};

} // namespace tovi::tw
