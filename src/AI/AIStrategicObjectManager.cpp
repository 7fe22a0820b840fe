/*
 * Owns the strategic areas and finds them by name, list index, category or best score for a
 * position. Creating or selecting an area makes it the active one, and neighbours and order
 * positions are then set on that active area. Each category has a row with one slot for each area,
 * so adding an area or a category has to extend the rows to match. Objectives are tied to an area
 * by name first, and later raise or lower that area's temperature.
 */
#include "AI/AIStrategicObjectManager.h"

#include <sstream>

#include "AI/AIStreamOperators.h"
#include "AI/IAISettings.h"
#include "AIPathFinding/AIInterfaces.h"
#include "AIUtils/AISingleton.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::DTAssert;
using kov2::DTDebug;
using kov2::Vec2;
using kov2::Vec3;

namespace {

constexpr const char* c_objectManagerSource = "AIStrategicEntity\\AIStrategicObjectManager";

// While no factory is set, create fails with a message. The pointer stands outside the manager, so
// clear and a change of manager leave it in place.
AI::StrategicAreaFactory s_areaFactory = nullptr;

std::ostream& writeObjectPos(std::ostream& out, const Vec2& p) { return out << p.x << "/" << p.y; }

} // namespace

namespace AI {
void setStrategicAreaFactory(StrategicAreaFactory factory) { s_areaFactory = factory; }
StrategicAreaFactory getStrategicAreaFactory() { return s_areaFactory; }
} // namespace AI

AIStrategicObjectManager* AIStrategicObjectManager::s_instance = nullptr;

AIStrategicObjectManager::AIStrategicObjectManager()
{
    AI::becomeInstance(s_instance, this, c_objectManagerSource, "!instance", "Singleton already created");
}

AIStrategicObjectManager::~AIStrategicObjectManager() { AI::leaveInstance(s_instance, this); }

// The active pointer, the name map and the list only refer to areas owned by m_areas, so they are
// emptied before the areas are destroyed. Objective relations, side flags and the area factory are
// left as they are.
bool AIStrategicObjectManager::clear()
{
    m_debug = false;
    m_active = nullptr;
    m_areasByName.clear();
    m_areaList.clear();
    m_areas.clear();
    m_objectsPerCategory.clear();
    m_categoryToNames.clear();
    m_namesToCategory.clear();
    return true;
}

bool AIStrategicObjectManager::resetAreas()
{
    for (auto& [name, area] : m_areasByName)
        area->resetPlayState();
    return true;
}

bool AIStrategicObjectManager::create(const std::string& name, const Vec2& topLeft, const Vec2& centre,
                                      float basicTemperature, const std::string& categoryName)
{
    if (m_areasByName.count(name) != 0) {
        DebugMessage(DTAssert, c_objectManagerSource, __LINE__, "areaIter == m_strategicAreaMap.end()")
            << "Strategic area with name " << name << " already exists.";
        // A failed creation leaves no area active. Calls that follow for the new area, such as
        // addNeighbour or setOrderPosition, then return false instead of changing the area that
        // was active before.
        m_active = nullptr;
        return false;
    }
    // A missing factory and a factory that returns nothing both end in the same failure below.
    std::unique_ptr<IAIStrategicArea> area =
        s_areaFactory != nullptr ? s_areaFactory(name, topLeft, centre, basicTemperature) : nullptr;
    if (area == nullptr) {
        DebugMessage(DTAssert, c_objectManagerSource, __LINE__, "newArea != 0") << "Failed to create strategic area " << name;
        m_active = nullptr;
        return false;
    }
    addArea(std::move(area), categoryName);
    return true;
}

// Takes ownership of the area. A null area or a name already in use gives null without a message,
// and the rejected area is destroyed on return.
IAIStrategicArea* AIStrategicObjectManager::addArea(std::unique_ptr<IAIStrategicArea> area,
                                                    const std::string& categoryName)
{
    if (area == nullptr || m_areasByName.count(area->getName()) != 0)
        return nullptr;
    // The plain pointer is taken before the move further down, which leaves the owning pointer
    // empty.
    IAIStrategicArea* added = area.get();
    // With no categories at all the area gets 0 and no lookup is made. Otherwise an unknown name
    // is reported and gives -1, which matches no row, so the area is still added but appears in no
    // category.
    const int32_t category = m_categoryToNames.empty() ? 0 : getCategoryFromName(categoryName);
    added->setCategory(category);
    // The index is the list size before the area is appended, so the first area gets 0 and getArea
    // finds each area under its own index.
    added->setIndex(int32_t(m_areaList.size()));
    m_areas.push_back(std::move(area));
    m_areaList.push_back(added);
    // Each row grows by one slot, which keeps slot numbers equal to area indexes. With three
    // categories and an area in category 1, row 1 gets the area and rows 0 and 2 get null.
    for (size_t c = 0; c < m_objectsPerCategory.size(); ++c)
        m_objectsPerCategory[c].push_back(int32_t(c) == category ? added : nullptr);
    m_areasByName[added->getName()] = added;
    m_active = added;
    return added;
}

