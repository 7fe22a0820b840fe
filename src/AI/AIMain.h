/*
 * AIMain: the root of the AI, made by the AI console's init command (at
 * most one, living until the process ends). It owns the pathfinding facade
 * and keeps the AI clock, which every AI part reads through IAITimer: the
 * AI time is the sum of the steps given to addTime, and budgets are real
 * seconds measured on a frame timer restarted at each update. The game
 * reaches it as world::aiMain; once init has run, every server world tick
 * calls isActive, addTime (the tick length) and update:
 *
 *     if (world::aiMain != nullptr && world::aiMain->isActive()) {
 *         world::aiMain->addTime(dt);
 *         world::aiMain->update();
 *     }
 *
 * Each frame one side's strategic AI runs (when enabled), the collision
 * handler follows tracked shots, the bot manager gets its share, the radio
 * decays, and what time is left spawns queued impact effects. Bots are
 * stand-ins (BotMain) until they have minds. Main thread only.
 */
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AIKnowledge/IAIEnvironment.h"
#include "AIPathFinding/AIInterfaces.h"
#include "Engine/WorldObject/WorldServices.h"

namespace tovi::kov2::fx {
class IFont;
}

namespace tovi::kov2::rend {
class ViewPassRegistration;
} // namespace tovi::kov2::rend

namespace tovi::kov2::world {
class IObject;
class IPlayer;
}

namespace tovi::tw {

class AIDebugRenderer;
class BotManager;
class AICollisionHandler;
class SAI;
class AIPathfinding;
class Bot;

class AIMain final : public IAITimer, public kov2::world::IAIMain {
public:
    AIMain();
    ~AIMain() override;
    AIMain(const AIMain&) = delete;
    AIMain& operator=(const AIMain&) = delete;

    // The AI main object, null before AI.init.
    static AIMain* getInstance() { return s_instance; }

    // IAITimer.
    float getTime() override { return m_time; }
    float getFrameTime() override { return m_step; }
    double getElapsedTime() override;
    bool restart() override;

    // The game's side.
    bool isActive() override { return m_active; }
    void updateObject(kov2::IBase* aiObject) override;
    void addTime(float step) override;
    bool update() override;
    kov2::IBase* createAIComponent(const std::string& name, kov2::world::IObject* object, uint32_t& iid) override;
    void initAIComponent(kov2::IBase* component, uint32_t iid) override;
    void refreshAIComponent(kov2::IBase* aiObject) override;
    void setAIComponentSide(kov2::IBase* aiObject, int32_t side) override;
    void sendRadioMessage(int32_t message, int32_t team, int32_t senderId, const kov2::Vec3& position, float radius,
                          bool toAll) override;
    void resetClock() { m_time = 0.0f; }
    void pushValue(int32_t value) { m_values.push_back(value); }
    int32_t popValue();
    // A deactivated bot is reused, else a new stand-in bot is made unless
    // the roster holds the settings' maximum; false when none can play.
    bool addBot(kov2::world::IPlayer* player, int32_t side, const std::string& kit) override;
    // The console's add-bot: the bot plays the player in the vehicle it
    // controls and lives at once.
    bool addBotForPlayer(kov2::world::IPlayer* player, int32_t side);
    bool removeBot(int32_t playerId) override;
    // One dead bot of the side stops playing; its player id in playerId (-1 for none).
    bool deactivateBotOfSide(int32_t& playerId, int32_t side);
    bool isSAIEnabled() const { return m_saiEnabled; }
    void setSAIEnabled(bool enabled) { m_saiEnabled = enabled; }
    // Sides 1 and 2; null for other sides and sides without one.
    SAI* getSAI(int32_t side) const;
    void setSAI(int32_t side, std::unique_ptr<SAI> sai);
    // A new strategic AI for every side (1 to the settings' number of
    // sides) through the installed factory; each side's bots join the new
    // one before the old one is deleted.
    void createSAIs();
    // The force-map size each strategic AI gets: 1 to c_maxSAIMapDimension
    // cells a side (the largest grid the AI makes); others are refused with
    // a warning. A new value reaches every side's strategic AI.
    static constexpr int32_t c_maxSAIMapDimension = 256;
    void setSAIMapXDimension(int32_t cells);
    void setSAIMapYDimension(int32_t cells);
    int32_t getSAIMapXDimension() const { return m_saiMapXDimension; }
    int32_t getSAIMapYDimension() const { return m_saiMapYDimension; }
    // The strategic AIs and the collision handler start over; false when a
    // strategic AI could not reset (the later sides are not reset then).
    bool resetForMapRestart();
    // An impact effect of the material pair, spawned at the end of the
    // frame when time is left (dropped otherwise).
    void queueImpactEffect(const kov2::Vec3& position, int32_t materialA, int32_t materialB);
    void spawnQueuedEffects(double timeLeft);
    size_t getQueuedEffectCount() const { return m_effects.size(); }

