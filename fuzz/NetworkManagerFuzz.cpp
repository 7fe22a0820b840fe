// Network manager registrations from arbitrary operation sequences: ids as
// peers name them (requested, repeated, removed twice, unknown), resets and
// regressions over fixed hierarchies, with no server, a server, a pure
// client or a server that registers and removes from its notifications.
// After every step the registry holds together: 0 is never registered, the
// global and prioritised maps hold exactly the ids of the descriptors, the
// objects map names each descriptor's owner, and every networkable listed
// is one of the hierarchies' own.
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Engine/IoNetwork/NetworkManager.h"
#include "NetworkManagerInput.h"
#include "tests/support/NetworkDoubles.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::fuzz::InputReader;
using halvo::fuzz::NetOp;
using halvo::test::NetInfo;
using halvo::test::NetObject;
using halvo::test::NetPlayer;
using halvo::test::NetWorld;
using halvo::test::RecordingServer;
using io::NetworkableDescriptor;
using io::NetworkManager;

namespace {

using halvo::fuzz::require;

// The hierarchies, made once and alive for the whole run; the object order
// is the one NetworkManagerInput.h names.
class ManagerWorld {
public:
    static ManagerWorld& instance()
    {
        static ManagerWorld world;
        return world;
    }

    std::vector<IObject*> objects;
    std::vector<Networkable*> networkables; // the free ones first
    std::vector<NetPlayer*> players;
    std::set<const IObject*> knownObjects;
    std::set<const Networkable*> knownNetworkables;

private:
    // Creation order is part of the input format: the seeds name objects 0, 3, 5 and 15. An object
    // inserted before the end shifts those indexes and the ranges noted beside the calls, and even
    // one added last changes the modulo, so existing inputs then pick other objects.
    ManagerWorld()
    {
        NetInfo* normal = w.info("Normal");
        NetInfo* silent = w.info("Silent", 0.0f);
        NetInfo* global = w.info("Global", -1.0f);
        NetInfo* unique = w.info("Unique");
        unique->unique = true;
        NetInfo* forced = w.info("Forced");
        forced->forceId = true;

        IObjectTemplate* tank = w.templ(50370, "Tank");
        IObjectTemplate* turret = w.templ(50370, "Turret");
        RotationalBundleTemplate* wheel = w.rotational("Wheel");
        RotationalBundleTemplate* twin = w.rotational("Twin");
        RotationalBundleTemplate* fast = w.rotational("Fast");
        fast->m_maxSpeed.x = 40.0f;
        IObjectTemplate* part = w.templ(38002, "Part");
        IObjectTemplate* projectile = w.templ(38037, "Rocket");

        // Two tanks of the same shape, told apart by the pcoId of their hulls (0 and 1). Each adds
        // five objects, so the second hull is object 5, which the seeds write as NOTank + 5.
        for (int i = 0; i < 2; ++i) { // 0-4, 5-9
            NetObject* hull = w.object(tank, normal, true, nullptr, 10);
            hull->control()->pcoId = i;
            w.object(wheel, normal, false, hull, 3);
            w.object(wheel, normal, false, hull, 3);
            NetObject* gun = w.object(turret, normal, true, hull, 7);
            w.object(wheel, normal, false, gun, 3);
        }
        w.object(tank, normal, true); // 10: fewer members than the tank's analysis
        NetObject* crowded = w.object(tank, normal, true); // 11-14: more control objects
        for (int i = 0; i < 3; ++i)
            w.object(turret, normal, true, crowded);
        NetObject* emplacement = w.object(w.templ(38001, "Emplacement"), normal); // 15-17
        w.object(turret, normal, true, emplacement);
        w.object(turret, silent, true, emplacement);
        NetObject* launcher = w.object(w.templ(38001, "Launcher"), forced); // 18-24
        w.object(projectile, normal, false, launcher);
        w.object(part, forced, false, launcher);
        w.object(wheel, unique, false, launcher);
        w.object(wheel, unique, false, launcher);
        w.object(twin, normal, false, launcher);
        w.object(fast, normal, false, launcher);
        NetObject* ship = w.object(w.templ(38001, "Ship"), silent); // 25-26
        w.object(part, global, false, ship);
        NetObject* jeep = w.object(w.templ(50370, "Jeep"), normal, true); // 27-29
        // The seat gets a null info though its parent and its child have one, which leaves a gap
        // in the middle of a hierarchy. Plain below puts the same gap at the root.
        NetObject* seat = w.object(w.templ(50370, "Seat"), nullptr, true, jeep);
        w.object(wheel, normal, false, seat);
        NetObject* plain = w.object(w.templ(38001, "Plain"), nullptr); // 30-31
        w.object(part, normal, false, plain);
        w.object(projectile, global, false); // 32

        for (NetInfo* info : {normal, silent, global})
            networkables.push_back(w.free(info));
        // An object without a networkable is skipped, so after it an object and its networkable no
        // longer sit a fixed distance apart in the two lists.
        for (const auto& object : w.objects()) {
            objects.push_back(object.get());
            knownObjects.insert(object.get());
            if (object->networkable() != nullptr)
                networkables.push_back(object->networkable());
        }
        for (int32_t id : {0, 1, 3, 255, 32767, 32768, -1})
            players.push_back(w.player(id, normal));
        players.push_back(w.player(4, nullptr));
        for (NetPlayer* player : players)
            if (player->net != nullptr)
                networkables.push_back(player->net);
        knownNetworkables.insert(networkables.begin(), networkables.end());
    }

