/*
 * Makes the Io module known to the engine: it lists classes that can be created, ties the
 * engine-wide singleton pointers to the classes that fill them by default, and on init registers
 * the console commands and constants. Classes and singletons meet through class ids, so a
 * singleton can be declared here although its class is registered elsewhere. The constants sit in
 * tables and reach the console as text; the player input table also serves
 * playerInputConstantName, which goes from a value back to its name.
 */
#include <sstream>
#include <string>

#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/ControlMap.h"
#include "Engine/Io/Input.h"
#include "Engine/Io/InputDevice.h"
#include "Engine/Io/ScriptedInput.h"
#include "Engine/Io/IoConsoleMethods.h"
#include "Engine/Io/NetworkableInfoManagerGlobal.h"
#include "Engine/Io/System.h"
#include "Engine/IoFile/AsyncMultiStreamer.h"
#include "Engine/IoFile/FileChangeManager.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoResource/CacheManager.h"
#include "Engine/IoResource/ResourceManager.h"
#include "Engine/World/Networkable.h"

namespace tovi::kov2 {

world::INetworkableInfoManager* world::networkableInfoManager = nullptr;

// The list is built on the first call, so commands declared by static objects of other source
// files find it ready whatever order those files are initialised in.
ConsoleMethodList& ioConsoleMethods()
{
    static ConsoleMethodList list;
    return list;
}

namespace {

struct IntConstant {
    const char* name;
    int value;
};

// Console constants in definition order; the two floating-point ones are
// defined between them where they belong (see defineEngineConstants).
constexpr IntConstant c_buildConstants[] = {
    {"c_Debug", 0}, {"c_Release", 1}, {"c_Xbox", 0}, {"c_Win32", 1},
    {"c_DTDebug", 0}, {"c_DTInfo", 1}, {"c_DTWarning", 2}, {"c_DTAssert", 3}, {"c_DTError", 4},
};

constexpr IntConstant c_timingAndAccessConstants[] = {
    {"c_CMNonRepetive", 10000},
    {"c_CMPushAndHold", 0},
    {"c_noAccess", 0},
    {"c_endUserAccess", 1},
    {"c_fullAccess", 2},
    {"c_totalAccess", 7},
};

constexpr IntConstant c_gameInputConstants[] = {
    {"c_GIMenu", 0},           {"c_GIToggleConsole", 1},   {"c_GIEscape", 2},        {"c_GIUp", 3},
    {"c_GIDown", 4},           {"c_GILeft", 5},            {"c_GIRight", 6},         {"c_GIDelete", 37},
    {"c_GIBack", 38},          {"c_GIScript1", 7},         {"c_GIScript2", 8},       {"c_GIScript3", 9},
    {"c_GIScript4", 10},       {"c_GIScript5", 11},        {"c_GIScript6", 39},      {"c_GIScript7", 40},
    {"c_GIScript8", 41},       {"c_GIScript9", 42},        {"c_GIScript10", 43},     {"c_GIScript11", 44},
    {"c_GIScript12", 45},      {"c_GIPageUp", 12},         {"c_GIPageDown", 13},     {"c_GIRightShift", 14},
    {"c_GILeftShift", 15},     {"c_GILeftCtrl", 16},       {"c_GIRightCtrl", 17},    {"c_GILeftAlt", 18},
    {"c_GIRightAlt", 19},      {"c_GIOk", 20},             {"c_GITab", 34},          {"c_GIEnter", 36},
    {"c_GICancel", 21},        {"c_GIQuit", 33},           {"c_GIMouseLookX", 26},   {"c_GIMouseLookY", 27},
    {"c_GIMouseWheelDown", 32}, {"c_GIMouseWheelUp", 31},  {"c_GIInGameMenu", 28},   {"c_GISayAll", 29},
    {"c_GISayTeam", 30},       {"c_GIToolTip", 24},        {"c_GIScreenShot", 22},   {"c_GITogglePause", 25},
    {"c_GIShowScoreBoard", 35}, {"c_GIShowMapVote", 46},   {"c_GINone", 47},
};

// Order matters where values repeat: c_PINumInput and c_PINone are both 55, and
// playerInputConstantName returns the first match.
constexpr IntConstant c_playerInputConstants[] = {
    {"c_PIShowScoreBoard", 49}, {"c_PIShowMapVote", 52},   {"c_PIVoteYes", 53},      {"c_PIVoteNo", 54},
    {"c_PILie", 28},           {"c_PICrouch", 29},         {"c_PIYaw", 0},           {"c_PIPitch", 1},
    {"c_PIRoll", 2},           {"c_PIThrottle", 3},        {"c_PIMouseLookX", 4},    {"c_PIMouseLookY", 5},
    {"c_PICameraX", 6},        {"c_PICameraY", 7},         {"c_PINumInput", 55},     {"c_PIFire", 8},
    {"c_PIAltFire", 23},       {"c_PIReload", 24},         {"c_PIAction", 9},        {"c_PIUse", 10},
    {"c_PIMouseLook", 11},     {"c_PIDrop", 25},           {"c_PIMap", 50},          {"c_PIZoomMap", 51},
    {"c_PINextItem", 46},      {"c_PIPrevItem", 47},       {"c_PICommunication", 48}, {"c_PIWalk", 12},
    {"c_PIRun", 13},           {"c_PIToggleCameraMode", 26}, {"c_PICameraMode1", 30}, {"c_PICameraMode2", 31},
    {"c_PICameraMode3", 32},   {"c_PICameraMode4", 33},    {"c_PIToggleCamera", 27}, {"c_PINone", 55},
    {"c_PIMenuSelect1", 14},   {"c_PIMenuSelect2", 15},    {"c_PIMenuSelect3", 16},  {"c_PIMenuSelect4", 17},
    {"c_PIMenuSelect5", 18},   {"c_PIMenuSelect6", 19},    {"c_PIMenuSelect7", 20},  {"c_PIMenuSelect8", 21},
    {"c_PIMenuSelect9", 22},   {"c_PIRadio1", 34},         {"c_PIRadio2", 35},       {"c_PIRadio3", 36},
    {"c_PIRadio4", 37},        {"c_PIRadio5", 38},         {"c_PIRadio6", 39},       {"c_PIRadio7", 40},
    {"c_PIRadio8", 41},        {"c_PIScreenShot", 42},     {"c_PIToolTip", 43},      {"c_PISayAll", 44},
    {"c_PISayTeam", 45},
};

// The table is taken by reference so that N is deduced from it; a new row needs no length to be
// kept in step.
template <size_t N>
void defineIntConstants(const IntConstant (&constants)[N])
{
    for (const IntConstant& c : constants)
        Console::defineConsoleConstant(c.name, std::to_string(c.value));
}

// Floating-point constants take the default stream form: 0.001 stays
// "0.001" and -1 becomes "-1".
void defineFloatConstant(const char* name, float value)
{
    // std::to_string would write six decimals here, "0.001000" and "-1.000000", and scripts would
    // see different text.
    std::ostringstream text;
    text << value;
    Console::defineConsoleConstant(name, text.str());
}

void defineEngineConstants()
{
    defineIntConstants(c_buildConstants);
    defineFloatConstant("c_CMMinFallTime", 0.001f);
    defineIntConstants(c_timingAndAccessConstants);
    defineIntConstants(c_gameInputConstants);
    defineFloatConstant("c_NIGhostAlways", -1.0f);
    defineIntConstants(c_playerInputConstants);
}

class IoModule : public Module {
public:
    // Passes the function and not the list, so the list is not needed before someone calls for it.
    IoModule() : Module("Io", &ioConsoleMethods) {}

