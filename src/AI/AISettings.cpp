/*
 * Holds the AI's set-up: counts, world size, vehicle names and groups, side defaults, and the
 * behaviours, plan generators and interpreters of each vehicle type. The vehicle and behaviour
 * counts come first, because the tables are built from them on first use and then hold those
 * counts fixed until reset. Setters check and report bad input, while the plain lookups of
 * behaviours, generators and interpreters quietly return null. The bot count also creates the
 * AIRadio that this class owns.
 */
#include "AI/AISettings.h"

#include <new>

#include "AI/AILODManager.h"
#include "AIUtils/AISingleton.h"
#include "AI/IBotManager.h"
#include "AIUtils/IndexCheck.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/World/IGame.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::DTAssert;
using kov2::DTWarning;

namespace {

const char* const c_aiSettingsSource = "AI\\AISettings";

// Shared by all settings objects and untouched by reset. It is read only when interpreterFor
// builds its table, so a factory set after that takes effect at the next build.
AI::PlanInterpreterFactory s_interpreterFactory = nullptr;
bool s_applicationFlag = true;

// The engine's map size: what the program's set-up gives, 4096 by 4096 without one.
kov2::Vec2 engineWorldSize()
{
    kov2::world::IGameSetup* setup = kov2::world::getGameSetup();
    // The second component, y, is the map's Z side; getWorldMapSizeZ reads it that way.
    return setup != nullptr ? setup->getWorldSize() : kov2::Vec2(4096.0f, 4096.0f);
}

} // namespace

IAISettings* IAISettings::s_instance = nullptr;
IAISettingsModifier* IAISettingsModifier::s_instance = nullptr;

IAISettings::IAISettings()
{
    AI::becomeInstance(s_instance, this, "AI\\IAISettings", "!instance", "Singleton already created");
}

IAISettings::~IAISettings() { AI::leaveInstance(s_instance, this); }

IAISettingsModifier::IAISettingsModifier()
{
    AI::becomeInstance(s_instance, this, "AI\\IAISettingsModifier", "!instance", "Singleton already created");
}

IAISettingsModifier::~IAISettingsModifier() { AI::leaveInstance(s_instance, this); }

namespace AI {

void setPlanInterpreterFactory(PlanInterpreterFactory factory) { s_interpreterFactory = factory; }
PlanInterpreterFactory getPlanInterpreterFactory() { return s_interpreterFactory; }

namespace {
InterpreterEntryFactory s_entryFactory = nullptr;
} // namespace

void setInterpreterEntryFactory(InterpreterEntryFactory factory) { s_entryFactory = factory; }
InterpreterEntryFactory getInterpreterEntryFactory() { return s_entryFactory; }

} // namespace AI

AISettings::AISettings() = default;
AISettings::~AISettings() = default;

void AISettings::setApplicationFlag(bool on) { s_applicationFlag = on; }
bool AISettings::getApplicationFlag() const { return s_applicationFlag; }

// ---- counts ----

namespace {

// A set-once count: refused with a Warning outside 1 to maximum; set again,
// the assertion, then refused while tables sized by it exist.
bool acceptCount(int32_t current, int32_t count, int32_t maximum, const char* what, const char* expression,
                 const char* setBefore, bool tablesExist)
{
    // The range is tested first, so a count of 0 is refused without the set-before assertion.
    if (count <= 0 || count > maximum) {
        DebugMessage(DTWarning, c_aiSettingsSource, __LINE__) << "Error: The number of " << what << " must be 1 to " << maximum
                                                    << ", not " << count;
        return false;
    }
    // -1 marks a count that is not set. The assertion only reports; when execution goes on and no
    // tables exist, the new count is accepted.
    if (current != -1)
        DebugMessage(DTAssert, c_aiSettingsSource, __LINE__, expression) << setBefore;
    // Existing rows have the old length, and checkTableIndexes tests ids against the count. A
    // larger count would therefore let ids through that lie past the end of the rows.
    if (tablesExist) {
        DebugMessage(DTWarning, c_aiSettingsSource, __LINE__)
            << "Error: Tables sized by the number of " << what << " exist; it stays " << current;
        return false;
    }
    return true;
}

} // namespace