    NetWorld w;
};

// Compares the maps in both directions, since one walk alone would miss half the errors: the
// descriptors against the other maps first, then the entries of those maps back against the
// descriptors.
void checkRegistry(NetworkManager& manager, const ManagerWorld& world)
{
    const io::NetworkDescriptorMap& descriptors = manager.getDescriptors();
    require(descriptors.count(0) == 0, "id 0 registered");
    for (const auto& [id, descriptor] : descriptors) {
        require(descriptor != nullptr && descriptor->id == id, "descriptor under another id");
        // A map's count is 0 or 1, so the sum is 0 for a descriptor in neither map and 2 for one
        // in both; only 1 passes.
        require(manager.getGlobalDescriptors().count(id) + manager.getPrioritizedDescriptors().count(id) == 1,
                "descriptor in neither or both of the global and prioritised maps");
        require(manager.getDescriptor(id) == descriptor, "look-up finds another descriptor");
        require(!descriptor->groups.empty(), "descriptor without groups");
        for (const io::NetworkableGroup& group : descriptor->groups) {
            require(!group.empty(), "empty group");
            for (Networkable* n : group)
                require(world.knownNetworkables.count(n) == 1, "descriptor lists a stranger");
        }
    }
    // The loop above cannot see an entry left behind after its descriptor went; this one does. The
    // count is tested first because at() throws for a missing key.
    for (const io::NetworkDescriptorMap* map : {&manager.getGlobalDescriptors(), &manager.getPrioritizedDescriptors()})
        for (const auto& [id, descriptor] : *map)
            require(descriptors.count(id) == 1 && descriptors.at(id) == descriptor, "map entry without descriptor");
    // Checked in one direction only: an id may have a descriptor and no object, as with a
    // networkable that belongs to no object.
    for (const auto& [id, owner] : manager.getObjects()) {
        require(world.knownObjects.count(owner) == 1, "object map names a stranger");
        require(descriptors.count(id) == 1 && descriptors.at(id)->getOwner() == owner,
                "object map entry does not name its descriptor's owner");
        require(manager.getObject(id) == owner, "object look-up disagrees");
    }
}

// A server that acts from its notifications (at most a few levels deep).
void meddle(NetworkManager& manager, const ManagerWorld& world, uint8_t mode, NetworkableDescriptor* descriptor,
            int& depth)
{
    // A change made below may notify the server again and come back through the hook. The shared
    // counter lets calls at depth 0, 1 and 2 act and turns back the fourth, which ends the
    // recursion.
    if (depth >= 3)
        return;
    ++depth;
    // Copied out first, so nothing reads the descriptor after a call that may remove it.
    const uint16_t id = descriptor->id;
    // Modes start at 3 here, so 3 resets, 4 removes, 5 adds an object and 6 adds a networkable; 7
    // resets again.
    switch (mode % 4) {
    case 0:
        manager.removeObject(id);
        break;
    case 1:
        manager.addObject(world.objects[(id + mode) % world.objects.size()]);
        break;
    case 2:
        // Asks for the id after the notified one, which may be taken already; 65535 wraps to 0.
        manager.addNetworkable(world.networkables[(id * 7u + mode) % world.networkables.size()], uint16_t(id + 1));
        break;
    default:
        manager.reset();
        break;
    }
    // Each case breaks to this line. A return from inside the switch would leave the counter
    // raised, and three of those would silence the hook for the rest of the input.
    --depth;
}

} // namespace