    // Lists what this module can create by class id. A singleton's default class has to be
    // registered by some module, or its pointer stays null.
    void getClasses(std::vector<ClassInfo>& classes) override
    {
        addClasses<io::ControlMap, io::NullInputDeviceManager>(classes);
        // Registered so that it can be created, but not the default: the InputDeviceManager
        // singleton below names the null manager.
        classes.emplace_back(io::ScriptedInputDeviceManager::c_classId,
                             io::ScriptedInputDeviceManager::c_classIdentifier,
                             &createClassInstance<io::ScriptedInputDeviceManager>);
        // This class and the null cache manager carry their name in c_className, so id, name and
        // creator are written out here.
        classes.emplace_back(NullResourceManager::c_classId, NullResourceManager::c_className,
                             &createClassInstance<NullResourceManager>);
        classes.emplace_back(NullCacheManager::c_classId, NullCacheManager::c_className,
                             &createClassInstance<NullCacheManager>);
        addClass<io::ControlMapManager>(classes);
    }

    // The engine-wide singletons. The registry stores the IBase pointer of
    // the interface asked for; for these single-chain interfaces it is the
    // interface pointer itself.
    void getSingletons(std::vector<SingletonInfo>& singletons) override
    {
        // An entry holds the name, the global pointer to fill, the interface id and the default
        // class id. The interface id must belong to the pointer's type, because callers use the
        // pointer as that interface. FileManager, FileChangeManager and AsyncMultiStreamer are not
        // among the classes listed in getClasses above, so their ids have to be registered
        // elsewhere.
        singletons.push_back({"FileManager", &io::fileManager, IFileManager::c_iid,
                              FileManager::c_classId});
        singletons.push_back({"FileChangeManager", &io::fileChangeManager,
                              IFileChangeManager::c_iid, FileChangeManager::c_classId});
        // Starts with the null class, as the cache manager and the input device manager do, so the
        // pointer can be filled before a real implementation is chosen.
        singletons.push_back({"ResourceManager", &io::resourceManager,
                              IResourceManager::c_iid, NullResourceManager::c_classId});
        singletons.push_back({"CacheManager", &io::cacheManager, ICacheManager::c_iid,
                              NullCacheManager::c_classId});
        singletons.push_back({"AsyncMultiStreamer", &io::asyncMultiStreamer,
                              IAsyncMultiStreamer::c_iid, AsyncMultiStreamer::c_classId});
        singletons.push_back({"InputDeviceManager", &io::inputDeviceManager,
                              io::IInputDeviceManager::c_iid, io::NullInputDeviceManager::c_classId});
        singletons.push_back({"ControlMapManager", &io::controlMapManager,
                              io::IControlMapManager::c_iid, io::ControlMapManager::c_classId});
        // Its class comes with the networkables; without it the registry
        // reports the singleton as not created and the pointer stays null.
        singletons.push_back({"NetworkableInfoManager", &world::networkableInfoManager,
                              world::c_networkableInfoManagerIid, world::c_networkableInfoManagerClassId});
    }

    bool init() override
    {
        registerConsoleMethods();
        ConsoleMethodRegistry::instance().addTypeAlias("std::string", "string");
        io::initTime();
        defineEngineConstants();
        return true;
    }
};

} // namespace

// IoModule is hidden in the unnamed namespace, so other source files get one through this
// function.
IModule* createModule_Engine_Io() { return new IoModule(); }

} // namespace tovi::kov2

namespace tovi::kov2::io {

// Searches the table from the top and returns a string literal, which stays valid for the whole
// run. 8 gives "c_PIFire", 55 gives "c_PINumInput" and not "c_PINone", and a value outside the
// table, such as 56, gives null, which the caller must expect.
const char* playerInputConstantName(int32_t input)
{
    for (const IntConstant& c : c_playerInputConstants)
        if (c.value == input)
            return c.name;
    return nullptr;
}

} // namespace tovi::kov2::io