void AISettings::setMaxBotCount(int32_t count)
{
    // Player ids are 8 bits wide.
    if (acceptCount(m_maxBotCount, count, c_maxBots, "bots", "m_maxBotCount == -1", "Bot count has already been set!",
                    false)) {
        m_maxBotCount = count;
        // The old radio is destroyed before the new one is built, since the AIRadio constructor
        // registers itself as the single instance and reports one that is already there. All
        // levels and subscriptions of the old radio are lost.
        m_radio.reset();
        // If the object cannot be allocated, m_radio stays null, which reset tests for.
        m_radio.reset(new (std::nothrow) AIRadio(count));
    }
}

void AISettings::setVehicleCount(int32_t count)
{
    if (!acceptCount(m_vehicleCount, count, c_maxVehicleTypes, "vehicle types", "m_vehicleCount == -1",
                     "Vehicle count has already been set!", hasVehicleTables()))
        return;
    m_vehicleCount = count;
    // Types that already have a group keep it and added ones get group 0: going from 10 to 12
    // leaves the first ten entries as they were. The group calls check against this vector's size,
    // so they need the vehicle count first.
    m_vehicleGroups.resize(size_t(count), 0);
}

void AISettings::setBehaviourCount(int32_t count)
{
    // Behaviours keep their id in 8 bits.
    if (acceptCount(m_behaviourCount, count, c_maxBehaviours, "behaviours", "m_behaviourCount == -1",
                    "Behaviour count has already been set!", hasBehaviourTables()))
        m_behaviourCount = count;
}

// A pool that is not empty means it has been built, because it is only built once both counts are
// above 0.
bool AISettings::hasBehaviourTables() const { return !m_behaviourPool.empty() || !m_planGeneratorPool.empty(); }

// Interpreters have one entry per vehicle type and none per behaviour, so they hold the vehicle
// count fixed but not the behaviour count.
bool AISettings::hasVehicleTables() const { return hasBehaviourTables() || !m_interpreters.empty(); }

// ---- world size and distances ----

void AISettings::setWorldMapSize(float x, float z)
{
    // A map needs one 64-unit block a side; far larger ones exhaust memory.
    if (!(x >= c_minWorldSize && x <= c_maxWorldSize && z >= c_minWorldSize && z <= c_maxWorldSize)) {
        // The condition asks for valid sides and is then negated, so NaN is refused too. One bad
        // side refuses both, and the earlier size stays.
        DebugMessage(DTWarning, c_aiSettingsSource, __LINE__) << "Error: The world map size must be " << c_minWorldSize
                                                    << " to " << c_maxWorldSize << " a side, not " << x << ", " << z;
        return;
    }
    m_worldMapSizeX = x;
    m_worldMapSizeZ = z;
}

// Reports problems but does not correct them: the stored size is returned even when it is unset or
// differs from the engine's. The comparison is exact, and both checks run on each call of the two
// getters.
float AISettings::validatedWorldSize(float size, const char* expression, const char* text, float engineSize) const
{
    if (!(size > 0.0f))
        DebugMessage(DTAssert, c_aiSettingsSource, __LINE__, expression) << text;
    if (size != engineSize)
        DebugMessage(DTWarning, c_aiSettingsSource, __LINE__)
            << "The AI Map size and the Engine map size does not match (one of them could be unitialized)!";
    return size;
}

float AISettings::getWorldMapSizeX() const
{
    return validatedWorldSize(m_worldMapSizeX, "m_worldMapSizeX > 0",
                              "Invalied map X size (probably the size hasn't been set yet", engineWorldSize().x);
}

float AISettings::getWorldMapSizeZ() const
{
    return validatedWorldSize(m_worldMapSizeZ, "m_worldMapSizeZ > 0",
                              "Invalied map Z size (probably the size hasn't been set yet", engineWorldSize().y);
}

void AISettings::setViewDistance(float distance)
{
    // Stored first, then passed to the bots that exist now; deactivated bots and empty slots are
    // skipped.
    m_viewDistance = distance;
    if (IBotManager* bots = IBotManager::getInstance()) {
        for (uint32_t i = 0; i < bots->getBotCount(); ++i) {
            Bot* bot = bots->getBotOrNull(i);
            if (bot != nullptr && !bot->isDeactivated())
                bot->setViewDistance(distance);
        }
    }
    if (AILODManager* lod = AILODManager::getInstance()) {
        const float basic = lod->getBasicLODDistance();
        const float most = lod->getMaxLODDistance();
        // Basic LOD distance follows the view distance but is not raised above the maximum. With
        // basic 300 and maximum 500, a view distance of 200 gives 200, 400 gives 400 and 800 gives
        // 500. A basic distance already at or above the maximum is lowered when needed, never
        // raised.
        if (basic > distance)
            lod->setBasicLODDistance(distance);
        else if (basic < distance && basic < most)
            lod->setBasicLODDistance(std::min(distance, most));
    }
}

