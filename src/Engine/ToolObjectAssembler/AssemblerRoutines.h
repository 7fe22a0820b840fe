/*
 * The object assembler's routines: a composite template (a vehicle, a
 * building) is defined by six scripts in a folder of its own below one of
 * the content folders; the quick reload finds that folder, removes the
 * template and its child templates, runs the scripts again and puts fresh
 * objects where the old ones stood. The temporary save writes the active
 * template's tree for the assembler:
 *
 *     std::string folder;
 *     if (findTemplateFolder(jeep, folder)) ...   // "Objects/Vehicles/Land/Jeep/"
 *     quickReload(jeep, true);                    // back where they were, without physics
 *     saveTemporary();                            // "Objects/Assembly/<name>/Temporary.txt"
 *
 * A folder counts as the template's when its "Objects.con" opens; a template
 * also finds the folder named by its name less its last three characters.
 * Removing the child templates spares those of class SimpleObject and
 * Emitter, those saved in a file of their own, and any that live objects
 * still use (they would be left pointing at a freed template).
 *
 * Template names come from scripts and the console: only a name that can
 * stand as one word of a console line and whose folder path keeps to the
 * working folder (ConsolePath.h) reaches the file manager.
 */
#pragma once

#include <string>

namespace tovi::kov2 {

namespace world {
class IObjectTemplate;
}

// The content folders searched for a template's scripts, in order.
constexpr const char* c_assemblyContentFolders[] = {
    "Objects/Vehicles/Assembly/",       "Objects/Vehicles/Land/",
    "Objects/Vehicles/Air/",            "Objects/Vehicles/Sea/",
    "Objects/Vehicles/Other/",          "Objects/Stationary_Weapons/",
    "Objects/Buildings/EasternEurope/", "Objects/Buildings/WesternEurope/",
    "Objects/Buildings/Pacific/",       "Objects/Buildings/Common/",
    "Objects/Buildings/Africa/",        "Objects/MOVE_FILES/",
};
// A template folder's scripts, in the order they run.
constexpr const char* c_templateScripts[] = {"Geometries.con", "Network.con", "Effects.con",
                                             "Physics.con",    "Weapons.con", "Objects.con"};

// The folder, ending in "/", of the template's scripts; false when none is
// found or the name cannot name one.
bool findTemplateFolder(world::IObjectTemplate* objectTemplate, std::string& folder);
// Runs the folder's six scripts in their order, each as a typed "run" line.
void runTemplateScripts(const std::string& folder);
// Removes the template's child templates, depth first, but the spared ones;
// the template itself stays.
void removeTemplateTree(world::IObjectTemplate* objectTemplate);
// Reloads the template from its folder and replaces its objects: with
// noPhysics false, a template of mobile physics has its objects dropped to
// the ground (4 above it) and their physics switched on; otherwise they come
// back where they stood, their physics off. Nothing without a template or a
// folder.
void quickReload(world::IObjectTemplate* objectTemplate, bool noPhysics);
// The template manager's active template, saved for the assembler.
void saveTemporary();
// Runs the line through the main console as if it had been typed.
void executeTypedLine(const std::string& line);

} // namespace tovi::kov2
