// The engine as the program starts it: every module registered, singletons
// created, every init run; what the Io, Core, BoneAnimation and IoNetwork
// modules leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "Engine/BoneAnimation/Skeleton.h"
#include "Engine/Core/ClassManager.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/MemoryPool.h"
#include "Engine/Core/Profiler.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/ConsoleIntrospection.h"
#include "Engine/Io/ControlMap.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/Io/NetworkableInfoManagerGlobal.h"
#include "Engine/IoFile/AsyncMultiStreamer.h"
#include "Engine/IoFile/IFileChangeManager.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/IoNetwork/NetworkMemoryPool.h"
#include "Engine/IoResource/CacheManager.h"
#include "Engine/IoResource/ResourceManager.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMainNewRend/ModuleArray.h"
#include "support/TestSupport.h"
#include "support/FolderEnvironment.h"

using namespace tovi::kov2;

namespace {

// Filled once in SetUp, before the first test runs, and only read afterwards.
std::vector<halvo::test::CapturedMessage> g_startupMessages;

// Starts the engine once for the tests of this folder and takes it down after the last of them.
// The tests therefore share one set of globals, and a change one of them makes to a console or to
// the message routing can reach the next.
class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // The capture has to exist before the modules register, or their start-up messages would
        // be lost. It ends with this method, so the messages are copied out for the tests.
        halvo::test::MessageCapture capture;
        registerEngineModules();
        g_startupMessages = capture.messages();
    }
    // What the modules set up at init they take down again.
    void TearDown() override
    {
        // The pool and profiler pointers are globals. Each must be null again after the shutdown,
        // so that nothing can reach a freed pool through them.
        shutdownEngineModules();
        EXPECT_EQ(theProfiler, nullptr);
        EXPECT_EQ(geom::skeletonPool, nullptr);
        EXPECT_EQ(geom::largeBoneArrayPool, nullptr);
        EXPECT_EQ(geom::smallBoneArrayPool, nullptr);
        EXPECT_EQ(networkMemoryPool, nullptr);
    }
};

// The initializer registers the environment during static initialization, before the tests run.
// The value itself is never read, hence maybe_unused.
[[maybe_unused]] const bool g_engine = halvo::test::addFolderEnvironment<EngineEnvironment>(__FILE__);

// The index is the module's place in the module array: the tests below take 1 for Core and 3 for
// Io, so reordering that array breaks them.
IModule* moduleAt(int index) { return getModuleArray()[index]; }

// Runs one line on the main console and returns its result text. The newline that ends a line is
// added here, so callers leave it out; errors are asked to be quiet.
std::string run(const std::string& line)
{
    std::string result;
    io::mainConsole->execute(line + "\n", result, EFQuietErrors);
    return result;
}

} // namespace

// Checks the classes twice: as the module lists them, where position matters, and as the class
// manager knows them after start-up, where the id must lead back to the same name.
TEST(IoModule, ClassesInTableOrder)
{
    std::vector<ClassInfo> classes;
    moduleAt(3)->getClasses(classes);
    const std::pair<uint32_t, const char*> expected[] = {
        {0xc4cd20fb, "tovi.kov2.io.ControlMap.Standard"},
        {0xb89556fc, "tovi.kov2.io.InputDeviceManager.Null"},
        {0xb89556fd, "tovi.kov2.io.InputDeviceManager.Scripted"},
        {0x67e0cefe, "tovi.kov2.io.ResourceManager.Null"},
        {0x4a07c0fe, "tovi.kov2.io.CacheManager.Null"},
        {0xc90479fb, "tovi.kov2.io.ControlMapManager.Standard"},
    };
    // An assertion rather than an expectation, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(classes.size(), std::size(expected));
    for (size_t i = 0; i < classes.size(); ++i) {
        SCOPED_TRACE(expected[i].second);
        EXPECT_EQ(classes[i].classId, expected[i].first);
        EXPECT_EQ(classes[i].classIdentifier, expected[i].second);
        std::string registered;
        EXPECT_TRUE(classManager->getClassName(expected[i].first, registered));
        EXPECT_EQ(registered, expected[i].second);
    }
}

