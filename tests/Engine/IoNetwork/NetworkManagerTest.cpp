/*
 * Checks how NetworkManager gives out network ids, splits object hierarchies into descriptors and
 * tells a server about them. An added object is divided at its control objects, the parts are
 * sorted into groups by an analysis kept per root template, and each resulting descriptor is
 * entered under an id in the manager's maps. Removal, death and reset have to undo this in all
 * maps together, which expectConsistent verifies. The expected ids are exact numbers and depend on
 * the order of the calls before them, so an extra registration in a test shifts those that follow.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Core/DebugMessage.h"
#include "Engine/IoNetwork/NetworkManager.h"
#include "support/NetworkDoubles.h"
#include "support/TestSupport.h"

using namespace halvo::test;
using tovi::kov2::io::NetworkableDescriptor;
using tovi::kov2::io::NetworkDescriptorMap;
using tovi::kov2::io::NetworkManager;

namespace {

constexpr uint32_t c_controlObjectClass = 50370;

// Takes the ids in the map's own ascending order: registering 700, 600 and 701 compares equal to
// 600, 700, 701.
std::vector<uint16_t> idsOf(const NetworkDescriptorMap& map)
{
    std::vector<uint16_t> ids;
    for (const auto& entry : map)
        ids.push_back(entry.first);
    return ids;
}

// A descriptor's groups as the objects of their networkables.
std::vector<std::vector<IObject*>> groupsOf(const NetworkableDescriptor* descriptor)
{
    // A null descriptor gives an empty list, so a missing one shows up as a failed comparison and
    // not as a crash.
    std::vector<std::vector<IObject*>> groups;
    if (descriptor != nullptr)
        for (const auto& group : descriptor->groups) {
            groups.emplace_back();
            for (Networkable* n : group)
                groups.back().push_back(n->getObject());
        }
    return groups;
}

struct NetworkManagerTest : ::testing::Test {
    // A tank (control point 4, 10 bits) with two wheels of one template
    // (3 bits each) and a turret (control point 5, 7 bits) with a barrel.
    struct Tank {
        NetObject* hull;
        NetObject* wheel1;
        NetObject* wheel2;
        NetObject* turret;
        NetObject* barrel;
    };

    Tank tank()
    {
        Tank t{};
        t.hull = w.object(tankTemplate, tankInfo, true, nullptr, 10);
        t.hull->control()->pcoId = 4;
        // Both wheels hang on the hull and share a template, so they make one group and count
        // once: the hull's descriptor needs 10 + 3 bits.
        t.wheel1 = w.object(wheelTemplate, wheelInfo, false, t.hull, 3);
        t.wheel2 = w.object(wheelTemplate, wheelInfo, false, t.hull, 3);
        t.turret = w.object(turretTemplate, tankInfo, true, t.hull, 7);
        t.turret->control()->pcoId = 5;
        // Same template as the wheels, but below the turret, which is a control object of its own.
        // The barrel therefore belongs to the turret's descriptor, 7 + 3 bits, and does not join
        // the wheels.
        t.barrel = w.object(wheelTemplate, wheelInfo, false, t.turret, 3);
        return t;
    }

    // A networkable of no object, as the game-wide managers have.
    uint16_t addFree(uint16_t requested = 0) { return manager.addNetworkable(w.free(w.info("Free")), requested); }

    bool logged(int type, const std::string& text) const { return capture.contains(type, text); }

    // Invariants every registry keeps: see the fuzz target for the full set.
    void expectConsistent()
    {
        // An id is stored twice, as the map's key and in the descriptor, and the descriptor must
        // be in exactly one of the global and prioritized maps.
        for (const auto& [id, descriptor] : manager.getDescriptors()) {
            EXPECT_NE(id, 0);
            EXPECT_EQ(descriptor->id, id);
            EXPECT_EQ(manager.getGlobalDescriptors().count(id) + manager.getPrioritizedDescriptors().count(id), 1u);
        }
        for (const auto& [id, owner] : manager.getObjects())
            EXPECT_TRUE(manager.getDescriptor(id) != nullptr && manager.getDescriptor(id)->getOwner() == owner);
        // Together with the check above this makes the sizes equal, so neither map can still hold
        // an id that was removed from the main one.
        EXPECT_LE(manager.getGlobalDescriptors().size() + manager.getPrioritizedDescriptors().size(),
                  manager.getDescriptors().size());
    }

    NetworkManager manager;
    // Has to stand before the templates and infos, whose initialisers call it. Members are
    // destroyed in reverse order, so the manager goes last.
    NetWorld w;
    MessageCapture capture;
    IObjectTemplate* tankTemplate = w.templ(c_controlObjectClass, "Tank");
    IObjectTemplate* turretTemplate = w.templ(c_controlObjectClass, "Turret");
    RotationalBundleTemplate* wheelTemplate = w.rotational("Wheel");
    NetInfo* tankInfo = w.info("Tank");
    NetInfo* wheelInfo = w.info("Wheel");
};

// ---- Ids ----

TEST_F(NetworkManagerTest, StartsAtId513WithThePredictionDefaults)
{
    // The counter is the next id to try, not the last one given: the first registration below gets
    // 513 itself.
    EXPECT_EQ(manager.getCurrentId(), 513);
    EXPECT_EQ(manager.m_interpolationDelay, 100u);
    EXPECT_EQ(manager.m_extrapolationLimit, 1200u);
    EXPECT_EQ(manager.getGlobalPredictionMode(), PMLinear);
    EXPECT_FALSE(manager.m_specialPredictActive);
    EXPECT_EQ(addFree(), 513);
    EXPECT_EQ(addFree(), 514);
    manager.reset();
    EXPECT_EQ(addFree(), 513);
}

TEST_F(NetworkManagerTest, RegressingMovesTheCounterPastTheHighestId)
{
    // With nothing registered there is no highest id, which is reported as -1, and the counter
    // falls back to 512, one below its starting value.
    EXPECT_EQ(manager.regressCurrentId(), -1);
    EXPECT_TRUE(logged(DTWarning, "Regressed NetworkManager currentId 512"));
    EXPECT_EQ(addFree(), 512);
    // The request moves the counter to 901, so the automatic id after it is 901.
    addFree(900);
    addFree();
    // Returns the highest live id and sets the counter one above it. After 901 and 900 are
    // removed, 512 is the highest and the counter becomes 513.
    EXPECT_EQ(manager.regressCurrentId(), 901);
    EXPECT_EQ(manager.getCurrentId(), 902);
    manager.removeObject(901);
    manager.removeObject(900);
    EXPECT_EQ(manager.regressCurrentId(), 512);
    EXPECT_EQ(manager.getCurrentId(), 513);
}

TEST_F(NetworkManagerTest, RequestedIdsAreGrantedOnceAndMoveTheCounterUpOnly)
{
    EXPECT_EQ(addFree(700), 700);
    EXPECT_EQ(manager.getCurrentId(), 701);
    EXPECT_EQ(addFree(600), 600);
    EXPECT_EQ(manager.getCurrentId(), 701);
    // A refused request logs two errors and leaves the counter alone, so the next automatic id is
    // still 701.
    EXPECT_EQ(addFree(700), 0);
    EXPECT_TRUE(logged(DTError, "Duplicate descriptor detected error 700"));
    EXPECT_TRUE(logged(DTError, "Failed to assign networkID"));
    EXPECT_EQ(addFree(), 701);
    EXPECT_EQ(idsOf(manager.getDescriptors()), (std::vector<uint16_t>{600, 700, 701}));
    expectConsistent();
}

TEST_F(NetworkManagerTest, PlayersTakeTwiceTheirIdPlusOne)
{
    NetInfo* info = w.info("Player");
    // Ids are 16 bits wide and 0 means none. Player 32767 gets 65535, the last that fits; 32768
    // would need 65537, which cut to 16 bits would be 1, the id of player 0, so it is refused.
    // Negative player ids are refused too.
    const struct {
        int32_t playerId;
        uint16_t expected;
    } cases[] = {{3, 7}, {0, 1}, {255, 511}, {32767, 65535}, {32768, 0}, {-1, 0}, {-5, 0}};
    for (const auto& c : cases) {
        NetPlayer* player = w.player(c.playerId, info);
        EXPECT_EQ(manager.addPlayer(player), c.expected) << c.playerId;
        if (c.expected != 0) {
            EXPECT_EQ(player->net->getNetworkId(), c.expected);
            EXPECT_TRUE(manager.getDescriptor(c.expected)->isRoot);
        }
    }
    // The four rows with an id above; the three refused ones left nothing behind.
    EXPECT_EQ(manager.getDescriptors().size(), 4u);
    EXPECT_TRUE(logged(DTError, "Player id 32768 has no network id"));
    EXPECT_EQ(manager.addPlayer(w.player(8, nullptr)), 0); // no networkable
    EXPECT_EQ(manager.addPlayer(nullptr), 0);
    expectConsistent();
}

TEST_F(NetworkManagerTest, TheCounterWrapsPastThePlayersAndEveryLiveId)
{
    EXPECT_EQ(manager.addPlayer(w.player(1, w.info("Player"))), 3);
    EXPECT_EQ(addFree(), 513);
    // Puts the counter at 65535, so the wrap is reached with the registration after next.
    addFree(65534);
    EXPECT_EQ(addFree(), 65535);
    capture.clear();
    // 513 is live: after 65535 come 512 and 514.
    EXPECT_EQ(addFree(), 512);
    EXPECT_EQ(addFree(), 514);
    // Passing over a live id on the way is normal work and must not be logged as a duplicate.
    EXPECT_TRUE(capture.texts(DTError).empty());
    EXPECT_EQ(manager.getCurrentId(), 515);
    EXPECT_EQ(idsOf(manager.getDescriptors()), (std::vector<uint16_t>{3, 512, 513, 514, 65534, 65535}));
    expectConsistent();
}

TEST_F(NetworkManagerTest, SeventyThousandObjectsComeAndGoWithoutTouchingALiveId)
{
    NetInfo* info = w.info("Player");
    std::vector<Networkable*> players;
    // These players hold 1, 3, 11 and 511, all below 512, where the automatic ids begin.
    for (int32_t playerId : {0, 1, 5, 255}) {
        NetPlayer* player = w.player(playerId, info);
        manager.addPlayer(player);
        players.push_back(player->net);
    }
    uint16_t kept = addFree();
    uint16_t keptHigh = addFree(40000);
    // One networkable, registered and removed again and again, untraced
    // (the capture turns the trace on again).
    Networkable* comer = w.free(w.info("Free"));
    turnOffAllDebug(DTDebug);
    int wrongIds = 0;
    // There are 65536 - 512 = 65024 automatic ids, so 70000 rounds take the counter past the end
    // and over both kept ids. Wrong ids are counted and checked once afterwards.
    for (int i = 0; i < 70000; ++i) {
        uint16_t id = manager.addNetworkable(comer);
        wrongIds += id < 512 || id == kept || id == keptHigh;
        manager.removeObject(id);
    }
    EXPECT_EQ(wrongIds, 0);
    for (Networkable* net : players)
        EXPECT_EQ(manager.getDescriptor(net->getNetworkId())->getFirstNetworkable(), net);
    // The two besides the players are the kept ids, 513 and 40000.
    EXPECT_EQ(manager.getDescriptors().size(), players.size() + 2);

    // With every automatic id in use a registration fails and registers nothing.
    int failed = 0;
    // 65022 registrations fill what the two kept ids leave free. The same networkable is used
    // under all of them, which the manager allows.
    for (size_t free = 0x10000 - 512 - 2; free > 0; --free)
        failed += manager.addNetworkable(comer) == 0;
    EXPECT_EQ(failed, 0);
    capture.clear();
    // The search for a free id has to end after one round with a failure; otherwise this call
    // would never return.
    EXPECT_EQ(addFree(), 0);
    EXPECT_TRUE(logged(DTError, "Failed to assign networkID"));
    EXPECT_EQ(manager.getDescriptors().size(), players.size() + 0x10000 - 512);
    // Opens a single gap somewhere in the full range, and the search has to find exactly that one.
    manager.removeObject(600);
    EXPECT_EQ(addFree(), 600);
    expectConsistent();
}

TEST_F(NetworkManagerTest, AddDescriptorRefusesZeroAndLiveIdsAndFreesTheDescriptor)
{
    Tank t = tank();
    EXPECT_EQ(manager.addObject(t.hull), 513);
    NetworkableDescriptor* live = manager.getDescriptor(513);
    NetObject* other = w.object(tankTemplate, tankInfo, true);
    for (uint16_t id : {uint16_t(513), uint16_t(0)}) {
        auto* descriptor = new NetworkableDescriptor();
        // The descriptor itself is in order, so the id alone is the cause of the refusal. The test
        // does not delete it, because addDescriptor takes it over even when it refuses.
        descriptor->groups.push_back({other->networkable()});
        EXPECT_FALSE(manager.addDescriptor(descriptor, id)) << id;
    }
    EXPECT_TRUE(logged(DTError, "Duplicate descriptor 513 detected error"));
    // A duplicate must not replace the live entry in any of the maps.
    EXPECT_EQ(manager.getDescriptor(513), live);
    EXPECT_EQ(manager.getPrioritizedDescriptors().at(513), live);
    EXPECT_EQ(manager.getObject(513), t.hull);
    // Refused before an id is assigned: the networkable still has none.
    EXPECT_EQ(other->networkable()->getNetworkId(), 0);
    EXPECT_FALSE(manager.addDescriptor(new NetworkableDescriptor(), 900)); // no networkable
    EXPECT_FALSE(manager.addDescriptor(nullptr, 900));
    expectConsistent();
}

// ---- Grouping ----

TEST_F(NetworkManagerTest, AVehicleWithTwoWheelsAndATurretGivesTwoDescriptors)
{
    Tank t = tank();
    EXPECT_EQ(manager.addObject(t.hull), 513);
    const NetworkableDescriptor* hull = manager.getDescriptor(513);
    const NetworkableDescriptor* turret = manager.getDescriptor(514);
    ASSERT_NE(hull, nullptr);
    ASSERT_NE(turret, nullptr);
    // Groups are listed with the root's first, and members keep the order in which they were
    // attached.
    EXPECT_EQ(groupsOf(hull), (std::vector<std::vector<IObject*>>{{t.hull}, {t.wheel1, t.wheel2}}));
    EXPECT_EQ(groupsOf(turret), (std::vector<std::vector<IObject*>>{{t.turret}, {t.barrel}}));
    EXPECT_TRUE(hull->isRoot);
    EXPECT_FALSE(turret->isRoot);
    EXPECT_EQ(hull->controlPointId, 4);
    EXPECT_EQ(turret->controlPointId, 5);
    // Counted once per group: 10 for the hull and 3 for both wheels, although the wheels are two
    // objects.
    EXPECT_EQ(hull->minimumBitSize, 13);
    EXPECT_EQ(turret->minimumBitSize, 10);
    EXPECT_EQ(t.hull->networkable()->getNetworkId(), 513);
    EXPECT_EQ(t.turret->networkable()->getNetworkId(), 514);
    // The id goes to the first networkable of a descriptor. The wheels are reached through the
    // hull's id and have none of their own.
    EXPECT_EQ(t.wheel1->networkable()->getNetworkId(), 0);
    EXPECT_EQ(manager.getObject(513), t.hull);
    EXPECT_EQ(manager.getObject(514), t.turret);
    // The template of the added root is recorded, not those of the parts below it.
    EXPECT_EQ(manager.getPreCacheTemplates(), (std::set<int32_t>{tankTemplate->getId()}));
    EXPECT_EQ(manager.getHierarchyAnalyses().size(), 1u);
    EXPECT_TRUE(logged(DTDebug, "Adding descriptor for object of templateTank id 513 controlPointId 4 with 2 Unique "
                                "properties"));
    EXPECT_TRUE(logged(DTDebug, "Minimum bit size is 13"));
    expectConsistent();
}

TEST_F(NetworkManagerTest, RotationalBundlesGroupWhenTheirReplicatedPropertiesAgree)
{
    // A row changes one property of the second of two otherwise equal templates. Pivot and
    // continuous rotation may differ within a group; a difference in any of the others splits it,
    // since a group shares one written state.
    const struct {
        const char* what;
        std::function<void(RotationalBundleTemplate&)> change;
        bool grouped;
    } cases[] = {
        {"nothing", [](RotationalBundleTemplate&) {}, true},
        {"pivot", [](RotationalBundleTemplate& t) { t.m_pivotPosition = Vec3(0, 1, 0); }, true},
        {"continuous rotation", [](RotationalBundleTemplate& t) { t.m_continousRotationSpeed = Vec3(5, 0, 0); }, true},
        {"max speed", [](RotationalBundleTemplate& t) { t.m_maxSpeed.y = 2.0f; }, false},
        {"min rotation", [](RotationalBundleTemplate& t) { t.m_minRotation.z = -10.0f; }, false},
        {"max rotation", [](RotationalBundleTemplate& t) { t.m_maxRotation.x = 10.0f; }, false},
        {"acceleration", [](RotationalBundleTemplate& t) { t.m_acceleration.x = 0.5f; }, false},
        {"yaw input", [](RotationalBundleTemplate& t) { t.m_inputToYaw = 4; }, false},
        {"pitch input", [](RotationalBundleTemplate& t) { t.m_inputToPitch = 5; }, false},
        {"roll input", [](RotationalBundleTemplate& t) { t.m_inputToRoll = 0; }, false},
        {"automatic reset", [](RotationalBundleTemplate& t) { t.m_automaticReset = true; }, false},
    };
    for (const auto& c : cases) {
        RotationalBundleTemplate* first = w.rotational(std::string("A ") + c.what);
        RotationalBundleTemplate* second = w.rotational(std::string("B ") + c.what);
        c.change(*second);
        // A new root template for each row, because the analysis is kept per root template and a
        // reused one would bring back the groups of the row before.
        NetObject* root = w.object(w.templ(38001, c.what), tankInfo);
        NetObject* a = w.object(first, wheelInfo, false, root);
        NetObject* b = w.object(second, wheelInfo, false, root);
        uint16_t id = manager.addObject(root);
        ASSERT_NE(id, 0) << c.what;
        auto expected = c.grouped ? std::vector<std::vector<IObject*>>{{root}, {a, b}}
                                  : std::vector<std::vector<IObject*>>{{root}, {a}, {b}};
        EXPECT_EQ(groupsOf(manager.getDescriptor(id)), expected) << c.what;
    }
}

TEST_F(NetworkManagerTest, OtherTemplatesGroupOnlyWithTheirOwnTemplate)
{
    NetObject* root = w.object(w.templ(38001, "Box"), tankInfo);
    IObjectTemplate* crate = w.templ(38002, "Crate");
    NetObject* a = w.object(crate, wheelInfo, false, root);
    // Same class id as the crates but another template, so it stays apart. It sits between the two
    // crates to show that members of a group need not be neighbours.
    NetObject* b = w.object(w.templ(38002, "Crate2"), wheelInfo, false, root);
    NetObject* c = w.object(crate, wheelInfo, false, root);
    uint16_t id = manager.addObject(root);
    EXPECT_EQ(groupsOf(manager.getDescriptor(id)), (std::vector<std::vector<IObject*>>{{root}, {a, c}, {b}}));
}

TEST_F(NetworkManagerTest, AUniqueNetworkableKeepsAGroupOfItsOwn)
{
    NetInfo* unique = w.info("Unique");
    unique->unique = true;
    NetObject* root = w.object(w.templ(38001, "Box"), tankInfo);
    NetObject* a = w.object(wheelTemplate, unique, false, root);
    NetObject* b = w.object(wheelTemplate, unique, false, root);
    // Its properties match those of the wheel template, so c would fit in with a, yet a unique
    // networkable takes nobody in. The two twins still find each other.
    RotationalBundleTemplate* twin = w.rotational("Twin"); // same replicated properties
    NetObject* c = w.object(twin, wheelInfo, false, root);
    NetObject* d = w.object(twin, wheelInfo, false, root);
    uint16_t id = manager.addObject(root);
    EXPECT_EQ(groupsOf(manager.getDescriptor(id)),
              (std::vector<std::vector<IObject*>>{{root}, {a}, {b}, {c, d}}));
}

TEST_F(NetworkManagerTest, AttachedProjectilesAndForcedIdsStayOutOfTheRootsDescriptor)
{
    NetInfo* forced = w.info("Forced");
    forced->forceId = true;
    NetObject* root = w.object(w.templ(38001, "Launcher"), forced); // the root itself is kept
    NetObject* kept = w.object(wheelTemplate, wheelInfo, false, root);
    // Left out because a projectile below a root is not part of it; the pod in the next line is
    // left out for its forced id.
    w.object(w.templ(38037, "Rocket"), wheelInfo, false, root);
    w.object(w.templ(38002, "Pod"), forced, false, root);
    uint16_t id = manager.addObject(root);
    EXPECT_EQ(groupsOf(manager.getDescriptor(id)), (std::vector<std::vector<IObject*>>{{root}, {kept}}));
    // -1 stands for a root that is not a control object.
    EXPECT_EQ(manager.getDescriptor(id)->controlPointId, -1);
    // The parts left out did not get descriptors of their own either.
    EXPECT_EQ(manager.getDescriptors().size(), 1u);
    // A lone projectile is a root and replicated.
    EXPECT_NE(manager.addObject(w.object(w.templ(38037, "Shell"), wheelInfo)), 0);
}

TEST_F(NetworkManagerTest, OneAnalysisPerRootTemplate)
{
    Tank first = tank();
    Tank second = tank();
    EXPECT_EQ(manager.addObject(first.hull), 513);
    // 515, because the first tank took 513 for its hull and 514 for its turret.
    EXPECT_EQ(manager.addObject(second.hull), 515);
    EXPECT_EQ(groupsOf(manager.getDescriptor(515)),
              (std::vector<std::vector<IObject*>>{{second.hull}, {second.wheel1, second.wheel2}}));
    // A changed template no longer matters to objects of an analysed template.
    wheelTemplate->m_maxSpeed.x = 9.0f;
    Tank third = tank();
    manager.addObject(third.hull);
    EXPECT_EQ(groupsOf(manager.getDescriptor(517)).size(), 2u);
    // Three tanks, one analysis: it belongs to the root template and not to the object.
    EXPECT_EQ(manager.getHierarchyAnalyses().size(), 1u);
}

TEST_F(NetworkManagerTest, AnObjectSmallerThanItsTemplatesAnalysisUsesOnlyItsMembers)
{
    Tank full = tank();
    manager.addObject(full.hull);
    // Same template, no wheels, and no turret.
    NetObject* bare = w.object(tankTemplate, tankInfo, true, nullptr, 10);
    // The analysis of the full tank also lists wheels and a turret. Members this object lacks are
    // skipped, without empty groups and without a descriptor for the turret.
    EXPECT_EQ(manager.addObject(bare), 515);
    EXPECT_EQ(groupsOf(manager.getDescriptor(515)), (std::vector<std::vector<IObject*>>{{bare}}));
    EXPECT_EQ(manager.getDescriptor(516), nullptr);
    // More control objects than the analysis knows get no descriptor.
    NetObject* crowded = w.object(tankTemplate, tankInfo, true);
    for (int i = 0; i < 3; ++i)
        w.object(turretTemplate, tankInfo, true, crowded);
    // The analysis knows one turret, so the hull gets 516 and one turret 517. The other two
    // turrets are not replicated, which the id list below shows.
    EXPECT_EQ(manager.addObject(crowded), 516);
    EXPECT_EQ(idsOf(manager.getDescriptors()), (std::vector<uint16_t>{513, 514, 515, 516, 517}));
    expectConsistent();
}

TEST_F(NetworkManagerTest, ARootAboveTwoControlObjectsRegistersThemAndReturnsZero)
{
    NetObject* base = w.object(w.templ(38001, "Emplacement"), tankInfo);
    NetObject* gunA = w.object(turretTemplate, tankInfo, true, base);
    NetObject* gunB = w.object(turretTemplate, tankInfo, true, base);
    // The root gets no descriptor of its own when it is no control object and has two of them
    // below it. So a result of 0 does not always mean that nothing was registered: the guns have
    // ids.
    EXPECT_EQ(manager.addObject(base), 0);
    EXPECT_EQ(gunA->networkable()->getNetworkId(), 513);
    EXPECT_EQ(gunB->networkable()->getNetworkId(), 514);
    EXPECT_EQ(base->networkable()->getNetworkId(), 0);
    EXPECT_FALSE(manager.getDescriptor(513)->isRoot);
    EXPECT_EQ(manager.getDescriptors().size(), 2u);
}

TEST_F(NetworkManagerTest, WhatCannotBeDescribedIsLogged)
{
    // No networkable at the root: nothing registered, the template still recorded.
    IObjectTemplate* plain = w.templ(38001, "Plain");
    // The analysis fails at the root, so the call returns 0.
    EXPECT_EQ(manager.addObject(w.object(plain, nullptr)), 0);
    EXPECT_TRUE(logged(DTDebug, "Analyse failed! Objecthierarchy is not networkable"));
    EXPECT_EQ(manager.getPreCacheTemplates().count(plain->getId()), 1u);
    // A control object without networkable gets no descriptor.
    NetObject* hull = w.object(w.templ(c_controlObjectClass, "Jeep"), tankInfo, true);
    w.object(w.templ(c_controlObjectClass, "Seat"), nullptr, true, hull);
    // The hull is registered as usual; one part that cannot be replicated does not stop the rest.
    EXPECT_EQ(manager.addObject(hull), 513);
    EXPECT_TRUE(logged(DTDebug, "PCO of template Seat is not networkable."));
    EXPECT_EQ(manager.getDescriptors().size(), 1u);
    // A part registered on its own is neither a control object nor a root: registered anyway.
    NetObject* ship = w.object(w.templ(38001, "Ship"), tankInfo);
    NetObject* gun = w.object(w.templ(38002, "Gun"), tankInfo, false, ship);
    // The gun was never attached as a control object and its root, the ship, is not registered.
    // The error is logged, but an id is still given.
    EXPECT_EQ(manager.addNetworkable(gun->networkable()), 514);
    EXPECT_TRUE(logged(DTError, "Descriptors can only be assigned to PCO:s or RootObjects. RootObject = Ship "
                                "Object = Gun"));
    EXPECT_EQ(manager.getDescriptor(514)->controlPointId, -1);
    EXPECT_EQ(manager.getObject(514), gun);
}

// ---- The server ----

TEST_F(NetworkManagerTest, ThePriorityChoosesTheMapAndTheServerCall)
{
    // Nothing passes it to the manager: a server that exists is enough to be told.
    RecordingServer server;
    const struct {
        float priority;
        bool owned;
        bool global;
        std::vector<ServerCall> calls;
    } cases[] = {
        {1.0f, true, false, {{"added", 513}}},   {0.0f, true, false, {}},
        {-1.0f, true, true, {{"global", 515}}},  {5.0f, false, true, {{"global", 516}}},
        {-1.0f, false, true, {{"global", 517}}}, {255.0f, true, false, {{"added", 518}}},
    };
    uint16_t next = 513;
    for (const auto& c : cases) {
        server.calls.clear();
        NetInfo* info = w.info("P", c.priority);
        uint16_t id = c.owned ? manager.addObject(w.object(w.templ(38001, "Thing"), info))
                              : manager.addNetworkable(w.free(info));
        // Ids run on without gaps, also for the row with priority 0, of which the server is not
        // told.
        EXPECT_EQ(id, next++);
        EXPECT_EQ(manager.getGlobalDescriptors().count(id), c.global ? 1u : 0u) << c.priority;
        EXPECT_EQ(manager.getPrioritizedDescriptors().count(id), c.global ? 0u : 1u) << c.priority;
        EXPECT_EQ(server.calls, c.calls) << c.priority;
    }
    expectConsistent();
}

TEST_F(NetworkManagerTest, RemovingAnIdRemovesItsOwnersHierarchy)
{
    RecordingServer server;
    Tank t = tank();
    manager.addObject(t.hull);
    Tank u = tank();
    manager.addObject(u.hull);
    server.calls.clear();
    // Removal starts at the owner of the id and goes downwards: the turret's id leaves the hull's
    // 515 in place, while removing a hull's id takes its turret along.
    manager.removeObject(516); // u's turret only
    EXPECT_EQ(server.calls, (std::vector<ServerCall>{{"removed", 516}}));
    manager.removeObject(513); // t's hull and turret
    EXPECT_EQ(server.calls, (std::vector<ServerCall>{{"removed", 516}, {"removed", 513}, {"removed", 514}}));
    EXPECT_EQ(idsOf(manager.getDescriptors()), (std::vector<uint16_t>{515}));
    EXPECT_EQ(manager.getObject(513), nullptr);
    EXPECT_TRUE(logged(DTDebug, "removeObject id 513"));
    EXPECT_TRUE(logged(DTDebug, "Removing descriptors id 514"));
    // A free networkable goes alone.
    uint16_t free = addFree();
    // There is no owner and so no hierarchy to walk, but the server is told just the same.
    manager.removeObject(free);
    EXPECT_TRUE(logged(DTDebug, "removing descriptor 517"));
    EXPECT_EQ(server.calls.back(), (ServerCall{"removed", 517}));
    expectConsistent();
}

TEST_F(NetworkManagerTest, UnknownAndRepeatedIdsFindAndRemoveNothing)
{
    Tank t = tank();
    manager.addObject(t.hull);
    manager.removeObject(514);
    for (uint16_t id : {uint16_t(0), uint16_t(1), uint16_t(514), uint16_t(600), uint16_t(65535)}) {
        // Cleared for each id, so that a message from an earlier round cannot satisfy the check.
        capture.clear();
        manager.removeObject(id);
        EXPECT_TRUE(logged(DTDebug, "failed to removeObject id " + std::to_string(id))) << id;
        EXPECT_EQ(manager.getObject(id), nullptr);
        EXPECT_EQ(manager.getDescriptor(id), nullptr);
    }
    EXPECT_EQ(idsOf(manager.getDescriptors()), (std::vector<uint16_t>{513}));
    // The turret's id went; the hull's removal still finds the rest.
    manager.removeObject(513);
    // Walking down from the hull meets the turret, which is no longer registered, and passes over
    // it.
    EXPECT_TRUE(manager.getDescriptors().empty());
    EXPECT_TRUE(manager.getObjects().empty());
}

TEST_F(NetworkManagerTest, AnIdGrantedAgainIsNotRemovedWithItsFormerOwner)
{
    Tank t = tank();
    manager.addObject(t.hull);
    manager.removeObject(514); // the turret's
    NetObject* crate = w.object(w.templ(38001, "Crate"), tankInfo);
    // The id that was the turret's now belongs to an object outside the tank.
    EXPECT_EQ(manager.addObject(crate, 514), 514);
    // The walk from the hull still reaches the turret. Going by its old id alone would remove the
    // crate, so what counts is who owns the id now.
    manager.removeObject(513);
    EXPECT_EQ(idsOf(manager.getDescriptors()), (std::vector<uint16_t>{514}));
    EXPECT_EQ(manager.getObject(514), crate);
}

TEST_F(NetworkManagerTest, AClientRegistersTheServersIdsAndTellsNobody)
{
    // With false it stands for a client, and the calls it records must stay empty.
    RecordingServer client(false);
    // Registered and removed just to push the counter to 900; removal does not bring it back.
    addFree(899);
    manager.removeObject(899);
    EXPECT_EQ(manager.getCurrentId(), 900);
    Tank t = tank();
    EXPECT_EQ(manager.addObject(t.hull, 700), 700);
    // The requested id goes to the root alone. The turret takes the next automatic one, 900, since
    // a request of 700 does not lower the counter.
    EXPECT_EQ(t.turret->networkable()->getNetworkId(), 900);
    EXPECT_EQ(manager.getCurrentId(), 901);
    manager.removeObject(700);
    EXPECT_TRUE(client.calls.empty());
    EXPECT_TRUE(manager.getDescriptors().empty());
}

TEST_F(NetworkManagerTest, ANetworkableOfAnObjectRegistersTheObject)
{
    Tank t = tank();
    // Leads to the same result as adding the object: the hierarchy is split as well, and the
    // turret gets 801 because the request moved the counter there.
    EXPECT_EQ(manager.addNetworkable(t.hull->networkable(), 800), 800);
    EXPECT_EQ(manager.getDescriptor(801)->getOwner(), t.turret);
    EXPECT_EQ(manager.getPreCacheTemplates().count(tankTemplate->getId()), 1u);
}

TEST_F(NetworkManagerTest, ResetForgetsDescriptorsQuietlyAndWhatItLearntByTemplateId)
{
    RecordingServer server;
    Tank t = tank();
    manager.addObject(t.hull);
    addFree();
    server.calls.clear();
    manager.reset();
    // A reset is not a series of removals, so the server gets no "removed" call for the three
    // descriptors.
    EXPECT_TRUE(server.calls.empty());
    EXPECT_TRUE(manager.getDescriptors().empty());
    EXPECT_TRUE(manager.getObjects().empty());
    EXPECT_TRUE(manager.getGlobalDescriptors().empty());
    EXPECT_TRUE(manager.getPrioritizedDescriptors().empty());
    // Template ids start again with the next level's templates.
    EXPECT_TRUE(manager.getPreCacheTemplates().empty());
    EXPECT_TRUE(manager.getHierarchyAnalyses().empty());
    // The same objects register again from 513.
    EXPECT_EQ(manager.addObject(t.hull), 513);
    EXPECT_EQ(t.turret->networkable()->getNetworkId(), 514);
}

// A dying object (as the object manager announces it) takes each descriptor
// that lists it, as owner or group member, and only those; the server hears
// that a death removed it. A descriptor removed before, or forgotten by a
// reset, is not removed again.
TEST_F(NetworkManagerTest, ADeathTakesEveryDescriptorThatListsTheObjectOnce)
{
    RecordingServer server;
    std::vector<std::pair<uint16_t, bool>> byDeath;
    // Copies the id and the flag at the moment of the call, because the descriptor is about to go
    // and the pointer must not be kept.
    server.hook = [&](const std::string& what, NetworkableDescriptor* descriptor) {
        if (what == "removed")
            byDeath.emplace_back(descriptor->id, descriptor->removedByDeath);
    };
    Tank t = tank();
    manager.addObject(t.hull); // 513 hull and wheels, 514 turret and barrel
    const uint16_t free = addFree();
    Tank u = tank();
    manager.addObject(u.hull); // 516, 517

    // The death of a mere group member takes the whole descriptor: the barrel ends the turret's
    // 514 while the turret itself lives on.
    manager.onObjectUnregistered(t.barrel, 0);
    EXPECT_EQ(byDeath, (std::vector<std::pair<uint16_t, bool>>{{514, true}}));
    manager.onObjectUnregistered(t.wheel2, 0);
    // The wheel's death has already taken 513 and the barrel's 514, so the hull and the turret
    // find nothing and the server hears nothing more.
    manager.onObjectUnregistered(t.hull, 0);
    manager.onObjectUnregistered(t.turret, 0);
    EXPECT_EQ(byDeath, (std::vector<std::pair<uint16_t, bool>>{{514, true}, {513, true}}));
    EXPECT_EQ(idsOf(manager.getDescriptors()), (std::vector<uint16_t>{free, 516, 517}));
    EXPECT_TRUE(logged(DTDebug, "removing descriptor 513 of a freed object"));

    // An ordinary removal, so the flag is false, and the turret's death afterwards must not report
    // it a second time.
    manager.removeObject(517);
    manager.onObjectUnregistered(u.turret, 0);
    EXPECT_EQ(byDeath.back(), (std::pair<uint16_t, bool>{517, false}));
    manager.reset();
    server.calls.clear();
    manager.onObjectUnregistered(u.hull, 0);
    EXPECT_TRUE(server.calls.empty());
    // Registered again after the reset, it is found again.
    manager.addObject(u.hull);
    manager.onObjectUnregistered(u.wheel1, 0);
    EXPECT_EQ(idsOf(manager.getDescriptors()), (std::vector<uint16_t>{514}));
    expectConsistent();
}

// A client's manager drops a dying object's descriptors the same way; with
// no server there is nobody to tell.
TEST_F(NetworkManagerTest, AClientDropsADyingObjectsDescriptorsQuietly)
{
    RecordingServer client(false);
    Tank t = tank();
    manager.addObject(t.hull, 700);
    manager.onObjectUnregistered(t.hull, 0);
    // The turret's 701 stays, because a death takes the descriptors that list the object and does
    // not walk down the hierarchy. Calling removeObject(700) would have taken both.
    EXPECT_EQ(idsOf(manager.getDescriptors()), (std::vector<uint16_t>{701}));
    EXPECT_EQ(manager.getObject(700), nullptr);
    EXPECT_TRUE(client.calls.empty());
    expectConsistent();
}

// A server told of a descriptor registers and removes others; the
// registration in progress goes on undisturbed.
TEST_F(NetworkManagerTest, ANotifiedServerMayRegisterAndRemoveMeanwhile)
{
    RecordingServer server;
    Tank inner = tank();
    bool entered = false;
    server.hook = [&](const std::string& what, NetworkableDescriptor* descriptor) {
        // Registering the inner tank calls this hook again from within, so without the flag it
        // would go on registering from inside itself.
        if (what != "added" || entered)
            return;
        entered = true;
        uint16_t id = descriptor->id;
        EXPECT_EQ(manager.addObject(inner.hull), id + 1);
        // The outer tank's hull goes while its turret is still waiting to be registered, so the
        // walk down from the hull finds no descriptor there to remove.
        manager.removeObject(id);
    };
    Tank outer = tank();
    // The result is the id that was given, although its descriptor is already gone when the call
    // returns. Inside the call the ids went 513 to the outer hull, 514 and 515 to the inner tank,
    // and 516 to the outer turret.
    EXPECT_EQ(manager.addObject(outer.hull), 513);
    EXPECT_EQ(manager.getDescriptor(513), nullptr);
    EXPECT_EQ(groupsOf(manager.getDescriptor(514)),
              (std::vector<std::vector<IObject*>>{{inner.hull}, {inner.wheel1, inner.wheel2}}));
    EXPECT_EQ(groupsOf(manager.getDescriptor(515)),
              (std::vector<std::vector<IObject*>>{{inner.turret}, {inner.barrel}}));
    EXPECT_EQ(groupsOf(manager.getDescriptor(516)),
              (std::vector<std::vector<IObject*>>{{outer.turret}, {outer.barrel}}));
    EXPECT_FALSE(manager.getDescriptor(516)->isRoot);
    expectConsistent();
}

// A reset from a notification: the registration under way finishes on the
// analysis it began with, which goes with the registration.
TEST_F(NetworkManagerTest, AResetMeanwhileDropsTheAnalysesOnceTheRegistrationEnds)
{
    RecordingServer server;
    bool entered = false;
    server.hook = [&](const std::string& what, NetworkableDescriptor*) {
        if (what != "added" || entered)
            return;
        entered = true;
        manager.reset();
        // Still there in the middle of the registration, which goes on to use it for the turret.
        // Freeing it at once would pull it from under the running call.
        EXPECT_EQ(manager.getHierarchyAnalyses().size(), 1u);
    };
    Tank t = tank();
    manager.addObject(t.hull);
    EXPECT_NE(manager.getDescriptor(513), nullptr) << "the turret's descriptor after the reset";
    // The hull's descriptor went with the reset and the counter returned to 513, so the turret,
    // registered afterwards, now has that id.
    EXPECT_EQ(groupsOf(manager.getDescriptor(513)), (std::vector<std::vector<IObject*>>{{t.turret}, {t.barrel}}));
    // Dropped when the outermost registration ended, so template ids used again later cannot meet
    // an old analysis.
    EXPECT_TRUE(manager.getHierarchyAnalyses().empty());
    expectConsistent();
}

} // namespace
