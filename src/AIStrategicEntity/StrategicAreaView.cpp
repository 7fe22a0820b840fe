/*
 * Answers questions about strategic areas by index, looking the area up afresh on each call and
 * keeping no pointer between calls. The per-index queries share one lookup that gives null when
 * there is no such area, and they then fall back to a neutral answer: false, zero, an empty name
 * or the Unknown status. Queries that take a side check it before the area is asked. Only
 * setActiveArea changes the manager's state.
 */
#include "AIStrategicEntity/StrategicAreaView.h"

#include "AI/AIStrategicObjectManager.h"
#include "AIStrategicEntity/AIStrategicArea.h"

namespace tovi::tw {

AIStrategicArea* StrategicAreaView::area(int32_t index)
{
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    // The cast also gives null for an entry that is not an AIStrategicArea, so callers cover both
    // cases with one test.
    return manager != nullptr ? dynamic_cast<AIStrategicArea*>(manager->getArea(index)) : nullptr;
}

int32_t StrategicAreaView::getObjectCount() const
{
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    // Counts the whole list, including entries the cast in area() turns away, so a loop up to this
    // count must still expect isArea to answer false.
    return manager != nullptr ? int32_t(manager->getAreas().size()) : 0;
}

bool StrategicAreaView::isArea(int32_t index) const
{
    const AIStrategicArea* found = area(index);
    return found != nullptr && found->getObjectClass() == 0;
}

std::string StrategicAreaView::getName(int32_t index) const
{
    const AIStrategicArea* found = area(index);
    return found != nullptr ? found->getName() : std::string();
}

ai::MapStatus StrategicAreaView::getStatus(int32_t index, int32_t side) const
{
    const AIStrategicArea* found = area(index);
    return found != nullptr && AIStrategicObject::isSide(side) ? found->getStatus(side) : ai::MapStatus::Unknown;
}

bool StrategicAreaView::hasNeighbourWithStatus(int32_t index, ai::MapStatus status, int32_t side) const
{
    const AIStrategicArea* found = area(index);
    return found != nullptr && AIStrategicObject::isSide(side) && found->hasNeighbourWithStatus(status, side);
}

bool StrategicAreaView::hasNeighbourOfWithStatus(int32_t index, ai::MapStatus status, int32_t side) const
{
    const AIStrategicArea* found = area(index);
    return found != nullptr && AIStrategicObject::isSide(side) && found->hasNeighbourOfWithStatus(status, side);
}

bool StrategicAreaView::hasObjectTypeFlag(int32_t index, int32_t flag) const
{
    const AIStrategicArea* found = area(index);
    return found != nullptr && found->hasObjectTypeFlag(flag);
}

int32_t StrategicAreaView::getNumberOfAssignedUnits(int32_t index, int32_t side) const
{
    AIStrategicArea* found = area(index);
    return found != nullptr && AIStrategicObject::isSide(side) ? found->getNumberOfAssignedUnits(side) : 0;
}

bool StrategicAreaView::isAttackMode(int32_t index, int32_t side) const
{
    const AIStrategicArea* found = area(index);
    return found != nullptr && AIStrategicObject::isSide(side) && found->isAttackMode(side);
}

int32_t StrategicAreaView::setActiveArea(const std::string& name)
{
    AIStrategicObjectManager* manager = AIStrategicObjectManager::getInstance();
    // -1 stands for no manager, a name the manager refuses, or no active area afterwards.
    if (manager == nullptr || !manager->setActiveArea(name))
        return -1;
    const IAIStrategicArea* active = manager->getActiveArea();
    return active != nullptr ? active->getIndex() : -1;
}

namespace AI {

StrategicAreaView& strategicAreaView()
{
    static StrategicAreaView view;
    return view;
}

} // namespace AI

} // namespace tovi::tw
