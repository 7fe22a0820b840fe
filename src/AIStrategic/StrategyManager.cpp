/*
 * Keeps strategies, prerequisites and conditions in three maps that own them by name, with raw
 * pointers marking the active one of each kind. A create command refuses a taken name, otherwise
 * it stores the new object and makes it active for the commands that follow. Links between the
 * objects are raw pointers into these maps; entries leave the maps in clearAll, so such pointers
 * hold until then. Area names are recorded first and turned into indices by completeStrategies and
 * completeConditions, which need the strategic area view to be set and the areas to exist.
 */
#include "AIStrategic/StrategyManager.h"

#include <new>

#include "AIStrategic/IStrategicAreaView.h"
#include "AIUtils/CheckPointer.h"
#include "Engine/Core/DebugMessage.h"

namespace tovi::tw {

namespace {

constexpr const char* c_managerSource = "AIStrategic\\StrategyManager";

// The line number in these warnings is that of this helper, so the text itself has to name the
// object concerned.
void managerWarn(const std::string& text) { kov2::DebugMessage(kov2::DTWarning, c_managerSource, __LINE__) << text; }

template <class Map>
std::string listNames(const Map& map)
{
    std::string out;
    for (const auto& entry : map)
        out += entry.first + "\n";
    return out;
}

// The creators use non-throwing new, so a failed allocation arrives as null. The pointer goes
// through checkPointer before the unique_ptr takes ownership, and the callers still test the
// result.
template <class T>
std::unique_ptr<T> made(T* object)
{
    return std::unique_ptr<T>(AI::checkPointer(object));
}

// Not owned here. While it is null, completeStrategies treats each recorded area as not found.
IStrategicAreaView* s_areaView = nullptr;

} // namespace

namespace AI {

void setStrategicAreaView(IStrategicAreaView* view) { s_areaView = view; }
IStrategicAreaView* getStrategicAreaView() { return s_areaView; }

} // namespace AI

StrategyManager::StrategyManager() = default;

// The qualified call states which clearAll runs: inside a destructor a virtual call would not
// reach a derived class either.
StrategyManager::~StrategyManager() { StrategyManager::clearAll(); }

StrategyManager* StrategyManager::getInstance()
{
    // Built on the first call and destroyed at process exit; the language makes this first
    // construction safe between threads.
    static StrategyManager instance;
    return &instance;
}

bool StrategyManager::clearAll()
{
    // Forced entries point into m_strategies, so they are reset before that map is emptied. The
    // maps then go from user to used: strategies were handed prerequisite pointers, and
    // prerequisites hold condition pointers.
    m_forced[0] = m_forced[1] = nullptr;
    m_debug = false;
    // The deferred lists point into the objects deleted below.
    m_specificModifiers.clear();
    m_areaConditions.clear();
    m_strategies.clear();
    // This text differs from the "NULL" that a failed create or lookup leaves, so test the
    // pointer, not the name, to learn whether a strategy is active.
    m_activeStrategyName = "No Strategiws";
    m_activeStrategy = nullptr;
    m_prerequisites.clear();
    m_activePrerequisiteName = "No Prerequisites";
    m_activePrerequisite = nullptr;
    m_conditions.clear();
    m_activeCondition = nullptr;
    return true;
}

bool StrategyManager::createStrategy(const std::string& name)
{
    // A taken name also deactivates the current strategy. Script commands that follow are meant
    // for the refused one and would otherwise change whichever strategy was active before.
    if (m_strategies.count(name) != 0) {
        managerWarn("The strategy " + name + " already exists.");
        m_activeStrategyName = "NULL";
        m_activeStrategy = nullptr;
        return false;
    }
    std::unique_ptr<Strategy> strategy = made(new (std::nothrow) Strategy(name));
    if (!strategy)
        return false;
    // The raw pointer is taken before the move, which leaves the local unique_ptr null. The object
    // itself does not move, so the pointer stays valid while the map holds it.
    m_activeStrategy = strategy.get();
    m_activeStrategyName = name;
    m_strategies.emplace(name, std::move(strategy));
    return true;
}

// An unknown name leaves no strategy active, not the previous one.
Strategy* StrategyManager::setActiveStrategy(const std::string& name)
{
    m_activeStrategy = getStrategy(name);
    m_activeStrategyName = m_activeStrategy != nullptr ? name : "NULL";
    return m_activeStrategy;
}

Strategy* StrategyManager::getStrategy(const std::string& name) const
{
    const auto found = m_strategies.find(name);
    if (found == m_strategies.end()) {
        managerWarn("The strategy " + name + " does not exist.");
        return nullptr;
    }
    return found->second.get();
}

Strategy* StrategyManager::findStrategy(const std::string& name) const
{
    const auto found = m_strategies.find(name);
    return found != m_strategies.end() ? found->second.get() : nullptr;
}

std::string StrategyManager::listStrategies() const { return listNames(m_strategies); }

void StrategyManager::setPrerequisite(const std::string& name)
{
    // The lookup comes first, so an unknown name is warned about even without an active strategy;
    // with one, the null result is passed on to it.
    StrategyPrerequisite* prerequisite = getPrerequisite(name);
    if (m_activeStrategy != nullptr)
        m_activeStrategy->setPrerequisite(prerequisite);
}

bool StrategyManager::addRequiredPrecedingStrategy(const std::string& name)
{
    Strategy* strategy = getStrategy(name);
    return m_activeStrategy != nullptr && m_activeStrategy->addRequiredPrecedingStrategy(strategy);
}

bool StrategyManager::addProhibitedPrecedingStrategy(const std::string& name)
{
    Strategy* strategy = getStrategy(name);
    return m_activeStrategy != nullptr && m_activeStrategy->addProhibitedPrecedingStrategy(strategy);
}

bool StrategyManager::addSpecificObjectModifier(const std::string& areaName, float value)
{
    if (m_activeStrategy == nullptr) {
        managerWarn("No active strategy for the modifier of " + areaName + ".");
        return false;
    }
    // The record is tied to the strategy active now, so activating another one before
    // completeStrategies does not redirect it.
    m_specificModifiers.push_back({areaName, value, m_activeStrategy});
    return true;
}

void StrategyManager::completeStrategies()
{
    IStrategicAreaView* view = AI::getStrategicAreaView();
    for (const SpecificModifier& entry : m_specificModifiers) {
        // setActiveArea both selects the area and answers its index, so the view's active area
        // changes as this loop runs. A negative index skips that record alone; the later ones are
        // still applied. The records stay in the list, so a second call applies them again.
        const int32_t index = view != nullptr ? view->setActiveArea(entry.areaName) : -1;
        if (index < 0) {
            managerWarn("The strategic area " + entry.areaName + " of the strategy " + entry.strategy->getName() +
                 " does not exist.");
            continue;
        }
        entry.strategy->setSpecificObjectModifier(index, entry.value);
    }
}

bool StrategyManager::createPrerequisite(const std::string& name)
{
    // Unlike createStrategy, a taken name here leaves the active prerequisite as it was.
    if (m_prerequisites.count(name) != 0) {
        managerWarn("The strategy prerequisite " + name + " already exists.");
        return false;
    }
    std::unique_ptr<StrategyPrerequisite> prerequisite = made(new (std::nothrow) StrategyPrerequisite(name));
    if (!prerequisite)
        return false;
    m_activePrerequisite = prerequisite.get();
    m_activePrerequisiteName = name;
    m_prerequisites.emplace(name, std::move(prerequisite));
    return true;
}

StrategyPrerequisite* StrategyManager::setActivePrerequisite(const std::string& name)
{
    m_activePrerequisite = getPrerequisite(name);
    m_activePrerequisiteName = m_activePrerequisite != nullptr ? name : std::string();
    return m_activePrerequisite;
}

StrategyPrerequisite* StrategyManager::getPrerequisite(const std::string& name) const
{
    const auto found = m_prerequisites.find(name);
    if (found == m_prerequisites.end()) {
        managerWarn("The strategy prerequisite " + name + " does not exist.");
        return nullptr;
    }
    return found->second.get();
}

std::string StrategyManager::listPrerequisites() const { return listNames(m_prerequisites); }

// Conditions are shared, not owned, so one condition can serve several prerequisites with
// different weights. Adding it twice to the same one makes it count twice.
void StrategyManager::addCondition(const std::string& name, float weight)
{
    StrategyCondition* condition = getCondition(name);
    if (condition != nullptr && m_activePrerequisite != nullptr)
        m_activePrerequisite->addCondition(condition, weight);
}

// More than a test: a hit also warns and clears the active condition, so call it only when about
// to create one.
bool StrategyManager::conditionExists(const std::string& name)
{
    if (m_conditions.count(name) == 0)
        return false;
    managerWarn("The strategy condition " + name + " already exists.");
    m_activeCondition = nullptr;
    return true;
}

// The name must be free, which the creators check through conditionExists. With a taken name
// emplace would keep the old entry, and the active pointer set just before would refer to an
// object the map does not own.
bool StrategyManager::insertCondition(const std::string& name, std::unique_ptr<StrategyCondition> condition)
{
    if (!condition)
        return false;
    m_activeCondition = condition.get();
    m_conditions.emplace(name, std::move(condition));
    return true;
}

bool StrategyManager::createConstantCondition(const std::string& name, ai::CompareType type, ai::Compare compare,
                                              ai::ConditionSide side, ai::Conditional conditional, float constant)
{
    if (conditionExists(name))
        return false;
    return insertCondition(name, made(new (std::nothrow) SCConstant(name, type, compare, side, conditional, constant)));
}

bool StrategyManager::createHomogenousCondition(const std::string& name, ai::CompareType type, ai::Compare compare,
                                                ai::Conditional conditional)
{
    if (conditionExists(name))
        return false;
    return insertCondition(name, made(new (std::nothrow) SCHomogeneous(name, type, compare, conditional)));
}

bool StrategyManager::createHeterogeneousCondition(const std::string& name, ai::CompareType type,
                                                   ai::Compare compare, ai::ConditionSide side,
                                                   ai::Conditional first, ai::Conditional second)
{
    if (conditionExists(name))
        return false;
    return insertCondition(name,
                           made(new (std::nothrow) SCHeterogeneous(name, type, compare, side, first, second)));
}

bool StrategyManager::createAreaCondition(const std::string& name, const std::string& areaName,
                                          ai::MapStatus status)
{
    if (conditionExists(name))
        return false;
    std::unique_ptr<StrategyCondition> condition = made(new (std::nothrow) SCArea(name, areaName, status));
    // The typed pointer is taken before the move empties the unique_ptr. The cast is valid because
    // the object was made as an SCArea just above, and null stays null. It is listed only after
    // the insertion succeeded.
    SCArea* area = static_cast<SCArea*>(condition.get());
    if (!insertCondition(name, std::move(condition)))
        return false;
    m_areaConditions.push_back(area);
    return true;
}

StrategyCondition* StrategyManager::setActiveCondition(const std::string& name)
{
    m_activeCondition = getCondition(name);
    return m_activeCondition;
}

std::string StrategyManager::getActiveConditionName() const
{
    return m_activeCondition != nullptr ? m_activeCondition->getName() : std::string();
}

StrategyCondition* StrategyManager::getCondition(const std::string& name) const
{
    const auto found = m_conditions.find(name);
    if (found == m_conditions.end()) {
        managerWarn("The strategy Condition " + name + " does not exist.");
        return nullptr;
    }
    return found->second.get();
}

std::string StrategyManager::listConditions() const { return listNames(m_conditions); }

void StrategyManager::completeConditions()
{
    for (SCArea* condition : m_areaConditions)
        condition->complete();
}

// Side 1 uses slot 0 and side 2 slot 1; another side changes neither. An unknown name stores null,
// which lifts the strategy forced on that side before.
std::string StrategyManager::forceStrategy(const std::string& name, int32_t side)
{
    if (side != 1 && side != 2)
        return "Side must be 1 or 2, current side: " + std::to_string(side);
    Strategy* strategy = getStrategy(name);
    m_forced[side - 1] = strategy;
    return (strategy != nullptr ? "Strategy is activated : " : "No active strategy chosen : ") + name;
}

// Null can mean either that nothing is forced or that the side was invalid; only the latter is
// reported.
Strategy* StrategyManager::getForcedStrategy(int32_t side) const
{
    if (side != 1 && side != 2) {
        kov2::DebugMessage(kov2::DTAssert, c_managerSource, __LINE__, "side == 1 || side == 2")
            << "Side must be 1 or 2, current side: " << side;
        return nullptr;
    }
    return m_forced[side - 1];
}

} // namespace tovi::tw
