#include "AI/AIStrategicObjectManager.h"

#include <sstream>

#include "AI/AIStreamOperators.h"
#include "AIUtils/AISingleton.h"

namespace tovi::tw {

AIStrategicObjectManager* AIStrategicObjectManager::s_instance = nullptr;

AIStrategicObjectManager::AIStrategicObjectManager()
{
    AI::becomeInstance(s_instance, this, "AIStrategicEntity\\AIStrategicObjectManager", "!instance",
                       "Singleton already created");
}

AIStrategicObjectManager::~AIStrategicObjectManager() { AI::leaveInstance(s_instance, this); }

void AIStrategicObjectManager::addArea(AIStrategicArea* area)
{
    if (area == nullptr)
        return;
    m_areas.push_back(area);
    m_areasByName[area->getName()] = area;
}

AIStrategicArea* AIStrategicObjectManager::getArea(int32_t index) const
{
    return index >= 0 && size_t(index) < m_areas.size() ? m_areas[size_t(index)] : nullptr;
}

AIStrategicArea* AIStrategicObjectManager::getOpenArea(int32_t index) const
{
    AIStrategicArea* area = getArea(index);
    return area != nullptr && !area->getFirstState() ? area : nullptr;
}

AIStrategicArea* AIStrategicObjectManager::findBestArea(const kov2::Vec3& position, float value) const
{
    AIStrategicArea* best = nullptr;
    float bestScore = -1.0f;
    for (AIStrategicArea* area : m_areas) {
        const float score = area->score(position, value);
        if (score > bestScore) {
            bestScore = score;
            best = area;
        }
    }
    return best;
}

AIStrategicArea* AIStrategicObjectManager::findBestAreaFor(const kov2::Vec3& position, int32_t side,
                                                           int32_t vehicleGroup, float value) const
{
    const int32_t flag = side >= 0 && size_t(side) < m_sideObjectTypeFlags.size() ? m_sideObjectTypeFlags[size_t(side)] : 0;
    AIStrategicArea* best = nullptr;
    float bestScore = 0.0f;
    for (AIStrategicArea* area : m_areas) {
        if (!area->hasObjectTypeFlag(flag) || area->isExcludedForSide(side))
            continue;
        if (!area->getFirstState() && vehicleGroup != -1 && !area->isAllowedVehicleGroup(vehicleGroup))
            continue;
        const float score = area->score(position, value);
        if (score > bestScore) {
            bestScore = score;
            best = area;
        }
    }
    return best;
}

void AIStrategicObjectManager::setSideObjectTypeFlag(int32_t side, int32_t flag)
{
    if (side >= 0 && size_t(side) < m_sideObjectTypeFlags.size())
        m_sideObjectTypeFlags[size_t(side)] = flag;
}

void AIStrategicObjectManager::listObjectTypes(std::string& out) const
{
    std::ostringstream text;
    for (int32_t type = 1; type <= 20; ++type) {
        text << type << " ";
        ai::operator<<(text, ai::StrategicObjectType(type));
        text << "\n";
    }
    out += text.str();
}

} // namespace tovi::tw
