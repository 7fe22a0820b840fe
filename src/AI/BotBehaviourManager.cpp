/*
 * Resolves the names in AI scripts to ids, curves and factories, and builds bot behaviours from
 * them. The constructor makes one factory for each row of a constant table. setBehaviour and the
 * createUC methods then fill the name and curve tables, which must happen before
 * constructBehaviour looks them up. constructBehaviour passes the results to the factory, which
 * makes the pattern first and then the behaviour around it. Both steps prefer a maker installed
 * from outside, held in two maps shared by the whole program, and otherwise fall back to the
 * classes known here.
 */
#include "AI/BotBehaviourManager.h"

#include <initializer_list>
#include <new>
#include <string_view>

#include "AIUtils/AISingleton.h"
#include "AI/BotBehaviours.h"
#include "AI/IAISettings.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

using kov2::DebugMessage;
using kov2::DTWarning;

namespace {

const char* const c_botBehaviourManagerSource = "AI\\BotBehaviourManager";

// One behaviour class: the pattern names its factory accepts, in the order
// it tests them, and the message for any other name.
struct BehaviourClass {
    // Also the key under which the factory is registered and an installed behaviour maker is
    // looked up, so all three spellings must agree exactly.
    const char* className;
    std::initializer_list<const char*> patterns;
    // Null only in the BIIdOnly rows. Their create returns before makePattern, the one place that
    // prints this text, so a row with any other inputs value needs a message.
    const char* patternMessage;
    // Decides what the plain BotBehaviour receives: BIIdOnly drops all but id and parameter,
    // BINoBits empties the bit positions, and BIFull passes everything.
    BehaviourInputs inputs;
};

// Constant data: the AI's managers are made while other files' statics may
// not be initialised yet.
constexpr BehaviourClass c_behaviourClasses[BotBehaviourManager::c_factoryCount] = {
    {"BBAvoid", {"BBPAvoidCollision2d", "BBPAvoidCollision3d", "BBPAvoidCollisionInfantery"},
     " is not a valid Avoid pattern.", BIFull},
    {"BBMoveTo", {"BBPGotoWaypoint2d", "BBPGotoWaypointBoat", "BBPGotoWaypoint3d", "BBPGotoWaypointInfantery"},
     " is not a valid MoveTo pattern.", BIFull},
    {"BBMoveToFixed", {}, nullptr, BIIdOnly},
    {"BBMedicAssist", {"BBPMedicAssist"}, " is not a valid MedicAssist pattern.", BINoBits},
    {"BBIdle", {"BBPIdle2d", "BBPIdle3d", "BBPIdleInfantery"}, " is not a valid Idle pattern.", BINoBits},
    {"BBScout", {"BBPScout", "BBPScoutInfantery"}, " is not a valid Scout pattern.", BIFull},
    {"BBFire", {"BBPFire2d", "BBPFireInfantery"}, " is not a valid Fire pattern.", BIFull},
    {"BBFire3d", {"BBPFire3d"}, " is not a valid Fire pattern.", BIFull},
    {"BBFireInfantery", {"BBPFireInfantery"}, " is not a valid FireInfantery plan generator.", BIFull},
    {"BBFireUnarmed", {}, nullptr, BIIdOnly},
    {"BBFireLargeBore", {"BBPFire2d", "BBPFireInfantery"}, " is not a valid Fire pattern.", BIFull},
    {"BBFireGuided", {"BBPFireGuided", "BBPFire2d", "BBPFireInfantery"}, " is not a valid Fire pattern.", BIFull},
    {"BBFireDriver", {"BBPFire2dDriver"}, " is not a valid Fire pattern.", BIFull},
    {"BBRoam", {"BBPRoam2d", "BBPRoam3d"}, " is not a valid Roam pattern.", BIFull},
    {"BBTakeCover", {"BBPTakeCover"}, " is not a valid TakeCover pattern", BIFull},
    {"BBTakeCoverInfantry", {"BBPTakeCoverInfantry"}, " is not a valid TakeCover pattern", BIFull},
    {"BBTakeCover3d", {"BBPTakeCover3d"}, " is not a valid TakeCover3d pattern.", BIFull},
    {"BBBailOut", {"BBPBailOut"}, " is not a valid BailOut pattern.", BINoBits},
    {"BBChange", {"BBPChange"}, " is not a valid Change pattern.", BINoBits},
    {"BBChangeLandingCraft", {"BBPChangeLandingCraft"}, " is not a valid ChangeLandingCraft pattern.", BINoBits},
    {"BBChangeTeleport", {"BBPChangeTeleport"}, " is not a valid ChangeTeleport pattern.", BINoBits},
};

// The map is built on the first call, not at a fixed point of program start. Static objects in
// other files can therefore install makers before this file's own statics are set up.
std::map<std::string, BehaviourMaker>& behaviourMakers()
{
    static std::map<std::string, BehaviourMaker> makers;
    return makers;
}

// Keyed by pattern name alone, so one maker for BBPFire2d serves BBFire, BBFireLargeBore and
// BBFireGuided alike. Built on first use for the same reason as the map above.
std::map<std::string, PatternMaker>& patternMakers()
{
    static std::map<std::string, PatternMaker> makers;
    return makers;
}

// Serves every behaviour class with the same code; the table row it refers to makes the
// difference.
class ClassFactory final : public BehaviourFactory {
public:
    explicit ClassFactory(const BehaviourClass& behaviourClass) : m_class(behaviourClass) {}