// Looks only at what the module declares, not at the instances made from it.
TEST(IoModule, SingletonsInTableOrderWithTheirGlobals)
{
    std::vector<SingletonInfo> singletons;
    moduleAt(3)->getSingletons(singletons);
    struct Row {
        const char* name;
        uint32_t iid;
        uint32_t classId;
        // The address of the global pointer, not the object it points to, so the comparison holds
        // whatever start-up has stored there.
        void* target;
    };
    const Row expected[] = {
        {"FileManager", 0xcc0146fb, 0x9f94b3fc, &io::fileManager},
        {"FileChangeManager", 0xb1eec3fc, 0x336976ff, &io::fileChangeManager},
        {"ResourceManager", 0x90c80ffd, 0x67e0cefe, &io::resourceManager},
        {"CacheManager", 0x485d1efe, 0x4a07c0fe, &io::cacheManager},
        {"AsyncMultiStreamer", 0x050f1a00, 0xab8d45fc, &io::asyncMultiStreamer},
        {"InputDeviceManager", 0x547701fe, 0xb89556fc, &io::inputDeviceManager},
        {"ControlMapManager", 0x355fc2ff, 0xc90479fb, &io::controlMapManager},
        {"NetworkableInfoManager", 0x8e29a2fd, 0xcccce9fb, &world::networkableInfoManager},
    };
    ASSERT_EQ(singletons.size(), std::size(expected));
    for (size_t i = 0; i < singletons.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(singletons[i].name, expected[i].name);
        EXPECT_EQ(singletons[i].iid, expected[i].iid);
        EXPECT_EQ(singletons[i].defaultClassId, expected[i].classId);
        EXPECT_EQ(singletons[i].target.global(), expected[i].target);
    }
}

TEST(IoModule, SingletonsAfterStartUp)
{
    EXPECT_NE(io::fileManager, nullptr);
    EXPECT_NE(io::fileChangeManager, nullptr);
    EXPECT_NE(io::asyncMultiStreamer, nullptr);
    EXPECT_NE(io::controlMapManager, nullptr);
    // The null stand-ins are the defaults of these two.
    ASSERT_NE(io::resourceManager, nullptr);
    // 50000 is the limit a null resource manager starts with, which also tells that the null class
    // was chosen here.
    EXPECT_EQ(io::resourceManager->getMemoryLimit(), 50000u);
    ASSERT_NE(io::cacheManager, nullptr);
    EXPECT_FALSE(io::cacheManager->cacheFileExists("anything"));
    // The networkable module registers its class, though the Io module declares it.
    EXPECT_NE(world::networkableInfoManager, nullptr);
    // Goes through the messages kept from start-up, since a warning about this singleton would
    // have been sent long before the test began.
    for (const auto& m : g_startupMessages)
        EXPECT_FALSE(m.type == DTWarning && m.text.find("\"NetworkableInfoManager\"") != std::string::npos) << m.text;
}

// First asks each null class for interfaces it must answer or refuse, then calls the methods
// through the interface to pin down what a null object returns.
TEST(IoModule, NullClassesAnswerOnlyTheirInterfaces)
{
    struct Row {
        const char* identifier;
        uint32_t iid;
    };
    const Row rows[] = {
        {"tovi.kov2.io.ResourceManager.Null", 0x90c80ffd},
        {"tovi.kov2.io.CacheManager.Null", 0x485d1efe},
        {"tovi.kov2.io.InputDeviceManager.Null", 0x547701fe},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.identifier);
        IBase* object = classManager->createInstanceByName(row.identifier, row.iid, nullptr);
        ASSERT_NE(object, nullptr);
        // Interface id 1 and the class's own interface must both give back the very same pointer;
        // the statistics interface and an unknown id must give null.
        EXPECT_EQ(object->queryInterface(1), object);
        EXPECT_EQ(object->queryInterface(row.iid), object);
        EXPECT_EQ(object->queryInterface(IResourceStatistics::c_iid), nullptr);
        EXPECT_EQ(object->queryInterface(0x12345678), nullptr);
        object->release();
    }

    InterfacePtr<IResourceManager> resources(static_cast<IResourceManager*>(
        classManager->createInstance(NullResourceManager::c_classId, IResourceManager::c_iid, nullptr)));
    ASSERT_NE(resources.get(), nullptr);
    EXPECT_EQ(resources->getMemoryLimit(), 50000u);
    // The limit is the one setting that is really stored: 50000 becomes 1234. The update-on-add
    // flag set next is ignored and stays false.
    resources->setMemoryLimit(1234);
    EXPECT_EQ(resources->getMemoryLimit(), 1234u);
    resources->setUpdateOnAdd(true);
    EXPECT_FALSE(resources->getUpdateOnAdd());
    // These calls return nothing to compare; the test only needs them to come back without a
    // resource loaded.
    resources->unloadAll();
    resources->update(1.0f);

    InterfacePtr<ICacheManager> cache(static_cast<ICacheManager*>(
        classManager->createInstance(NullCacheManager::c_classId, ICacheManager::c_iid, nullptr)));
    ASSERT_NE(cache.get(), nullptr);
    // Creating and opening both return null, so code that uses the cache must check the file it
    // gets even right after creating it.
    EXPECT_EQ(cache->createCacheFile("x"), nullptr);
    EXPECT_EQ(cache->openCacheFile("x"), nullptr);
    EXPECT_FALSE(cache->cacheFileExists("x"));
    cache->clearCache();

    InterfacePtr<io::IInputDeviceManager> input(static_cast<io::IInputDeviceManager*>(classManager->createInstance(
        io::NullInputDeviceManager::c_classId, io::IInputDeviceManager::c_iid, nullptr)));
    ASSERT_NE(input.get(), nullptr);
    // With the null manager even the keyboard has no device, so callers have to expect null.
    EXPECT_EQ(input->getDevice(io::IDFKeyboard), nullptr);
}

