// Console text from arbitrary bytes: scripts come from downloaded archives
// and lines from remote administrators. Each input runs in a fresh console,
// as typed text, as a script file or key by key through the line editor,
// with the Io module's commands, the menus' "game" commands (a level's menu
// script writes a level record, a HUD the crosshair scales) and a few test
// bindings. Files live in
// memory only: the file system under the file manager stops the run when a
// command would change or copy a file outside the working folder (an
// absolute name, a drive or a ".." part), and "quit" ends nothing.
//
//   byte 0: bit 0 run the rest as the script "Fuzz/input.con", bit 1 type it
//           key by key (else execute it as typed text); bits 2-5 the flags
//           echo input, print results, add to history, quiet errors; bit 6
//           relative script paths; bit 7 end-user access
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/ConsoleBinding.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Core/IModule.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/Console.h"
#include "Engine/Io/ControlMap.h"
#include "Engine/Io/IoConsoleMethods.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/Math/MathConsoleTypes.h"
#include "FuzzSupport.h"
#include "JailFileSystem.h"
#include "TWMenu/HudElementData.h"
#include "TWMenu/HudValues.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuBinding.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuConsole.h"
#include "TWMenu/TWMenu.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;

namespace {

using halvo::fuzz::JailFileSystem;
using halvo::fuzz::require;

// ---- test bindings ----

ConsoleMethodList& fuzzMethods()
{
    static ConsoleMethodList list;
    return list;
}

int g_value = 0;

std::string join(const std::string& a, const std::string& b, const std::string& c) { return a + "|" + b + "|" + c; }

ConsoleObjectScope s_fuzz("Fuzz", c_fullAccess);
auto s_join = consoleCommand(fuzzMethods(), "join", &join, consoleDefaults(std::string(), std::string()));
auto s_value = consoleVariable(fuzzMethods(), "value", &g_value);
auto s_readOnly = consoleReadOnlyProperty(fuzzMethods(), "readOnly", [] { return 1; });
auto s_sink = consoleSetOnlyProperty<int>(fuzzMethods(), "sink", [](int v) { g_value = v; });
auto s_half = consoleCommand(fuzzMethods(), "half", [](float x) { return x / 2.0f; });
auto s_length = consoleCommand(fuzzMethods(), "length", [](const Vec3& v) { return v.length(); });
// The effects' value texts: over-time curves are read back from their text
// and evaluated at a time; a distribution draws one value.
auto s_overTime = consoleCommand(fuzzMethods(), "overTime", [](const OverTimeDistribution& d, float t) {
    OverTimeDistribution again;
    std::string text;
    d.writeText(text);
    again.readText(text);
    return again.getValue(t);
});
auto s_colour = consoleCommand(fuzzMethods(), "colour", [](const OverTimeVec4Distribution& d) { return d; });
auto s_draw = consoleCommand(fuzzMethods(), "draw", [](const RandomDistribution& d) { return d.getValue(); });
ConsoleObjectScope s_public("Public", c_endUserAccess);
auto s_ping = consoleCommand(fuzzMethods(), "ping", [] { return std::string("pong"); });

// ---- files ----

// Scripts the input may run or include: blocks, arguments, results,
// includes of each other and of themselves.
void putScripts(JailFileSystem& files)
{
    files.put("Scripts/blocks.con", "if v_arg1 == 1\n echo one\nelseIf v_arg1 > 1\n echo more\nelse\n echo none\n"
                                    "endIf\nv_result = v_arg1\nbeginRem\nquit\nendRem\nreturn\necho after\n");
    files.put("Scripts/vars.inc", "var v_inc = included\nconst c_inc = 2\nalias say echo\nsay v_inc c_inc\n");
    files.put("Scripts/self.inc", "echo deeper\ninclude Scripts/self.inc\n");
    files.put("Scripts/run_other.con", "run blocks 2\ninclude vars\nFuzz.join v_arg1 v_arg2 -> v_result\n");
    files.put("Settings/settings.con", "Console.echo 0\nBitStream.relativeCompressionEnabled 1\n");
    files.put("Scripts/empty.con", "");
}

// The bindings: the Io module's list (console, utilities, file manager,
// control maps, bit stream), the menus' list, the test objects and the
// control map class.
void registerOnce()
{
    static bool done = [] {
        ConsoleMethodRegistry::instance().registerMethods(ioConsoleMethods());
        ConsoleMethodRegistry::instance().registerMethods(tovi::tw::gameConsoleBindings());
        ConsoleMethodRegistry::instance().registerMethods(fuzzMethods());
        ConsoleMethodRegistry::instance().addTypeAlias("std::string", "string");
        class ControlMapModule : public Module {
        public:
            ControlMapModule() : Module("FuzzControlMaps") {}
            void getClasses(std::vector<ClassInfo>& classes) override
            {
                classes.emplace_back(io::ControlMap::c_classId, io::ControlMap::c_classIdentifier,
                                     &createClassInstance<io::ControlMap>);
            }
        };
        static ControlMapModule module;
        module.addRef(); // never released: the registry keeps a pointer
        classManager->registerModule(&module);
        halvo::fuzz::registerStreamClasses();
        return true;
    }();
    (void)done;
}

// The menu host the menus' commands reach, bound as the program binds its
// own. Made once, at the first input: its making would cost most of a run.
// Kept for the process (never deleted, so nothing of it outlives the
// engine's statics at exit).
struct BoundHost {
    BoundHost() { menu.start(); }
    tovi::tw::NoMenuApplication application;
    tovi::tw::TWMenu menu{application};
    tovi::tw::MenuBinding binding{menu};
};

BoundHost& boundHost()
{
    static BoundHost* host = new BoundHost;
    return *host;
}

} // namespace

