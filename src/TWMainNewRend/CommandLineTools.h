/*
 * CommandLineTools: the tool options of the command line, each of which does
 * its job and ends the run: packing a folder into an archive and restoring
 * one, the program's checksums, and the light-map tool, which loads a level
 * without a game running and traces or merges its light maps. Each starts
 * and shuts down the engine itself:
 *
 *     CommandLineActions::OptionResult done = setup.commandLineTools().runTool(CLMakeArchive, "Objects");
 *     return done.exitCode;      // 0 when the archive was written
 */
#pragma once

#include <string>

#include "TWMainNewRend/CommandLineActions.h"

namespace tovi::tw {

class Setup;

class CommandLineTools {
public:
    using OptionResult = CommandLineActions::OptionResult;

    explicit CommandLineTools(Setup& app) : m_app(app) {}

    // The tool of the option (CommandLineOption) run on its value.
    OptionResult runTool(int id, const std::string& value);

private:
    // What every tool option does first: the log handler, the null
    // renderer, the engine and the text logs.
    bool startEngineForTool();
    // The light-map tool: mode 0 traces the terrain of the level named by
    // text, mode 2 merges its traced light maps (text: level, brightness,
    // shadow threshold). Starts and shuts down the engine itself.
    OptionResult traceLightmaps(const std::string& text, int mode);
    bool loadLevelForLightmaps(const std::string& levelPath, int mode);
    // Traces the loaded level's terrain (mode 0) or objects (mode 1): on the
    // renderer when the process has one, else on the processor.
    bool traceLevelLightmaps(int mode);

    Setup& m_app;
};

} // namespace tovi::tw
