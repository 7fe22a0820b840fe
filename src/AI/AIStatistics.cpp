// The AI's statistics display: the strategy lines of both sides and a text
// block per bot near the camera, drawn at the bot's place on the screen,
// then the debug renderer's texts. Drawing here marks the display as shown,
// which keeps the debug renderer collecting for the next frames.
#include <algorithm>
#include <cstdio>
#include <list>
#include <string>
#include <vector>

#include "AI/AIDebugRenderer.h"
#include "AI/AIMain.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIStrategicObjectManager.h"
#include "AI/BotBehaviourManager.h"
#include "AI/BotMain.h"
#include "AI/BotManager.h"
#include "AI/IAISettings.h"
#include "AI/Information.h"
#include "AI/InformationAccessors.h"
#include "AI/InformationManager.h"
#include "AI/SAI.h"
#include "AIBot/BotPathPlanner.h"
#include "AIBotBehaviour/BotBehaviour.h"
#include "AIKnowledge/AITemplatePlugIn.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/FxVisual/IFont.h"
#include "Engine/Rend/IRenderView.h"
#include "Engine/RendMisc/RenderView.h"
#include "Engine/World/ICamera.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPhysicsNode.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"

namespace tovi::tw {

namespace {

constexpr uint32_t c_statisticsTextColour = 0xff000000u;
// This step serves both drawing directions: strategy lines and area texts add it to y going down
// the screen, while drawBlock subtracts it going up.
constexpr int c_statisticsLineStep = 10;
const char* const c_statisticsSource = "AI\\AIMain";
// Where the attached bot's block stands on the screen.
constexpr float c_attachedBlockX = 0.0f;
// The height belongs to the block's first line, which is the lowest one. A block of 20 lines fills
// the screen from 400 up to 400 - 19 * 10 = 210.
constexpr float c_attachedBlockY = 400.0f;
// Seconds a debug shape stays without an update; colour code -1 (all bits).
constexpr float c_debugShapeLifetime = 10.0f;
constexpr uint32_t c_debugShapeColour = 0xffffffffu;
// The line from a bot to where it spawned: colour code 2004287743.
constexpr uint32_t c_spawnLineColour = 2004287743u;
constexpr float c_spawnLineWidth = 0.25f;

// The three values are passed on whatever the pattern holds, because printf ignores surplus
// arguments. A pattern may therefore have at most three conversions, and each must take a double.
// Text beyond 127 characters is cut off, and the result stays terminated.
std::string printed(const char* pattern, double a, double b = 0.0, double c = 0.0)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, pattern, a, b, c);
    return buffer;
}

// Each step of the chain may be missing, so the result is null without a player manager, a local
// player or a camera. Both localCameraPosition and followAttachedBot rely on that null to do
// nothing.
kov2::world::IObject* localCameraObject()
{
    kov2::world::IPlayer* player =
        kov2::world::playerManager != nullptr ? kov2::world::playerManager->getLocalPlayer() : nullptr;
    kov2::world::ICamera* camera = player != nullptr ? player->getCamera() : nullptr;
    return camera != nullptr ? static_cast<kov2::world::IObject*>(camera->queryInterface(kov2::world::c_iidObject))
                             : nullptr;
}

// On false the position is left as the caller passed it, so the result must be checked before the
// position is used.
bool localCameraPosition(kov2::Vec3& position)
{
    kov2::world::IObject* object = localCameraObject();
    if (object == nullptr)
        return false;
    position = object->getAbsoluteMatrix().getTranslation();
    return true;
}