float AISettings::getCombatStrengthWeight(int32_t type) const
{
    return AI::isTableIndex(type, m_combatStrengthWeights.size(), c_aiSettingsSource, "Combat strength type")
               ? m_combatStrengthWeights[size_t(type)]
               : 0.0f;
}

// ---- vehicles and groups ----

void AISettings::setVehicle(int32_t id, const std::string& name)
{
    // Ids are checked against the count, so setVehicleCount has to be called before any vehicle is
    // named.
    if (m_vehicleCount == -1) {
        DebugMessage(DTWarning, c_aiSettingsSource, __LINE__) << "Error: Number of vehicles must be set first";
        return;
    }
    if (id < 0 || id >= m_vehicleCount) {
        DebugMessage(DTWarning, c_aiSettingsSource, __LINE__) << "Error: Illegal vehicle id";
        return;
    }
    // Names are kept in both directions. A name used for two ids finds the later one; an id named
    // twice is found under both names, while getVehicleName gives the later.
    m_namesToVehicles[name] = id;
    // Ids may arrive in any order. Setting id 5 first makes six entries, of which 0 to 4 stay
    // blank and are reported by getVehicleName as not set.
    if (m_vehicleNames.size() <= size_t(id))
        m_vehicleNames.resize(size_t(id) + 1);
    m_vehicleNames[size_t(id)] = name;
}

// Failures return m_emptyString, a member, so that the reference has something lasting to refer
// to. A reference to a real name ends when setVehicle grows the vector or reset clears it, so
// callers should copy a name they want to keep.
const std::string& AISettings::getVehicleName(int32_t id) const
{
    if (m_vehicleCount == -1) {
        DebugMessage(DTWarning, c_aiSettingsSource, __LINE__) << "Error: Number of vehicles must be set first";
        return m_emptyString;
    }
    if (id < 0 || id >= m_vehicleCount) {
        DebugMessage(DTWarning, c_aiSettingsSource, __LINE__) << "Error: Illegal vehicle id";
        return m_emptyString;
    }
    // Both cases mean an id within the count that has no name: past the highest id named so far,
    // or in a gap below it.
    if (size_t(id) >= m_vehicleNames.size() || m_vehicleNames[size_t(id)].empty()) {
        DebugMessage(DTWarning, c_aiSettingsSource, __LINE__) << "Vehicle hasn't been set";
        return m_emptyString;
    }
    return m_vehicleNames[size_t(id)];
}

void AISettings::setInformationGridDimension(int32_t dimension)
{
    // A refused dimension leaves the previous one in place.
    if (dimension < 1 || dimension > c_maxInformationGridDimension) {
        DebugMessage(DTWarning, c_aiSettingsSource, __LINE__) << "Error: The information grid dimension must be 1 to "
                                                              << c_maxInformationGridDimension << ", not " << dimension;
        return;
    }
    m_informationGridDimension = dimension;
}

void AISettings::setNSides(int32_t count)
{
    // Zero sides is accepted here, unlike the counts that go through acceptCount.
    if (count < 0 || count > c_maxSides) {
        DebugMessage(DTWarning, c_aiSettingsSource, __LINE__) << "Error: The number of sides must be 0 to " << c_maxSides
                                                              << ", not " << count;
        return;
    }
    m_numberOfSides = count;
}

int32_t AISettings::getVehicleId(const std::string& name) const
{
    auto found = m_namesToVehicles.find(name);
    if (found != m_namesToVehicles.end())
        return found->second;
    // An unknown name is reported here, whereas getVehicleGroupId returns its -1 silently and
    // leaves the report to the caller.
    DebugMessage(DTWarning, c_aiSettingsSource, __LINE__) << "Vehicle " << name << " is unknown.";
    return -1;
}

void AISettings::createVehicleGroup(const std::string& name)
{
    // The id is the index the name is about to take, so this must run before the push_back; the
    // third group created gets id 2. For a name that already exists, emplace keeps the first id.
    m_namesToVehicleGroups.emplace(name, int32_t(m_vehicleGroupNames.size()));
    m_vehicleGroupNames.push_back(name);
}