HALVO_FUZZ_TARGET(console)(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    uint8_t flags = data[0];
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!halvo::fuzz::boundedLoops(text))
        return 0;
    registerOnce();

    RefPtr<JailFileSystem> files(new JailFileSystem());
    putScripts(*files);
    RefPtr<FileManager> manager(new FileManager());
    manager->setBaseSystem(files.get());
    IFileManager* previousFiles = io::fileManager;
    io::fileManager = manager.get();
    RefPtr<io::ControlMapManager> controlMaps(new io::ControlMapManager());
    io::IControlMapManager* previousMaps = io::controlMapManager;
    io::controlMapManager = controlMaps.get();
    g_value = 0;
    // What a level's menu script and the HUD commands write: the bound
    // host's level record and crosshair scales, fresh for each input.
    tovi::tw::TWMenu& menu = boundHost().menu;
    tovi::tw::MenuLevelRecord level;
    menu.levels()->setCurrentLevel(&level);
    menu.inGameComponents()->hudElements().crossHair.m_scales = tovi::tw::CrosshairScales();

    {
        Console console(true);
        console.setQuitCallback([] {});
        console.setUseRelativePaths((flags & 0x40) != 0);
        console.setAccess((flags & 0x80) != 0 ? c_endUserAccess : c_fullAccess);
        // Bits 2..5 of the input's flags byte are EFEchoInput..EFQuietErrors.
        ExecuteFlags executeFlags = (flags >> 2) & (EFEchoInput | EFPrintResults | EFAddToHistory | EFQuietErrors);
        std::string result;
        if (flags & 1) {
            files->putOnce("Fuzz/input.con", text);
            std::array<std::string, 8> arguments = {"1", "two words", "", "", "", "", "", ""};
            console.run("Fuzz/input.con", arguments, result);
        } else if (flags & 2) {
            std::string line;
            std::vector<std::string> lines;
            for (char c : text)
                console.typeCharacter(c, line, lines);
            console.typeCharacter('\r', line, lines);
        } else {
            console.execute(text, result, executeFlags);
        }
        std::vector<std::string> rows;
        console.getDisplayLines(20, rows);
    }

    menu.levels()->setCurrentLevel(nullptr);
    io::controlMapManager = previousMaps;
    io::fileManager = previousFiles;
    return 0;
}