// "Axis: Attack 12 : 1.5/1.2", or the side has no strategy.
std::string strategyLineOf(const SAI* sai, int32_t side, float now)
{
    std::string name;
    float previous = 0.0f, heat = 0.0f, start = 0.0f;
    if (sai == nullptr || !sai->getCurrentStrategyInfo(name, previous, heat, start))
        return "*** No choosen strategy ***";
    // The time is how long the strategy has run: with now 112 and start 100 it prints 12. Heat is
    // printed before the previous value, the reverse of the order in which they are fetched. Any
    // side other than 1 reads as Allies, which fits because renderStatistics asks for sides 1 and
    // 2.
    return std::string(side == 1 ? "Axis: " : "Allies: ") + name + " " +
           printed("%.0f : %g/%g", double(now - start), double(heat), double(previous));
}

// The first line ends up lowest: from y 400 the lines stand at 400, 390, 380 and so on. Whoever
// fills the vector must put last what should read on top, as botBlockLines does with the plan.
void drawBlock(kov2::fx::IFont& drawer, const std::vector<std::string>& lines, float x, float y)
{
    // Upward from the bot, one line every 10 pixels.
    for (const std::string& line : lines) {
        drawer.draw(x, y, line);
        y -= float(c_statisticsLineStep);
    }
}

std::string behaviourLine(const Bot* bot)
{
    // A dynamic_cast of a null pointer gives null, so a missing bot needs no check of its own. It
    // leads to id -1 and the text for no behaviour, just like a bot that is no BotMain.
    const auto* main = dynamic_cast<const BotMain*>(bot);
    const BotBehaviourManager* behaviours = BotBehaviourManager::getInstance();
    const int32_t id = main != nullptr ? main->getCurrentBehaviourId() : -1;
    if (id < 0 || behaviours == nullptr)
        return "Behaviour: None";
    return "Behaviour: " + behaviours->getBehaviourName(id);
}

// The strategic area that holds the position, if any.
std::string sectorOf(const kov2::Vec3& position)
{
    const AIStrategicObjectManager* areas = AIStrategicObjectManager::getInstance();
    if (areas == nullptr)
        return std::string();
    // The first matching area in list order wins where areas overlap. The text starts with a space
    // so that positionLine can append it as it is, and an empty result leaves that line unchanged.
    for (const IAIStrategicArea* area : areas->getAreas())
        if (area != nullptr && area->containsPosition(position))
            return " Sector: " + area->getName();
    return std::string();
}

} // namespace

// The vehicle is looked up afresh through the player id on each call, so a bot that has lost its
// vehicle or its player gives null here.
kov2::world::IObject* AI::botVehicle(const Bot& bot)
{
    kov2::world::IPlayer* player =
        kov2::world::playerManager != nullptr ? kov2::world::playerManager->getPlayerById(bot.getPlayerId()) : nullptr;
    return player != nullptr ? player->getVehicle() : nullptr;
}

bool AIMain::setAttachCamera(bool on)
{
    // Switching off keeps m_attachedBotIndex, so switching on again returns to the same bot as
    // long as the index is still in range.
    if (!on) {
        m_attachCamera = false;
        return true;
    }
    BotManager* bots = BotManager::getManager();
    const uint32_t count = bots != nullptr ? bots->getBotCount() : 0;
    if (count == 0) {
        kov2::DebugMessage(kov2::DTWarning, c_statisticsSource, __LINE__) << "Can't attach camera without any bots.";
        return false;
    }
    // The index may be left over from a time with more bots: an index of 5 with 4 bots now present
    // starts again at 0.
    if (m_attachedBotIndex < 0 || uint32_t(m_attachedBotIndex) >= count)
        m_attachedBotIndex = 0;
    m_attachCamera = true;
    return true;
}

void AIMain::attachCameraCycle()
{
    BotManager* bots = BotManager::getManager();
    const uint32_t count = bots != nullptr ? bots->getBotCount() : 0;
    if (!m_attachCamera || count == 0)
        return;
    // With 4 bots, index 3 becomes 4, which reaches the count and wraps to 0. An index already
    // past the end, after bots have gone, wraps the same way. Whether the new index has a bot
    // isn't checked here; followAttachedBot copes with a null one.
    m_attachedBotIndex = uint32_t(m_attachedBotIndex + 1) >= count ? 0 : m_attachedBotIndex + 1;
}

