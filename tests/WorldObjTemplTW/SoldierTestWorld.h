// The soldier tests' world: the engine started once as a dedicated server
// has it (the disk under the file manager), the demo mod written once by the
// generator, its animation states and object scripts run once, and a game
// server double that records the damage the soldier asks for.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WorldObjTemplTW/TWSoldier.h"
#include "support/DiskFiles.h"
#include "support/GameDoubles.h"

namespace halvo::test {

// The generated demo mod's folder; generated on the first call.
const std::string& demoRoot();

// A server that records the damage it is asked to deal; its clock is set by the test.
class DamageRecordingServer : public AdminGameDouble {
public:
    struct Damage {
        IObject* object;
        float amount;
    };

    DamageRecordingServer() : AdminGameDouble(true) {}

    int32_t getGameState() override { return 1; }
    double getGameTime() override { return time; }
    bool applyDamage(IObject* object, float amount, int32_t, int32_t, int32_t, const Vec3&, int32_t, bool,
                     bool) override
    {
        damages.push_back(Damage{object, amount});
        return false;
    }

    std::vector<Damage> damages;
    double time = 0.0;
};

class SoldierWorld : public ::testing::Test {
protected:
    static void SetUpTestSuite();

    SoldierWorld();
    ~SoldierWorld() override;

    // A new soldier of the demo template at the position, initialised; the test world removes it.
    tovi::kov2::world::TWSoldier* createSoldier(const tovi::kov2::Vec3& position = tovi::kov2::Vec3(0, 0, 0),
                                                const std::string& templateName = "DemoSoldier");
    tovi::kov2::world::TWSoldierTemplate* soldierTemplate(const std::string& name = "DemoSoldier");

    WorkingFolder m_folder{demoRoot()};
    DamageRecordingServer* m_server = new DamageRecordingServer;
    tovi::kov2::world::IGame* m_previousGame = tovi::kov2::world::getCurrentGame();
    std::vector<tovi::kov2::world::IObject*> m_objects;
};

} // namespace halvo::test
