/*
 * Owns the AI's parts and drives them once per tick. addTime stores the step, and update turns it
 * into a budget of real seconds for one side's strategic AI, the collision handler, the levels of
 * detail, the bots, the radio and finally the queued impact effects. addTime therefore has to come
 * before update. build makes the parts from the settings and dropParts takes them down, which lets
 * restart renew them inside the same object. Bots enter by a game path and a console path, and
 * both finish in onBotAdded. Debug drawing runs from a render pass and reads the same parts.
 */
#include "AI/AIMain.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <new>

#include "AI/AICollisionHandler.h"
#include "AI/AILODManager.h"
#include "AI/AIDebugRenderer.h"
#include "AI/BotMain.h"
#include "AI/BotManager.h"
#include "AI/AIInformationGrid.h"
#include "AI/AIObject.h"
#include "AI/AIObjectPlugIns.h"
#include "AI/AIRadio.h"
#include "AI/AIStrategicObjectManager.h"
#include "AI/AITemplateManagers.h"
#include "AI/AIPathfinding.h"
#include "AI/IAISettings.h"
#include "AI/IAIPathfindingSetup.h"
#include "AI/SAI.h"
#include "AIBot/BotPathPlanner.h"
#include "AIBot/Waypoint.h"
#include "AIKnowledge/IAIEnvironment.h"
#include "AIPathFinding/MapGeometry.h"
#include "AIStrategicMap/SAIMap.h"
#include "AIUtils/AISingleton.h"
#include "AIUtils/Curves.h"
#include "Engine/Core/DebugMessage.h"
#include "Engine/Rend/FrameScopes.h"
#include "Engine/Rend/ViewPass.h"
#include "Engine/World/IMaterialManager.h"
#include "Engine/World/IObject.h"
#include "Engine/World/IPlayer.h"
#include "Engine/WorldObject/ObjectUtil.h"
#include "Platform/PlatformTime.h"