    // Sets active; the text the console logs.
    std::string init();
    // Below 0 or above 1 refused with a warning.
    void setSystemQuotient(double quotient);
    double getSystemQuotient() const { return m_systemQuotient; }
    void setComponentQuotients(uint32_t botManager, uint32_t sai);
    double getBotManagerQuotient() const { return m_botManagerQuotient; }
    double getSAIQuotient() const { return m_saiQuotient; }
    // The bot manager's share of a frame's AI budget (seconds): 5 % of it
    // is slack, and the strategic AI takes its part first when it runs.
    double botManagerShare(double budget) const;
    // The share the last update gave the bot manager.
    double getLastBotManagerShare() const { return m_lastBotManagerShare; }
    // The last update's time (seconds) up to the bots' work's end: the
    // stages that do not stop at the budget (the strategic AIs, collisions,
    // levels of detail, the bots, the radio).
    double getLastStagesSeconds() const { return m_lastStagesSeconds; }
    // Seconds over which the bot statistics are averaged; set as an absolute value.
    double getBotStatisticUpdateSpeed() const { return m_botStatisticUpdateSpeed; }
    void setBotStatisticUpdateSpeed(double seconds) { m_botStatisticUpdateSpeed = seconds < 0.0 ? -seconds : seconds; }
    // The debug drawing switches: showAll sets the bot urgencies,
    // strategies, strategic AI and bot statistics and strategic areas.
    void showAll(bool on);
    void showBot(bool on);
    void setShowStrategicAreas(bool on) { m_showStrategicAreas = on; }
    void setShowStrategies(bool on) { m_showStrategies = on; }
    bool getShowBotUrgencies() const { return m_showBotUrgencies; }
    bool getShowBotStats() const { return m_showBotStats; }
    bool getShowStrategies() const { return m_showStrategies; }
    bool getShowStrategicAreas() const { return m_showStrategicAreas; }
    bool getShowSAIStats() const { return m_showSAIStats; }
    void setShowSAIStats(bool on) { m_showSAIStats = on; }
    void setShowBotUrgencies(bool on) { m_showBotUrgencies = on; }
    void setShowBotStats(bool on) { m_showBotStats = on; }
    bool getShowBotSpawnCoord() const { return m_showBotSpawnCoord; }
    void setShowBotSpawnCoord(bool on) { m_showBotSpawnCoord = on; }
    // Sets the strategies, strategic AI statistics and strategic areas switches.
    void showStrategic(bool on);
    int32_t getRenderSide() const { return m_renderSide; }
    void setRenderSide(int32_t side) { m_renderSide = side; }
    int32_t getSnoopBot() const { return m_snoopBot; }
    void setSnoopBot(int32_t bot) { m_snoopBot = bot; }
    bool getValidateDataStructures() const { return m_validateDataStructures; }
    void setValidateDataStructures(bool on) { m_validateDataStructures = on; }

    AIPathfinding* getPathfinding() const { return m_pathfinding.get(); }
    BotManager* getBotManager() const { return m_botManager.get(); }
    AICollisionHandler* getCollisionHandler() const { return m_collisionHandler.get(); }
    AIDebugRenderer* getDebugRenderer() const { return m_debugRenderer.get(); }

    // The render code's debug pass: the AI meshes, the strategic areas and
    // the posted primitives.
    void debugRender(int32_t renderArgument);
    bool wasDebugRenderedRecently() const { return m_time - m_lastDebugRenderTime < 1.0f; }
    bool wereStatisticsRenderedRecently() const { return m_time - m_lastStatisticsRenderTime < 1.0f; }
    // The render code's statistics pass (AIStatistics.cpp): the strategy
    // lines, a block per bot near the camera and the debug renderer's texts.
    void renderStatistics(kov2::fx::IFont& drawer, int32_t renderArgument);
    // The statistics block of the bot at the bot manager's index, bottom line
    // first; empty for no bot.
    std::vector<std::string> botBlockLines(uint32_t index) const;
    // Side 1's or 2's line of the statistics display: its strategy's name,
    // seconds since it started and heats, or that it has none.
    std::string strategyLine(int32_t side) const;
    // The statistics camera rides along with one bot: attaching needs a bot
    // (refused with a message otherwise) and starts over at bot 0 when the
    // attached number is past the bot count; the cycle moves on to the
    // next bot, wrapping at the bot count, while attached.
    bool setAttachCamera(bool on);
    bool isCameraAttached() const { return m_attachCamera; }
    void attachCameraCycle();
    int32_t getAttachedBotIndex() const { return m_attachedBotIndex; }
    // Places the local camera at the attached bot's eye, moved back along
    // its view by the size of the bot's vehicle.
    void followAttachedBot();
    // A debug shape: seven points drawn as line strips by the statistics
    // pass until it goes 10 s without an update.
    using DebugShape = std::array<kov2::Vec3, 7>;
    // Stores the shape at the AI time; a known key only renews its time
    // (its points stay).
    void recordDebugShape(uint32_t key, const DebugShape& shape);
    size_t getDebugShapeCount() const { return m_debugShapes.size(); }
    // A bot's rates over the last statistics period: calls per second and
    // microseconds per frame of its sensing, decisions and plan steps.
    struct BotStatistics {
        std::pair<double, double> sensing{0.0, 0.0};
        std::pair<double, double> decision{0.0, 0.0};
        std::pair<double, double> planExecution{0.0, 0.0};
        double decisionResult = 0.0;
    };