int32_t AISettings::getVehicleGroupId(const std::string& name) const
{
    auto found = m_namesToVehicleGroups.find(name);
    return found != m_namesToVehicleGroups.end() ? found->second : -1;
}

void AISettings::addVehicleToVehicleGroup(int32_t vehicleTypeId, const std::string& groupName)
{
    // The vector is empty until setVehicleCount has run, so no type can be put in a group before
    // that.
    if (!AI::isTableIndex(vehicleTypeId, m_vehicleGroups.size(), c_aiSettingsSource, "Vehicle type"))
        return;
    int32_t group = getVehicleGroupId(groupName);
    // An unknown group changes nothing, and the type keeps the group it had.
    if (group == -1) {
        DebugMessage(DTAssert, c_aiSettingsSource, __LINE__, "groupIter != m_namesToVehicleGroups.end()")
            << groupName << " is an unknown group.";
        return;
    }
    m_vehicleGroups[size_t(vehicleTypeId)] = group;
}

int32_t AISettings::getVehicleGroup(int32_t vehicleTypeId) const
{
    // -1 means the type itself is out of range; a type never assigned to a group gives 0 from
    // setVehicleCount.
    return AI::isTableIndex(vehicleTypeId, m_vehicleGroups.size(), c_aiSettingsSource, "Vehicle type")
               ? m_vehicleGroups[size_t(vehicleTypeId)]
               : -1;
}

const std::string& AISettings::getVehicleGroupName(int32_t groupId) const
{
    return AI::isTableIndex(groupId, m_vehicleGroupNames.size(), c_aiSettingsSource, "Vehicle group")
               ? m_vehicleGroupNames[size_t(groupId)]
               : m_emptyString;
}

// ---- sides ----

namespace {

// Sides count from 1 while the arrays count from 0, so callers subtract 1 after this check: side 2
// uses slot 1.
bool validSide(int32_t side)
{
    if (side == 1 || side == 2)
        return true;
    DebugMessage(DTWarning, c_aiSettingsSource, __LINE__) << "Error: Side must be 1 or 2, not " << side;
    return false;
}

} // namespace

void AISettings::setStandardPersonality(const float* personality, int32_t side)
{
    // Only the pointer is kept, so the array must outlive its use through getStandardPersonality.
    if (validSide(side))
        m_standardPersonalities[size_t(side - 1)] = personality;
}

void AISettings::setStandardMoralAdmin(BotMoralAdmin* administrator, int32_t side)
{
    // The administrator is likewise held by plain pointer and is not deleted here.
    if (validSide(side))
        m_standardMoralAdmins[size_t(side - 1)] = administrator;
}

const float* AISettings::getStandardPersonality(int32_t side) const
{
    // Reading with another side gives null without the Warning that the setters raise through
    // validSide.
    return side == 1 || side == 2 ? m_standardPersonalities[size_t(side - 1)] : nullptr;
}

BotMoralAdmin* AISettings::getStandardMoralAdmin(int32_t side) const
{
    return side == 1 || side == 2 ? m_standardMoralAdmins[size_t(side - 1)] : nullptr;
}

// ---- behaviours and plan generators ----

bool AISettings::checkTableIndexes(int32_t vehicleTypeId, int32_t behaviourId) const
{
    // Collected rather than returned at once, so one call reports everything that is wrong. With
    // neither count set, ids 0 and 0 raise four assertions.
    bool ok = true;
    if (m_behaviourCount <= 0) {
        DebugMessage(DTAssert, c_aiSettingsSource, __LINE__, "m_behaviourCount > 0")
            << "Behaviour count has not been initialized or is set to zero!";
        ok = false;
    }
    if (m_vehicleCount <= 0) {
        DebugMessage(DTAssert, c_aiSettingsSource, __LINE__, "m_vehicleCount > 0")
            << "Vehicle count has not been initialized or is set to zero!";
        ok = false;
    }
    if (behaviourId < 0 || behaviourId >= m_behaviourCount) {
        DebugMessage(DTAssert, c_aiSettingsSource, __LINE__, "behaviourId >= 0 && behaviourId < m_behaviourCount")
            << "Bad behaviour index: " << behaviourId;
        ok = false;
    }
    // The call stands left of the && so that its own report is made even when ok is already false.
    return checkVehicleType(vehicleTypeId) && ok;
}

