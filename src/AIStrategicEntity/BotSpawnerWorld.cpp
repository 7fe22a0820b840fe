// What the bot spawner reads of the game: spawn groups through the AI
// environment, areas through the strategic object manager, request
// counters through the side's strategic AI, kits through the kit templates.
#include <cmath>

#include "AI/AIMain.h"
#include "AI/AIStrategicObjectManager.h"
#include "AI/AITemplateManagers.h"
#include "AI/IBotManager.h"
#include "AI/SAI.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIStrategicEntity/AIStrategicArea.h"
#include "AIStrategicEntity/StrategicAreaWorld.h"
#include "AIStrategicMap/BotSpawner.h"
#include "Engine/Math/Random.h"

namespace tovi::tw {

namespace {

// Gives null when there is no AI main object. getRequestCount then reads 0 and countRequest does
// nothing.
SAI* sideSAIOf(int32_t side)
{
    AIMain* main = AIMain::getInstance();
    return main != nullptr ? main->getSAI(side) : nullptr;
}

// The sign is tested before the cast, because -1 as uint32_t would become index 4294967295. A
// negative id, a missing manager and an empty index all give null.
Bot* botOf(int32_t botId)
{
    IBotManager* bots = IBotManager::getInstance();
    return bots != nullptr && botId >= 0 ? bots->getBotOrNull(uint32_t(botId)) : nullptr;
}

// The object holds no data of its own. Each call looks its manager up again, so a manager that is
// created late or replaced is picked up without any setup here. Without one, the queries answer
// with a neutral value such as 0, false or an empty list.
class GameSpawnerWorld final : public IBotSpawnerWorld {
public:
    std::vector<int32_t> getSpawnGroupIdsOfTeam(int32_t side) override
    {
        IAIEnvironment* environment = IAIEnvironment::getInstance();
        return environment != nullptr ? environment->getSpawnGroupsOfTeam(side) : std::vector<int32_t>();
    }

    bool isSpawnGroupUsable(int32_t side, int32_t group) override
    {
        IAIEnvironment* environment = IAIEnvironment::getInstance();
        return environment != nullptr && environment->isSpawnGroupUsable(side, group);
    }

    void getSpawnGroupPosition(int32_t group, float& x, float& z) override
    {
        IAIEnvironment* environment = IAIEnvironment::getInstance();
        const kov2::Vec3 p = environment != nullptr ? environment->getSpawnGroupPosition(group) : kov2::Vec3();
        x = p.x;
        z = p.z;
    }

    // False means only that the manager found no area for the point. Without a manager or areas
    // the answer is true with isArea false, so a caller must not read true as a real area.
    bool findSpawnArea(float x, float z, int32_t side, SpawnArea& out) override
    {
        AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
        // A level without strategic areas still spawns its bots: every
        // usable group weighs the same, so the first one is taken.
        if (manager == nullptr || manager->getAreas().empty()) {
            out = SpawnArea{0.0f, false, 0};
            return true;
        }
        // The spawner works in the ground plane only, so the height handed to the manager is 0.
        IAIStrategicArea* found = manager->getMostAttractiveAreaOfAll(kov2::Vec3(x, 0.0f, z), side);
        if (found == nullptr)
            return false;
        auto* area = dynamic_cast<AIStrategicArea*>(found);
        // Both tests are needed for isArea: object class 0 and the real AIStrategicArea type. An
        // AIStrategicArea of another class still reports its temperature, but its units are not
        // counted.
        out.isArea = found->getObjectClass() == 0 && area != nullptr;
        out.temperature = area != nullptr ? area->getTemperature(side) : 0.0f;
        out.unitsNear = out.isArea ? unitsNear(*area, side) : 0;
        return true;
    }

    bool getAreaCentre(int32_t areaIndex, int32_t side, float& x, float& z) override
    {
        AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
        auto* area = manager != nullptr ? dynamic_cast<AIStrategicArea*>(manager->getArea(areaIndex)) : nullptr;
        if (area == nullptr)
            return false;
        const kov2::Vec2 centre = area->getCentre(side);
        x = centre.x;
        // The centre is a two-dimensional vector, so its y holds the map's z.
        z = centre.y;
        return true;
    }

    int32_t getRequestCount(int32_t side, int32_t group) override
    {
        SAI* sai = sideSAIOf(side);
        return sai != nullptr ? sai->getRequestCount(group) : 0;
    }

    void countRequest(int32_t side, int32_t group) override
    {
        if (SAI* sai = sideSAIOf(side))
            sai->countRequest(group);
    }

    // A slot's index is its kit type, and the list has c_kitTypeCount entries even when templates
    // are missing. A type without a template keeps its default slot, so indices never shift.
    std::vector<KitSlot> getKitSlots() override
    {
        std::vector<KitSlot> slots(static_cast<size_t>(ai::c_kitTypeCount));
        KitTemplateManager* kits = KitTemplateManager::getInstance();
        // The null test sits in the loop condition, so without a template manager all slots come
        // back in their default state.
        for (int32_t type = 0; kits != nullptr && type < ai::c_kitTypeCount; ++type) {
            KitTemplate* kit = kits->getTemplateByType(ai::KitType(type));
            if (kit == nullptr)
                continue;
            KitSlot& slot = slots[size_t(type)];
            slot.present = true;
            slot.allowedAxis = kit->m_allowedAxis;
            slot.allowedAllied = kit->m_allowedAllied;
            slot.kitType = type;
            for (int32_t i = 0; i < 6; ++i)
                slot.battleStrengths[size_t(i)] = kit->getBattleStrength(ai::CombatStrengthType(i));
        }
        return slots;
    }

    float nextRandom() override { return kov2::sharedRandom.nextFloat(); }

    // 0 is the answer for an unknown bot and lies outside the sides 1 and 2.
    int32_t getBotSide(int32_t botId) override
    {
        Bot* bot = botOf(botId);
        return bot != nullptr ? bot->getTeam() : 0;
    }

    int32_t getBotSpawnGroup(int32_t botId) override
    {
        IAIEnvironment* environment = IAIEnvironment::getInstance();
        return environment != nullptr ? environment->getBotSpawnGroup(botOf(botId)) : 0;
    }

    void setSpawnGroupAndKit(int32_t botId, int32_t group, int32_t kitType) override
    {
        if (IAIEnvironment* environment = IAIEnvironment::getInstance())
            environment->setBotSpawnGroupAndKit(botOf(botId), group, kitType);
    }

private:
    // Units of side 0 and of the side within the area's vehicle search radius of its centre.
    static int32_t unitsNear(AIStrategicArea& area, int32_t side)
    {
        // The search corners are the centre minus and plus the radius on both axes. A centre of
        // 200/300 with radius 50 asks for 150/250 to 250/350. Secondary objects are dropped from
        // the count afterwards.
        const float radius = area.getVehicleSearchRadius();
        const kov2::Vec2 centre = area.getCentre(side);
        std::vector<StrategicObjectFacts> objects;
        AI::strategicAreaWorld().collectObjects(side, kov2::Vec2(centre.x - radius, centre.y - radius),
                                                kov2::Vec2(centre.x + radius, centre.y + radius), objects);
        int32_t count = 0;
        for (const StrategicObjectFacts& object : objects)
            if (object.isUnit && !object.isSecondary)
                ++count;
        return count;
    }
};

// One shared object with static lifetime, so the reference handed out below stays valid while the
// game runs.
GameSpawnerWorld s_gameSpawnerWorld;

} // namespace

namespace AI {
IBotSpawnerWorld& gameBotSpawnerWorld() { return s_gameSpawnerWorld; }
} // namespace AI

} // namespace tovi::tw
