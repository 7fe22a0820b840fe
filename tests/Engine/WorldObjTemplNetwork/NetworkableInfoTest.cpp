// Networkable infos: the manager's tables, ids, used flags and script files,
// the NetworkableInfo and Game commands, the module's classes and pools and
// the pooled-object allocation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Core/MemoryPool.h"
#include "Engine/Core/PooledObject.h"
#include "Engine/Io/Console.h"
#include "Engine/World/NameTable.h"
#include "Engine/WorldObjTemplNetwork/NetworkSettings.h"
#include "Engine/WorldObjTemplNetwork/NetworkableConsole.h"
#include "Engine/WorldObjTemplNetwork/NetworkablePools.h"
#include "NetworkTestWorld.h"
#include "support/DiskFiles.h"
#include "support/TestSupport.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using halvo::test::MessageCapture;
using halvo::test::NetworkTestWorld;
using halvo::test::TemplateTestWorld;

namespace {

// A command that succeeds without a value to show returns "", a query returns its value as text,
// and a command that is not available returns "Unknown object or method!".
std::string run(const std::string& line) { return TemplateTestWorld::run(line); }

// gtest builds a new fixture for each test, so the world, and with it the info manager and its id
// counter, starts fresh. That is why the tests can expect literal ids from 0 on.
class NetworkableInfoTest : public ::testing::Test {
protected:
    // Dereferences the global that NetworkTestWorld sets in its constructor, so it must not be
    // called while a test has that pointer set to null.
    INetworkableInfoManager& manager() { return *networkableInfoManager; }