bool AISettings::checkVehicleType(int32_t vehicleTypeId) const
{
    // While the count is -1 no id passes, so this also covers a vehicle count that was never set.
    if (vehicleTypeId >= 0 && vehicleTypeId < m_vehicleCount)
        return true;
    DebugMessage(DTAssert, c_aiSettingsSource, __LINE__, "vehicleTypeId >= 0 && vehicleTypeId < m_vehicleCount")
        << "Bad vehicle type index: " << vehicleTypeId;
    return false;
}

// Builds the whole table on first need and does nothing afterwards. Callers must have passed
// checkTableIndexes, since an unset count of -1 would become an enormous size here.
void AISettings::createBehaviourPool()
{
    if (!m_behaviourPool.empty())
        return;
    m_behaviourPool.resize(size_t(m_vehicleCount));
    for (auto& row : m_behaviourPool)
        row.resize(size_t(m_behaviourCount));
    // -1 stands for no default; getBehaviour turns it into null.
    m_defaultBehaviours.assign(size_t(m_vehicleCount), -1);
}

void AISettings::createPlanGeneratorPool()
{
    if (!m_planGeneratorPool.empty())
        return;
    m_planGeneratorPool.resize(size_t(m_vehicleCount));
    for (auto& row : m_planGeneratorPool)
        row.resize(size_t(m_behaviourCount));
}

void AISettings::setBehaviour(int32_t vehicleTypeId, int32_t behaviourId, std::unique_ptr<BotBehaviour> behaviour)
{
    if (!checkTableIndexes(vehicleTypeId, behaviourId))
        return;
    // From here on hasBehaviourTables is true, and both counts are fixed until reset.
    createBehaviourPool();
    auto& entry = m_behaviourPool[size_t(vehicleTypeId)][size_t(behaviourId)];
    // A second behaviour for the same pair is reported and then replaces the first. The first is
    // destroyed by the assignment, so pointers obtained earlier from getBehaviour no longer hold.
    if (entry != nullptr)
        DebugMessage(DTAssert, c_aiSettingsSource, __LINE__, "m_behaviourPool[vehicleTypeId][behaviourId] == 0")
            << "Behaviour " << behaviourId << " for vehicle type " << vehicleTypeId << " has already been set";
    entry = std::move(behaviour);
}

void AISettings::setDefaultBehaviour(int32_t vehicleTypeId, int32_t behaviourId)
{
    if (!checkTableIndexes(vehicleTypeId, behaviourId))
        return;
    createBehaviourPool();
    // The id is recorded even when its behaviour is absent; getDefaultBehaviour then returns null
    // until setBehaviour fills the entry.
    if (m_behaviourPool[size_t(vehicleTypeId)][size_t(behaviourId)] == nullptr)
        DebugMessage(DTAssert, c_aiSettingsSource, __LINE__, "m_behaviourPool[vehicleTypeId][behaviourId] != 0");
    m_defaultBehaviours[size_t(vehicleTypeId)] = behaviourId;
}

void AISettings::setPlanGenerator(int32_t vehicleTypeId, int32_t behaviourId,
                                  std::unique_ptr<BotBehaviourPattern> generator)
{
    if (!checkTableIndexes(vehicleTypeId, behaviourId))
        return;
    // Generators have a pool of their own, so either kind can be set without the other, but
    // building this one fixes the counts as well.
    createPlanGeneratorPool();
    auto& entry = m_planGeneratorPool[size_t(vehicleTypeId)][size_t(behaviourId)];
    if (entry != nullptr)
        DebugMessage(DTAssert, c_aiSettingsSource, __LINE__, "m_planGeneratorPool[vehicleTypeId][behaviourId] == 0")
            << "Plan generator for behaviour " << behaviourId << " for vehicle type " << vehicleTypeId
            << " has already been set";
    // The settings take ownership; a generator already in the entry is destroyed.
    entry = std::move(generator);
}

BotBehaviour* AISettings::getBehaviour(int32_t vehicleTypeId, int32_t behaviourId) const
{
    // Tested against the pool's real size rather than the counts, so a lookup before the pool is
    // built, or after reset, returns null. The caller gets a borrowed pointer.
    if (vehicleTypeId < 0 || size_t(vehicleTypeId) >= m_behaviourPool.size())
        return nullptr;
    const auto& row = m_behaviourPool[size_t(vehicleTypeId)];
    return behaviourId >= 0 && size_t(behaviourId) < row.size() ? row[size_t(behaviourId)].get() : nullptr;
}

