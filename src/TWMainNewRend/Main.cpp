// Program entry. Until the game application exists this is a scaffold: it
// installs a log handler that prints to standard error, starts the engine
// modules, runs the lines of standard input in the main console as typed
// lines (its output goes to standard output) until the input ends or a line
// quits, and shuts the modules down again.
#include <cstdio>
#include <string>

#include "Engine/Core/ClassManager.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/LoadStat.h"
#include "Engine/Core/RefPtr.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/FlatArchive.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/IoFile/Win32FileSystem.h"
#include "TWMainNewRend/EngineStart.h"

namespace {

bool g_quitRequested = false;

const char* debugTypeName(int type)
{
    static const char* const names[] = {"Debug", "Info", "Warning", "Assert", "Error", "Log"};
    return (type >= 0 && type < 6) ? names[type] : "(unknown)";
}

void printLogMessage(int type, const std::string& directory, const std::string&, int line,
                     const std::string& expression, const std::string& text, const std::string& sourcePath)
{
    std::string expr = type == tovi::kov2::DTAssert ? " (" + expression + ")" : std::string();
    std::fprintf(stderr, "%s(%d): %s: %s:%s %s\n", sourcePath.c_str(), line, debugTypeName(type), directory.c_str(),
                 expr.c_str(), text.c_str());
}

void installLogHandlers()
{
    for (int type : {0, 2, 3, 1, 4, 5})
        tovi::kov2::setDebugHandler(type, printLogMessage);
}

// The file system as the game's start-up sets it up: the disk file system,
// made through the class registry, under io::fileManager, so that names
// resolve relative to the working folder.
void setUpFileSystem()
{
    using namespace tovi::kov2;
    // The file manager takes its own references; ours go when these do.
    InterfacePtr<IFileSystem> disk;
    if (!disk.createInstance(Win32FileSystem::c_classId) || io::fileManager == nullptr) {
        DebugMessage(DTError, "TWMainNewRend\\Main", __LINE__) << "Couldn't set up the file system";
        return;
    }
    io::fileManager->setBaseSystem(disk.get());

    // Flat archives (".rfa") can then be mounted; ZIP archives are not.
    InterfacePtr<IArchiveHandler> handler;
    if (!handler.createInstance(FlatArchiveHandler::c_classId)) {
        DebugMessage(DTError, "TWMainNewRend\\Main", __LINE__) << "Couldn't create the flat archive handler";
        return;
    }
    io::fileManager->addArchiveHandler(handler.get());
}

void requestQuit() { g_quitRequested = true; }

// Reads one line of standard input without its newline; false at the end of
// input. At most a little more than the console accepts is kept, so a huge
// line costs no memory and is still refused as too long.
bool readInputLine(std::string& line)
{
    const size_t keep = tovi::kov2::Console::c_maxLineLength + 2;
    line.clear();
    bool any = false;
    int c;
    while ((c = std::getchar()) != EOF) {
        any = true;
        if (c == '\n')
            return true;
        if (line.size() < keep)
            line.push_back(static_cast<char>(c));
    }
    return any;
}

// The text console: each line of standard input is a typed line.
void runTextConsole()
{
    using namespace tovi::kov2;
    io::mainConsole->setOutputListener([](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    });
    std::string line;
    std::string result;
    while (!g_quitRequested && readInputLine(line)) {
        line += '\n';
        result.clear();
        io::mainConsole->execute(line, result, EFEchoInput | EFPrintResults | EFAddToHistory);
        std::fflush(stdout);
    }
    io::mainConsole->setOutputListener(nullptr);
}

} // namespace

int main(int, char**)
{
    installLogHandlers();
    tovi::kov2::loadStat = new tovi::kov2::LoadStat();
    tovi::kov2::io::mainConsole->setQuitCallback(requestQuit);
    tovi::kov2::io::secondaryConsole->setQuitCallback(requestQuit);
    // No window or device: the null renderer stands in.
    tovi::kov2::rend::setHeadless(true);
    tovi::kov2::registerEngineModules();
    setUpFileSystem();
    runTextConsole();
    tovi::kov2::shutdownEngineModules();
    return 0;
}
