// The server's ghost steps: the changed state of every networked object,
// gathered once per frame and shared by all connections; the relevance pass
// that keeps each connection's scope to what its player can see; and the
// network manager's reports of objects that appear or go.
#include <algorithm>
#include <cmath>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/Profiler.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "Engine/Math/Mat4.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/Networkable.h"
#include "Engine/World/ObjectLookup.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/Game.h"
#include "TWGame/GameApplication.h"
#include "TWGame/TWPlayer.h"
#include "TWMultiPlayer/ClientConnection.h"
#include "TWMultiPlayer/GameEventManager.h"
#include "TWMultiPlayer/ServerConnections.h"
#include "TWMultiPlayer/ServerHost.h"
#include "TWMultiPlayer/GhostManager.h"
#include "TWMultiPlayer/ServerGhosts.h"

namespace tovi::tw {

using namespace kov2;
using world::IObject;
using world::rootOf;

namespace {

// Kits are masked even while removed from the world: a kit lying on the ground keeps its state.
constexpr float c_relevanceLimitMargin = 20.0f;
constexpr float c_createdLimitMargin = 50.0f;
constexpr float c_otherPlayerPriority = 0.03f;
constexpr float c_speedScale = 0.000625f;
constexpr float c_projectileBonus = 0.3f;

float basePriorityOf(const io::NetworkableDescriptor* descriptor)
{
    const world::Networkable* first = descriptor != nullptr ? descriptor->getFirstNetworkable() : nullptr;
    return first != nullptr ? first->getBasePriority() : 0.0f;
}

StateMaskSet changedStateOf(io::NetworkableDescriptor* descriptor)
{
    StateMaskSet set;
    set.count = uint32_t(std::min<size_t>(descriptor->groups.size(), StateMaskSet::c_maxWords));
    if (descriptor->groups.size() > StateMaskSet::c_maxWords)
        DebugMessage(DTError, "TWMultiPlayer\\ServerGhosts", __LINE__) << "To many statemasks";
    else
        io::networkManager->getStateMasks(descriptor, set.words.data());
    return set;
}

// The camera a player looks through: the one of his seat in the object he
// is in (his soldier's own on foot, the car's in a car, the free camera
// itself when dead); null when he is in nothing, or what he was in is gone.
world::ICamera* viewCameraOf(world::IPlayer* player)
{
    TWPlayer* game = TWPlayer::from(player);
    if (game == nullptr || game->getVehicle() == nullptr)
        return nullptr;
    return player->getCamera();
}

} // namespace

bool ServerGhosts::viewOf(IPlayer* player, float margin, GhostViewer& viewer)
{
    TWPlayer* game = TWPlayer::from(player);
    world::ICamera* camera = viewCameraOf(player);
    rend::IRenderView* view = game != nullptr ? game->getRenderView() : nullptr;
    // The server draws no player's view, so a camera's repeat of the last
    // matrix drawn through it (its stored offset from the camera part, which
    // starts as the identity) is no one's: the camera part's own place and
    // heading are where the player looks.
    auto* eye = camera != nullptr ? static_cast<IObject*>(camera->queryInterface(IObject::c_iid)) : nullptr;
    // No view: the player sees nothing, so nothing is relevant to it.
    if (eye == nullptr || view == nullptr)
        return false;
    const Mat4& matrix = eye->getAbsoluteMatrix();
    IGameApplication* app = getGameApplication();
    viewer.player = player;
    viewer.position = matrix.getTranslation();
    viewer.direction = matrix.getRow(2);
    viewer.direction.normalize();
    viewer.limit = (app != nullptr ? app->getViewDistance() : 500.0f) + margin;
    viewer.threshold = view->getAspect() != 0.0f ? view->getFov() * 0.5f / view->getAspect() : 0.0f;
    return true;
}

void ServerGhosts::ownRootsOf(GhostViewer& viewer)
{
    TWPlayer* own = TWPlayer::from(viewer.player);
    viewer.ownVehicle = own != nullptr ? rootOf(own->getVehicle()) : nullptr;
    viewer.ownBody = own != nullptr ? rootOf(own->getBodyObject()) : nullptr;
}

bool ServerGhosts::relevanceFactsOf(IObject* object, float basePriority, RelevanceFacts& facts)
{
    facts.root = rootOf(object);
    if (facts.root == nullptr)
        return false;
    facts.position = facts.root->getAbsolutePosition();
    world::IPhysicsNode* node = world::physicsNodeOf(object);
    facts.speed = node != nullptr ? std::min(node->getVelocity().lengthSquared() * c_speedScale, 1.0f) : 0.0f;
    facts.bonus = world::hasTemplateClass(object, world::c_templateClassProjectile) ? c_projectileBonus : 0.0f;
    facts.basePriority = basePriority;
    return true;
}

float ServerGhosts::relevanceFrom(const RelevanceFacts& facts, const GhostViewer& viewer)
{
    if (facts.root == nullptr)
        return 0.0f;
    if (viewer.player != nullptr && (facts.root == viewer.ownVehicle || facts.root == viewer.ownBody))
        return 0.0f;
    const Vec3 offset = facts.position - viewer.position;
    const float squared = offset.lengthSquared();
    if (squared > viewer.limit * viewer.limit)
        return 0.0f;
    float distance = std::sqrt(squared);
    if (distance < 1.1920929e-7f)
        distance = 0.001f;
    const Vec3 toObject = offset * (1.0f / distance);
    const float inView = dot(toObject, viewer.direction) >= viewer.threshold ? 1.0f : 0.0f;
    const float nearness = 1.0f - distance / viewer.limit;
    return (nearness + inView + facts.speed + facts.bonus) * facts.basePriority;
}

float ServerGhosts::relevanceOf(IObject* object, float basePriority, const GhostViewer& viewer)
{
    RelevanceFacts facts;
    if (!relevanceFactsOf(object, basePriority, facts))
        return 0.0f;
    GhostViewer own = viewer;
    ownRootsOf(own);
    return relevanceFrom(facts, own);
}

void ServerGhosts::UpdateStateMasks()
{
    if (m_host.connections().getConnections().empty() || io::networkManager == nullptr)
        return;
    KOV2_PROFILE_SCOPE("UpdateStateMasks");
    m_changedDescriptors.clear();
    m_relevanceCandidates.clear();
    m_relevanceFacts.clear();
    {
        KOV2_PROFILE_SCOPE("UpdateStateMasksDescriptors");
        const io::NetworkObjectMap& objects = io::networkManager->getObjects();
        for (const auto& [id, descriptor] : io::networkManager->getDescriptors()) {
            auto owner = objects.find(id);
            IObject* object = owner != objects.end() ? owner->second : nullptr;
            // A removed object's state stands still until it returns.
            if (object != nullptr && !world::hasTemplateClass(object, world::c_templateClassKit) &&
                (object->getFlags() & world::OFRemoved) != 0)
                continue;
            StateMaskSet changed = changedStateOf(descriptor);
            if (changed.any())
                m_changedDescriptors.emplace_back(descriptor, changed);
            if (object != nullptr && basePriorityOf(descriptor) > 0.0f) {
                m_relevanceCandidates.push_back(descriptor);
                RelevanceFacts& facts = m_relevanceFacts.emplace_back();
                if (!relevanceFactsOf(descriptor->getOwner(), basePriorityOf(descriptor), facts))
                    facts.root = nullptr;
            }
        }
    }
    KOV2_PROFILE_SCOPE("UpdateStateMasksGhostManagers");
    for (auto& [id, connection] : m_host.connections().getConnections())
        if (GhostManager* ghosts = m_host.connections().getGhostManager(id))
            ghosts->addStateMasks(m_changedDescriptors);
}

void ServerGhosts::relevancePass(int32_t connectionId)
{
    KOV2_PROFILE_SCOPE("GetRelevantObjects");
    GhostManager* ghosts = m_host.connections().getGhostManager(connectionId);
    if (ghosts == nullptr)
        return;
    ghosts->beginScopePass();
    IPlayer* player = m_host.connections().playerOf(connectionId);
    GhostViewer viewer;
    if (player == nullptr || !viewOf(player, c_relevanceLimitMargin, viewer))
        return;
    ownRootsOf(viewer);
    // Between the state mask pass and this one no object moves: the
    // candidates' facts of this frame hold.
    for (size_t i = 0; i < m_relevanceCandidates.size(); ++i) {
        const float priority = relevanceFrom(m_relevanceFacts[i], viewer);
        if (priority > 0.0f)
            ghosts->addGhost(m_relevanceCandidates[i], priority, false);
    }
    addTeamMates(*ghosts, player);
}

void ServerGhosts::addTeamMates(GhostManager& ghosts, IPlayer* player)
{
    KOV2_PROFILE_SCOPE("GetRelevant_OTHERS");
    TWPlayer* own = TWPlayer::from(player);
    if (world::playerManager == nullptr || own == nullptr)
        return;
    for (IPlayer* other : world::playerManager->getPlayers()) {
        TWPlayer* mate = TWPlayer::from(other);
        if (mate == nullptr || other == player || !mate->isAlive() || mate->getTeam() != own->getTeam())
            continue;
        world::Networkable* networkable =
            mate->getBodyObject() != nullptr ? world::networkableOf(mate->getBodyObject()) : nullptr;
        io::NetworkableDescriptor* descriptor =
            networkable != nullptr ? io::networkManager->getDescriptor(networkable->getNetworkId()) : nullptr;
        if (descriptor != nullptr && networkable->getBasePriority() > 0.0f)
            ghosts.addGhost(descriptor, c_otherPlayerPriority, true);
    }
}

void ServerGhosts::updateGhosts(int32_t connectionId, ClientConnection& connection)
{
    KOV2_PROFILE_SCOPE("UpdateGhostManager");
    GhostManager* ghosts = m_host.connections().getGhostManager(connectionId);
    if (ghosts == nullptr || !connection.isReady() || !connection.isGhostingEnabled())
        return;
    if (m_host.getServerFrame() > 0)
        if (TWPlayer* player = TWPlayer::from(connection.getPlayer()))
            ghosts->setControlObject(player, uint32_t(m_host.getServerFrame()));
    if (connection.getRelevanceTimer() <= 0.0f) {
        relevancePass(connectionId);
        connection.setRelevanceTimer(c_relevanceInterval);
    }
    KOV2_PROFILE_SCOPE("GMUpdate");
    ghosts->update(m_host.game().clock().ticks());
}

// ---- what the network manager reports ----

void ServerGhosts::onDescriptorAdded(io::NetworkableDescriptor* descriptor)
{
    if (descriptor == nullptr)
        return;
    for (auto& [id, connection] : m_host.connections().getConnections()) {
        GhostManager* ghosts = m_host.connections().getGhostManager(id);
        IPlayer* player = connection->getPlayer();
        GhostViewer viewer;
        if (ghosts == nullptr || !connection->isConnected() || player == nullptr ||
            !viewOf(player, c_createdLimitMargin, viewer))
            continue;
        const float priority = relevanceOf(descriptor->getOwner(), basePriorityOf(descriptor), viewer);
        if (priority > 0.0f)
            ghosts->addGhost(descriptor, priority, false);
    }
}

void ServerGhosts::onDescriptorRemoved(io::NetworkableDescriptor* descriptor)
{
    if (descriptor == nullptr)
        return;
    // The descriptor is freed after this: this frame's lists drop it.
    for (size_t i = m_relevanceCandidates.size(); i-- > 0;)
        if (m_relevanceCandidates[i] == descriptor) {
            m_relevanceCandidates.erase(m_relevanceCandidates.begin() + long(i));
            m_relevanceFacts.erase(m_relevanceFacts.begin() + long(i));
        }
    std::erase_if(m_changedDescriptors, [descriptor](const auto& entry) { return entry.first == descriptor; });
    // An object freed by any other way than destroyObject (a console line,
    // an effect's end, a level change): the clients are told here, as
    // destroyObject tells them, once for the hierarchy's root.
    const bool tellClients = descriptor->removedByDeath && descriptor->isRoot;
    for (auto& [id, connection] : m_host.connections().getConnections()) {
        if (GhostManager* ghosts = m_host.connections().getGhostManager(id)) {
            if (descriptor->removedByDeath)
                ghosts->removeFromForcedScope(descriptor->id);
            ghosts->markDeleted(descriptor->id);
        }
        if (tellClients && connection->isConnected())
            connection->getGameEventManager()->sendDestroyObject(descriptor->id);
    }
}

void ServerGhosts::onGlobalDescriptorAdded(io::NetworkableDescriptor* descriptor)
{
    if (descriptor == nullptr)
        return;
    for (auto& [id, connection] : m_host.connections().getConnections())
        if (GhostManager* ghosts = m_host.connections().getGhostManager(id); ghosts != nullptr && connection->isConnected())
            ghosts->addGhost(descriptor, -1.0f, false);
}

} // namespace tovi::tw
