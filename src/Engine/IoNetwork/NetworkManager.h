/*
 * The network manager: the registry of everything the multiplayer game
 * replicates. Every replicated player, object and game-wide manager gets a
 * 16-bit network id (0 means none and is every failure) and a
 * NetworkableDescriptor listing its networkables in groups of identical
 * state, of which only a group's first member is written. How an object
 * hierarchy splits into descriptors and groups is worked out once per root
 * template and reused for its later objects. The running game's server
 * interface hears of every descriptor added or removed, so its connections
 * start or stop replicating it.
 *
 * One manager per process (io::networkManager, made at start-up), main
 * thread only. The server lets ids come from the counter; a client asks for
 * the ids the server sent:
 *
 *     uint16_t id = io::networkManager->addObject(vehicle);         // server
 *     io::networkManager->addObject(copy, idFromServer);             // client
 *     world::IObject* object = io::networkManager->getObject(id);
 *     io::networkManager->removeObject(id);                          // whole hierarchy
 *
 * A player's networkable takes 2n + 1 (n its player id); automatic ids start
 * at 513, never fall below 512 (the players' range) and skip every id in
 * use; with all of them in use a registration fails with id 0. The manager
 * also keeps the values the networkables' prediction reads (public fields).
 *
 * A descriptor lists networkables its objects own, so it cannot outlive
 * them: the manager listens for object deaths (IObjectManager.h) and drops
 * every descriptor that lists a dying object, telling the server, which
 * then tells the clients.
 *
 * It moves descriptor states between the networkables and bit streams,
 * adding no bits of its own: group after group, only a group's first member
 * writes, every member reads the same bits:
 *
 *     manager.writeDescriptor(&packet, descriptor, masks, 2, true);   // a ghost update
 *     manager.readDescriptor(&packet, descriptor, timeMs, 0, false);
 *     manager.getStateMasks(descriptor, masks);                       // what changed
 */
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Engine/World/IObjectManager.h"
#include "Engine/World/Networkable.h"

namespace tovi::kov2 {
class BitStream;
}

namespace tovi::kov2::world {
class IObject;
class IPlayer;
} // namespace tovi::kov2::world

namespace tovi::kov2::io {

// Networkables whose replicated state is identical; the descriptor does not own them.
using NetworkableGroup = std::vector<world::Networkable*>;

class NetworkableDescriptor {
public:
    // The first group's first networkable; null without groups.
    world::Networkable* getFirstNetworkable() const;
    // The world object of the first networkable; null for players and managers.
    world::IObject* getOwner() const;

    // A player control object's control point id; -1 for roots and forced ids.
    int32_t controlPointId = -1;
    uint16_t id = 0;
    std::vector<NetworkableGroup> groups;
    // The analysed root's descriptor or a free-standing networkable's.
    bool isRoot = false;
    // Sum of the groups' first members' minimum bit sizes.
    int32_t minimumBitSize = 0;
    // Set before the server hears of the removal when the death of an
    // object it lists removed it: nobody told the clients yet.
    bool removedByDeath = false;
};

using NetworkObjectMap = std::map<uint16_t, world::IObject*>;
using NetworkDescriptorMap = std::map<uint16_t, NetworkableDescriptor*>;
// One entry per player control object of the hierarchy, in walk order: its
// groups, each a list of positions in that object's member list.
using HierarchyAnalysis = std::vector<std::vector<std::vector<int32_t>>>;

class NetworkManager : public world::IObjectDeathListener {
public:
    static constexpr uint16_t c_firstAutomaticId = 513;

    // Listens for deaths from the object manager there is, if any.
    NetworkManager();
    // Frees every descriptor it holds and stops listening.
    virtual ~NetworkManager();
    NetworkManager(const NetworkManager&) = delete;
    NetworkManager& operator=(const NetworkManager&) = delete;

