// The soldier tests' world: the engine started once as a dedicated server
// has it (the disk under the file manager), the demo mod written once by the
// generator, its animation states and object scripts run once, and the
// stand-in game server, which records the damage the soldier asks for.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Io/BitStream.h"
#include "TWGame/TWPlayer.h"
#include "WorldObjTemplTW/TWSoldier.h"
#include "support/StartedEngine.h"
#include "support/DiskFiles.h"
#include "../Engine/WorldObjTemplBase/StandInGame.h"

namespace halvo::test {

// The generated demo mod's folder; generated on the first call.
const std::string& demoRoot();

class SoldierWorld : public ::testing::Test {
protected:
    static void SetUpTestSuite();

    SoldierWorld();
    ~SoldierWorld() override;

    // A new soldier of the demo template at the position, initialised; the test world removes it.
    tovi::kov2::world::TWSoldier* createSoldier(const tovi::kov2::Vec3& position = tovi::kov2::Vec3(0, 0, 0),
                                                const std::string& templateName = "DemoSoldier");
    tovi::kov2::world::TWSoldierTemplate* soldierTemplate(const std::string& name = "DemoSoldier");
    // A game player in the player manager under a name of its own (a soldier
    // finds his occupant by id); id -1 takes the first free one. The test
    // world removes it.
    tovi::tw::TWPlayer* gamePlayer(int32_t id = -1);
    // Destroys the objects of m_objects that are still there, and empties it.
    void destroyObjects();

    WorkingFolder m_folder{demoRoot()};
    // The current game while the test runs: a server in round state 1.
    StandInGame m_server;
    std::vector<tovi::kov2::world::IObject*> m_objects;
    std::vector<tovi::tw::TWPlayer*> m_gamePlayers;
};

// Runs one console line and answers what it printed.
inline std::string line(const std::string& text) { return runConsole(text); }

// The written bits as a stream that reads them from the start.
inline void toReader(const tovi::kov2::BitStream& written, tovi::kov2::BitStream& reader)
{
    reader.reset();
    reader.setData(written.getData(), written.getSizeInBytes());
    reader.seek(0);
    reader.setMode(tovi::kov2::BitStream::c_modeRead);
}

} // namespace halvo::test