void AIMain::followAttachedBot()
{
    BotManager* bots = BotManager::getManager();
    Bot* bot = bots != nullptr ? bots->getBotOrNull(uint32_t(m_attachedBotIndex)) : nullptr;
    kov2::world::IObject* vehicle = bot != nullptr ? AI::botVehicle(*bot) : nullptr;
    kov2::world::IObject* camera = localCameraObject();
    kov2::Mat4 view;
    // The order of the tests matters: a vehicle exists only if the bot does, so the bot pointer
    // can be used in the last test. When any test fails, the camera keeps its place.
    if (vehicle == nullptr || camera == nullptr || !bot->getViewTransform(view))
        return;
    const kov2::Vec3 eye = view.getTranslation();
    const kov2::Vec3 forward = view.getRow(2);
    // The camera is drawn back from the bot's eye against the view direction by the vehicle's
    // bounding radius, and the rotation is kept. An eye at z 50 looking along (0, 0, 1) with
    // radius 8 gives z 42. Row 2 supplies the direction, row 3 takes the position.
    const float back = vehicle->getBoundingRadius();
    view.m[3][0] = eye.x - forward.x * back;
    view.m[3][1] = eye.y - forward.y * back;
    view.m[3][2] = eye.z - forward.z * back;
    camera->setAbsoluteMatrix(view);
}

void AIMain::recordDebugShape(uint32_t key, const DebugShape& shape)
{
    // A key that is already known only has its time renewed, and the points from its first report
    // stay. New points under an old key show only once the entry has expired and been recorded
    // again.
    auto [entry, added] = m_debugShapes.try_emplace(key);
    entry->second.time = m_time;
    if (added)
        entry->second.points = shape;
}

void AIMain::renderDebugShapes()
{
    // The loop header has no increment because erase already returns the next entry; advancing
    // after an erase would skip one. Expiry runs even without a debug renderer, so old shapes
    // don't pile up. A shape recorded at 5 seconds is still drawn at 15 and dropped after that.
    for (auto it = m_debugShapes.begin(); it != m_debugShapes.end();) {
        if (m_time - it->second.time > c_debugShapeLifetime) {
            it = m_debugShapes.erase(it);
            continue;
        }
        if (m_debugRenderer != nullptr) {
            const std::list<kov2::Vec3> strip(it->second.points.begin(), it->second.points.end());
            m_debugRenderer->addPath(strip, c_debugShapeColour, 0.025f, 0.0f);
            m_debugRenderer->addPath(strip, c_debugShapeColour, 0.1f, 0.0f);
        }
        ++it;
    }
}

void AIMain::renderStatistics(kov2::fx::IFont& drawer, int32_t)
{
    m_lastStatisticsRenderTime = m_time;
    renderDebugShapes();
    // The font belongs to the caller, so its colour is kept here and put back at the end. An early
    // return added in between would leave the font black for whatever is drawn with it next.
    const uint32_t kept = drawer.getColor();
    drawer.setColor(c_statisticsTextColour);
    if (m_saiEnabled) {
        // Side 1 is written at y 0 and side 2 at y 10.
        if (m_showStrategies)
            for (int32_t side = 1; side <= 2; ++side)
                drawer.draw(0.0f, float(c_statisticsLineStep * (side - 1)), strategyLine(side));
        // The strategic AI is fetched only when its statistics are switched on, and a render side
        // without one is skipped.
        if (SAI* sai = m_showSAIStats ? getSAI(m_renderSide) : nullptr)
            sai->debugRender();
        if (m_showStrategicAreas)
            renderStrategicAreaTexts(drawer);
    }
    // Bot blocks don't depend on m_saiEnabled, so they show with the strategic AI switched off
    // too.
    if (m_showBotStats)
        renderBotStatistics(drawer);
    drawer.setColor(kept);
}