bool AIStrategicObjectManager::setActiveArea(const std::string& name)
{
    auto found = m_areasByName.find(name);
    // An unknown name clears the active area instead of keeping the old one, and unlike
    // getAreaByName it does so without a message.
    m_active = found != m_areasByName.end() ? found->second : nullptr;
    return m_active != nullptr;
}

std::string AIStrategicObjectManager::getActiveName() const
{
    return m_active != nullptr ? m_active->getName() : std::string();
}

IAIStrategicArea* AIStrategicObjectManager::getAreaByName(const std::string& name) const
{
    auto found = m_areasByName.find(name);
    if (found == m_areasByName.end()) {
        DebugMessage(DTAssert, c_objectManagerSource, __LINE__, "res != m_strategicAreaMap.end()") << name << " is an unknown area.";
        return nullptr;
    }
    return found->second;
}

IAIStrategicArea* AIStrategicObjectManager::getArea(int32_t index) const
{
    // The sign is tested before the cast, since a negative index would turn into a huge unsigned
    // number. Any index out of range gives null.
    return index >= 0 && size_t(index) < m_areaList.size() ? m_areaList[size_t(index)] : nullptr;
}

IAIStrategicArea* AIStrategicObjectManager::getOpenArea(int32_t index) const
{
    IAIStrategicArea* area = getArea(index);
    // Null can mean two things here: the index is out of range, or the area exists but its first
    // state is set.
    return area != nullptr && !area->getFirstState() ? area : nullptr;
}

std::string AIStrategicObjectManager::list() const
{
    std::string text;
    for (const auto& [name, area] : m_areasByName)
        text += name + "\n";
    return text;
}

bool AIStrategicObjectManager::addNeighbour(const std::string& name)
{
    auto found = m_areasByName.find(name);
    if (m_active == nullptr || found == m_areasByName.end())
        return false;
    // The link has a direction: the active area gets the named one as a neighbour, and the named
    // area notes who points to it. For a link both ways the call is repeated with the other area
    // active.
    m_active->addNeighbour(found->second);
    found->second->addNeighbourOf(m_active);
    return true;
}

void AIStrategicObjectManager::removeAllNeighbours()
{
    for (IAIStrategicArea* area : m_areaList)
        area->removeNeighboursAndLandingZones();
}

IAIStrategicArea* AIStrategicObjectManager::findBestArea(const Vec3& position, float value) const
{
    IAIStrategicArea* best = nullptr;
    // Starting at -1 lets an area with score 0 win. On equal scores the earlier area in the list
    // stays, and null is returned when no score is above -1.
    float bestScore = -1.0f;
    for (IAIStrategicArea* area : m_areaList) {
        const float score = area->score(position, value);
        if (score > bestScore) {
            bestScore = score;
            best = area;
        }
    }
    return best;
}