    // IBase: the AI main object is not reference counted.
    int addRef() override { return 1; }
    int release() override { return 1; }
    kov2::IBase* queryInterface(uint32_t) override { return nullptr; }

private:
    // Builds the AI: checks the settings, derives the map geometry, makes the parts.
    void build();
    void restartFrameTimer();
    // Search resources and statistics rows for the bot just added; the
    // console path gives n / 2 resources from 8 bots on, the game (n + 1) / 2.
    void onBotAdded(bool console);
    void renderBotStatistics(kov2::fx::IFont& drawer);
    // The line from the bot's vehicle to where it last spawned, while shown.
    void drawSpawnLine(uint32_t index, kov2::world::IObject* vehicle);
    // Every bot's strategic and local path, its next local point and its goal, drawn at once.
    void renderBotPaths();
    // The bot's waypoint route from its vehicle on, drawn at once.
    void renderBotWaypoints(Bot& bot);
    // Every strategic area's outline, links and circles, drawn at once.
    void renderStrategicAreas();
    // Every strategic area's text block where its point shows on the screen.
    void renderStrategicAreaTexts(kov2::fx::IFont& drawer);
    // Drops the shapes older than 10 s and posts the others' line strips.
    void renderDebugShapes();
    // Drops the strategic AIs, the collision handler, the bot manager, the
    // debug renderer and the pathfinding, in that order.
    void dropParts();
    // Sets one side of the strategic map (when valid) and resizes both sides' maps.
    void setSAIMapDimension(int32_t& dimension, int32_t cells, const char* setting);

    static AIMain* s_instance;
    float m_time = 0.0f;
    float m_step = 0.0f;
    double m_systemQuotient = 0.2;
    double m_botManagerQuotient = 0.875;
    double m_saiQuotient = 0.125;
    double m_botStatisticUpdateSpeed = 3.0;
    int32_t m_saiMapXDimension = 32;
    int32_t m_saiMapYDimension = 32;
    double m_lastBotManagerShare = 0.0;
    double m_lastStagesSeconds = 0.0;
    bool m_saiEnabled = false;
    bool m_showBotUrgencies = false;
    // What the AI statistics display shows once the client switches it on.
    bool m_showBotStats = true;
    bool m_showStrategies = true;
    bool m_showStrategicAreas = true;
    bool m_showSAIStats = false;
    bool m_showBotSpawnCoord = false;
    bool m_validateDataStructures = false;
    int32_t m_renderSide = 1;
    int32_t m_snoopBot = 0;
    std::deque<int32_t> m_values;
    bool m_active = false;
    uint64_t m_frameStart = 0;
    uint64_t m_frequency = 1;
    std::unique_ptr<AIPathfinding> m_pathfinding;
    std::unique_ptr<BotManager> m_botManager;
    std::unique_ptr<AICollisionHandler> m_collisionHandler;
    std::unique_ptr<AIDebugRenderer> m_debugRenderer;
    // The game's window on the world, when the game installed one.
    std::unique_ptr<IAIEnvironment> m_environment;
    float m_lastDebugRenderTime = -3.4028235e38f;
    float m_lastStatisticsRenderTime = -3.4028235e38f;
    double m_statisticsTime = 0.0;
    int32_t m_statisticsFrames = 0;
    std::vector<BotStatistics> m_botStatistics;
    struct TimedShape {
        float time = 0.0f;
        DebugShape points{};
    };
    std::map<uint32_t, TimedShape> m_debugShapes;
    bool m_attachCamera = false;
    int32_t m_attachedBotIndex = 0;
    std::array<std::unique_ptr<SAI>, 3> m_strategicAI;
    int32_t m_saiTurn = 0;
    struct ImpactEffect {
        kov2::Vec3 position;
        int32_t materialA = 0;
        int32_t materialB = 0;
    };
    std::deque<ImpactEffect> m_effects;
    // The debug drawing in each view while game.showAIStats is on.
    std::unique_ptr<kov2::rend::ViewPassRegistration> m_debugPass;
};

namespace AI {

// The AI console's init: makes the AI main object and runs its init, or
// logs that one exists.
void initAIMain();

// What the bot's player is in now (his soldier or vehicle); null without a player.
kov2::world::IObject* botVehicle(const Bot& bot);

} // namespace AI

} // namespace tovi::tw