void AIMain::renderStrategicAreaTexts(kov2::fx::IFont& drawer)
{
    AIStrategicObjectManager* areas = AIStrategicObjectManager::getInstance();
    if (areas == nullptr || kov2::rend::renderView == nullptr)
        return;
    std::vector<std::string> lines;
    for (IAIStrategicArea* area : areas->getAreas()) {
        lines.clear();
        kov2::Vec3 anchor;
        kov2::Vec3 screen;
        // The anchor is filled by getDebugText and must be projected after it. An area without
        // text, or one whose anchor has no place on the screen, is passed over without ending the
        // loop.
        if (area == nullptr || !area->getDebugText(lines, anchor) ||
            !kov2::worldToScreen(anchor, screen, *kov2::rend::renderView))
            continue;
        float y = screen.y;
        for (const std::string& line : lines) {
            drawer.draw(screen.x, y, line);
            y += float(c_statisticsLineStep);
        }
    }
}

std::string AIMain::strategyLine(int32_t side) const { return strategyLineOf(getSAI(side), side, m_time); }

namespace {

// "Fire: 0.5 (1)" a behaviour, "- (" where the bot has no generator for it.
void appendUrgencyLines(const BotMain* bot, std::vector<std::string>& lines)
{
    const BotBehaviourManager* behaviours = BotBehaviourManager::getInstance();
    if (bot == nullptr || behaviours == nullptr)
        return;
    for (int32_t id = 0; id < bot->getBehaviourCount(); ++id) {
        const BotBehaviour* behaviour = bot->getBehaviour(id);
        // The line is put together from two parts because the weight is shown in both cases. A
        // behaviour with urgency 0.5 and weight 1 gives "Fire: 0.5 (1)", a missing one "Fire: -
        // (1)".
        lines.push_back(behaviours->getBehaviourName(id) + ": " +
                        (behaviour != nullptr ? printed("%g (", double(behaviour->getUrgency(bot->getBotNumber())))
                                              : std::string("- (")) +
                        printed("%g)", double(bot->getDecisionWeight(id))));
    }
}

// "Sp: 3.2/7.0": the speed of the bot's vehicle and its template's top
// speed; empty without a mobile vehicle.
std::string speedLine(const Bot& bot)
{
    auto* vehicle = dynamic_cast<AIObject*>(bot.getVehicleAIObject());
    const auto* mobile = vehicle != nullptr ? dynamic_cast<const AIObjectMobile*>(vehicle->getPlugIn(PKMobile)) : nullptr;
    if (mobile == nullptr)
        return std::string();
    // Without a template the top speed reads 0.0, as in "Sp: 3.2/0.0", rather than the line being
    // left out.
    const float top = mobile->getTemplate() != nullptr ? mobile->getTemplate()->m_maxSpeed : 0.0f;
    return printed("Sp: %.1f/%.1f", double(mobile->getVelocity().length()), double(top));
}

// The active path cache's kind and whether the bot is stuck, with the
// obstruction count; empty without a path planner.
std::string movementText(Bot* bot)
{
    // The names stand in the order of the planner's cache types 0 to 4, so a change to those
    // values must be made here as well. A type outside that range prints as "?".
    static const char* const c_modeNames[5] = {"LTP", "STP", "LTO", "STO", "Avoid"};
    const BotPathPlanner* planner = bot != nullptr ? bot->getPathPlanner() : nullptr;
    if (planner == nullptr)
        return std::string();
    const int32_t mode = planner->getActiveCacheType();
    uint32_t count = 0;
    const bool stuck = planner->isObstructed(count);
    // Both state texts are seven characters wide, so the count doesn't shift when the bot gets
    // stuck. Mode 1, stuck, with a count of 3 gives "STP Stuck 3".
    return std::string(mode >= 0 && mode < 5 ? c_modeNames[mode] : "?") + (stuck ? " Stuck " : " ----- ") +
           std::to_string(count);
}

// "[F: records/attackers, S: sightings(enemies), H: heard]".
std::string counterLine(BotMain& bot)
{
    return "[F: " + std::to_string(bot.getFireRecords().size()) + "/" +
           std::to_string(bot.getFireMemory().getAttackerCount()) + ", S: " +
           std::to_string(bot.getSightMemory().size()) + "(" + std::to_string(bot.getSightMemory().getEnemies().size()) +
           "), H: " + std::to_string(bot.getHeard().size()) + "]";
}

std::string vectorText(const kov2::Vec3& v) { return printed("%g/%g/%g", double(v.x), double(v.y), double(v.z)); }

// The two control vectors of the bot's equipment; empty when it has no
// control data.
std::string controlLine(const Bot& bot)
{
    const Information* info =
        informationManager != nullptr ? informationManager->getInformation(bot.getCurrentEquipment()) : nullptr;
    AIObject* object = info != nullptr ? info->getAIObject() : nullptr;
    // The control vectors are read only once the object is known to have its control plug-in;
    // every earlier gap in the chain also ends in an empty line.
    if (object == nullptr || object->getPlugIn(PKControlInfo) == nullptr)
        return std::string();
    return "Ctrl: " + vectorText(AI::getControlVector1(*info)) + " " + vectorText(AI::getControlVector2(*info));
}

// A vehicle's physics runs unless reduced detail holds its node (a negative
// rest count); no node, no physics. A disabled node still runs: the
// player's tick steps it itself.
const char* physicsState(kov2::world::IObject* vehicle)
{
    kov2::world::IPhysicsNode* node = vehicle != nullptr ? kov2::world::physicsNodeOf(vehicle) : nullptr;
    return node != nullptr && node->getRestCounter() >= 0 ? "enabled" : "disabled";
}

// "Pos: 10.0/0.0/20.0 -> 40.0/60.0": where the bot stands, where the path
// it follows or searches leads, and the strategic area it stands in.
std::string positionLine(Bot& bot, const kov2::Vec3& p)
{
    std::string line = printed("Pos: %.1f/%.1f/%.1f", p.x, p.y, p.z);
    const BotPathPlanner* planner = bot.getPathPlanner();
    // The goal is asked for only while a search runs or a path has some length. An idle bot gets
    // just its position and sector, as in "Pos: 10.0/0.0/20.0 Sector: Hill".
    if (planner != nullptr &&
        (planner->isSearching() || planner->getStrategicPathLength() > 0 || planner->getLocalPathLength() > 0)) {
        const kov2::Vec2 goal = planner->getActivePathGoal();
        line += printed(" -> %.1f/%.1f", goal.x, goal.y);
    }
    return line + sectorOf(p);
}

} // namespace

