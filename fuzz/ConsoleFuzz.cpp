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
#include "TWMenu/HudElementData.h"
#include "TWMenu/HudValues.h"
#include "TWMenu/LevelManager.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuBinding.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuConsole.h"
#include "TWMenu/TWMenu.h"
#include "tests/Engine/IoFile/MemoryFileSystem.h"
#include "FuzzTarget.h"

using namespace tovi::kov2;

namespace {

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

// A name a console command may change: relative, without a drive and
// without "..". Written here again so that the check does not trust the
// code it checks.
bool insideWorkingFolder(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// The file manager's base system: files in memory, and every change or copy
// checked against the working folder. The input's own script can be opened
// once, so that it cannot run itself over and over.
class JailFileSystem final : public RefCounted<IFileSystem> {
public:
    JailFileSystem() : m_files(new halvo::test::MemoryFileSystem()) {}

    void put(const std::string& name, const std::string& text) { m_files->put(name, text); }
    void putOnce(const std::string& name, const std::string& text)
    {
        m_files->put(name, text);
        m_once = halvo::test::MemoryFileSystem::key(name);
    }

    INonlinearStream* open(const std::string& name, int mode, int access, uint32_t options) override
    {
        if (mode != OMOpenExisting || access != OARead)
            jail("open for writing", name);
        INonlinearStream* stream = m_files->open(name, mode, access, options);
        if (stream != nullptr && !m_once.empty() && halvo::test::MemoryFileSystem::key(name) == m_once) {
            m_files->deleteFile(m_once);
            m_once.clear();
        }
        return stream;
    }
    bool exists(const std::string& name) override { return m_files->exists(name); }
    bool deleteFile(const std::string& name) override
    {
        jail("delete", name);
        return m_files->deleteFile(name);
    }
    bool moveFile(const std::string& from, const std::string& to) override
    {
        jail("move from", from);
        jail("move to", to);
        return m_files->moveFile(from, to);
    }
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override
    {
        jail("copy from", from);
        jail("copy to", to);
        return m_files->copyFile(from, to, failIfExists);
    }
    bool readFile(const std::string& name, void* buffer, uint32_t size, uint32_t& read) override
    {
        return m_files->readFile(name, buffer, size, read);
    }
    bool writeFile(const std::string& name, const void* data, uint32_t size, bool overwrite) override
    {
        jail("write", name);
        return m_files->writeFile(name, data, size, overwrite);
    }
    uint32_t listDirectory(const std::string& directory, bool recursive, std::vector<FileInfo>& list) override
    {
        return m_files->listDirectory(directory, recursive, list);
    }
    bool getFileInfo(const std::string& name, FileInfo& info) override { return m_files->getFileInfo(name, info); }
    bool getFullPath(std::string& name) override { return m_files->getFullPath(name); }
    void update() override {}

private:
    static void jail(const char* what, const std::string& name)
    {
        require(insideWorkingFolder(name), what, name);
    }

    RefPtr<halvo::test::MemoryFileSystem> m_files;
    std::string m_once;
};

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