// Constants are compared as strings, not as numbers, so the spelling counts as well: "0.001" would
// not match "0.0010".
TEST(IoModule, ConsoleConstantsAreText)
{
    const std::pair<const char*, const char*> expected[] = {
        {"c_Debug", "0"}, {"c_Release", "1"}, {"c_Xbox", "0"}, {"c_Win32", "1"},
        {"c_DTDebug", "0"}, {"c_DTInfo", "1"}, {"c_DTWarning", "2"}, {"c_DTAssert", "3"}, {"c_DTError", "4"},
        {"c_CMMinFallTime", "0.001"}, {"c_CMNonRepetive", "10000"}, {"c_CMPushAndHold", "0"},
        {"c_noAccess", "0"}, {"c_endUserAccess", "1"}, {"c_fullAccess", "2"}, {"c_totalAccess", "7"},
        {"c_GIMenu", "0"}, {"c_GIToggleConsole", "1"}, {"c_GIEscape", "2"}, {"c_GIUp", "3"}, {"c_GIDown", "4"},
        {"c_GILeft", "5"}, {"c_GIRight", "6"}, {"c_GIDelete", "37"}, {"c_GIBack", "38"}, {"c_GIScript1", "7"},
        {"c_GIScript2", "8"}, {"c_GIScript3", "9"}, {"c_GIScript4", "10"}, {"c_GIScript5", "11"},
        {"c_GIScript6", "39"}, {"c_GIScript7", "40"}, {"c_GIScript8", "41"}, {"c_GIScript9", "42"},
        {"c_GIScript10", "43"}, {"c_GIScript11", "44"}, {"c_GIScript12", "45"}, {"c_GIPageUp", "12"},
        {"c_GIPageDown", "13"}, {"c_GIRightShift", "14"}, {"c_GILeftShift", "15"}, {"c_GILeftCtrl", "16"},
        {"c_GIRightCtrl", "17"}, {"c_GILeftAlt", "18"}, {"c_GIRightAlt", "19"}, {"c_GIOk", "20"},
        {"c_GITab", "34"}, {"c_GIEnter", "36"}, {"c_GICancel", "21"}, {"c_GIQuit", "33"},
        {"c_GIMouseLookX", "26"}, {"c_GIMouseLookY", "27"}, {"c_GIMouseWheelDown", "32"},
        {"c_GIMouseWheelUp", "31"}, {"c_GIInGameMenu", "28"}, {"c_GISayAll", "29"}, {"c_GISayTeam", "30"},
        {"c_GIToolTip", "24"}, {"c_GIScreenShot", "22"}, {"c_GITogglePause", "25"},
        {"c_GIShowScoreBoard", "35"}, {"c_GIShowMapVote", "46"}, {"c_GINone", "47"},
        {"c_NIGhostAlways", "-1"},
        {"c_PIShowScoreBoard", "49"}, {"c_PIShowMapVote", "52"}, {"c_PIVoteYes", "53"}, {"c_PIVoteNo", "54"},
        {"c_PILie", "28"}, {"c_PICrouch", "29"}, {"c_PIYaw", "0"}, {"c_PIPitch", "1"}, {"c_PIRoll", "2"},
        {"c_PIThrottle", "3"}, {"c_PIMouseLookX", "4"}, {"c_PIMouseLookY", "5"}, {"c_PICameraX", "6"},
        {"c_PICameraY", "7"}, {"c_PINumInput", "55"}, {"c_PIFire", "8"}, {"c_PIAltFire", "23"},
        {"c_PIReload", "24"}, {"c_PIAction", "9"}, {"c_PIUse", "10"}, {"c_PIMouseLook", "11"},
        {"c_PIDrop", "25"}, {"c_PIMap", "50"}, {"c_PIZoomMap", "51"}, {"c_PINextItem", "46"},
        {"c_PIPrevItem", "47"}, {"c_PICommunication", "48"}, {"c_PIWalk", "12"}, {"c_PIRun", "13"},
        {"c_PIToggleCameraMode", "26"}, {"c_PICameraMode1", "30"}, {"c_PICameraMode2", "31"},
        {"c_PICameraMode3", "32"}, {"c_PICameraMode4", "33"}, {"c_PIToggleCamera", "27"}, {"c_PINone", "55"},
        {"c_PIMenuSelect1", "14"}, {"c_PIMenuSelect2", "15"}, {"c_PIMenuSelect3", "16"},
        {"c_PIMenuSelect4", "17"}, {"c_PIMenuSelect5", "18"}, {"c_PIMenuSelect6", "19"},
        {"c_PIMenuSelect7", "20"}, {"c_PIMenuSelect8", "21"}, {"c_PIMenuSelect9", "22"}, {"c_PIRadio1", "34"},
        {"c_PIRadio2", "35"}, {"c_PIRadio3", "36"}, {"c_PIRadio4", "37"}, {"c_PIRadio5", "38"},
        {"c_PIRadio6", "39"}, {"c_PIRadio7", "40"}, {"c_PIRadio8", "41"}, {"c_PIScreenShot", "42"},
        {"c_PIToolTip", "43"}, {"c_PISayAll", "44"}, {"c_PISayTeam", "45"},
        // The animation module's own.
        {"c_True", "1"}, {"c_False", "0"}, {"c_AsmLooping", "1"}, {"c_AsmPlayOnce", "0"},
    };
    for (const auto& [name, value] : expected) {
        SCOPED_TRACE(name);
        // Both consoles must know each constant, so registering one with the main console alone
        // fails here.
        for (IConsole* console : {io::mainConsole, io::secondaryConsole}) {
            const std::string* found = console->findConstant(name);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(*found, value);
        }
    }
    // Nothing beyond the table under the module's prefixes.
    auto lines = [](const std::string& text) { return std::count(text.begin(), text.end(), '\n'); };
    // The table above proves that nothing is missing; this loop proves that nothing was added.
    // listConstants gives one line per constant, so its line count must equal the number of table
    // rows with the same prefix. A new constant under one of these prefixes therefore needs a row
    // above.
    for (const char* prefix : {"c_GI", "c_PI", "c_DT", "c_CM"}) {
        SCOPED_TRACE(prefix);
        long inTable = std::count_if(std::begin(expected), std::end(expected), [&](const auto& row) {
            return std::string(row.first).starts_with(prefix);
        });
        EXPECT_EQ(lines(io::mainConsole->listConstants(prefix)), inTable);
    }
    // Constants substitute as text in any line.
    EXPECT_EQ(run("Utils.mathExprF c_CMMinFallTime * 1000"), "1");
}