// Lines are returned from the bottom of the block to its top, as drawBlock expects. A record is
// enough to get a block: when the record has no bot, the lines that need one are left out or show
// defaults. Only a missing record gives an empty result.
std::vector<std::string> AIMain::botBlockLines(uint32_t index) const
{
    static const char* const c_lodNames[3] = {"Full   / Physics ", "Medium / Physics ", "Light  / Physics "};
    std::vector<std::string> lines;
    BotManager* bots = BotManager::getManager();
    const BotManager::Record* record = bots != nullptr ? bots->getRecord(index) : nullptr;
    if (record == nullptr)
        return lines;
    Bot* bot = bots->getBotOrNull(index);
    auto* main = dynamic_cast<BotMain*>(bot);
    // An index that has no averages yet shows default values instead of reading past the end of
    // the vector.
    const BotStatistics s = index < m_botStatistics.size() ? m_botStatistics[index] : BotStatistics{};
    if (m_attachCamera && int32_t(index) == m_attachedBotIndex && bot != nullptr)
        if (const std::string speed = speedLine(*bot); !speed.empty())
            lines.push_back(speed);
    if (main != nullptr)
        lines.push_back(printed("FTS: %.1f", double(m_time) - main->getCurrentBehaviourTime()));
    // The time is kept in seconds and shown in microseconds, so 0.00025 prints as 250us. A full
    // line reads "Pathf: Yes Stall S 250us STP Stuck 3", where S or F is the outcome of the last
    // search.
    lines.push_back(std::string("Pathf: ") + (record->pathfindingActive ? "Yes " : "No  ") +
                    (record->waitingForPathfinding ? "Stall " : "") + (record->lastSearchSucceeded ? "S " : "F ") +
                    printed("%.0fus ", record->pathfindingTime * 1000000.0) + movementText(bot));
    lines.push_back(printed("Sensing: %.1f c/s %.0f us/f", s.sensing.first, s.sensing.second));
    lines.push_back(printed("DecisionM: %.1f c/s %.1f b/c %.0f us/f", s.decision.first, s.decisionResult,
                            s.decision.second));
    lines.push_back(printed("PlanExec: %.1f c/s %.0f us/f", s.planExecution.first, s.planExecution.second));
    lines.push_back(behaviourLine(bot));
    if (main != nullptr)
        lines.push_back(counterLine(*main));
    kov2::world::IObject* vehicle = bot != nullptr ? AI::botVehicle(*bot) : nullptr;
    const int32_t lod = bot != nullptr ? bot->getLodLevel() : 0;
    // A level outside 0 to 2 is shown as the first name, which keeps the array access in bounds.
    // The names end in "Physics " so that the state completes them: "LodLevel: Medium / Physics
    // enabled".
    lines.push_back(std::string("LodLevel: ") + c_lodNames[lod >= 0 && lod < 3 ? lod : 0] + physicsState(vehicle));
    if (bot != nullptr)
        if (const std::string controls = controlLine(*bot); !controls.empty())
            lines.push_back(controls);
    if (vehicle != nullptr)
        lines.push_back(positionLine(*bot, vehicle->getAbsolutePosition()));
    // The strategic AI's view of the bot: occupied and ordered area, free, assigned.
    if (const SAI* sai = bot != nullptr ? getSAI(bot->getTeam()) : nullptr) {
        // The strategic AI is asked with the bot manager's index as the bot id. A free, unassigned
        // bot in area 3 with orders for area 5 gives "C: 3 O: 5 F -".
        const auto id = int32_t(index);
        lines.push_back("C: " + std::to_string(sai->getOccupiedArea(id)) + " O: " +
                        std::to_string(sai->getOrderedArea(id)) + (sai->isFreeBot(id) ? " F" : " -") +
                        (sai->isAssignedBot(id) ? " A" : " -"));
    }
    if (m_showBotUrgencies)
        appendUrgencyLines(main, lines);
    // The block grows upward: the plan's last statement goes in first so
    // that its root reads on top.
    if (bot != nullptr && bot->getPlan() != nullptr) {
        std::vector<std::string> plan;
        AI::writePlanText(bot->getPlan(), bot, plan);
        // A plan written as root, child, leaf goes in as leaf, child, root, and drawBlock then
        // puts the root highest.
        lines.insert(lines.end(), plan.rbegin(), plan.rend());
    } else if (bot != nullptr) {
        lines.push_back("***NO PLAN***");
    }
    return lines;
}