    NetworkTestWorld world;
};

// ---- The manager ----

TEST_F(NetworkableInfoTest, InfosTakeIdsInCreationOrderAndBecomeActive)
{
    // Kept in creation order, so that an info's index here is also the id expected of it: Jeep 0,
    // Tank 1, Boat 2.
    std::vector<INetworkableInfo*> infos;
    for (const char* name : {"Jeep", "Tank", "Boat"}) {
        infos.push_back(manager().createNewInfo(name));
        ASSERT_NE(infos.back(), nullptr);
        EXPECT_EQ(manager().getActiveInfo(), infos.back());
    }
    for (int32_t id = 0; id < 3; ++id) {
        EXPECT_EQ(infos[size_t(id)]->getId(), id);
        EXPECT_EQ(manager().getInfoById(id), infos[size_t(id)]);
    }
    INetworkableInfo* jeep = infos[0];
    EXPECT_EQ(jeep->getName(), "Jeep");
    EXPECT_EQ(jeep->getPredictionMode(), PMNone);
    EXPECT_EQ(jeep->getBasePriority(), 1.0f);
    EXPECT_FALSE(jeep->getIsUnique());
    EXPECT_FALSE(jeep->getForceNetworkableId());
    EXPECT_EQ(jeep->getSpareInt(), -1);

    // A taken name: nothing new and no active info.
    EXPECT_EQ(manager().createNewInfo("Tank"), nullptr);
    // The failed call does more than return null: it also clears the active info, which was Boat
    // until then. Setters that follow a clash of names therefore cannot change the wrong info by
    // accident.
    EXPECT_EQ(manager().getActiveInfo(), nullptr);
    // The refused "Tank" used up no id. Three infos hold 0 to 2, so the next one created gets 3.
    EXPECT_EQ(manager().createNewInfo("Plane")->getId(), 3);
}

TEST_F(NetworkableInfoTest, NamesDifferingInCaseAreTwoInfosInOneBucket)
{
    // Checks the premise of the test: with both names in one bucket, the lookups below have to
    // tell the infos apart by comparing names, not by bucket alone. If the hash or the bucket
    // count changes, the test stops here.
    ASSERT_EQ(hashName("Tank") % NetworkableInfoManager::c_bucketCount,
              hashName("tank") % NetworkableInfoManager::c_bucketCount);
    INetworkableInfo* upper = manager().createNewInfo("Tank");
    INetworkableInfo* lower = manager().createNewInfo("tank");
    ASSERT_NE(lower, nullptr);
    EXPECT_NE(upper, lower);
    EXPECT_EQ(manager().getInfoByName("Tank"), upper);
    EXPECT_EQ(manager().getInfoByName("tank"), lower);
    // A third spelling finds nothing, so a lookup does not fall back to a name that differs in
    // case alone.
    EXPECT_EQ(manager().getInfoByName("TANK"), nullptr);
}

TEST_F(NetworkableInfoTest, LookupsMarkInfosUsed)
{
    INetworkableInfo* a = manager().createNewInfo("A");
    manager().createNewInfo("B");
    INetworkableInfo* c = manager().createNewInfo("C");
    // An empty name finds nothing: not even an info of that name.
    manager().createNewInfo("");
    EXPECT_EQ(manager().getInfoByName(""), nullptr);
    // Neither creating infos nor a lookup that finds nothing sets a used flag.
    EXPECT_TRUE(manager().getUsedInfos().empty());

    // C is asked for by name before A is asked for by id 0, yet the list expected below is A, C:
    // it follows the order of creation, not of use. B was never looked up and stays out.
    manager().getInfoByName("C");
    manager().getInfoById(0);
    manager().getInfoByName("Nobody");
    std::vector<INetworkableInfo*> expected = {a, c};
    EXPECT_EQ(manager().getUsedInfos(), expected);
}

TEST_F(NetworkableInfoTest, RemovedInfosAreGoneFromEveryTable)
{
    INetworkableInfo* a = manager().createNewInfo("A");
    INetworkableInfo* b = manager().createNewInfo("B");
    b->addRef(); // as a networkable bound to it holds it
    // B became active when it was created. Making A active first lets the test show that deleting
    // an info that is not active leaves the active one alone.
    manager().setActiveInfo(a);

    manager().deleteInfoByName("B");
    EXPECT_EQ(manager().getInfoByName("B"), nullptr);
    EXPECT_EQ(manager().getInfoById(1), nullptr);
    EXPECT_EQ(manager().getActiveInfo(), a);
    EXPECT_EQ(b->getName(), "B"); // still there for its holder
    // A count of 0 shows that the manager gave up its own reference on deletion and that the test
    // held the last one. The pointer b must not be used after this.
    EXPECT_EQ(b->release(), 0);

    // Unknown names and null change nothing.
    manager().deleteInfoByName("Nobody");
    manager().removeInfo(nullptr);
    EXPECT_EQ(manager().getInfoById(0), a);

    // The active info goes with it, so the setters cannot reach a freed info.
    manager().deleteInfoById(0);
    EXPECT_EQ(manager().getActiveInfo(), nullptr);
    // The name is free again after the deletion, but ids are not reused: A had 0 and B had 1, so
    // the new A gets 2.
    EXPECT_EQ(manager().createNewInfo("A")->getId(), 2);
}

TEST_F(NetworkableInfoTest, InfosRememberTheScriptThatCreatedThem)
{
    halvo::test::TempDir dir;
    dir.writeFile("objects/tank.con", "NetworkableInfo.createNewInfo TankInfo\n");
    halvo::test::DiskFileManager files;
    // The script is run by a relative path, so the temporary directory has to be the working
    // folder. Being declared after dir, this object is destroyed before it.
    halvo::test::WorkingFolder folder(dir.path());
    std::string result;
    ASSERT_TRUE(io::mainConsole->run("objects/tank.con", {}, result)) << result;
    // Run as a single line and not from a script file, so there is no file to remember and the
    // name stays empty.
    EXPECT_EQ(run("NetworkableInfo.createNewInfo PromptInfo"), "");

    EXPECT_EQ(manager().getInfoFileName("TankInfo"), "objects/tank.con");
    EXPECT_EQ(manager().getInfoFileName("PromptInfo"), "");
    EXPECT_EQ(manager().getInfoFileName("Nobody"), "");
    // Asking for the file does not count as a use.
    EXPECT_TRUE(manager().getUsedInfos().empty());
    // The file name goes with the info, so a later question gives the same empty answer as for an
    // unknown name.
    manager().deleteInfoByName("TankInfo");
    EXPECT_EQ(manager().getInfoFileName("TankInfo"), "");
}

TEST_F(NetworkableInfoTest, BasePriorityIsCappedAt255Only)
{
    INetworkableInfo* info = manager().createNewInfo("A");
    // Pairs of given and stored value. The limit works upwards alone: 300 becomes 255, while -5 is
    // kept as it is.
    const std::pair<float, float> cases[] = {{300.0f, 255.0f}, {1000.0f, 255.0f}, {255.0f, 255.0f},
                                             {-5.0f, -5.0f}, {0.0f, 0.0f}, {17.5f, 17.5f}};
    for (const auto& [given, stored] : cases) {
        info->setBasePriority(given);
        EXPECT_EQ(info->getBasePriority(), stored) << given;
    }
}

// ---- Commands ----

TEST_F(NetworkableInfoTest, CommandsSetTheActiveInfo)
{
    EXPECT_EQ(run("NetworkableInfo.createNewInfo Jeep"), "");
    // Creating the info also made it active, which is what lets the setters below reach it. The
    // pointer is kept to read the results directly.
    INetworkableInfo* jeep = manager().getInfoByName("Jeep");
    ASSERT_NE(jeep, nullptr);
    for (const char* line : {"NetworkableInfo.setBasePriority 300", "NetworkableInfo.setIsUnique 1",
                             "NetworkableInfo.setForceNetworkableId 1"})
        EXPECT_EQ(run(line), "") << line;
    // The command passes through the same cap as setBasePriority, so 300 is stored as 255.
    EXPECT_EQ(jeep->getBasePriority(), 255.0f);
    EXPECT_TRUE(jeep->getIsUnique());
    EXPECT_TRUE(jeep->getForceNetworkableId());

    // Mode names are read with their letter case; anything else is PMNone.
    const std::pair<const char*, PredictionMode> modes[] = {
        {"PMLinear", PMLinear}, {"PMCubic", PMCubic},   {"PMUsePhysics", PMUsePhysics},
        {"PMNone", PMNone},     {"pmlinear", PMNone},   {"Linear", PMNone},
    };
    for (const auto& [word, mode] : modes) {
        // Set to a mode other than PMNone before each word, so that a PMNone result must have been
        // written by the command and cannot be left over from the row before.
        jeep->setPredictionMode(PMUsePhysics);
        EXPECT_EQ(run(std::string("NetworkableInfo.setPredictionMode ") + word), "") << word;
        EXPECT_EQ(jeep->getPredictionMode(), mode) << word;
    }

    // Deleting an unknown name is not reported as an error.
    EXPECT_EQ(run("NetworkableInfo.deleteInfo Nobody"), "");
    EXPECT_EQ(run("NetworkableInfo.deleteInfo Jeep"), "");
    EXPECT_EQ(manager().getInfoByName("Jeep"), nullptr);
}

// The console knows a command only while it is available.
TEST_F(NetworkableInfoTest, SettersNeedAnActiveInfo)
{
    // The arguments are all acceptable, so a refusal can come from the missing active info and
    // from nothing else.
    const char* setters[] = {"NetworkableInfo.setPredictionMode PMLinear", "NetworkableInfo.setBasePriority 2",
                             "NetworkableInfo.setIsUnique 1", "NetworkableInfo.setForceNetworkableId 1"};
    for (const char* line : setters)
        EXPECT_EQ(run(line), "Unknown object or method!") << line;
    run("NetworkableInfo.createNewInfo A");
    // The second creation fails on the taken name and clears the active info. Info A still exists,
    // but the setters are unavailable again until B is created.
    run("NetworkableInfo.createNewInfo A");
    for (const char* line : setters)
        EXPECT_EQ(run(line), "Unknown object or method!") << line;
    run("NetworkableInfo.createNewInfo B");
    for (const char* line : setters)
        EXPECT_EQ(run(line), "") << line;
}

TEST_F(NetworkableInfoTest, InfoCommandsNeedTheManager)
{
    // The pointer has to be put back before the test ends, because the destructor of
    // NetworkTestWorld calls release through this global. The checks in between are EXPECT and not
    // ASSERT, so a failure cannot skip that line.
    INetworkableInfoManager* saved = networkableInfoManager;
    networkableInfoManager = nullptr;
    EXPECT_EQ(run("NetworkableInfo.createNewInfo A"), "Unknown object or method!");
    EXPECT_EQ(run("NetworkableInfo.deleteInfo A"), "Unknown object or method!");
    networkableInfoManager = saved;
}

TEST_F(NetworkableInfoTest, SpringFixIsOnUntilSwitchedOff)
{
    // Without an argument the command shows the value, with one it sets the value and returns
    // nothing.
    EXPECT_EQ(run("NetworkableInfo.enableSpringFix"), "1");
    EXPECT_EQ(run("NetworkableInfo.enableSpringFix 0"), "");
    EXPECT_FALSE(springFixEnabled);
    EXPECT_EQ(run("NetworkableInfo.enableSpringFix"), "0");
    // The flag is a global that the world does not reset, so it is switched back on for the tests
    // that run later in the same process.
    springFixEnabled = true;
}

TEST_F(NetworkableInfoTest, GlobalPredictionModeIsTheNetworkManagers)
{
    EXPECT_EQ(run("Game.globalPredictionMode"), "PMLinear");
    EXPECT_EQ(run("Game.globalPredictionMode PMCubic"), "");
    EXPECT_EQ(io::networkManager->getGlobalPredictionMode(), PMCubic);
    EXPECT_EQ(getNetworkPredictionValues().globalPredictionMode, PMCubic);
    // A word that is not a mode name is accepted without an error text and stored as PMNone, so
    // the mode does not stay at PMCubic.
    EXPECT_EQ(run("Game.globalPredictionMode pmcubic"), ""); // names keep their letter case
    EXPECT_EQ(run("Game.globalPredictionMode"), "PMNone");

    // Without a manager the command is unknown and networkables read the start values.
    io::NetworkManager* saved = io::networkManager;
    io::networkManager = nullptr;
    EXPECT_EQ(run("Game.globalPredictionMode"), "Unknown object or method!");
    EXPECT_EQ(run("Game.globalPredictionMode PMCubic"), "Unknown object or method!");
    // The saved manager still holds PMNone at this point, so PMLinear shows that the start values
    // are used and not its last setting.
    EXPECT_EQ(getNetworkPredictionValues().globalPredictionMode, PMLinear);
    EXPECT_EQ(getNetworkPredictionValues().interpolationDelayMs, 100u);
    // Restored so that the world's destructor deletes the manager it made.
    io::networkManager = saved;
}

TEST(PredictionModeText, ValuesOutsideTheNamesReadAsPMNone)
{
    const std::pair<int32_t, const char*> cases[] = {
        {0, "PMNone"}, {1, "PMLinear"}, {2, "PMCubic"}, {3, "PMUsePhysics"}, {4, "PMNone"}, {-1, "PMNone"}};
    for (const auto& [value, text] : cases) {
        std::string out;
        // The cast lets numbers without a mode name, here 4 and -1, reach the formatter, which
        // must still give a readable word.
        ConsoleType<PredictionMode>::format(out, PredictionMode(value));
        EXPECT_EQ(out, text);
    }
}

// ---- Module and pools ----

TEST_F(NetworkableInfoTest, ModuleRegistersTheManagerAndTheNetworkablesInOrder)
{
    // A separate module instance, created just to be asked for its lists. It is released once they
    // are filled, and the comparison works on the vectors alone.
    IModule* module = createModule_Engine_WorldObjTemplNetwork();
    std::vector<ClassInfo> classes;
    module->getClasses(classes);
    std::vector<SingletonInfo> singletons;
    module->getSingletons(singletons);
    module->release();
    const std::pair<uint32_t, const char*> expected[] = {
        {0xcccce9fbu, "tovi.kov2.world.NetworkableInfoManager.Standard"},
        {39000u, "tovi.kov2.world.Networkable.SimpleObject"},
        {39001u, "tovi.kov2.world.Networkable.RotationalBundle"},
        {39002u, "tovi.kov2.world.Networkable.FreeCamera"},
        {39004u, "tovi.kov2.world.Networkable.Spring"},
        {39011u, "tovi.kov2.world.Networkable.Engine"},
    };
    // ASSERT and not EXPECT, as the loop indexes expected by the size of classes. Entries are
    // compared by position, so a new class needs its row at the same place.
    ASSERT_EQ(classes.size(), std::size(expected));
    for (size_t i = 0; i < classes.size(); ++i) {
        EXPECT_EQ(classes[i].classId, expected[i].first) << i;
        EXPECT_EQ(classes[i].classIdentifier, expected[i].second) << i;
    }
    EXPECT_TRUE(singletons.empty());

    // Factories refuse an outer object; the networkable answers its predictor.
    IBase* outer = networkableInfoManager;
    // Any non-null object would do as the outer one; the manager is simply at hand.
    EXPECT_EQ(classManager->createInstance(39000, Networkable::c_iid, outer), nullptr);
    IBase* predictor = classManager->createInstance(39000, NetworkablePredictor::c_iid, nullptr);
    ASSERT_NE(predictor, nullptr);
    auto* networkable = static_cast<Networkable*>(predictor->queryInterface(Networkable::c_iid));
    ASSERT_NE(networkable, nullptr);
    // Asking for the predictor and then back again must lead to the same pointers, so both
    // interfaces belong to one object.
    EXPECT_EQ(networkable->queryInterface(NetworkablePredictor::c_iid), predictor);
    EXPECT_TRUE(static_cast<MemoryPool*>(pooledObjectPool)->owns(networkable));
    EXPECT_EQ(networkable->queryInterface(IBase::c_iid), networkable);
    EXPECT_EQ(networkable->queryInterface(50040), nullptr);
    EXPECT_EQ(networkable->getUpdateMask(), 0x493u);
    EXPECT_EQ(networkable->getMinimumBitSize(), 10);
    EXPECT_EQ(networkable->getBasePriority(), 1.0f);
    EXPECT_TRUE(networkable->hasAuthority());
    EXPECT_TRUE(networkable->getKeepLocalValues());
    EXPECT_EQ(networkable->getNetworkId(), 0);
    // The one reference from createInstance is the last, although three successful queryInterface
    // calls came in between: those calls add no reference that needs a release.
    EXPECT_EQ(predictor->release(), 0);
}

// A pooled object of the given size.
template <size_t N>
struct Sized : PooledObject {
    // A char array needs no padding, so the object's size grows by one byte with N. Sized<99> and
    // Sized<100> thus lie on either side of the pool's limit.
    char bytes[N];
};

TEST_F(NetworkableInfoTest, SmallPooledObjectsComeFromThePoolLargeOnesFromTheHeap)
{
    ASSERT_NE(pooledObjectPool, nullptr);
    ASSERT_NE(networkableStatePool, nullptr);
    auto* pool = static_cast<MemoryPool*>(pooledObjectPool);
    EXPECT_EQ(pool->getMaxAllocSize(), 100u);
    EXPECT_EQ(pool->getMaxNumAllocs(), 2048);
    EXPECT_EQ(static_cast<MemoryPool*>(networkableStatePool)->getMaxNumAllocs(), 512);
    EXPECT_GE(c_historyBlockSize, 2304u);

    // Compared as a difference, since the world itself may already hold objects from this pool.
    int32_t before = pool->getNumAllocs();
    auto* small = new Sized<99>();
    auto* large = new Sized<100>();
    EXPECT_TRUE(pool->owns(small));
    EXPECT_FALSE(pool->owns(large));
    EXPECT_EQ(pool->getNumAllocs(), before + 1);
    delete small;
    // This object came from the heap, so its delete must not reach the pool. The count returning
    // to its first value shows that just the small one was given back.
    delete large;
    EXPECT_EQ(pool->getNumAllocs(), before);
}

} // namespace