namespace tovi::tw {

using kov2::DebugMessage;

namespace {

constexpr const char* c_aiMainSource = "AI\\AIMain";

} // namespace

AIMain* AIMain::s_instance = nullptr;

namespace {
// Null until setSAIFactory is called; createSAIs then only warns and keeps the strategic AIs it
// has.
AI::SAIFactory s_saiFactory = nullptr;
} // namespace

void AI::setSAIFactory(SAIFactory factory) { s_saiFactory = factory; }
AI::SAIFactory AI::getSAIFactory() { return s_saiFactory; }

AIMain::AIMain()
{
    AI::becomeInstance(s_instance, this, "AI\\IAIMain", "!instance", "Singleton already created");
    // Published before build, so a part made there can already reach this object through the
    // pointer, although its members are still being filled.
    kov2::world::aiMain = this;
    AI::buildCurveSmoothStep();
    AI::buildCurvePow6();
    AI::buildCurveLookup();
    build();
    // The callback captures this object's raw pointer, so the registration must not outlive the
    // object or the parts that debugRender uses.
    m_debugPass = std::make_unique<kov2::rend::ViewPassRegistration>(
        kov2::rend::ViewSlot::AIDebug, [this](const kov2::rend::ViewPassFrame& frame) {
            // Returning here also leaves the last debug render time untouched, so
            // wasDebugRenderedRecently turns false one AI second after the display goes off.
            if (!frame.showAIStats)
                return;
            kov2::rend::FrameStateScope lit;
            kov2::rend::applySunLighting(frame);
            debugRender(0);
        });
}

AIMain::~AIMain()
{
    // The pass goes first because its callback draws from the parts dropped next.
    m_debugPass.reset();
    dropParts();
    // The environment answers from the information grids, so it has to go before they are
    // destroyed.
    m_environment.reset();
    AI::destroyInformationGrids();
    // Cleared only while it still points here, so another object installed in the meantime keeps
    // its place.
    if (kov2::world::aiMain == this)
        kov2::world::aiMain = nullptr;
    AI::leaveInstance(s_instance, this);
}

// Shared by the constructor and restart. Every settings value has a fallback, and those for the
// counts and sizes are chosen to fail the four checks below, so missing settings are reported the
// same way as unset ones.
void AIMain::build()
{
    const IAISettings* settings = IAISettings::getInstance();
    const int32_t vehicles = settings != nullptr ? settings->getVehicleCount() : -1;
    const int32_t behaviours = settings != nullptr ? settings->getBehaviourCount() : -1;
    const float sizeX = settings != nullptr ? settings->getWorldMapSizeX() : 0.0f;
    const float sizeZ = settings != nullptr ? settings->getWorldMapSizeZ() : 0.0f;
    if (vehicles < 0)
        DebugMessage(kov2::DTAssert, c_aiMainSource, __LINE__, "vehicleCount >= 0")
            << "Vehicle types count has not been initialized, can't initialize AIMain!";
    if (behaviours < 0)
        DebugMessage(kov2::DTAssert, c_aiMainSource, __LINE__, "behaviourCount >= 0")
            << "Behaviour count has not been initialized, can't initialize AIMain!";
    // Written as a negated comparison so that a NaN size is reported too.
    if (!(sizeX > 0.0f))
        DebugMessage(kov2::DTAssert, c_aiMainSource, __LINE__, "worldMapSizeX > 0")
            << "World map size X has not been correctly set before AI init!";
    if (!(sizeZ > 0.0f))
        DebugMessage(kov2::DTAssert, c_aiMainSource, __LINE__, "worldMapSizeZ > 0")
            << "World map size Z has not been correctly set before AI init!";
    m_time = 0.0f;
    m_step = 0.0f;
    // Without a size there is no geometry to derive (the logarithm of 0).
    if (sizeX > 0.0f && sizeZ > 0.0f) {
        // Each outer argument is the base-2 logarithm of a side, cut to a whole number. The added
        // 0.1 keeps a power of two from falling one level short through rounding: 2048 gives 11
        // even if the logarithm comes out just below it. Sides slightly under a power of two are
        // lifted as well: 1000 gives 9.97 + 0.1, so 10, while 900 gives 9.81 + 0.1, so 9.
        AI::setMapLevels(int32_t(std::log(double(sizeX)) / std::log(2.0) + 0.1), 32,
                         int32_t(std::log(double(sizeZ)) / std::log(2.0) + 0.1));
        AI::setMapScale(1.0f, 1.0f, 1.0f);
    }
    m_frequency = platform::performanceFrequency();
    // getElapsedTime divides by the frequency, so it must not stay 0.
    if (m_frequency == 0)
        m_frequency = 1;
    restartFrameTimer();
    // The nothrow form leaves a null pointer when memory runs out, which is one reason the other
    // methods test the parts before using them.
    m_pathfinding.reset(new (std::nothrow) AIPathfinding);
    m_debugRenderer.reset(new (std::nothrow) AIDebugRenderer);
    // A stand-in bot manager made elsewhere (tests) keeps the singleton.
    if (IBotManager::getInstance() == nullptr)
        m_botManager.reset(new (std::nothrow) BotManager);
    if (IAICollisionHandler::getInstance() == nullptr)
        m_collisionHandler.reset(
            new (std::nothrow) AICollisionHandler(settings != nullptr ? settings->getMaxBotCount() : 0));
    // Two information grids per side over the map.
    const int32_t sides = settings != nullptr ? settings->getNSides() : 2;
    const int32_t dimension = settings != nullptr ? settings->getInformationGridDimension() : 32;
    // A missing size becomes 1, so the grids still get an extent above zero.
    AI::createInformationGrids(sides, dimension, 0.0f, 0.0f, sizeX > 0.0f ? sizeX : 1.0f,
                               sizeZ > 0.0f ? sizeZ : 1.0f);
    // It answers from the grids just made; a stand-in made elsewhere (tests) stays.
    if (m_environment == nullptr && IAIEnvironment::getInstance() == nullptr) {
        if (AI::EnvironmentFactory factory = AI::getEnvironmentFactory())
            m_environment = factory();
    }
    // The clock has just gone back to 0. A decay time kept from before a restart would otherwise
    // lie ahead of it.
    if (AIRadio* radio = AIRadio::getInstance())
        radio->setLastDecayTime(m_time);
}

void AIMain::restartFrameTimer() { m_frameStart = platform::performanceCounter(); }

// Real seconds since the last restartFrameTimer, unrelated to the AI time. With a frequency of
// 10,000,000, a difference of 5,000 counts gives 0.0005.
double AIMain::getElapsedTime()
{
    return double(platform::performanceCounter() - m_frameStart) / double(m_frequency);
}

// Takes the parts down in the reverse of build's order, after the strategic AIs, so a part being
// destroyed still has those made before it. The environment stays, and build makes a new one only
// if there is none.
void AIMain::dropParts()
{
    for (auto& sai : m_strategicAI)
        sai.reset();
    m_collisionHandler.reset();
    m_botManager.reset();
    m_debugRenderer.reset();
    m_pathfinding.reset();
}

bool AIMain::restart()
{
    // This has to precede build, which makes a bot manager and a collision handler only while no
    // instance is registered; old ones still registered would block the new ones.
    dropParts();
    // isActive answers false from here until init is called again, so a caller that checks it
    // stops ticking the AI.
    m_active = false;
    m_saiEnabled = false;
    m_showBotUrgencies = false;
    m_attachCamera = false;
    m_attachedBotIndex = 0;
    m_botStatisticUpdateSpeed = 3.0;
    m_systemQuotient = 0.2;
    // After a restart the bots and the strategic AI share three to one, whereas a newly made
    // object starts at 0.875 to 0.125.
    m_botManagerQuotient = 0.75;
    m_saiQuotient = 0.25;
    m_saiMapXDimension = m_saiMapYDimension = 32;
    build();
    if (m_debugRenderer != nullptr)
        m_debugRenderer->reset();
    if (m_pathfinding != nullptr)
        m_pathfinding->reset();
    if (m_botManager != nullptr)
        m_botManager->reset();
    return true;
}

void AIMain::updateObject(kov2::IBase* aiObject)
{
    if (aiObject == nullptr)
        return;
    if (AIObject* object = AI::asAIObject(aiObject))
        object->updateGrid();
}

// The AI object templates are searched before the weapon templates, so a name present in both
// gives an AI object. iid tells the caller which kind was made and has to be passed on to
// initAIComponent; it stays 0 when neither manager knows the name.
kov2::IBase* AIMain::createAIComponent(const std::string& name, kov2::world::IObject* object, uint32_t& iid)
{
    iid = 0;
    if (AITemplateManager* templates = AITemplateManager::getInstance())
        if (AITemplate* aiTemplate = templates->getTemplate(name)) {
            iid = kov2::world::c_iidAIObject;
            return static_cast<IAIObject*>(AI::createAIObject(*aiTemplate, object));
        }
    if (WeaponTemplateManager* weapons = WeaponTemplateManager::getInstance())
        if (WeaponTemplate* weapon = weapons->getTemplate(name)) {
            iid = kov2::world::c_iidAIWeapon;
            return AI::createWeaponComponent(*weapon, object);
        }
    return nullptr;
}

void AIMain::sendRadioMessage(int32_t message, int32_t team, int32_t senderId, const kov2::Vec3& position,
                              float radius, bool toAll)
{
    if (AIRadio* radio = AIRadio::getInstance())
        radio->sendMessage(message, team, senderId, position, radius, toAll);
}

// The iid selects the expected class and the dynamic cast confirms it. A component of another
// class, or an iid of 0, is left alone.
void AIMain::initAIComponent(kov2::IBase* component, uint32_t iid)
{
    if (component == nullptr)
        return;
    if (iid == kov2::world::c_iidAIObject) {
        if (auto* object = dynamic_cast<AIObject*>(component))
            object->init();
    }
    else if (iid == kov2::world::c_iidAIWeapon) {
        if (auto* weapon = dynamic_cast<WeaponFireArm*>(component))
            weapon->init();
    }
}

void AIMain::refreshAIComponent(kov2::IBase* aiObject)
{
    if (AIObject* object = AI::asAIObject(aiObject))
        object->refreshPlugIns();
}

void AIMain::setAIComponentSide(kov2::IBase* aiObject, int32_t side)
{
    if (AIObject* object = AI::asAIObject(aiObject))
        object->setSide(side);
}

// The clock adds up all steps, but the step itself is overwritten: two calls before one update
// advance the time by both, while the budget covers only the second.
void AIMain::addTime(float step)
{
    m_time += step;
    m_step = step;
}

bool AIMain::update()
{
    // For a step of 0.05 s and a system quotient of 0.2 the budget is 0.01 s. With the strategic
    // AI on and shares of 0.25 and 0.75, it gets 0.002375 s and the bots 0.007125 s, which leaves
    // 0.0005 s of slack.
    const double budget = double(m_step) * m_systemQuotient;
    restartFrameTimer();
    if (m_saiEnabled) {
        const IAISettings* settings = IAISettings::getInstance();
        const int32_t sides = std::clamp(settings != nullptr ? settings->getNSides() : 2, 1, 2);
        // The number of sides may have changed since the last frame. A stored turn of 1 with one
        // side left becomes 0, so side 1 runs and not a side that no longer counts.
        m_saiTurn = m_saiTurn % sides;
        // One side a frame; a side without its strategic AI is skipped in its turn.
        if (SAI* sai = getSAI(m_saiTurn + 1))
            sai->update(float(budget * m_saiQuotient * 0.95));
        m_saiTurn = (m_saiTurn + 1) % sides;
    }
    if (m_collisionHandler != nullptr)
        m_collisionHandler->update();
    if (AILODManager* lod = AILODManager::getInstance()) {
        lod->updatePlayers();
        lod->updateBots();
    }
    // The share comes from the budget and not from the time actually left, so an overrun in the
    // stages above does not shorten the bots' time.
    m_lastBotManagerShare = botManagerShare(budget);
    if (m_botManager != nullptr)
        m_botManager->update(m_lastBotManagerShare);
    if (AIRadio* radio = AIRadio::getInstance())
        radio->update();
    if (m_attachCamera)
        followAttachedBot();
    const double elapsed = getElapsedTime();
    m_lastStagesSeconds = elapsed;
    // On an overrun the queued effects stay for a later update, and the debug renderer is not
    // updated this frame.
    if (elapsed > budget)
        return true;
    spawnQueuedEffects(budget - elapsed);
    if (m_debugRenderer != nullptr) {
        // Follows the statistics display: the renderer is enabled only if that pass ran less than
        // one AI second ago.
        m_debugRenderer->setEnabled(wereStatisticsRenderedRecently());
        m_debugRenderer->update();
    }
    return true;
}

bool AIMain::addBot(kov2::world::IPlayer* player, int32_t side, const std::string& kit)
{
    if (m_botManager == nullptr || player == nullptr)
        return false;
    // Reuse comes before the limit check because a reactivated bot already has its place in the
    // roster. It takes the new kit, and onBotAdded is skipped since the roster has not grown.
    if (m_botManager->reactivateBot(player->getId(), side)) {
        if (Bot* bot = m_botManager->getBotOfPlayerId(player->getId()))
            bot->setKitName(kit);
        return true;
    }
    const IAISettings* settings = IAISettings::getInstance();
    const int32_t maxBots = settings != nullptr ? settings->getMaxBotCount() : 0;
    // Both sides are widened to 64 bits, so the unsigned count and the signed maximum compare by
    // value. Without settings the maximum is 0 and no new bot is made.
    if (int64_t(m_botManager->getBotCount()) >= int64_t(maxBots))
        return false;
    const int32_t index =
        m_botManager->createBot(std::make_unique<BotMain>(player->getId(), side, kit, player->getName()));
    if (index < 0)
        return false;
    if (SAI* sai = getSAI(side))
        sai->addBot(index);
    onBotAdded(false);
    return true;
}

// Unlike addBot, this never reactivates: a player who already has a bot is refused. The player
// must also be in a vehicle whose topmost parent has an AI object.
bool AIMain::addBotForPlayer(kov2::world::IPlayer* player, int32_t side)
{
    if (m_botManager == nullptr || player == nullptr)
        return false;
    const IAISettings* settings = IAISettings::getInstance();
    const int32_t maxBots = settings != nullptr ? settings->getMaxBotCount() : 0;
    if (int64_t(m_botManager->getBotCount()) >= int64_t(maxBots))
        return false;
    // Refusals come before a bot made in advance is taken: it is not lost to one.
    if (m_botManager->getBotOfPlayerId(player->getId()) != nullptr)
        return false;
    kov2::world::IObject* vehicle = player->getVehicle();
    if (vehicle == nullptr) {
        DebugMessage(kov2::DTAssert, c_aiMainSource, __LINE__, "pTWPlayer->getVehicle() != 0")
            << "No object as equipment.";
        return false;
    }
    // The check climbs to the root because the object the player controls may be attached to a
    // larger one.
    if (AI::aiObjectOf(kov2::world::getRootParent(vehicle)) == nullptr) {
        DebugMessage(kov2::DTAssert, c_aiMainSource, __LINE__, "pNewObject != 0")
            << "Bot " << player->getName() << " assigned to an unknown object type: "
            << (vehicle->getTemplate() != nullptr ? vehicle->getTemplate()->getName() : std::string());
        return false;
    }
    // The bots made in advance go first; the game's own path never uses them.
    std::unique_ptr<Bot> bot = m_botManager->takeSpareBot();
    if (bot == nullptr)
        bot = std::make_unique<BotMain>(player->getId(), side, std::string(), player->getName());
    // A spare bot was made before this player was known, so it takes on his id, side and name
    // here. For a bot made just above, this repeats the same values.
    bot->setPlayerId(player->getId());
    bot->setSide(side);
    bot->setPlayerName(player->getName());
    if (m_botManager->addBotForPlayer(std::move(bot)) < 0)
        return false;
    onBotAdded(true);
    return true;
}

// Call it after the bot is in the roster, since the resource count is worked out from the current
// bot count.
void AIMain::onBotAdded(bool console)
{
    m_botStatistics.emplace_back();
    const uint32_t n = m_botManager->getBotCount();
    // Up to seven bots get one search resource each, and from eight on about half as many. Eight
    // bots get 4 on either path, so the total falls from the 7 that seven bots had; nine get 4
    // from the console and 5 from the game.
    const uint32_t resources = n < 8 ? n : (console ? n / 2 : (n + 1) / 2);
    if (IAIPathfindingSetup* setup = IAIPathfindingSetup::getInstance())
        setup->setNAStarResources(resources);
}

// The bot is deactivated and not deleted, so its index can still be used to read its team and take
// it off that side's strategic AI.
bool AIMain::removeBot(int32_t playerId)
{
    if (m_botManager == nullptr)
        return false;
    const int32_t index = m_botManager->deactivateBotOfPlayer(playerId);
    if (index < 0)
        return false;
    if (Bot* bot = m_botManager->getBotOrNull(uint32_t(index)))
        if (SAI* sai = getSAI(bot->getTeam()))
            sai->removeBot(index);
    return true;
}

bool AIMain::deactivateBotOfSide(int32_t& playerId, int32_t side)
{
    // Set before the first return, so the caller finds -1 even when there is no bot manager.
    playerId = -1;
    if (m_botManager == nullptr)
        return false;
    const int32_t index = m_botManager->deactivateDeadBotOfSide(side, &playerId);
    if (index < 0)
        return false;
    if (SAI* sai = getSAI(side))
        sai->removeBot(index);
    return true;
}

// The array is indexed by the side number itself, so slot 0 stays empty and the range check keeps
// other numbers out.
SAI* AIMain::getSAI(int32_t side) const
{
    return side >= 1 && side <= 2 ? m_strategicAI[size_t(side)].get() : nullptr;
}

// Takes ownership in every case: for a side other than 1 or 2 the object passed in is destroyed on
// return. Passing null removes the side's strategic AI.
void AIMain::setSAI(int32_t side, std::unique_ptr<SAI> sai)
{
    if (side >= 1 && side <= 2)
        m_strategicAI[size_t(side)] = std::move(sai);
}

void AIMain::createSAIs()
{
    const IAISettings* settings = IAISettings::getInstance();
    // Between AI.kill and AI.reset there are no settings: both sides, no extent.
    const int32_t sides = std::clamp(settings != nullptr ? settings->getNSides() : 2, 1, 2);
    const float sizeX = settings != nullptr ? settings->getWorldMapSizeX() : 0.0f;
    const float sizeZ = settings != nullptr ? settings->getWorldMapSizeZ() : 0.0f;
    AI::SAIFactory factory = AI::getSAIFactory();
    if (factory == nullptr) {
        DebugMessage(kov2::DTWarning, c_aiMainSource, __LINE__) << "Error: No strategic AI can be made";
        return;
    }
    for (int32_t side = 1; side <= sides; ++side) {
        std::unique_ptr<SAI> made = factory(side, m_saiMapXDimension, m_saiMapYDimension, sizeX, sizeZ);
        // A side the factory makes nothing for keeps the strategic AI it had.
        if (made == nullptr)
            continue;
        // The old one's bots become the new one's at its next bookkeeping.
        for (uint32_t i = 0; m_botManager != nullptr && i < m_botManager->getBotCount(); ++i)
            if (Bot* bot = m_botManager->getBotOrNull(i); bot != nullptr && !bot->isDeactivated() && bot->getTeam() == side)
                made->addBot(int32_t(i));
        // The assignment deletes the side's former strategic AI, so it comes after the new one has
        // been given the side's active bots.
        m_strategicAI[size_t(side)] = std::move(made);
    }
}

void AIMain::showStrategic(bool on)
{
    m_showStrategies = on;
    m_showSAIStats = on;
    m_showStrategicAreas = on;
}

// dimension refers to one of the two size members. It is stored before the loop because the loop
// passes both members on: setting X to 64 with Y at 32 sends 64 and 32 to each side. A refused
// value changes nothing.
void AIMain::setSAIMapDimension(int32_t& dimension, int32_t cells, const char* setting)
{
    if (!AI::isValidSAIMapDimension(cells, c_maxSAIMapDimension, setting))
        return;
    dimension = cells;
    for (int32_t side = 1; side <= 2; ++side)
        if (SAI* sai = getSAI(side))
            sai->setMapDimensions(m_saiMapXDimension, m_saiMapYDimension);
}

void AIMain::setSAIMapXDimension(int32_t cells) { setSAIMapDimension(m_saiMapXDimension, cells, "saiMapXDimension"); }

void AIMain::setSAIMapYDimension(int32_t cells) { setSAIMapDimension(m_saiMapYDimension, cells, "saiMapYDimension"); }

bool AIMain::resetForMapRestart()
{
    if (AIStrategicObjectManager* areas = AIStrategicObjectManager::getInstance())
        areas->resetAreas();
    bool ready = true;
    // The first failure ends the loop, and a side without a strategic AI counts as ready. The
    // collision handler below is reset either way.
    for (int32_t side = 1; side <= 2 && ready; ++side)
        if (SAI* sai = getSAI(side))
            ready = sai->reset();
    if (m_collisionHandler != nullptr)
        m_collisionHandler->reset();
    return ready;
}

// Only the material numbers are stored; the effect template is looked up when the effect is
// spawned.
void AIMain::queueImpactEffect(const kov2::Vec3& position, int32_t materialA, int32_t materialB)
{
    m_effects.push_back(ImpactEffect{position, materialA, materialB});
}

void AIMain::spawnQueuedEffects(double timeLeft)
{
    // The deadline is a reading of the frame timer, like those it is compared with. From update it
    // comes to about the whole budget, since the time already elapsed is added back.
    const double deadline = getElapsedTime() + timeLeft;
    IAIGameQueries* queries = AI::gameQueries();
    while (!m_effects.empty()) {
        // Copied, because a reference to the front element would dangle after the pop.
        const ImpactEffect effect = m_effects.front();
        m_effects.pop_front();
        kov2::world::IObjectTemplate* t =
            kov2::world::materialManager != nullptr
                ? kov2::world::materialManager->getEffectTemplate(uint32_t(effect.materialA),
                                                                  uint32_t(effect.materialB), 1.0f)
                : nullptr;
        if (t != nullptr && queries != nullptr)
            queries->spawnEffect(t, effect.position, kov2::Vec3(0.0f, 1.0f, 0.0f));
        // Tested after the work, so at least one queued effect is handled even when no time is
        // left.
        if (getElapsedTime() > deadline)
            break;
    }
    // What did not fit this frame is dropped: stale impacts are not worth showing late.
    m_effects.clear();
}

// For a budget of 0.01 s the bots get 0.0095 s while the strategic AI is off, and 0.007125 s while
// it is on and the bots' quotient is 0.75.
double AIMain::botManagerShare(double budget) const
{
    return m_saiEnabled ? budget * m_botManagerQuotient * 0.95 : budget * 0.95;
}

void AIMain::showAll(bool on)
{
    m_showBotUrgencies = on;
    m_showStrategies = on;
    m_showSAIStats = on;
    m_showBotStats = on;
    m_showStrategicAreas = on;
}

void AIMain::showBot(bool on)
{
    m_showBotUrgencies = on;
    m_showBotStats = on;
}

void AIMain::debugRender(int32_t renderArgument)
{
    // Stamped with AI time, so the "recently" test ages only as addTime is called.
    m_lastDebugRenderTime = m_time;
    if (m_pathfinding != nullptr)
        m_pathfinding->renderAIMeshes(renderArgument);
    if (m_showBotStats)
        renderBotPaths();
    if (m_saiEnabled && m_showStrategicAreas)
        renderStrategicAreas();
    if (m_debugRenderer != nullptr)
        m_debugRenderer->render();
}

void AIMain::renderBotPaths()
{
    BotManager* bots = BotManager::getManager();
    if (bots == nullptr || m_debugRenderer == nullptr)
        return;
    // Only x and z of a path point are used; the height is taken anew from the ground or water so
    // the lines are not hidden below it.
    auto lifted = [](float x, float z) { return AI::aboveGroundOrWater(x, z); };
    const kov2::Vec3 up(0.0f, 1.0f, 0.0f);
    for (uint32_t i = 0; i < bots->getBotCount(); ++i) {
        Bot* bot = bots->getBotOrNull(i);
        // Done before the planner check, so a bot without a planner still shows its waypoint
        // route.
        if (bot != nullptr)
            renderBotWaypoints(*bot);
        BotPathPlanner* planner = bot != nullptr ? bot->getPathPlanner() : nullptr;
        if (planner == nullptr)
            continue;
        std::list<kov2::Vec3> strategic, local;
        for (int32_t j = 0; j < planner->getStrategicPathLength(); ++j) {
            const kov2::Vec3 p = planner->getStrategicPathPoint(j);
            strategic.push_back(lifted(p.x, p.z));
        }
        for (int32_t j = 0; j < planner->getLocalPathLength(); ++j) {
            const kov2::Vec3 p = planner->getLocalPathPoint(j);
            local.push_back(lifted(p.x, p.z));
        }
        if (strategic.empty() && local.empty())
            continue;
        m_debugRenderer->drawPathNow(strategic, 0xffffff00u, 0.2f);
        m_debugRenderer->drawPathNow(local, 0xffff8800u, 0.2f);
        const int32_t at = planner->getLocalPathPosition();
        // The position may have no point to mark, for instance when the local path is empty and
        // only a strategic one exists.
        if (at >= 0 && at < planner->getLocalPathLength()) {
            // The planner's points are cell centres already.
            const kov2::Vec3 p = planner->getLocalPathPoint(at);
            m_debugRenderer->drawCircleNow(lifted(p.x, p.z), 0.5f, 0xffff00ffu, &up);
        }
        const kov2::Vec2 goal = planner->getActivePathGoal();
        // The goal's y is the world's z. Truncating and adding a half moves the circle to the
        // middle of the goal's cell: (12.3, 40.8) is drawn at x 12.5, z 40.5.
        m_debugRenderer->drawCircleNow(lifted(std::trunc(goal.x) + 0.5f, std::trunc(goal.y) + 0.5f), 0.5f, 0xff00ffffu,
                                       &up);
    }
}

void AIMain::renderBotWaypoints(Bot& bot)
{
    const Waypoint* waypoint = bot.getWaypoint();
    if (waypoint == nullptr || m_debugRenderer == nullptr)
        return;
    std::list<kov2::Vec3> points;
    AI::listWaypointPoints(*waypoint, points);
    kov2::world::IObject* vehicle = AI::botVehicle(bot);
    // Emptiness is tested before the vehicle's position is put in front; afterwards the list would
    // always hold a point.
    if (points.empty() || vehicle == nullptr)
        return;
    points.push_front(vehicle->getAbsolutePosition());
    m_debugRenderer->drawPathNow(points, 0xffff0000u, 0.2f);
}

void AIMain::renderStrategicAreas()
{
    AIStrategicObjectManager* areas = AIStrategicObjectManager::getInstance();
    if (areas == nullptr || m_debugRenderer == nullptr)
        return;
    std::vector<AreaDebugShape> shapes;
    for (IAIStrategicArea* area : areas->getAreas()) {
        // The list is reused between areas and cleared before the null check, so a null entry does
        // not draw the previous area's shapes again.
        shapes.clear();
        if (area != nullptr)
            area->getDebugShapes(shapes);
        for (const AreaDebugShape& shape : shapes) {
            // A shape with points is drawn as a path, and one without any as a circle from its
            // centre and radius.
            if (!shape.points.empty())
                m_debugRenderer->drawPathNow(shape.points, shape.colour, shape.width);
            else
                m_debugRenderer->drawCircleNow(shape.centre, shape.radius, shape.colour);
        }
    }
}

// Values come back in the order they were pushed. An empty queue gives 0, which the caller cannot
// tell from a stored 0.
int32_t AIMain::popValue()
{
    if (m_values.empty())
        return 0;
    const int32_t value = m_values.front();
    m_values.pop_front();
    return value;
}

std::string AIMain::init()
{
    m_active = true;
    return "AIMain initiated.";
}

void AIMain::setSystemQuotient(double quotient)
{
    if (quotient < 0.0 || quotient > 1.0) {
        DebugMessage(kov2::DTWarning, c_aiMainSource, __LINE__) << "System quotient must be in [0,1]";
        return;
    }
    m_systemQuotient = quotient;
}

// Only the ratio counts: 3 and 1 give 0.75 and 0.25. The sum is formed in double so that two large
// values cannot wrap around, and a total of 0 is refused before the divisions.
void AIMain::setComponentQuotients(uint32_t botManager, uint32_t sai)
{
    const double total = double(botManager) + double(sai);
    if (total == 0.0) {
        DebugMessage(kov2::DTWarning, c_aiMainSource, __LINE__) << "Total cant be zero";
        return;
    }
    m_botManagerQuotient = double(botManager) / total;
    m_saiQuotient = double(sai) / total;
}

namespace AI {

void initAIMain()
{
    // A second call keeps the running AI with its clock and bots; only restart renews the parts.
    if (AIMain::getInstance() != nullptr) {
        DebugMessage(kov2::DTWarning, c_aiMainSource, __LINE__) << "Error: AI already initialized";
        return;
    }
    // Lives until the process ends.
    AIMain* main = new (std::nothrow) AIMain;
    if (main == nullptr)
        return;
    // The constructor leaves the object inactive, so without this call isActive would go on
    // answering false.
    main->init();
    DebugMessage(kov2::DTDebug, c_aiMainSource, __LINE__) << "Successfully initialized AI";
}

} // namespace AI

} // namespace tovi::tw