    BotBehaviour* create(int32_t id, const std::string& patternName, int32_t parameter,
                         std::vector<uint8_t> bitPositions, const UrgencyCurve* curve,
                         const float* modifiers) const override
    {
        // A class without pattern or inputs takes only its id and parameter, made by its maker when installed.
        if (m_class.inputs == BIIdOnly) {
            if (auto maker = behaviourMakers().find(m_class.className); maker != behaviourMakers().end())
                return maker->second(id, parameter, nullptr, {}, nullptr, nullptr);
            return AI::checkPointer(new (std::nothrow)
                                        BotBehaviour(m_class.className, BIIdOnly, id, parameter, nullptr, {}, nullptr, nullptr));
        }
        // An unknown pattern name does not stop the build: pattern is then null and goes on to the
        // constructor or maker as it is.
        std::unique_ptr<BotBehaviourPattern> pattern = makePattern(id, patternName);
        // Looked up before the built-in cases, so an installed maker also takes the place of
        // BBIdle and BBBailOut below. It receives the bit positions even in a BINoBits row.
        if (auto maker = behaviourMakers().find(m_class.className); maker != behaviourMakers().end())
            return maker->second(id, parameter, std::move(pattern), std::move(bitPositions), curve, modifiers);
        // The string_view makes this a comparison of characters; two plain character pointers
        // would be compared by address.
        if (std::string_view(m_class.className) == "BBIdle")
            return AI::checkPointer(new (std::nothrow) BBIdle(id, parameter, std::move(pattern), curve, modifiers));
        if (std::string_view(m_class.className) == "BBBailOut")
            return AI::checkPointer(new (std::nothrow) BBBailOut(id, parameter, std::move(pattern), curve, modifiers));
        // For BBChange, for example, a mask of 5 arrives as positions 0 and 2 and is emptied here,
        // so the plain record carries none.
        if (m_class.inputs == BINoBits)
            bitPositions.clear();
        return AI::checkPointer(new (std::nothrow) BotBehaviour(m_class.className, m_class.inputs, id, parameter,
                                                                std::move(pattern), std::move(bitPositions), curve,
                                                                modifiers));
    }

private:
    // Accepts only the names in this class's row, compared exactly. BBPRoam2d is therefore refused
    // by BBFire even if a maker for it is installed.
    std::unique_ptr<BotBehaviourPattern> makePattern(int32_t id, const std::string& patternName) const
    {
        for (const char* name : m_class.patterns) {
            if (patternName != name)
                continue;
            if (auto maker = patternMakers().find(name); maker != patternMakers().end())
                return std::unique_ptr<BotBehaviourPattern>(AI::checkPointer(maker->second(id)));
            // Without an installed maker the pattern is a plain record of its name and behaviour
            // id.
            return std::unique_ptr<BotBehaviourPattern>(
                AI::checkPointer(new (std::nothrow) BotBehaviourPattern(name, id)));
        }
        // The row's message begins with a space, so the name runs straight into it: "BBPRoam2d is
        // not a valid Fire pattern."
        DebugMessage(DTWarning, c_botBehaviourManagerSource, __LINE__) << patternName << m_class.patternMessage;
        return nullptr;
    }

