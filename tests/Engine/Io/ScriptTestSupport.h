// Helpers of the script, input and Console-command tests: the Io bindings
// registered with the script alias the Io module's init enters, a file
// manager over the disk for script files, and what a console printed.
#pragma once

#include <string>
#include <vector>

#include "ConsoleTestSupport.h"
#include "Engine/Core/ConsoleMethodRegistry.h"
#include "Engine/Io/Console.h"
#include "Engine/IoFile/FileManager.h"
#include "Engine/IoFile/Win32FileSystem.h"

namespace halvo::test {

inline void registerIoBindings()
{
    registerConsoleTestBindings();
    tovi::kov2::ConsoleMethodRegistry::instance().addTypeAlias("std::string", "string");
}

// io::fileManager over the disk while it lives (names resolve from the
// working folder; absolute names work as they are).
class ScriptFiles {
public:
    ScriptFiles() : m_previous(tovi::kov2::io::fileManager)
    {
        using namespace tovi::kov2;
        m_manager = new FileManager;
        Win32FileSystem* disk = new Win32FileSystem;
        m_manager->setBaseSystem(disk);
        disk->release();
        io::fileManager = m_manager;
    }
    ~ScriptFiles()
    {
        tovi::kov2::io::fileManager = m_previous;
        m_manager->release();
    }
    ScriptFiles(const ScriptFiles&) = delete;
    ScriptFiles& operator=(const ScriptFiles&) = delete;
    tovi::kov2::FileManager* manager() const { return m_manager; }

private:
    tovi::kov2::IFileManager* m_previous;
    tovi::kov2::FileManager* m_manager;
};

inline std::vector<std::string> outputOf(const tovi::kov2::Console& console)
{
    return {console.getOutputLines().begin(), console.getOutputLines().end()};
}

inline bool printed(const tovi::kov2::Console& console, const std::string& line)
{
    for (const std::string& l : console.getOutputLines())
        if (l == line)
            return true;
    return false;
}

} // namespace halvo::test
