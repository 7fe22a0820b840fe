/*
 * The demo level hosted in-process, for the pathfinding's demo test and its
 * benchmark: the demo mod written by scripts/make_demo.py into a fresh
 * folder made the working folder, files read through a disk file manager,
 * and a game server that hosts "Levels/Demo/". The engine's modules must be
 * registered before, and stay until this is gone.
 *
 *     DemoLevel demo(HALVO_SOURCE_DIR);
 *     if (demo.host()) ... geom::terrainBase is the demo's terrain ...
 *
 * Also here: the infantry map as the AI would make it on the demo (the
 * AI's map geometry, "InfantryMap" with levels 0 to 2) and a clock for the
 * searches.
 */
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "AIPathFinding/AIInterfaces.h"
#include "AIPathFinding/LocalMap.h"

namespace tovi::kov2 {
class IFileManager;
class FileManager;
} // namespace tovi::kov2

namespace tovi::tw {
class GameServer;
}

namespace halvo::test {

class DemoLevel {
public:
    static constexpr const char* c_pathfindingFolder = "Levels/Demo/Pathfinding/";

    // Writes the demo; ok() tells whether that worked.
    explicit DemoLevel(const std::string& sourceDirectory);
    ~DemoLevel();
    DemoLevel(const DemoLevel&) = delete;
    DemoLevel& operator=(const DemoLevel&) = delete;

    bool ok() const { return m_written; }
    const std::string& root() const { return m_root; }
    // Creates the game server and hosts the level; false when it could not.
    bool host();
    tovi::tw::GameServer* server() const { return m_server; }

    // The AI's geometry for the demo (512 x 512 map units, unit scale) and
    // a fresh infantry map on the live terrain: land, water depth 1.2, 45
    // degrees, levels 0 to 2.
    static std::unique_ptr<tovi::tw::LocalMap> makeInfantryMap();
    // Generates it as the AI does: the disc footprint of brush radius 1,
    // the spawn points 100/100 and 400/400, slices 0.5 and 1.5, flags 15,
    // obstacles counted.
    static void generateInfantryMap(tovi::tw::LocalMap& map);

private:
    std::string m_root;
    std::filesystem::path m_previousFolder;
    bool m_written = false;
    tovi::kov2::IFileManager* m_previousFiles = nullptr;
    tovi::kov2::FileManager* m_files = nullptr;
    tovi::tw::GameServer* m_server = nullptr;
};

// The AI's clock over the steady clock, in seconds.
class SteadyAITimer : public tovi::tw::IAITimer {
public:
    double getTime() override;
};

} // namespace halvo::test
