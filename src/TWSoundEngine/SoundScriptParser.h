/*
 * The sound script reader: parses a ".ssc" file line by line into a patch
 * container. Before a line reaches the command interpreter it passes the
 * preprocessor: comments (from a line holding slash-star to one holding
 * star-slash) and "beginSkip"/"endSkip" blocks,
 * "#templateLevel" sections against the global level, "#beginMap"/"#endMap"
 * tables with their "#map <type::word>" substitutions, "#include" relative to
 * the including file's folder, and "newPatch". Errors are Assert reports and
 * parsing goes on with the next line, up to c_maxReports of them. Main
 * thread only.
 *
 *     SoundScriptParser::addRunTimeDirectory("ROOT/", "");   // "@ROOT/" vanishes
 *     SoundScriptParser::setTemplateLevel("HIGH");
 *     SoundPatchContainer container;
 *     if (!SoundScriptParser::parseSoundScript("sound/rifle.ssc", &container))
 *         ...   // the file did not open
 *
 * The run-time directory map and the global level live for the run; nothing
 * else is kept between parses.
 */
#pragma once

#include <map>
#include <string>

#include "Engine/WorldObjTemplBase/TemplateComponents.h"

namespace tovi::tw::sound {

class ISoundPatchSource;

class SoundScriptParser {
public:
    // Lines are cut at this length, with a report.
    static constexpr size_t c_maxLineLength = 64 * 1024;
    // Files open at once: the script and its nested includes.
    static constexpr size_t c_maxOpenFiles = 16;
    // Includes opened in one parse: a file that includes another many
    // times, nested, would otherwise multiply the lines read without end.
    static constexpr size_t c_maxIncludes = 256;
    // Messages a parse makes before the rest of the script is given up
    // (one Warning says so); a line makes each of its reports once.
    static constexpr size_t c_maxReports = 100;

    // Clears the container and parses the file into it; false when the
    // container is null or the file does not open.
    static bool parseSoundScript(const std::string& fileName, ISoundPatchSource* container);
    // "@" + id in sample names stands for directory from now on.
    static void addRunTimeDirectory(const std::string& id, const std::string& directory);
    // Token ("@" + id) -> folder.
    static const std::map<std::string, std::string>& getRunTimeDirectories();
    static void setTemplateLevel(const std::string& level);
    static const std::string& getTemplateLevel();
};

// The object templates' loader: a container parsed from the file, or null
// when it does not open.
kov2::world::SoundScript* loadSoundScriptContainer(const std::string& path);
// Object templates parse their "loadSoundScript" files while the loader is
// installed; without it they keep the paths only (a dedicated server).
void installSoundScriptLoader();
void removeSoundScriptLoader();

} // namespace tovi::tw::sound
