/*
 * The demo level hosted in-process, for the tests and benchmarks that run
 * it: the demo mod written by scripts/make_demo.py into a fresh folder made
 * the working folder, files read through a disk file manager, and a game
 * server that hosts "Levels/Demo/". The engine's modules must be registered
 * before, and stay until this is gone.
 *
 *     DemoLevel demo(HALVO_SOURCE_DIR);
 *     if (demo.host()) ... demo.server() runs the level ...
 */
#pragma once

#include <string>

#include "support/DiskFiles.h"
#include "support/TestSupport.h"

namespace tovi::tw {
class GameServer;
}

namespace halvo::test {

// The level's control points: the bases and the middle, or the one neutral
// point where team 1 spawns (and ten tickets a team). The battle comes
// without the strategic AI and the bots that fill the round unless asked
// (as the demo ships).
enum class DemoLayout { Battle, Duel, BattleWithBots };

class DemoLevel {
public:
    // Writes the demo; ok() tells whether that worked.
    explicit DemoLevel(const std::string& sourceDirectory, DemoLayout layout = DemoLayout::Battle);
    // The level's objects and templates go with its folder.
    ~DemoLevel();
    DemoLevel(const DemoLevel&) = delete;
    DemoLevel& operator=(const DemoLevel&) = delete;

    bool ok() const { return m_written; }
    const std::string& root() const { return m_folder.path(); }
    // Creates a game server and hosts the level in conquest mode; a level
    // hosted before goes first, with the world and its templates (the
    // level's scripts make them anew). False when it could not.
    bool host();
    tovi::tw::GameServer* server() const { return m_server; }

private:
    void unhost();

    TempDir m_folder;
    bool m_written;
    WorkingFolder m_working;
    DiskFileManager m_files;
    tovi::tw::GameServer* m_server = nullptr;
};

} // namespace halvo::test