    // A reference, not a copy: the row must outlive the factory, which holds for the constant
    // table.
    const BehaviourClass& m_class;
};

// Answers -1 while there are no AI settings. Every id from 0 up is then at or above the count, so
// setBehaviour refuses them all.
int32_t behaviourCount()
{
    IAISettings* settings = IAISettings::getInstance();
    return settings != nullptr ? settings->getBehaviourCount() : -1;
}

} // namespace

namespace AI {

// Installing a second maker under the same name replaces the first.
void installBehaviourMaker(const std::string& className, BehaviourMaker maker) { behaviourMakers()[className] = maker; }

void installPatternMaker(const std::string& patternName, PatternMaker maker) { patternMakers()[patternName] = maker; }

// Looks only at installed makers: it neither checks the name against a class's pattern list nor
// logs an unknown one.
std::unique_ptr<BotBehaviourPattern> makeInstalledPattern(const std::string& patternName, int32_t behaviourId)
{
    auto maker = patternMakers().find(patternName);
    return maker != patternMakers().end() ? std::unique_ptr<BotBehaviourPattern>(checkPointer(maker->second(behaviourId)))
                                          : nullptr;
}

} // namespace AI

BotBehaviourManager* BotBehaviourManager::s_instance = nullptr;

BotBehaviourManager::BotBehaviourManager()
{
    AI::becomeInstance(s_instance, this, c_botBehaviourManagerSource, "m_instance == 0",
                       "Singleton can't be initialied more than one time");
    // c_factoryCount must equal the number of rows. More rows would not compile, while fewer would
    // leave empty rows whose null className cannot become a map key.
    for (const BehaviourClass& behaviourClass : c_behaviourClasses)
        m_factories[behaviourClass.className].reset(AI::checkPointer(new (std::nothrow) ClassFactory(behaviourClass)));
}

BotBehaviourManager::~BotBehaviourManager()
{
    // Inside a destructor the virtual call runs this class's own clearAll, not an override in a
    // derived class.
    clearAll();
    AI::leaveInstance(s_instance, this);
}

// Behaviours hold plain pointers to the curves, current and replaced ones alike, so none may use
// its curve after this call.
bool BotBehaviourManager::clearAll()
{
    m_curves.clear();
    m_replacedCurves.clear();
    m_nameIndex.clear();
    m_names.clear();
    return true;
}

void BotBehaviourManager::setBehaviour(int32_t id, const std::string& name)
{
    if (id < 0 || id >= behaviourCount()) {
        DebugMessage(DTWarning, c_botBehaviourManagerSource, __LINE__) << "Illegal behaviour id";
        return;
    }
    // Ids may arrive in any order. Registering id 3 first grows the list to four slots, and slots
    // 0 to 2 stay empty names until they are set.
    if (m_names.size() <= size_t(id))
        m_names.resize(size_t(id) + 1);
    m_names[size_t(id)] = name;
    m_nameIndex[name] = id;
}

