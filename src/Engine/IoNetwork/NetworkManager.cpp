/*
 * Gives networked objects 16-bit ids and bundles the networkables of an object hierarchy into
 * descriptors, whose state goes to and from bit streams and baseline records. Registration walks
 * the hierarchy, groups members with equal network state (remembered per root template), allocates
 * an id, enters the descriptor in the maps and tells the game server last. Removal ends in
 * eraseAndFree, whether it was asked for by id or set off by the death of a member object. The
 * manager owns the registered descriptors, and the maps by id and by object have to change
 * together.
 */
#include "Engine/IoNetwork/NetworkManager.h"

#include <algorithm>
#include <new>
#include <string>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/BitStream.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/TemplateClassIds.h"
#include "Engine/World/WorldManagers.h"
#include "Engine/WorldObjTemplBase/RotationalBundle.h"

namespace tovi::kov2::io {

NetworkManager* networkManager = nullptr;

namespace {

const char* const c_networkManagerSource = "Engine\\IoNetwork\\NetworkManager";

// Where regressCurrentId stops: one below the first automatic id.
constexpr int32_t c_lowestRegressedId = 512;

using world::IObject;
using world::Networkable;

// Looks up with find rather than operator[], so asking for an unknown id gives null and leaves no
// empty entry behind.
template <class Map>
typename Map::mapped_type entryOf(const Map& map, uint16_t id)
{
    auto it = map.find(id);
    return it != map.end() ? it->second : nullptr;
}

const std::string& templateName(IObject* object)
{
    // The result is a reference, so the case without an object or template needs a string that
    // outlives the call.
    static const std::string none;
    return object != nullptr && object->getTemplate() != nullptr ? object->getTemplate()->getName() : none;
}

bool isPlayerControlObject(IObject* object)
{
    return object->queryInterface(world::c_iidPlayerControlObject) != nullptr;
}

// The object's children, first child first.
void childrenOf(IObject* object, std::vector<IObject*>& children)
{
    children.clear();
    for (IObject* child = object->getFirstChild(); child != nullptr; child = child->getNextSibling())
        children.push_back(child);
}

// Depth first, pre-order: the object, then each child's subtree in child
// order. descend decides whether the walk enters a child (never the start).
template <class Visit, class Descend>
void walkHierarchy(IObject* start, Visit visit, Descend descend)
{
    std::vector<IObject*> pending{start};
    // Shared by all turns of the loop to save allocations; childrenOf clears it before filling it.
    std::vector<IObject*> children;
    while (!pending.empty()) {
        IObject* object = pending.back();
        pending.pop_back();
        // The start is visited without asking descend. collectHierarchy depends on this: its start
        // may itself be a player control object, which its descend refuses.
        visit(object);
        childrenOf(object, children);
        // The stack hands out the last entry first, so children go on in reverse. For R with
        // children A and B, where A has a child A1, the visits run R, A, A1, B.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            if (descend(*it))
                pending.push_back(*it);
    }
}

// Exact comparison without a tolerance: members with even slightly different limits must not share
// one state on the wire.
bool sameVector(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The rotational properties a rotational bundle's networkable replicates;
// the pivot and the continuous rotation are not among them.
bool sameRotation(const world::RotationalBundleTemplate& a, const world::RotationalBundleTemplate& b)
{
    return a.m_automaticReset == b.m_automaticReset && a.m_inputToYaw == b.m_inputToYaw &&
           a.m_inputToPitch == b.m_inputToPitch && a.m_inputToRoll == b.m_inputToRoll &&
           sameVector(a.m_minRotation, b.m_minRotation) && sameVector(a.m_maxRotation, b.m_maxRotation) &&
           sameVector(a.m_maxSpeed, b.m_maxSpeed) && sameVector(a.m_acceleration, b.m_acceleration);
}

// Gives null when there is no template, when it has no rotational bundle implementation, or when
// that implementation is of another type; isSameNetworkState takes null as "not comparable".
const world::RotationalBundleTemplate* rotationalTemplateOf(world::IObjectTemplate* objectTemplate)
{
    if (objectTemplate == nullptr)
        return nullptr;
    using world::RotationalBundleTemplate;
    world::IObjectTemplate* implementation = objectTemplate->queryImplementation(RotationalBundleTemplate::c_classId);
    return dynamic_cast<const RotationalBundleTemplate*>(implementation);
}

} // namespace

// The front of the first group stands for the whole descriptor: it carries the network id,
// supplies the owner and the priority, and identifies the descriptor on removal. Null when the
// first group is missing or empty.
Networkable* NetworkableDescriptor::getFirstNetworkable() const
{
    return groups.empty() || groups.front().empty() ? nullptr : groups.front().front();
}

IObject* NetworkableDescriptor::getOwner() const
{
    Networkable* first = getFirstNetworkable();
    return first != nullptr ? first->getObject() : nullptr;
}

// There may be no object manager yet; reset and registerDescriptor try again later.
NetworkManager::NetworkManager() { listenForDeaths(); }

NetworkManager::~NetworkManager()
{
    freeAll();
    // Managers that went away earlier have been taken off the list by onObjectManagerGone, so the
    // ones left can still be called.
    for (world::IObjectManager* source : m_deathSources)
        source->removeDeathListener(this);
}

// Can be called at any time: it does nothing without an object manager or when the current one is
// already listened to. Earlier managers stay on the list, because objects registered under them
// may still die.
void NetworkManager::listenForDeaths()
{
    world::IObjectManager* current = world::objectManager;
    if (current == nullptr || std::find(m_deathSources.begin(), m_deathSources.end(), current) != m_deathSources.end())
        return;
    current->addDeathListener(this);
    m_deathSources.push_back(current);
}

void NetworkManager::onObjectManagerGone(world::IObjectManager* manager) { std::erase(m_deathSources, manager); }

// Drops the descriptors that have the dying object as a member, not just those it owns, since a
// group would otherwise keep a pointer to a freed networkable.
void NetworkManager::onObjectUnregistered(IObject* object, uint32_t)
{
    auto [first, last] = m_idsByObject.equal_range(object);
    if (first == last)
        return;
    // The ids are copied first because eraseAndFree removes entries from m_idsByObject, which
    // would invalidate the range being walked.
    std::vector<uint16_t> ids;
    for (auto it = first; it != last; ++it)
        ids.push_back(it->second);
    // One at a time, by id: the server told of one removal may remove others.
    for (uint16_t id : ids) {
        // Looked up again for each id, as the removal before may already have taken this
        // descriptor with it.
        NetworkableDescriptor* descriptor = entryOf(m_descriptors, id);
        if (descriptor == nullptr)
            continue;
        DebugMessage(DTDebug, c_networkManagerSource, __LINE__) << formatString("removing descriptor %d of a freed object", id);
        // Has to be set before eraseAndFree, which shows the descriptor to the server and then
        // deletes it.
        descriptor->removedByDeath = true;
        eraseAndFree(descriptor);
    }
}

// Links the descriptor's id and its member objects in both directions. The descriptor must have
// its id by now. An object with several networkables in the descriptor is entered once, so
// unindexMembers has exactly one pair per object to remove.
void NetworkManager::indexMembers(const NetworkableDescriptor& descriptor)
{
    std::vector<const IObject*>& objects = m_objectsById[descriptor.id];
    for (const NetworkableGroup& group : descriptor.groups)
        for (const Networkable* member : group) {
            const IObject* object = member != nullptr ? member->getObject() : nullptr;
            if (object == nullptr || std::find(objects.begin(), objects.end(), object) != objects.end())
                continue;
            objects.push_back(object);
            m_idsByObject.emplace(object, descriptor.id);
        }
    // The lookup above created the entry; for members without objects it would stay behind empty.
    if (objects.empty())
        m_objectsById.erase(descriptor.id);
}

// Works from the recorded object pointers and compares them as keys without following them, so it
// can run while a member object is being destroyed.
void NetworkManager::unindexMembers(uint16_t id)
{
    auto listed = m_objectsById.find(id);
    if (listed == m_objectsById.end())
        return;
    for (const IObject* object : listed->second) {
        auto [first, last] = m_idsByObject.equal_range(object);
        for (auto it = first; it != last; ++it)
            if (it->second == id) {
                m_idsByObject.erase(it);
                // The erase invalidated the iterator, and indexMembers entered the pair once, so
                // there is nothing more to look for under this object.
                break;
            }
    }
    m_objectsById.erase(listed);
}

// Returns to the state before the first registration: no descriptors, the id counter at its start
// and no remembered templates. The networkables keep their old ids, which removeDescriptorOf
// allows for.
void NetworkManager::reset()
{
    freeAll();
    // A level load may come with a new object manager.
    listenForDeaths();
    m_currentId = c_firstAutomaticId;
    m_preCacheTemplates.clear();
    // A registration under way reads its analysis: they go when it is over.
    if (m_registering > 0)
        m_analysesStale = true;
    else
        m_hierarchyAnalyses.clear();
}

void NetworkManager::freeAll()
{
    // The descriptors go without a word to the server: nothing is replicated across a reset.
    NetworkDescriptorMap dropped;
    // The map is emptied before the deletes, so none of the manager's maps points to a freed
    // descriptor at any moment.
    dropped.swap(m_descriptors);
    m_objects.clear();
    m_idsByObject.clear();
    m_objectsById.clear();
    m_globalDescriptors.clear();
    m_prioritizedDescriptors.clear();
    for (auto& [id, descriptor] : dropped)
        delete descriptor;
}

// Relies on the map being sorted by id, which puts the highest key last; -1 means there are no
// descriptors.
int32_t NetworkManager::highestId() const
{
    return m_descriptors.empty() ? -1 : int32_t(m_descriptors.rbegin()->first);
}

int32_t NetworkManager::regressCurrentId()
{
    int32_t highest = highestId();
    // With a highest id of 700 the counter becomes 701; with 20, or with no descriptors, it
    // becomes 512. A highest id of 65535 wraps the counter to 0, which nextAutomaticId lifts to
    // 512 again.
    m_currentId = uint16_t(std::max(highest + 1, c_lowestRegressedId));
    DebugMessage(DTWarning, c_networkManagerSource, __LINE__) << "Regressed NetworkManager currentId " << m_currentId;
    return highest;
}

uint16_t NetworkManager::nextAutomaticId()
{
    // From the counter on, wrapping past 65535 to the lowest automatic id:
    // the ids below it are the players', and a live id is never handed out twice.
    auto following = [](uint16_t id) { return id == 0xFFFF ? uint16_t(c_lowestRegressedId) : uint16_t(id + 1); };
    uint16_t id = m_currentId < c_lowestRegressedId ? uint16_t(c_lowestRegressedId) : m_currentId;
    // Tries each of the 65024 ids from 512 to 65535 at most once. With the counter at 65535 and
    // that id free, 65535 is returned and the counter moves on to 512. When all are taken the
    // result is 0, the value for "no id".
    for (int32_t tried = 0; tried < 0x10000 - c_lowestRegressedId; ++tried, id = following(id)) {
        if (m_descriptors.count(id) == 0) {
            m_currentId = following(id);
            return id;
        }
    }
    return 0;
}

// Gives an automatic id for 0, otherwise the requested id if it is free. A result of 0 means
// failure, and registerDescriptor turns it down.
uint16_t NetworkManager::allocateId(uint16_t requested)
{
    if (requested == 0)
        return nextAutomaticId();
    if (m_descriptors.count(requested) != 0) {
        DebugMessage(DTError, c_networkManagerSource, __LINE__) << formatString("Duplicate descriptor detected error %d", requested);
        return 0;
    }
    // Moves the counter past an id chosen by the caller: with the counter at 520, a request for
    // 600 sets it to 601, while a request for 7 leaves it alone. Requesting 65535 wraps it to 0,
    // which nextAutomaticId corrects.
    if (requested >= m_currentId)
        m_currentId = uint16_t(requested + 1);
    return requested;
}

uint16_t NetworkManager::addPlayer(world::IPlayer* player)
{
    if (player == nullptr)
        return 0;
    auto* networkable = static_cast<Networkable*>(player->queryInterface(world::c_iidNetworkable));
    if (networkable == nullptr)
        return 0;
    // Players take the odd ids; a player id without an odd 16-bit id of its own is refused.
    const int64_t id = 2 * int64_t(player->getId()) + 1;
    // Player 0 gets id 1 and player 255 gets 511, the last odd id below the automatic range.
    // Player -1 would get -1 and is refused. The 64-bit arithmetic keeps a large player id from
    // overflowing before this check.
    if (id < 1 || id > 0xFFFF) {
        DebugMessage(DTError, c_networkManagerSource, __LINE__) << "Player id " << player->getId() << " has no network id";
        return 0;
    }
    return addNetworkable(networkable, uint16_t(id));
}

uint16_t NetworkManager::addObject(IObject* object, uint16_t requestedId)
{
    if (object == nullptr)
        return 0;
    // The template is noted before the registration is tried, so it stays in the set even if no
    // descriptor comes of it.
    if (object->getTemplate() != nullptr)
        m_preCacheTemplates.insert(object->getTemplate()->getId());
    return analyseHierarchy(object, requestedId);
}

uint16_t NetworkManager::addObject(IObject* object) { return addObject(object, 0); }

uint16_t NetworkManager::addNetworkable(Networkable* networkable, uint16_t requestedId)
{
    if (networkable == nullptr)
        return 0;
    // A networkable that belongs to an object is registered through that object's whole hierarchy.
    // What follows handles those without an owner, which get a descriptor with a single group of
    // one.
    if (IObject* owner = networkable->getObject())
        return addObject(owner, requestedId);
    auto* descriptor = new (std::nothrow) NetworkableDescriptor();
    if (descriptor == nullptr) {
        DebugMessage(DTError, c_networkManagerSource, __LINE__) << "Failed to allocate memory for networkable descriptor";
        return 0;
    }
    descriptor->groups.push_back({networkable});
    uint16_t id = allocateId(requestedId);
    if (id == 0)
        DebugMessage(DTError, c_networkManagerSource, __LINE__) << "Failed to assign networkID";
    // Called even with id 0, because registerDescriptor then frees the descriptor. After this line
    // the descriptor must not be used here.
    return registerDescriptor(descriptor, id, true) ? id : 0;
}

uint16_t NetworkManager::addNetworkable(Networkable* networkable) { return addNetworkable(networkable, 0); }

// Includes the object itself and goes below the control objects it finds, so nested ones are
// listed too. An empty list is a normal answer: the callers then take the object itself instead.
void NetworkManager::collectPlayerControlObjects(IObject* object, std::vector<IObject*>& list)
{
    walkHierarchy(
        object,
        [&](IObject* o) {
            if (isPlayerControlObject(o))
                list.push_back(o);
        },
        [](IObject*) { return true; });
}

// The order of this list matters: the analyses store positions in it, and analyseHierarchy applies
// them to a list built again by this method for another object of the same template. The walk must
// therefore stay the same in both places.
void NetworkManager::collectHierarchy(IObject* object, HierarchyList& list)
{
    // A player control object below is the root of a descriptor of its own.
    walkHierarchy(
        object,
        [&](IObject* o) {
            if (world::networkableOf(o) != nullptr)
                list.push_back({world::templateClassOf(o), o});
        },
        [](IObject* child) { return !isPlayerControlObject(child); });
}

// Decides whether two members can share one state. The same template, or none on both sides, is
// enough. Different templates match just when both have the same class id and rotational bundles
// with equal replicated properties.
bool NetworkManager::isSameNetworkState(const HierarchyEntry& a, const HierarchyEntry& b)
{
    world::IObjectTemplate* first = a.object->getTemplate();
    world::IObjectTemplate* second = b.object->getTemplate();
    if (first == second)
        return true;
    if (a.classId != b.classId)
        return false;
    const world::RotationalBundleTemplate* rotational = rotationalTemplateOf(first);
    const world::RotationalBundleTemplate* other = rotationalTemplateOf(second);
    return rotational != nullptr && other != nullptr && sameRotation(*rotational, *other);
}

// Sorts the members into groups with equal state and returns positions in members, not pointers,
// so that the result fits other objects of the template. For templates T1, T2, T1 with no unique
// member the groups are {0, 2} and {1}.
std::vector<std::vector<int32_t>> NetworkManager::formGroups(IObject* root, const HierarchyList& members)
{
    std::vector<std::vector<int32_t>> groups;
    // A unique member's group takes nobody else.
    std::vector<bool> closed;
    // Closed runs parallel to groups, one flag for each group. A unique member skips the search
    // and opens a group marked closed; later members with the same template pass that group by.
    for (size_t i = 0; i < members.size(); ++i) {
        IObject* object = members[i].object;
        const bool hasParent = object->getParent() != nullptr;
        world::INetworkableInfo* info = world::networkableOf(object)->getInfo();
        // A projectile travels on its own; a forced id makes a descriptor of its own.
        if (members[i].classId == world::c_templateClassProjectile && hasParent)
            continue;
        // The root is exempt: it is what the descriptor is being made for, even if it hangs below
        // a parent.
        if (info != nullptr && info->getForceNetworkableId() && hasParent && object != root)
            continue;
        const bool unique = info != nullptr && info->getIsUnique();
        size_t group = groups.size();
        if (!unique)
            for (size_t g = 0; g < groups.size(); ++g)
                if (!closed[g] && isSameNetworkState(members[i], members[size_t(groups[g].front())])) {
                    group = g;
                    break;
                }
        if (group == groups.size()) {
            groups.emplace_back();
            closed.push_back(unique);
        }
        groups[group].push_back(int32_t(i));
    }
    return groups;
}

// Gives one entry per control object, in the order of controlObjects, which analyseHierarchy uses
// as the index.
HierarchyAnalysis NetworkManager::analyse(IObject* root, const std::vector<IObject*>& controlObjects)
{
    HierarchyAnalysis analysis;
    for (IObject* object : controlObjects) {
        if (world::networkableOf(object) == nullptr) {
            DebugMessage(DTDebug, c_networkManagerSource, __LINE__)
                << "PCO of template " << templateName(object) << " is not networkable.";
            // The empty entry keeps the later ones at their index. With control objects A, B, C
            // and B not networkable, C's groups must still be found at position 2.
            analysis.emplace_back();
            continue;
        }
        HierarchyList members;
        collectHierarchy(object, members);
        analysis.push_back(formGroups(root, members));
    }
    return analysis;
}

// Counts a registration out. Registrations can be nested through the server's callbacks, so a
// clearing put off by reset waits until the outermost one ends.
NetworkManager::RegistrationScope::~RegistrationScope()
{
    if (--m_manager.m_registering == 0 && m_manager.m_analysesStale) {
        m_manager.m_analysesStale = false;
        m_manager.m_hierarchyAnalyses.clear();
    }
}

// Makes a descriptor for each player control object in the hierarchy, or for the root if there are
// none. The return value is the id of the descriptor that starts with the root's own networkable;
// it stays 0 when there is no such descriptor, even if others were registered.
uint16_t NetworkManager::analyseHierarchy(IObject* root, uint16_t requestedId)
{
    if (root == nullptr)
        return 0;
    Networkable* rootNetworkable = world::networkableOf(root);
    if (rootNetworkable == nullptr) {
        DebugMessage(DTDebug, c_networkManagerSource, __LINE__) << "Analyse failed! Objecthierarchy is not networkable";
        return 0;
    }
    // Every list lives in this call: a server told of a descriptor may register more.
    std::vector<IObject*> controlObjects;
    collectPlayerControlObjects(root, controlObjects);
    if (controlObjects.empty())
        controlObjects.push_back(root);

    HierarchyAnalysis uncached;
    const HierarchyAnalysis* analysis = &uncached;
    RegistrationScope registering(*this);
    // The first object of a template pays for the analysis and later ones reuse it. Without a
    // template there is no key to store it under, so it is worked out for this call alone.
    if (world::IObjectTemplate* rootTemplate = root->getTemplate()) {
        auto it = m_hierarchyAnalyses.find(rootTemplate->getId());
        if (it == m_hierarchyAnalyses.end())
            it = m_hierarchyAnalyses.emplace(rootTemplate->getId(), analyse(root, controlObjects)).first;
        // Analyses are only erased when no registration runs (reset waits for
        // the last), so the entry outlives nested registrations.
        analysis = &it->second;
    } else {
        uncached = analyse(root, controlObjects);
    }

    uint16_t result = 0;
    for (size_t k = 0; k < controlObjects.size(); ++k) {
        IObject* object = controlObjects[k];
        HierarchyList members;
        collectHierarchy(object, members);
        auto* descriptor = new (std::nothrow) NetworkableDescriptor();
        if (descriptor == nullptr) {
            DebugMessage(DTAssert, c_networkManagerSource, __LINE__, "netDesc") << " Failed to craete NetworkableDescriptor";
            return result;
        }
        // An object that does not match its template's analysis keeps only the positions it has.
        if (k < analysis->size())
            for (const std::vector<int32_t>& positions : (*analysis)[k]) {
                NetworkableGroup group;
                for (int32_t position : positions)
                    if (size_t(position) < members.size())
                        if (Networkable* member = world::networkableOf(members[size_t(position)].object))
                            group.push_back(member);
                if (!group.empty())
                    descriptor->groups.push_back(std::move(group));
            }
        // Happens for a control object that is not networkable, and when none of the stored
        // positions fit. Skipping it before allocateId saves the requested id for the next
        // descriptor.
        if (descriptor->groups.empty()) {
            delete descriptor;
            continue;
        }
        // Has to be read before registerDescriptor, which deletes the descriptor on failure and,
        // on success, tells a server that may remove it.
        const bool describesRoot = descriptor->getFirstNetworkable() == rootNetworkable;
        uint16_t id = allocateId(requestedId);
        // The requested id goes to the first descriptor made; the further ones of this hierarchy
        // get automatic ids.
        requestedId = 0;
        if (id == 0)
            DebugMessage(DTError, c_networkManagerSource, __LINE__) << "Failed to assign networkID";
        if (registerDescriptor(descriptor, id, object == root) && describesRoot)
            result = id;
    }
    return result;
}

// Takes over the descriptor: if it is refused it has already been deleted, so the caller must not
// touch it after false. The descriptor is not marked as a root.
bool NetworkManager::addDescriptor(NetworkableDescriptor* descriptor, uint16_t id)
{
    return descriptor != nullptr && registerDescriptor(descriptor, id, false);
}

// The common end of all registrations. It owns the descriptor from the start and deletes it on
// each failure. The checks come before any change, so a refused descriptor leaves no trace in the
// maps or on its networkable.
bool NetworkManager::registerDescriptor(NetworkableDescriptor* descriptor, uint16_t id, bool isRoot)
{
    Networkable* first = descriptor->getFirstNetworkable();
    if (first == nullptr) {
        DebugMessage(DTError, c_networkManagerSource, __LINE__) << "Descriptor without networkable not registered";
        delete descriptor;
        return false;
    }
    // Id 0 is "none" and a live id belongs to another descriptor: registering
    // either would leave entries that no removal finds.
    if (id == 0) {
        delete descriptor;
        return false;
    }
    if (m_descriptors.count(id) != 0) {
        DebugMessage(DTError, c_networkManagerSource, __LINE__) << formatString("Duplicate descriptor %d detected error", id);
        delete descriptor;
        return false;
    }
    // Written to the networkable as well, since removeDescriptorOf finds the descriptor from
    // there.
    first->setNetworkId(id);
    descriptor->id = id;
    descriptor->isRoot = isRoot;
    IObject* owner = first->getObject();
    if (owner != nullptr) {
        m_objects.emplace(id, owner);
        describeOwner(*descriptor, owner);
    }
    m_descriptors[id] = descriptor;
    // Before the first descriptor of an object: no death may go unheard.
    listenForDeaths();
    indexMembers(*descriptor);
    const float priority = first->getBasePriority();
    // Global descriptors are those without an owner or with a negative base priority.
    const bool global = owner == nullptr || priority < 0.0f;
    (global ? m_globalDescriptors : m_prioritizedDescriptors)[id] = descriptor;

    int32_t bits = 0;
    // Counts one member per group, as the members share a single state on the wire. Groups needing
    // 10 and 22 bits give 32, the space writeStates asks for before it starts.
    for (const NetworkableGroup& group : descriptor->groups)
        if (!group.empty() && group.front() != nullptr)
            bits += group.front()->getMinimumBitSize();
    descriptor->minimumBitSize = bits;
    DebugMessage(DTDebug, c_networkManagerSource, __LINE__) << "Minimum bit size is " << bits;

    // Told last: the server may register or remove descriptors from here on.
    if (auto* ghosting = queryInterfaceAs<world::IServerGhosting>(world::getGameServer())) {
        if (global)
            ghosting->onGlobalDescriptorAdded(descriptor);
        else if (priority > 0.0f)
            ghosting->onDescriptorAdded(descriptor);
    }
    return true;
}

// Sets the control point id, -1 for an owner that is not a player control object. An owner below a
// parent without a forced id is reported as an error, but the registration goes on.
void NetworkManager::describeOwner(NetworkableDescriptor& descriptor, IObject* owner)
{
    world::INetworkableInfo* info = descriptor.getFirstNetworkable()->getInfo();
    auto* controlObject =
        static_cast<world::IPlayerControlObject*>(owner->queryInterface(world::c_iidPlayerControlObject));
    descriptor.controlPointId = -1;
    if (controlObject != nullptr) {
        descriptor.controlPointId = controlObject->getPcoId();
    } else if ((info == nullptr || !info->getForceNetworkableId()) && owner->getParent() != nullptr) {
        IObject* root = owner;
        while (root->getParent() != nullptr)
            root = root->getParent();
        DebugMessage(DTError, c_networkManagerSource, __LINE__)
            << "Descriptors can only be assigned to PCO:s or RootObjects. RootObject = " << templateName(root)
            << " Object = " << templateName(owner);
    }
    DebugMessage(DTDebug, c_networkManagerSource, __LINE__)
        << "Adding descriptor for object of template" << templateName(owner) << " id " << descriptor.id
        << " controlPointId " << descriptor.controlPointId << " with " << descriptor.groups.size()
        << " Unique properties";
}

// For a descriptor with an owner this reaches further than the given id: the descriptors of all
// player control objects in the owner's hierarchy go too.
void NetworkManager::removeObject(uint16_t id)
{
    auto it = m_descriptors.find(id);
    if (it == m_descriptors.end()) {
        DebugMessage(DTDebug, c_networkManagerSource, __LINE__) << formatString("failed to removeObject id %d", id);
        return;
    }
    DebugMessage(DTDebug, c_networkManagerSource, __LINE__) << formatString("removeObject id %d", id);
    NetworkableDescriptor* descriptor = it->second;
    if (IObject* owner = descriptor->getOwner()) {
        removeDescriptors(owner);
        return;
    }
    DebugMessage(DTDebug, c_networkManagerSource, __LINE__) << formatString("removing descriptor %d", id);
    eraseAndFree(descriptor);
}

void NetworkManager::removeDescriptors(IObject* object)
{
    // Like the registration: each player control object's descriptor, or the object's own.
    std::vector<IObject*> controlObjects;
    collectPlayerControlObjects(object, controlObjects);
    if (controlObjects.empty())
        controlObjects.push_back(object);
    for (IObject* controlObject : controlObjects) {
        Networkable* networkable = world::networkableOf(controlObject);
        if (networkable == nullptr) {
            DebugMessage(DTDebug, c_networkManagerSource, __LINE__) << "no networkable found";
            continue;
        }
        removeDescriptorOf(networkable);
    }
}

void NetworkManager::removeDescriptorOf(Networkable* networkable)
{
    const uint16_t id = networkable->getNetworkId();
    DebugMessage(DTDebug, c_networkManagerSource, __LINE__) << "Removing descriptors id " << id;
    // A networkable keeps its id after its descriptor went; the id may name another's by now.
    auto it = m_descriptors.find(id);
    if (it != m_descriptors.end() && it->second->getFirstNetworkable() == networkable)
        eraseAndFree(it->second);
}

// The one way out for a single descriptor. It leaves all maps before the server is told, so a
// lookup from the callback no longer finds it, and it is deleted afterwards, so the server can
// still read it during the call.
void NetworkManager::eraseAndFree(NetworkableDescriptor* descriptor)
{
    const uint16_t id = descriptor->id;
    m_objects.erase(id);
    unindexMembers(id);
    m_descriptors.erase(id);
    m_globalDescriptors.erase(id);
    m_prioritizedDescriptors.erase(id);
    if (auto* ghosting = queryInterfaceAs<world::IServerGhosting>(world::getGameServer()))
        ghosting->onDescriptorRemoved(descriptor);
    delete descriptor;
}

// Gives the owner of the descriptor with this id; null also for a live descriptor whose
// networkable has no object.
IObject* NetworkManager::getObject(uint16_t id) { return entryOf(m_objects, id); }

NetworkableDescriptor* NetworkManager::getDescriptor(uint16_t id) { return entryOf(m_descriptors, id); }

// ---- descriptor states ----

bool NetworkManager::writeStates(BitStream* stream, NetworkableDescriptor* descriptor, world::BaselineRecord* snapshot,
                                 bool snapshotForm, const uint32_t* masks, int32_t kind, bool useUpdateMask)
{
    if (descriptor == nullptr || stream == nullptr)
        return false;
    // Checked before anything is written, so the caller can leave the descriptor for a later packet.
    if (uint32_t(descriptor->minimumBitSize) > stream->getRemainingBits())
        return false;
    // The record is filled from its beginning, and the groups share its position from there on.
    if (snapshot != nullptr)
        snapshot->position = 0;
    // Masks holds one entry per group, so the index also counts empty groups although nothing is
    // written for them.
    for (size_t i = 0; i < descriptor->groups.size(); ++i) {
        const NetworkableGroup& group = descriptor->groups[i];
        if (group.empty())
            continue;
        Networkable* first = group.front();
        bool written;
        if (useUpdateMask) {
            uint32_t mask = first->getUpdateMask();
            // The caller can narrow the networkable's own changes but not add to them: an update
            // mask of 6 with a caller's mask of 3 leaves 2.
            if (masks != nullptr)
                mask &= masks[i];
            written = first->writeState(stream, snapshot, mask, kind, false);
        } else {
            uint32_t mask = masks != nullptr ? masks[i] : 0xFFFFFFFFu;
            // The caller's kind is kept just for a write with masks outside the snapshot form;
            // other full writes use kind 3.
            int32_t fullKind = !snapshotForm && masks != nullptr ? kind : 3;
            written = first->writeState(stream, snapshot, mask, fullKind, true);
        }
        // The groups before this one are already in the stream, so false from here, unlike from
        // the size check, can leave a partly written descriptor.
        if (!written)
            return false;
    }
    return true;
}

// Mirrors writeStates: the groups are read in descriptor order with nothing in the stream to
// separate them, so both ends must have formed the same groups.
bool NetworkManager::readStates(BitStream* stream, NetworkableDescriptor* descriptor, world::BaselineRecord* snapshot,
                                float timeMs, int32_t kind, bool fullRotation)
{
    if (descriptor == nullptr || stream == nullptr)
        return false;
    if (snapshot != nullptr)
        snapshot->position = 0;
    for (const NetworkableGroup& group : descriptor->groups) {
        BitStreamPosition start;
        stream->getPosition(start);
        // Identical networkables share one state on the wire: each reads it.
        for (Networkable* member : group) {
            // Back to the start of the group's state for each member. After the last one the
            // stream stands behind that state, where the next group begins.
            stream->setPosition(start);
            member->readState(stream, timeMs, kind != 0, snapshot, fullRotation);
        }
    }
    return true;
}

bool NetworkManager::writeDescriptor(BitStream* stream, NetworkableDescriptor* descriptor, const uint32_t* masks,
                                     int32_t kind, bool useUpdateMask)
{
    return writeStates(stream, descriptor, nullptr, false, masks, kind, useUpdateMask);
}

bool NetworkManager::writeDescriptor(BitStream* stream, uint16_t id, const uint32_t* masks, int32_t kind,
                                     bool useUpdateMask)
{
    return writeDescriptor(stream, getDescriptor(id), masks, kind, useUpdateMask);
}

bool NetworkManager::readDescriptor(BitStream* stream, uint16_t id, float timeMs, int32_t kind, bool fullRotation)
{
    return readDescriptor(stream, getDescriptor(id), timeMs, kind, fullRotation);
}

bool NetworkManager::readDescriptor(BitStream* stream, NetworkableDescriptor* descriptor, float timeMs, int32_t kind,
                                    bool fullRotation)
{
    return readStates(stream, descriptor, nullptr, timeMs, kind, fullRotation);
}

// Fills the record with a baseline from the first member of each group, without a bit stream. It
// stops at the first failure, so after false the record may hold just some of the groups.
bool NetworkManager::applyDescriptor(world::BaselineRecord* snapshot, NetworkableDescriptor* descriptor)
{
    if (descriptor == nullptr) {
        DebugMessage(DTDebug, "engine\\ionetwork\\NetworkManager", __LINE__) << "Null desc";
        return false;
    }
    if (snapshot == nullptr)
        return false;
    snapshot->position = 0;
    for (const NetworkableGroup& group : descriptor->groups)
        if (!group.empty() && !group.front()->writeBaseline(snapshot))
            return false;
    return true;
}

bool NetworkManager::applyDescriptor(world::BaselineRecord* snapshot, uint16_t id)
{
    return applyDescriptor(snapshot, getDescriptor(id));
}

bool NetworkManager::writeDescriptor(BitStream* stream, uint16_t id, world::BaselineRecord* snapshot,
                                     const uint32_t* masks, int32_t kind, bool useUpdateMask)
{
    return writeDescriptor(stream, getDescriptor(id), snapshot, masks, kind, useUpdateMask);
}

bool NetworkManager::writeDescriptor(BitStream* stream, NetworkableDescriptor* descriptor,
                                     world::BaselineRecord* snapshot, const uint32_t* masks, int32_t kind,
                                     bool useUpdateMask)
{
    return writeStates(stream, descriptor, snapshot, true, masks, kind, useUpdateMask);
}

bool NetworkManager::readDescriptor(BitStream* stream, uint16_t id, world::BaselineRecord* snapshot, float timeMs,
                                    int32_t kind, bool fullRotation)
{
    return readDescriptor(stream, getDescriptor(id), snapshot, timeMs, kind, fullRotation);
}

bool NetworkManager::readDescriptor(BitStream* stream, NetworkableDescriptor* descriptor,
                                    world::BaselineRecord* snapshot, float timeMs, int32_t kind, bool fullRotation)
{
    return readStates(stream, descriptor, snapshot, timeMs, kind, fullRotation);
}

// Stores one mask per group at the group's index, the layout writeStates expects. The array needs
// room for all groups; the entries of empty groups are left as they were.
bool NetworkManager::getStateMasks(NetworkableDescriptor* descriptor, uint32_t* masks)
{
    if (descriptor == nullptr || masks == nullptr)
        return false;
    for (size_t i = 0; i < descriptor->groups.size(); ++i)
        if (!descriptor->groups[i].empty())
            descriptor->groups[i].front()->sampleState(&masks[i]);
    return true;
}

} // namespace tovi::kov2::io