BotBehaviour* AISettings::getDefaultBehaviour(int32_t vehicleTypeId) const
{
    if (vehicleTypeId < 0 || size_t(vehicleTypeId) >= m_defaultBehaviours.size())
        return nullptr;
    // A stored -1 fails the range test in getBehaviour, so a type without a default needs no case
    // of its own.
    return getBehaviour(vehicleTypeId, m_defaultBehaviours[size_t(vehicleTypeId)]);
}

BotBehaviourPattern* AISettings::getPlanGenerator(int32_t vehicleTypeId, int32_t behaviourId) const
{
    if (vehicleTypeId < 0 || size_t(vehicleTypeId) >= m_planGeneratorPool.size())
        return nullptr;
    const auto& row = m_planGeneratorPool[size_t(vehicleTypeId)];
    return behaviourId >= 0 && size_t(behaviourId) < row.size() ? row[size_t(behaviourId)].get() : nullptr;
}

// ---- plan interpreters ----

IPlanInterpreter* AISettings::getInterpreter(int32_t vehicleTypeId) const
{
    // A pure lookup: unlike interpreterFor, it never builds the table.
    return vehicleTypeId >= 0 && size_t(vehicleTypeId) < m_interpreters.size()
               ? m_interpreters[size_t(vehicleTypeId)].get()
               : nullptr;
}

// Returns the type's interpreter and builds the table for all types on the first call. Adding,
// removing and activating go through it, so even a removal can build the table and thereby fix the
// vehicle count.
IPlanInterpreter* AISettings::interpreterFor(int32_t vehicleTypeId)
{
    // Must precede the resize: passing it proves that the vehicle count is at least 1.
    if (!checkVehicleType(vehicleTypeId))
        return nullptr;
    if (m_interpreters.empty()) {
        m_interpreters.resize(size_t(m_vehicleCount));
        // Without a factory the entries stay null, and because the table is no longer empty they
        // are not filled later. The factory must be set before the first interpreter call, or the
        // table cleared by reset.
        if (s_interpreterFactory != nullptr) {
            for (auto& interpreter : m_interpreters)
                interpreter = s_interpreterFactory(ai::BAPSTNumberOfTypes);
        }
    }
    return m_interpreters[size_t(vehicleTypeId)].get();
}

bool AISettings::addInterpreterEntry(int32_t vehicleTypeId, ai::BotLodLevel level, BAPEntry* entry)
{
    IPlanInterpreter* interpreter = interpreterFor(vehicleTypeId);
    // False covers both a missing interpreter and an entry that the interpreter did not accept.
    return interpreter != nullptr && interpreter->addEntry(level, entry);
}

bool AISettings::addInterpreterEntry(int32_t vehicleTypeId, BAPEntry* entry)
{
    IPlanInterpreter* interpreter = interpreterFor(vehicleTypeId);
    return interpreter != nullptr && interpreter->addEntry(entry);
}

bool AISettings::removeInterpreterEntry(int32_t vehicleTypeId, ai::BotLodLevel level, BAPEntry* entry)
{
    IPlanInterpreter* interpreter = interpreterFor(vehicleTypeId);
    return interpreter != nullptr && interpreter->removeEntry(level, entry);
}

bool AISettings::activateDefaultInterpreter(int32_t vehicleTypeId, ai::BAPStatementType type, ai::BotLodLevel level)
{
    IPlanInterpreter* interpreter = interpreterFor(vehicleTypeId);
    return interpreter != nullptr && interpreter->activateDefault(type, level);
}

// ---- reset ----

void AISettings::reset()
{
    // The radio is emptied but kept, with its rows for the old bot count, until setMaxBotCount
    // replaces it. It is null if no bot count was set.
    if (m_radio != nullptr)
        m_radio->reset();
    // Destroys the owned behaviours; clearing the generator and interpreter tables below does the
    // same for theirs. Plain pointers handed out by the getters must not be used after this.
    m_behaviourPool.clear();
    m_defaultBehaviours.clear();
    m_planGeneratorPool.clear();
    m_interpreters.clear();
    m_vehicleNames.clear();
    m_namesToVehicles.clear();
    // Back to the unset mark, so the next level can set its counts without the set-before
    // assertion. The tables cleared above let acceptCount take the new vehicle and behaviour
    // counts.
    m_maxBotCount = -1;
    m_vehicleCount = -1;
    m_behaviourCount = -1;
}

} // namespace tovi::tw