    // Forgets (and frees) every descriptor without telling anybody; ids restart
    // at 513. The precache templates and the analyses go too: they are kept by
    // template id, and the level load that resets numbers its templates afresh.
    virtual void reset();
    // Moves the counter past the highest registered id (at least 512); that id, -1 when none.
    virtual int32_t regressCurrentId();
    // The highest registered id, -1 when none: the status value a server's
    // regression hands its clients, which a client in step holds too.
    int32_t highestId() const;
    // Registers the player's networkable under 2n + 1; 0 when it has none or n does not fit.
    virtual uint16_t addPlayer(world::IPlayer* player);
    // Records the template for precaching and registers the object's hierarchy.
    virtual uint16_t addObject(world::IObject* object, uint16_t requestedId);
    virtual uint16_t addObject(world::IObject* object);
    // One descriptor for a free-standing networkable; one of an object registers the object.
    virtual uint16_t addNetworkable(world::Networkable* networkable, uint16_t requestedId);
    virtual uint16_t addNetworkable(world::Networkable* networkable);
    // Removes the id's descriptor, or every descriptor of its owner's hierarchy.
    virtual void removeObject(uint16_t id);
    virtual world::IObject* getObject(uint16_t id);
    virtual NetworkableDescriptor* getDescriptor(uint16_t id);

    // Descriptor states. Each is false without a descriptor (an id without
    // one counts as none). Writes refuse, writing nothing, a descriptor whose
    // minimum size exceeds what the stream can still take; a networkable
    // that fails ends the write or apply, keeping what was written before.
    // masks holds one word per group, or is null. With useUpdateMask a
    // group writes what its update mask and its word allow (kind as given,
    // 16-bit rotations); without, its word or all bits, at full precision,
    // with kind 3 unless the form without a snapshot was given masks.
    virtual bool writeDescriptor(BitStream* stream, NetworkableDescriptor* descriptor, const uint32_t* masks,
                                 int32_t kind, bool useUpdateMask);
    virtual bool writeDescriptor(BitStream* stream, uint16_t id, const uint32_t* masks, int32_t kind,
                                 bool useUpdateMask);
    // Every member of a group reads the group's bits; kind non-zero applies at once.
    virtual bool readDescriptor(BitStream* stream, uint16_t id, float timeMs, int32_t kind, bool fullRotation);
    virtual bool readDescriptor(BitStream* stream, NetworkableDescriptor* descriptor, float timeMs, int32_t kind,
                                bool fullRotation);
    // Stores each group's newest state into the snapshot.
    virtual bool applyDescriptor(world::BaselineRecord* snapshot, NetworkableDescriptor* descriptor);
    virtual bool applyDescriptor(world::BaselineRecord* snapshot, uint16_t id);
    // The snapshot forms start the snapshot's cursor at 0.
    virtual bool writeDescriptor(BitStream* stream, uint16_t id, world::BaselineRecord* snapshot,
                                 const uint32_t* masks, int32_t kind, bool useUpdateMask);
    virtual bool writeDescriptor(BitStream* stream, NetworkableDescriptor* descriptor, world::BaselineRecord* snapshot,
                                 const uint32_t* masks, int32_t kind, bool useUpdateMask);
    virtual bool readDescriptor(BitStream* stream, uint16_t id, world::BaselineRecord* snapshot, float timeMs,
                                int32_t kind, bool fullRotation);
    virtual bool readDescriptor(BitStream* stream, NetworkableDescriptor* descriptor, world::BaselineRecord* snapshot,
                                float timeMs, int32_t kind, bool fullRotation);
    // ORs each group's changed state parts into its word (the caller clears the words).
    virtual bool getStateMasks(NetworkableDescriptor* descriptor, uint32_t* masks);

    virtual const NetworkObjectMap& getObjects() { return m_objects; }
    virtual const NetworkDescriptorMap& getDescriptors() { return m_descriptors; }
    virtual const NetworkDescriptorMap& getPrioritizedDescriptors() { return m_prioritizedDescriptors; }
    virtual const NetworkDescriptorMap& getGlobalDescriptors() { return m_globalDescriptors; }
    virtual const std::set<int32_t>& getPreCacheTemplates() { return m_preCacheTemplates; }

    // A dying object takes every descriptor that lists it (as owner or
    // group member) with it; the server hears of each with removedByDeath set.
    void onObjectUnregistered(world::IObject* object, uint32_t id) override;
    void onObjectManagerGone(world::IObjectManager* manager) override;
    // Groups the hierarchy's networkables into descriptors (once per root
    // template) and registers them; the requested id goes to the first. The
    // id the root's networkable got, 0 when it is in no descriptor.
    virtual uint16_t analyseHierarchy(world::IObject* root, uint16_t requestedId);
    // Registers a filled descriptor, which the manager then owns. Under id 0
    // or an id already registered it is freed instead and the result is false.
    virtual bool addDescriptor(NetworkableDescriptor* descriptor, uint16_t id);