void AIMain::drawSpawnLine(uint32_t index, kov2::world::IObject* vehicle)
{
    BotManager* bots = BotManager::getManager();
    const BotManager::Record* record = bots != nullptr ? bots->getRecord(index) : nullptr;
    // The vehicle is tested here because the attached bot's block is drawn even when that bot has
    // no vehicle.
    if (!m_showBotSpawnCoord || record == nullptr || !record->hasSpawnPosition || vehicle == nullptr ||
        m_debugRenderer == nullptr)
        return;
    m_debugRenderer->drawPathNow({vehicle->getAbsolutePosition(), record->spawnPosition}, c_spawnLineColour,
                                 c_spawnLineWidth);
}

void AIMain::renderBotStatistics(kov2::fx::IFont& drawer)
{
    // Time and frames are counted before the early return below, so frames without a camera still
    // belong to the averaging window.
    m_statisticsTime += m_step;
    ++m_statisticsFrames;
    BotManager* bots = BotManager::getManager();
    kov2::Vec3 eye;
    if (bots == nullptr || !localCameraPosition(eye))
        return;
    const IAISettings* settings = IAISettings::getInstance();
    const float range = settings != nullptr ? settings->getStatsViewDistance() : 512.0f;
    const uint32_t count = bots->getBotCount();
    // The averages must have one entry for each bot before the loops below index them. Resizing
    // keeps the values of existing entries and gives new ones defaults.
    m_botStatistics.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        Bot* bot = bots->getBotOrNull(i);
        const BotManager::Record* record = bots->getRecord(i);
        kov2::world::IObject* vehicle = bot != nullptr ? AI::botVehicle(*bot) : nullptr;
        // With the camera attached, just the one bot is drawn, at a fixed place and with no test
        // of distance or projection. All others are skipped.
        if (m_attachCamera) {
            if (int32_t(i) == m_attachedBotIndex && record != nullptr) {
                drawSpawnLine(i, vehicle);
                drawBlock(drawer, botBlockLines(i), c_attachedBlockX, c_attachedBlockY);
            }
            continue;
        }
        if (record == nullptr || vehicle == nullptr || kov2::rend::renderView == nullptr)
            continue;
        const kov2::Vec3 position = vehicle->getAbsolutePosition();
        const kov2::Vec3 apart = position - eye;
        if (apart.length() > range)
            continue;
        // The block starts above the vehicle, but a large one can't push it far away: radius 3
        // lifts it by 3.5, radius 25 by 10.5.
        const float lift = std::min(vehicle->getBoundingRadius(), 10.0f) + 0.5f;
        kov2::Vec3 screen;
        if (!kov2::worldToScreen(kov2::Vec3(position.x, position.y + lift, position.z), screen, *kov2::rend::renderView))
            continue;
        drawSpawnLine(i, vehicle);
        drawBlock(drawer, botBlockLines(i), screen.x, screen.y);
    }
    // Averages are renewed after the blocks are drawn, so new values show from the next frame on.
    // Rates divide by the window's seconds, times by its frames: 50 sensings taking 0.02 s in 2 s
    // and 100 frames give 25 c/s and 200 us/f.
    if (m_statisticsTime > m_botStatisticUpdateSpeed && m_statisticsFrames > 0) {
        for (uint32_t i = 0; i < count; ++i) {
            const BotManager::Record* record = bots->getRecord(i);
            if (record == nullptr)
                continue;
            BotStatistics& s = m_botStatistics[i];
            const double frames = double(m_statisticsFrames);
            s.sensing = {record->sensingCount / m_statisticsTime, record->sensingTime / frames * 1000000.0};
            s.decision = {record->decisionCount / m_statisticsTime, record->decisionTime / frames * 1000000.0};
            s.planExecution = {record->planExecutionCount / m_statisticsTime,
                               record->planExecutionTime / frames * 1000000.0};
            // A window without decisions gives 0 instead of a division by zero; a total of 12 over
            // 4 decisions gives 3.
            s.decisionResult =
                record->decisionCount != 0 ? double(record->decisionResultTotal) / record->decisionCount : 0.0;
        }
        // The window's time, its frames and the counters in the bot records must start over
        // together. Resetting only some of them would divide the counts of one window by the
        // length of another.
        m_statisticsTime = 0.0;
        m_statisticsFrames = 0;
        bots->resetAllBotStatistics();
    }
    if (m_debugRenderer != nullptr)
        m_debugRenderer->renderTexts(drawer);
}

} // namespace tovi::tw