TEST(DebugCommands, BindingsAsDeclared)
{
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
    };
    const Row rows[] = {
        {"turnOnAllDebug", {"int"}},
        {"turnOffAllDebug", {"int"}},
        {"turnOnDebug", {"int", "std::string"}},
        {"turnOffDebug", {"int", "std::string"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The object is registered as "Debug" and looked up as "debug" here: the registry ignores
        // the case of the object name.
        ConsoleMethod* m = ConsoleMethodRegistry::instance().findMethod("debug", row.name);
        ASSERT_NE(m, nullptr);
        EXPECT_FALSE(m->isDynamic());
        EXPECT_EQ(m->getAccess(), c_fullAccess);
        EXPECT_STREQ(m->getReturnType(), "void");
        EXPECT_FALSE(m->hasResult());
        ASSERT_EQ(m->getMaxArguments(), static_cast<int>(row.arguments.size()));
        // Equal minimum and maximum mean that no argument is optional.
        EXPECT_EQ(m->getMinArguments(), m->getMaxArguments());
        for (size_t i = 0; i < row.arguments.size(); ++i)
            EXPECT_EQ(m->getArgumentType(static_cast<int>(i)), row.arguments[i]);
    }
    // The same through the console's introspection.
    EXPECT_EQ(io::getArgumentTypes("Debug", "turnOnDebug"), "int std::string");
    EXPECT_EQ(io::getArgumentTypes("Debug", "turnOffAllDebug"), "int");
    EXPECT_EQ(io::getReturnType("Debug", "turnOnAllDebug"), "void");
    EXPECT_EQ(io::isDynamic("Debug", "turnOffDebug"), "0");
    // An unknown method is answered with an error text in place of the types, so a caller has to
    // tell the two apart by the text. The spelling is part of the expected result.
    EXPECT_EQ(io::getArgumentTypes("Debug", "noSuchCommand"), "ERROR: Objectname or/and functionname are invalide");
    // Without a LoadStat instance its two commands are inactive.
    std::string active = io::getActiveMethods("dEBUG");
    // The newline belongs to the search text: it makes sure that the method name ends there and is
    // not just the beginning of a longer one.
    for (const char* name : {"turnOnAllDebug\n", "turnOffAllDebug\n", "turnOnDebug\n", "turnOffDebug\n"})
        EXPECT_NE(active.find(name), std::string::npos) << name;
    EXPECT_EQ(active.find("outputLoadStats"), std::string::npos);
}

// Drives the routing through typed lines and watches which probe messages still arrive. Each step
// builds on the routing the steps before it left, so their order matters.
TEST(DebugCommands, ConsoleLinesChangeRouting)
{
    halvo::test::MessageCapture capture;
    // The directory is taken from the path: "Engine\\Core\\A" is reported as "Core". No such file
    // needs to exist.
    auto emitFrom = [](int type, const char* path) { DebugMessage(type, path, 1) << "probe"; };
    // Lists the directories of the probes that got through, in the order sent. Filtering by type
    // and text keeps other messages, such as those of the console itself, out of the answer.
    auto probesFrom = [&](int type) {
        std::vector<std::string> directories;
        for (const auto& m : capture.messages())
            if (m.type == type && m.text == "probe")
                directories.push_back(m.directory);
        return directories;
    };
    // Sends one probe from each of three directories. "Core" and "core" differ only in case, which
    // shows whether the routing keys tell them apart. The clear drops the probes of the previous
    // step.
    auto emitAll = [&](int type) {
        capture.clear();
        emitFrom(type, "Engine\\Core\\A");
        emitFrom(type, "Engine\\Io\\B");
        emitFrom(type, "Engine\\core\\C");
        return probesFrom(type);
    };
    using Dirs = std::vector<std::string>;

    // The constant is replaced by its text "2" before the command runs, and a void command leaves
    // an empty result.
    EXPECT_EQ(run("Debug.turnOffAllDebug c_DTWarning"), "");
    EXPECT_EQ(emitAll(DTWarning), Dirs{});
    // With the type switched off as a whole, a named directory becomes the exception that speaks:
    // "Core" gets through while "core" stays silent.
    run("Debug.turnOnDebug c_DTWarning Core");
    EXPECT_EQ(emitAll(DTWarning), Dirs{"Core"});
    // The plain number 2 reaches the same type as c_DTWarning, and taking the exception back
    // silences the directory again.
    run("Debug.turnOffDebug 2 Core");
    EXPECT_EQ(emitAll(DTWarning), Dirs{});
    // Switching the whole type on lets the three directories through again, including "Core",
    // which had just been switched off by name.
    run("Debug.turnOnAllDebug c_DTWarning");
    EXPECT_EQ(emitAll(DTWarning), (Dirs{"Core", "Io", "core"}));

    // All on: the exceptions silence; keys compare exactly.
    run("Debug.turnOffDebug c_DTDebug Io");
    EXPECT_EQ(emitAll(DTDebug), (Dirs{"Core", "core"}));
    // The odd spelling is intended: object and method names ignore case, unlike the directory
    // keys.
    run("debug.TURNONDEBUG c_DTDebug Io");
    EXPECT_EQ(emitAll(DTDebug), (Dirs{"Core", "Io", "core"}));
    // The plain log type has no constant but is a valid type.
    run("Debug.turnOffAllDebug 5");
    EXPECT_EQ(emitAll(DTLog), Dirs{});
    run("Debug.turnOnAllDebug 5");
    EXPECT_EQ(emitAll(DTLog), (Dirs{"Core", "Io", "core"}));
}

// Valid types run from 0 to DTLog, which is 5. The lines try values just outside both ends, 6 and
// -1, and one far off. A refused line must leave the routing as it was and warn.
TEST(DebugCommands, TypeOutOfRangeChangesNothing)
{
    halvo::test::MessageCapture capture;
    run("Debug.turnOffDebug c_DTInfo Io"); // one exception to look for afterwards
    for (const char* line : {"Debug.turnOffAllDebug 6", "Debug.turnOffAllDebug -1", "Debug.turnOnDebug 6 Io",
                             "Debug.turnOffDebug -1 Core", "Debug.turnOnAllDebug 99"}) {
        SCOPED_TRACE(line);
        capture.clear();
        run(line);
        // The whole routing is read back after each line, not just the type that was typed,
        // because a wrong index could land on a neighbour. The one expected silence is DTInfo from
        // "Io", set above; the test relies on the other pairs being enabled when it starts.
        for (int type = 0; type <= DTLog; ++type) {
            EXPECT_EQ(isDebugEnabled(type, "Core"), true);
            EXPECT_EQ(isDebugEnabled(type, "Io"), type != DTInfo);
        }
        // Other messages may arrive as well, so one fitting warning among them is enough.
        bool warned = false;
        for (const auto& m : capture.messages())
            warned |= m.type == DTWarning && m.text.find("out of range") != std::string::npos;
        EXPECT_TRUE(warned);
    }
}

// The debug commands ask for c_fullAccess, so a line typed at access 0 must not run. The proof is
// that errors from "Core" are still enabled afterwards.
TEST(DebugCommands, EndUserLinesAreRefused)
{
    halvo::test::MessageCapture capture;
    io::mainConsole->setAccess(0); // typed lines now run with end-user rights
    run("Debug.turnOffAllDebug c_DTError");
    // The console is shared with the other tests, so its access must be raised again; otherwise
    // their commands would be refused too.
    io::mainConsole->setAccess(c_fullAccess);
    EXPECT_TRUE(isDebugEnabled(DTError, "Core"));
}

// Core sets up its profiler and pools at init and declares them as classes only. An empty
// singleton list is therefore the expected answer here.
TEST(CoreModule, PoolsAndProfilerExistAfterStartUp)
{
    ASSERT_NE(theProfiler, nullptr);
    EXPECT_NE(ConsoleMethodRegistry::instance().findMethod("Debug", "turnOnAllDebug"), nullptr);
    std::vector<ClassInfo> classes;
    moduleAt(1)->getClasses(classes);
    ASSERT_EQ(classes.size(), 3u);
    EXPECT_EQ(classes[0].classIdentifier, "tovi.kov2.MemoryPool.Standard");
    EXPECT_EQ(classes[1].classIdentifier, "tovi.kov2.MemoryPool.Indexable");
    EXPECT_EQ(classes[2].classIdentifier, "tovi.kov2.MemoryPool.Null");
    std::vector<SingletonInfo> singletons;
    moduleAt(1)->getSingletons(singletons);
    EXPECT_TRUE(singletons.empty());
}

// The pointers show that init has run, and the two blocks show that the network pool really hands
// out memory. Both are held at once, so they must differ, and both are given back because the pool
// lives on until the engine shuts down.
TEST(BoneAnimationAndNetworkModules, PoolsExistAfterStartUp)
{
    EXPECT_NE(geom::skeletonPool, nullptr);
    EXPECT_NE(geom::largeBoneArrayPool, nullptr);
    EXPECT_NE(geom::smallBoneArrayPool, nullptr);
    ASSERT_NE(networkMemoryPool, nullptr);
    void* a = networkMemoryPool->alloc(52);
    void* b = networkMemoryPool->alloc(52);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    networkMemoryPool->free(a);
    networkMemoryPool->free(b);
}