HALVO_FUZZ_TARGET(network_manager)(const uint8_t* data, size_t size)
{
    ManagerWorld& world = ManagerWorld::instance();
    InputReader in(data, size);
    NetworkManager manager;
    std::optional<RecordingServer> server;
    int depth = 0;
    // The cap bounds the time a long input takes. Only the operation byte is sure to exist: an
    // input that ends after an AddObject byte adds object 0 with id 0.
    for (int steps = 0; in.remaining() > 0 && steps < 4000; ++steps) {
        const NetOp op = NetOp(in.u8() % uint8_t(NetOp::Count));
        switch (op) {
        case NetOp::AddObject: {
            // Read in a statement of its own: the order in which call arguments are evaluated is
            // unspecified, and the index byte must come before the id.
            IObject* object = world.objects[in.u8() % world.objects.size()];
            manager.addObject(object, in.u16());
            break;
        }
        case NetOp::AddNetworkable: {
            Networkable* networkable = world.networkables[in.u8() % world.networkables.size()];
            manager.addNetworkable(networkable, in.u16());
            break;
        }
        case NetOp::AddPlayer:
            manager.addPlayer(world.players[in.u8() % world.players.size()]);
            break;
        case NetOp::Remove:
            manager.removeObject(in.u16());
            break;
        case NetOp::RemoveLive: {
            // Read before the emptiness test, so the operation takes its byte whatever the
            // registry holds and later operations keep their place in the input.
            const uint8_t position = in.u8();
            const auto& descriptors = manager.getDescriptors();
            if (!descriptors.empty()) {
                auto it = descriptors.begin();
                std::advance(it, position % descriptors.size());
                manager.removeObject(it->first);
            }
            break;
        }
        case NetOp::Reset:
            manager.reset();
            require(manager.getCurrentId() == NetworkManager::c_firstAutomaticId, "reset keeps the counter");
            break;
        case NetOp::Regress: {
            // Wide enough for -1, the answer for an empty registry, beside 65535 as a real id. The
            // map is ordered, so its last key is the highest.
            const int32_t highest = manager.regressCurrentId();
            require(highest == (manager.getDescriptors().empty() ? -1 : manager.getDescriptors().rbegin()->first),
                    "regress names another id");
            break;
        }
        case NetOp::Lookup: {
            const uint16_t id = in.u16();
            IObject* object = manager.getObject(id);
            NetworkableDescriptor* descriptor = manager.getDescriptor(id);
            // A descriptor without an object is allowed here; an object without a descriptor that
            // names it as owner is not.
            require(object == nullptr || (descriptor != nullptr && descriptor->getOwner() == object),
                    "object without its descriptor");
            break;
        }
        case NetOp::AddDescriptor: {
            Networkable* networkable = world.networkables[in.u8() % world.networkables.size()];
            auto* descriptor = new NetworkableDescriptor();
            descriptor->groups.push_back({networkable});
            const uint16_t id = in.u16();
            // Worked out before the call, which may itself register the id. A free id such as 700
            // gives false, so addDescriptor must return true; 0 or a used id must be refused.
            const bool taken = id == 0 || manager.getDescriptor(id) != nullptr;
            require(manager.addDescriptor(descriptor, id) != taken, "addDescriptor answered wrongly");
            break;
        }
        case NetOp::Server: {
            const uint8_t mode = in.u8();
            server.reset();
            if (mode == 1 || mode == 2) {
                server.emplace(mode == 1);
            } else if (mode >= 3) {
                server.emplace(true);
                // The mode is local to this case and has to be copied; the other captures refer to
                // things that outlast it. The string is ignored, so every call of the hook
                // meddles.
                server->hook = [&manager, &world, &depth, mode](const std::string&, NetworkableDescriptor* descriptor) {
                    meddle(manager, world, mode, descriptor, depth);
                };
            }
            break;
        }
        case NetOp::Count:
            break;
        }
        // Runs once the operation and any nested calls from the hook have returned, so states
        // halfway through a change are not judged.
        checkRegistry(manager, world);
    }
    // Ends the hook while the manager and the counter it refers to still exist.
    server.reset();
    return 0;
}