IAIStrategicArea* AIStrategicObjectManager::findBestAreaFor(const Vec3& position, int32_t side, int32_t vehicleGroup,
                                                            float value) const
{
    // A side outside the table is looked up with flag 0 rather than rejected.
    const int32_t flag =
        side >= 0 && size_t(side) < m_sideObjectTypeFlags.size() ? m_sideObjectTypeFlags[size_t(side)] : 0;
    IAIStrategicArea* best = nullptr;
    // Starting at 0 means that only a positive score counts, which is stricter than findBestArea:
    // an area scoring exactly 0 is never returned.
    float bestScore = 0.0f;
    for (IAIStrategicArea* area : m_areaList) {
        if (!area->hasObjectTypeFlag(flag) || area->isExcludedForSide(side))
            continue;
        // The vehicle group matters only for areas whose first state is not set, and a group of -1
        // turns the test off.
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

IAIStrategicArea* AIStrategicObjectManager::getMostAttractiveArea(const Vec3& position, int32_t vehicleType,
                                                                  int32_t vehicle, int32_t side) const
{
    const IAISettings* settings = IAISettings::getInstance();
    // Without settings the vehicle counts as group 0, and the areas are still searched.
    const int32_t group = settings != nullptr ? settings->getVehicleGroup(vehicleType) : 0;
    IAIStrategicArea* best = nullptr;
    float bestAttraction = 0.0f;
    for (IAIStrategicArea* area : m_areaList) {
        if (!area->isAllowedVehicleGroup(group) || area->isExpelledUnit(vehicleType))
            continue;
        // The landing zone test applies to areas of object class 0 and needs a known vehicle;
        // passing -1 skips it.
        if (area->getObjectClass() == 0 && vehicle != -1 && area->isLandingZoneUnit(vehicle))
            continue;
        const float attraction = area->getAttraction(position, side);
        if (attraction > bestAttraction) {
            bestAttraction = attraction;
            best = area;
        }
    }
    return best;
}

IAIStrategicArea* AIStrategicObjectManager::getMostAttractiveAreaOfAll(const Vec3& position, int32_t side) const
{
    IAIStrategicArea* best = nullptr;
    float bestAttraction = 0.0f;
    for (IAIStrategicArea* area : m_areaList) {
        const float attraction = area->getAttraction(position, side);
        // The first area is taken whatever its attraction, so null is returned only for an empty
        // list. Attractions of -3 and -1 give the second area, where getMostAttractiveArea would
        // return null for both.
        if (best == nullptr || attraction > bestAttraction) {
            bestAttraction = attraction;
            best = area;
        }
    }
    return best;
}

void AIStrategicObjectManager::createNewCategory(const std::string& name)
{
    // The category number is the count before the name is added, so it matches both the name's
    // position and the row appended below.
    const int32_t index = int32_t(m_categoryToNames.size());
    m_categoryToNames.push_back(name);
    m_namesToCategory.emplace(name, index);
    // The new row starts with one null slot for each area already present, to keep it as long as
    // the other rows. Existing areas are not moved into the new category.
    m_objectsPerCategory.emplace_back(m_areaList.size(), nullptr);
}

std::string AIStrategicObjectManager::getCategoryName(int32_t category) const
{
    if (category < 0 || size_t(category) >= m_categoryToNames.size()) {
        DebugMessage(DTAssert, c_objectManagerSource, __LINE__, "category >= 0 && category < m_categoryToNames.size()")
            << "Category " << category << " does not exist.";
        return std::string();
    }
    return m_categoryToNames[size_t(category)];
}

int32_t AIStrategicObjectManager::getCategoryFromName(const std::string& name) const
{
    auto found = m_namesToCategory.find(name);
    if (found == m_namesToCategory.end()) {
        DebugMessage(DTAssert, c_objectManagerSource, __LINE__, "catIter != m_namesToCategory.end()")
            << name << " is an unknown category name.";
        // addArea stores this -1 as the area's category, so it has to stay a value that no row can
        // have.
        return -1;
    }
    return found->second;
}

std::vector<IAIStrategicArea*> AIStrategicObjectManager::getCategoryAreas(int32_t category) const
{
    if (category < 0 || size_t(category) >= m_objectsPerCategory.size()) {
        DebugMessage(DTAssert, c_objectManagerSource, __LINE__, "category >= 0 && category < m_objectsPerCategory.size()")
            << "Catgory " << category << " is not a valid category.";
        return {};
    }
    // The row is returned as a copy, with null in the slot of each area that belongs to another
    // category. Callers must skip those nulls; the position of an entry is the area's index.
    return m_objectsPerCategory[size_t(category)];
}

void AIStrategicObjectManager::setSideObjectTypeFlag(int32_t side, int32_t flag)
{
    if (side >= 0 && size_t(side) < m_sideObjectTypeFlags.size())
        m_sideObjectTypeFlags[size_t(side)] = flag;
}

bool AIStrategicObjectManager::setOrderPosition(const std::string& vehicleName, const Vec2& position)
{
    // Missing pathfinding is reported as an assertion first, then it shares the debug line and the
    // false result with a missing active area.
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    if (pathfinding == nullptr)
        DebugMessage(DTAssert, c_objectManagerSource, __LINE__, "IAIPathfinding::getInstance() != 0")
            << "No pathfinding is active, cannot check if position is valid.";
    if (m_active == nullptr || pathfinding == nullptr) {
        DebugMessage(DTDebug, c_objectManagerSource, __LINE__) << "No active strategic map or no pathfunding initiated";
        return false;
    }
    const int32_t vehicle = pathfinding->getVehicleId(vehicleName);
    {
        // The braces end the life of this message object before the checks go on, so it doesn't
        // overlap with the message created further down.
        DebugMessage line(DTDebug, c_objectManagerSource, __LINE__);
        line << "Search map for " << vehicleName << "(" << vehicle << ")" << (vehicle == -1 ? " not found" : " found");
    }
    if (vehicle == -1)
        return false;
    // A valid position is handed to the active area, whose own answer becomes the result; only an
    // invalid one reaches the message below.
    if (pathfinding->isValidPosition(vehicle, position))
        return m_active->setOrderPosition(vehicle, position);
    DebugMessage line(DTDebug, c_objectManagerSource, __LINE__);
    writeObjectPos(line.stream(), position) << " is not a valid position in area: " << m_active->getName();
    return false;
}

std::string AIStrategicObjectManager::listOrderPositions() const
{
    IAIPathfinding* pathfinding = IAIPathfinding::getInstance();
    if (pathfinding == nullptr)
        DebugMessage(DTAssert, c_objectManagerSource, __LINE__, "IAIPathfinding::getInstance() != 0")
            << "No pathfinding is active, cannot check if position is valid.";
    if (m_active == nullptr || pathfinding == nullptr)
        return std::string();
    std::ostringstream text;
    // Entries follow each other on one line, one for each search map. Map 0 named Tank with order
    // position 10, 20 gives "0 Tank 10/20 ".
    for (int32_t i = 0; i < pathfinding->getNSearchMaps(); ++i) {
        text << i << " " << pathfinding->getVehicleName(i) << " ";
        writeObjectPos(text, m_active->getOrderPosition(i, 1)) << " ";
    }
    return text.str();
}

bool AIStrategicObjectManager::setAreaObjectiveRelation(const std::string& objective, float value,
                                                        const std::string& areaName)
{
    // The first relation of an objective stays, and a second one is refused. The area name isn't
    // checked here because it is looked up when the objective is attached, so relations can be set
    // before their areas exist.
    if (!m_objectiveRelations.emplace(objective, std::make_pair(value, areaName)).second) {
        DebugMessage(DTAssert, c_objectManagerSource, __LINE__, "res.second") << "Objective " << objective << " is already assigned.";
        return false;
    }
    return true;
}

const std::pair<float, std::string>* AIStrategicObjectManager::objectiveRelation(const std::string& objective) const
{
    auto relation = m_objectiveRelations.find(objective);
    if (relation == m_objectiveRelations.end()) {
        DebugMessage(DTDebug, c_objectManagerSource, __LINE__)
            << "Objective " << objective << " is not added to the strategic object manager.";
        return nullptr;
    }
    // The result points into the stored relations and is not a copy; null means the objective was
    // never tied to an area.
    return &relation->second;
}

void AIStrategicObjectManager::attachObjective(const std::string& objective)
{
    const auto* relation = objectiveRelation(objective);
    if (relation == nullptr)
        return;
    auto area = m_areasByName.find(relation->second);
    if (area == m_areasByName.end()) {
        DebugMessage(DTAssert, c_objectManagerSource, __LINE__, "sa != 0")
            << "Objective " << objective << " tied to nonexisting area " << relation->second << ".";
        return;
    }
    // This adds the stored value, and updateObjective later removes the same value from the same
    // area. Nothing here counts attachments, so callers have to keep the two calls in pairs.
    area->second->addObjectiveTemperature(relation->first);
}

void AIStrategicObjectManager::updateObjective(const std::string& objective)
{
    const auto* relation = objectiveRelation(objective);
    if (relation == nullptr)
        return;
    auto area = m_areasByName.find(relation->second);
    // An area that no longer exists is passed over without a message here, while attachObjective
    // reports it.
    if (area != m_areasByName.end())
        area->second->removeObjectiveTemperature(relation->first);
}

void AIStrategicObjectManager::listObjectTypes(std::string& out) const
{
    std::ostringstream text;
    for (int32_t type = 1; type <= 20; ++type) {
        text << type << " ";
        ai::operator<<(text, ai::StrategicObjectType(type));
        text << "\n";
    }
    // The list is appended, so text the caller already has in the string is kept.
    out += text.str();
}

} // namespace tovi::tw