    void setGlobalPredictionMode(world::PredictionMode mode) { m_globalPredictionMode = mode; }
    world::PredictionMode getGlobalPredictionMode() const { return m_globalPredictionMode; }
    uint16_t getCurrentId() const { return m_currentId; }
    const std::map<int32_t, HierarchyAnalysis>& getHierarchyAnalyses() const { return m_hierarchyAnalyses; }

    // Read by the networkables' prediction; the game client sets both.
    uint32_t m_interpolationDelay = 100;
    uint32_t m_extrapolationLimit = 1200;
    world::PredictionMode m_globalPredictionMode = world::PMLinear;
    // The impact byte: the impact flag of the last soldier state read with
    // its acceleration part; while set, a client predicts its own soldier.
    bool m_specialPredictActive = false;
    // While set, networkables log every state they read.
    bool m_debugStats = false;

private:
    // An entry of a member list: the template's class id and the object.
    struct HierarchyEntry {
        uint32_t classId;
        world::IObject* object;
    };
    using HierarchyList = std::vector<HierarchyEntry>;

    bool writeStates(BitStream* stream, NetworkableDescriptor* descriptor, world::BaselineRecord* snapshot,
                     bool snapshotForm, const uint32_t* masks, int32_t kind, bool useUpdateMask);
    bool readStates(BitStream* stream, NetworkableDescriptor* descriptor, world::BaselineRecord* snapshot, float timeMs,
                    int32_t kind, bool fullRotation);
    uint16_t allocateId(uint16_t requested);
    // The first free id from the counter on (512 .. 65535, wrapping); 0 when none is.
    uint16_t nextAutomaticId();
    bool registerDescriptor(NetworkableDescriptor* descriptor, uint16_t id, bool isRoot);
    void describeOwner(NetworkableDescriptor& descriptor, world::IObject* owner);
    // The members and groups of each player control object, computed for a new root template.
    HierarchyAnalysis analyse(world::IObject* root, const std::vector<world::IObject*>& controlObjects);
    std::vector<std::vector<int32_t>> formGroups(world::IObject* root, const HierarchyList& members);
    void removeDescriptors(world::IObject* object);
    void removeDescriptorOf(world::Networkable* networkable);
    void eraseAndFree(NetworkableDescriptor* descriptor);
    void freeAll();
    // Registers with the current object manager when not yet listening to it.
    void listenForDeaths();
    void indexMembers(const NetworkableDescriptor& descriptor);
    void unindexMembers(uint16_t id);
    static void collectPlayerControlObjects(world::IObject* object, std::vector<world::IObject*>& list);
    static void collectHierarchy(world::IObject* object, HierarchyList& list);
    static bool isSameNetworkState(const HierarchyEntry& a, const HierarchyEntry& b);

    NetworkObjectMap m_objects;
    // The ids of the descriptors that list each object, and back: kept with
    // the descriptors, so that a death finds its descriptors by key alone.
    std::multimap<const world::IObject*, uint16_t> m_idsByObject;
    std::map<uint16_t, std::vector<const world::IObject*>> m_objectsById;
    // Every object manager listened to; each says when it goes.
    std::vector<world::IObjectManager*> m_deathSources;
    uint16_t m_currentId = c_firstAutomaticId;
    NetworkDescriptorMap m_descriptors;
    NetworkDescriptorMap m_globalDescriptors;
    NetworkDescriptorMap m_prioritizedDescriptors;
    std::set<int32_t> m_preCacheTemplates;
    std::map<int32_t, HierarchyAnalysis> m_hierarchyAnalyses;
    // Registrations under way, and a reset that came meanwhile.
    int m_registering = 0;
    bool m_analysesStale = false;

    struct RegistrationScope {
        explicit RegistrationScope(NetworkManager& manager) : m_manager(manager) { ++manager.m_registering; }
        ~RegistrationScope();
        RegistrationScope(const RegistrationScope&) = delete;
        RegistrationScope& operator=(const RegistrationScope&) = delete;
        NetworkManager& m_manager;
    };
};

// Made by the game's start-up, deleted at its shutdown; null outside.
extern NetworkManager* networkManager;

} // namespace tovi::kov2::io
