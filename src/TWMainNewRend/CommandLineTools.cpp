// The tool options of the command line: archives, the program's checksums
// and (LightmapTool.cpp) the light-map tool.
#include "TWMainNewRend/CommandLineTools.h"

#include <cstdint>

#include "Engine/Core/DebugMessage.h"
#include "Engine/Core/StringUtil.h"
#include "Engine/Io/Crc32.h"
#include "Engine/Io/FileUtil.h"
#include "Engine/IoFile/IFileManager.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/ToolObject/ObjectTemplateAdm.h"
#include "TWMainNewRend/CommandLine.h"
#include "TWMainNewRend/EngineStart.h"
#include "TWMainNewRend/LogHandler.h"
#include "TWMainNewRend/Setup.h"

namespace tovi::tw {

using namespace kov2;

namespace {
constexpr const char* c_commandLineToolsSource = "TWMainNewRend\\Setup";
} // namespace

// Headless is set before the modules register, because the choice of the input device manager made
// there asks isHeadless. The log files are opened only after registration succeeds, and a failure
// of either step gives false.
bool CommandLineTools::startEngineForTool()
{
    LogHandler::installLogHandlers();
    rend::setHeadless(true);
    return registerEngineModules() && m_app.logHandler().openLogFiles();
}

CommandLineTools::OptionResult CommandLineTools::runTool(int id, const std::string& value)
{
    // These three ids leave before the engine start below, since traceLightmaps starts and shuts
    // down the engine itself. In the order tested they become its modes 0, 1 and 2.
    if (id == CLTraceTerrainShadows || id == CLTraceObjectShadows || id == CLMergeTerrainShadows)
        return traceLightmaps(value, id == CLTraceTerrainShadows ? 0 : id == CLTraceObjectShadows ? 1 : 2);
    if (!startEngineForTool())
        return {true, 1};
    switch (id) {
    case CLMakeArchive: {
        // The count is taken before the modules shut down and decides the exit code afterwards: 3
        // gives 0, while zero or a negative count gives 1.
        int count = objectTemplateAdm().saveFolderToArchive(value, true, true);
        shutdownEngineModules();
        return {true, count > 0 ? 0 : 1};
    }
    case CLRestoreFolder: {
        int count = objectTemplateAdm().restoreFolderFromArchive(value);
        shutdownEngineModules();
        return {true, count > 0 ? 0 : 1};
    }
    case CLWriteExeCrc: {
        uint32_t crc = 0;
        // The existence test comes first, so no checksum is tried on a missing file. A file whose
        // checksum can't be computed ends with the same message and exit code.
        if (!io::fileManager->exists(value) || !computeFileCrc32(value, crc, 0, 0)) {
            DebugMessage(DTError, c_commandLineToolsSource, __LINE__) << formatString("Couldn't find: %s", value.c_str());
            return {true, 1};
        }
        File checksum("checksum.txt", OMCreate, OAWrite);
        // The checksum is written as decimal text, so 0xff becomes "255".
        bool written = checksum.writeString(std::to_string(crc));
        return {true, written ? 0 : 1};
    }
    // An id without a case of its own lands here. The value is not used, as the file name is
    // fixed.
    default: { // getExeCRC
        const std::string name = "mods/Halvo_r.exe";
        uint32_t crc = 0;
        if (!io::fileManager->exists(name) || !computeFileCrc32(name, crc, 0, 0)) {
            DebugMessage(DTError, c_commandLineToolsSource, __LINE__) << formatString("Couldn't find: %s", name.c_str());
            return {true, 1};
        }
        DebugMessage(DTError, c_commandLineToolsSource, __LINE__) << formatString("Halvo  0x%x", crc);
        return {true, 0};
    }
    }
}


} // namespace tovi::tw