std::string BotBehaviourManager::getBehaviourName(int32_t id) const
{
    // The limit is the highest id registered so far, not the settings' behaviour count. A skipped
    // id below that limit gives an empty name without a warning.
    if (id < 0 || size_t(id) >= m_names.size()) {
        DebugMessage(DTWarning, c_botBehaviourManagerSource, __LINE__) << "Illegal behaviour id";
        return std::string();
    }
    return m_names[size_t(id)];
}

int32_t BotBehaviourManager::getBehaviourId(const std::string& name) const
{
    auto found = m_nameIndex.find(name);
    return found != m_nameIndex.end() ? found->second : -1;
}

// Takes ownership of the curve. If "fade" is created twice, the first curve moves to
// m_replacedCurves and the second answers to the name from then on.
void BotBehaviourManager::storeCurve(const std::string& name, UrgencyCurve* curve)
{
    auto& entry = m_curves[name];
    if (entry != nullptr)
        m_replacedCurves.push_back(std::move(entry));
    // The entry is already null here, either new from the lookup or moved from, so reset deletes
    // no curve still in use.
    entry.reset(curve);
}

std::string BotBehaviourManager::createUCConstant(const std::string& name, float c)
{
    storeCurve(name, AI::checkPointer(new (std::nothrow) UCConstant(c)));
    return "UCConstant created";
}

std::string BotBehaviourManager::createUCLinear(const std::string& name, float a, float b)
{
    storeCurve(name, AI::checkPointer(new (std::nothrow) UCLinear(a, b)));
    return "UCLinear created";
}

std::string BotBehaviourManager::createUCXInverse(const std::string& name, float a, float b, float c, float d)
{
    storeCurve(name, AI::checkPointer(new (std::nothrow) UCXInverse(a, b, c, d)));
    return "UCXInverse created";
}

const UrgencyCurve* BotBehaviourManager::getCurve(const std::string& name) const
{
    auto found = m_curves.find(name);
    return found != m_curves.end() ? found->second.get() : nullptr;
}

bool BotBehaviourManager::hasFactory(const std::string& className) const
{
    auto found = m_factories.find(className);
    return found != m_factories.end() && found->second != nullptr;
}

// Resolves the behaviour name, the curve and the class in that order. The behaviour name and the
// class are required and end the call with error set; the curve is optional.
BotBehaviour* BotBehaviourManager::constructBehaviour(const std::string& behaviourName, const std::string& className,
                                                      const std::string& patternName, int32_t parameter, int32_t mask,
                                                      const std::string& curveName, const float* modifiers,
                                                      std::string& error)
{
    int32_t id = getBehaviourId(behaviourName);
    if (id == -1) {
        error = "Error: Behaviour '" + behaviourName + "' doesn't exist";
        return nullptr;
    }
    auto curve = m_curves.find(curveName);
    if (curve == m_curves.end())
        DebugMessage(DTWarning, c_botBehaviourManagerSource, __LINE__) << curveName << " is an unknown urgency curve.";
    std::vector<uint8_t> bitPositions;
    // Turns the mask into a list of positions in ascending order: 5 is binary 101 and gives 0 and
    // 2. The shift is done on the unsigned value, so bit 31 of a negative mask counts like the
    // others, and -1 gives all 32 positions.
    for (uint8_t bit = 0; bit < 32; ++bit) {
        if ((uint32_t(mask) >> bit & 1u) != 0)
            bitPositions.push_back(bit);
    }
    auto factory = m_factories.find(className);
    if (factory == m_factories.end() || factory->second == nullptr) {
        error = "AIConsole::constructBehaviour, internal error";
        return nullptr;
    }
    // The curve goes along as a plain pointer and stays owned by m_curves; the behaviour itself
    // belongs to the caller.
    return factory->second->create(id, patternName, parameter, std::move(bitPositions),
                                   curve != m_curves.end() ? curve->second.get() : nullptr, modifiers);
}

} // namespace tovi::tw
