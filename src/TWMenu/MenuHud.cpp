// The HUD's per-frame update: what the HUD shows in the game's situation
// (loading, round over, waiting, paused, dead, alive, in a vehicle), written
// into the host's data and the in-game components. The steps run in a
// fixed order; the spawn screen, the debriefing and the in-game map take
// part through the host's screen hooks.
#include <cmath>
#include <cstdio>

#include "Engine/Core/Locale.h"
#include "Engine/Core/StringUtil.h"
#include "TWMenu/HudChat.h"
#include "TWMenu/HudElementData.h"
#include "TWMenu/HudFrame.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/HudScoreData.h"
#include "TWMenu/LoadMenu.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWMenu/ControlsMenu.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuGame.h"
#include "TWMenu/MenuMapNode.h"
#include "TWMenu/OptionsHost.h"
#include "TWMenu/OptionsPages.h"
#include "TWMenu/Radio.h"
#include "TWMenu/TWMenu.h"
#include "TwLumo/Data.h"
#include "WorldObjTemplTW/TWSoldierTemplate.h"

namespace tovi::tw {

using namespace kov2;

namespace {
namespace menuHudLocal {

constexpr int c_hudCtf = 1, c_hudCq = 2, c_hudCoop = 4;
constexpr int c_stateRoundOver = 2, c_stateBeforeRound = 3, c_statePaused = 4;
// The camera's view modes in which the crosshair shows, and the artillery view.
constexpr int c_viewInside = 0, c_viewTurret = 3, c_viewArtillery = 17;

std::u16string hudText(const std::string& key) { return Locale::instance().getWString(key); }

bool multiplayer(int startingGame) { return startingGame == SGJoined || startingGame == SGHosted; }

struct SpawnTip {
    const char* key;
    int id;
    std::vector<int> entries;
    float time;
};

// The kit's tip by the spawn screen's GameKit (0 scout .. 5 rocket pack).
const SpawnTip c_kitTips[] = {
    {"TOOLTIP_SOLDIER_SCOUT", 2, {18, 19, 20, 21, 22}, 15.0f},
    {"TOOLTIP_SOLDIER_ASSAULT", 3, {18, 19, 20, 21}, 25.0f},
    {"TOOLTIP_SOLDIER_AT", 4, {18, 19, 20, 21}, 15.0f},
    {"TOOLTIP_SOLDIER_MEDIC", 5, {18, 19, 20, 21, 22}, 15.0f},
    {"TOOLTIP_SOLDIER_ENGINEER", 6, {18, 19, 20, 21, 22, 23}, 15.0f},
    {"TOOLTIP_ROCKETPACK", 55, {18, 19, 20, 21}, 25.0f},
};
const SpawnTip c_interfaceTip = {"TOOLTIP_INTERFACE", 1, {24, 25, 76}, 20.0f};
const SpawnTip c_communicationTip = {"TOOLTIP_COMMUNICATION", 22, {69, 70, 71, 72, 73, 74, 75, 76}, 35.0f};

} // namespace menuHudLocal
} // namespace

using namespace menuHudLocal;

void TWMenu::setFloatData(const char* path, float value)
{
    if (auto* data = lumo::lumoCast<lumo::Data>(m_system->findObject(path)))
        data->setFloat(m_system.get(), value);
}

void TWMenu::setWideText(lumo::Data* data, std::u16string& cache, const std::u16string& value)
{
    if (value == cache)
        return;
    cache = value;
    setWideDataText(m_system.get(), data, value);
}

void TWMenu::setHitDirection(int sector, float alpha)
{
    m_hitFromDir = sector;
    setFloatData("HitFromDir/HitFromDirAlpha", alpha);
}

void TWMenu::closeChatBox()
{
    if (auto* box = lumo::lumoCast<lumo::Data>(m_system->findObject(HudChat::c_boxPath)))
        tw::setDataText(m_system.get(), box, "");
    m_inGameComponents->hudChat().resetBoxes();
    m_chatBoxSayAll = false;
    m_chatBoxSayTeam = false;
    m_showIngameChat = false;
}

bool TWMenu::toggleFullScreenMap()
{
    const bool depthHud = m_inGameComponents->hudElements().vehicle.m_submarine.m_showDepthHud;
    m_fullScreenMap = depthHud ? true : !m_fullScreenMap;
    return m_fullScreenMap;
}

std::string TWMenu::gridReference(const HudFrame& frame)
{
    float u = frame.posX, v = frame.posZ;
    if (frame.hasMapRect && frame.mapWidth > 0.0f && frame.mapHeight > 0.0f) {
        u = (frame.posX - frame.mapX0) * (frame.mapSize / frame.mapWidth);
        v = (frame.posZ - frame.mapZ0) * (frame.mapSize / frame.mapHeight);
    }
    const float cw = frame.worldWidth * 0.125f, cd = frame.worldDepth * 0.125f;
    std::string reference;
    for (int c = 1; c <= 8; ++c)
        if (float(c) * cw >= u) {
            reference += char('A' + c - 1);
            break;
        }
    for (int r = 1; r <= 8; ++r)
        if (frame.worldDepth - float(r) * cd <= v) {
            reference += std::to_string(r);
            break;
        }
    return reference;
}

// The teams' pictures come from their skins' soldier templates: the map's
// flag and control-point icons, the ticket and team flags (team 2 Allied).
void TWMenu::setTeamPictures()
{
    if (world::objectTemplateManager == nullptr)
        return;
    for (int team : {2, 1}) {
        auto* soldier = dynamic_cast<world::TWSoldierTemplate*>(
            world::objectTemplateManager->getTemplateByName(m_app.getTeamSkinName(team)));
        if (soldier == nullptr)
            continue;
        MenuMapNode& map = m_inGameComponents->mapNode();
        map.setFlagIcon(team, soldier->m_minimapIcon);
        map.setControlPointIcon(team, soldier->m_controlPointIcon);
        const std::string side = team == 2 ? "Allied" : "Axis";
        setDataText(side + "TicketFlag", soldier->m_ticketIcon);
        setDataText(side + "TicketFlagLoad", soldier->m_ticketIcon);
        // The message lines of the team carry its ticket picture.
        m_inGameComponents->hudMessages().setTeamIcon(
            team, soldier->m_ticketIcon.empty() ? nullptr : m_system->getPicture(soldier->m_ticketIcon.c_str()));
        setDataText(side + "CtfFlag", soldier->m_teamFlagIcon);
        setDataText("ChangeTeam/" + side + "TeamFlag", soldier->m_teamFlagIcon);
    }
}

void TWMenu::levelSetUp()
{
    setTeamPictures();
    m_sounds->setVoiceLanguage();
    m_sounds->setVoiceLanguageOfAllPlayers();
    if (m_itemIds[0] == -1 && world::objectTemplateManager != nullptr) {
        for (size_t i = 0; i < m_itemIds.size(); ++i)
            if (world::IObjectTemplate* item = world::objectTemplateManager->getTemplateByName(HudItemIds::c_names[i]))
                m_itemIds[i] = int(item->getId());
        if (m_itemIds[0] == -1)
            m_itemIds[0] = -2;
    }
    m_levelHudReady = true;
}

void TWMenu::applyMouseSettings(bool invert, float sensitivity)
{
    if (Controls* controls = m_menuComponents ? m_menuComponents->controls() : nullptr)
        controls->applyMouseSettings(invert, sensitivity);
}

void TWMenu::applyCommonMouseSettings()
{
    if (Controls* controls = m_menuComponents ? m_menuComponents->controls() : nullptr)
        controls->applyMouseSettings(false, controls->values().controls.common.mouseSensitivitySaved);
}

// In a vehicle the mouse follows the page of its category, and the radio
// its kind (1 land, 2 air, 3 sea); a screen over the game takes the common
// page and leaves the radio's kind.
void TWMenu::applyVehicleMouseSettings(const HudFrame& frame, bool spawnOpen)
{
    if (!spawnOpen && frame.vehicleCategory >= 0 && frame.vehicleCategory <= 2)
        m_inGameComponents->radio().radioIconType = frame.vehicleCategory == 2 ? 2 : frame.vehicleCategory == 1 ? 3 : 1;
    Controls* controls = m_menuComponents ? m_menuComponents->controls() : nullptr;
    if (controls == nullptr || !frame.alive)
        return;
    const ControlOptionValues& pages = controls->values().controls;
    bool invert = false;
    float sensitivity = 0.5f;
    if (spawnOpen) {
        sensitivity = pages.common.mouseSensitivitySaved;
    } else if (frame.vehicleCategory == 2) {
        invert = pages.air.mouseInvert;
        sensitivity = pages.air.mouseSensitivitySaved;
    } else if (frame.vehicleCategory == 0 || frame.vehicleCategory == 1) {
        invert = pages.landSea.mouseInvert;
        sensitivity = pages.landSea.mouseSensitivitySaved;
    }
    controls->applyMouseSettings(invert, sensitivity);
}

void TWMenu::queueSpawnToolTips(int kit)
{
    ToolTipDisplay& tips = m_inGameComponents->toolTip();
    auto queue = [&tips](const SpawnTip& tip) {
        for (size_t i = 0; i < tip.entries.size(); ++i)
            tips.setKeyTextFromControl(tip.id, int(i), tip.entries[i]);
        tips.queue({tip.id, tip.key, 2, true, false, tip.time, int(tip.entries.size())});
    };
    queue(c_interfaceTip);
    if (kit >= 0 && kit < int(std::size(c_kitTips)))
        queue(c_kitTips[kit]);
    queue(c_communicationTip);
}

bool TWMenu::toolTipOption(bool waiting) const
{
    IOptionsHost* host = m_app.optionsHost();
    if (host == nullptr)
        return true;
    const GeneralOptionValues& general = host->optionValues().general;
    return waiting ? general.radioToolTip : general.toolTip;
}

// The display shows tips while the player's option is on and the spawn
// screen is closed; the option going off drops the shown tip.
void TWMenu::applyToolTipOptions(bool spawnOpen)
{
    ToolTipDisplay& tips = m_inGameComponents->toolTip();
    const bool on = toolTipOption(false);
    if (!on && tips.tips().isShown())
        tips.dropShown();
    tips.tips().setEnabled(on && !spawnOpen);
}

bool TWMenu::pressToolTipKey()
{
    if (!m_inGameComponents || (m_hudHooks.spawnScreenOpen && m_hudHooks.spawnScreenOpen()))
        return false;
    // One press a quarter second: a key that two control maps bind reports
    // its press twice, which would close the tip and switch the tips off.
    if (m_toolTipKeyWait > 0.0f)
        return false;
    m_toolTipKeyWait = c_toolTipKeyWait;
    const bool on = m_inGameComponents->toolTip().toggleKey();
    if (IOptionsHost* host = m_app.optionsHost(); host != nullptr && host->optionValues().general.toolTip != on) {
        host->optionValues().general.toolTip = on;
        saveGeneralSettings();
    }
    return true;
}

// The menu's view distance is a percentage of the level's maximum.
void TWMenu::applyLevelViewDistance()
{
    IOptionsHost* host = m_app.optionsHost();
    if (host == nullptr)
        return;
    const VideoOptionValues& video = host->optionValues().video;
    if (video.levelMaxViewDistance == -1.0f)
        return;
    const float wanted = float(video.current.viewDistance) * 0.01f * video.levelMaxViewDistance;
    if (wanted != host->viewDistance())
        host->setViewDistance(wanted);
}

void TWMenu::updateAliveOrDead(const HudFrame& frame, float frameTime)
{
    HudElementSet& elements = m_inGameComponents->hudElements();
    if (frame.alive) {
        if (m_hudHooks.setAlive)
            m_hudHooks.setAlive(true);
        m_showChaseCamera = false;
        m_inGameComponents->radio().show();
        if (!m_wasAlive) {
            elements.vehicleAmmo.redraw();
            m_inGameComponents->hudMessages().clearKillMessage();
            setFloatData("Locale/Valid", 0.0f);
            m_timer = 0;
            if (toolTipOption(true))
                queueSpawnToolTips(frame.kit);
            m_wasAlive = true;
        }
        return;
    }
    if (m_hudHooks.setAlive)
        m_hudHooks.setAlive(false);
    elements.vehicle.hide();
    elements.soldier.hide();
    elements.weapons.hide();
    m_inGameComponents->setScopeIndex(0);
    setWideText(m_timerText, m_timerTextValue,
                hudText(frame.gameState == c_stateBeforeRound ? "TIME_TO_START" : "TIME_TO_SPAWN"));
    m_timer = int(frame.secondsToSpawn);
    applyCommonMouseSettings();
    m_inGameComponents->radio().hide();
    const bool firstDead = m_wasAlive;
    if (m_wasAlive) {
        elements.overheat.m_recover = 0.0f;
        m_fullScreenMap = false;
        m_wasAlive = false;
    }
    if (m_hudHooks.updateDead)
        m_hudHooks.updateDead(frame, frameTime, firstDead);
    if (frame.followedPlayer != -1 && !frame.followedName.empty()) {
        m_showChaseCamera = true;
        setWideText(m_chaseNameData, m_chaseName,
                    chaseCameraText(widenString(frame.followedName), frame.followedHasArmour, frame.followedHitPoints,
                                    frame.followedMaxHitPoints));
        setWideDataText(m_system.get(), m_chaseToggleData, std::u16string(u": ").append(hudText("DEATH_CAMERA_TOGGLE")));
    } else {
        m_showChaseCamera = false;
    }
}

// The vehicle HUD hears of entering and leaving from the frame's vehicle:
// the displays swap and the vehicle's seats are shown.
void TWMenu::vehicleChanged(const HudFrame& frame)
{
    const int vehicle = frame.inVehicle && !frame.controlsSoldier ? frame.vehicleId : -1;
    if (vehicle == m_hudVehicle)
        return;
    HudElementSet& elements = m_inGameComponents->hudElements();
    m_inGameComponents->setScopeIndex(0);
    elements.vehicleAmmo.redraw();
    if (vehicle != -1) {
        m_inGameComponents->score().m_mineFlag = false;
        if (elements.weapons.m_selection.stopSelecting())
            elements.weapons.sync();
        elements.weapons.hide();
        elements.vehicle.show();
        elements.overheat.m_showRecover = 0;
        elements.vehicle.m_reload.m_reloadTime = 0.0f;
        elements.vehicle.refreshSeats(frame);
    } else {
        elements.vehicle.hide();
        elements.vehicle.m_showPlayers = false;
        elements.overheat.hide();
        elements.vehicle.m_reload.hide();
        elements.weapons.show();
        m_timer = 0;
        m_cameraTimer = 0;
        elements.vehicle.m_directionBar.hide();
        elements.vehicle.m_directionBar.m_oldX = elements.vehicle.m_directionBar.m_oldY = DirectionBar::c_noPosition;
        elements.vehicle.m_submarine.hide();
    }
    m_hudVehicle = vehicle;
}

float TWMenu::updateHud(float frameTime, float timeScale, const HudFrame& frame, const float cameraForward[3])
{
    if (!frame.hasPlayer || !m_inGameComponents)
        return 0.0f;
    InGameComponents& inGame = *m_inGameComponents;
    HudElementSet& elements = inGame.hudElements();
    HudMessages& messages = inGame.hudMessages();
    LoadMenu* load = m_menuComponents ? m_menuComponents->loadMenu() : nullptr;
    const int loadState = load != nullptr ? load->loadState : frame.loadState;
    const bool loadingText = load != nullptr ? load->showLoadingText : frame.showLoadingText;
    auto isSpawnOpen = [this] { return m_hudHooks.spawnScreenOpen && m_hudHooks.spawnScreenOpen(); };

    // 1, 2: the level's set-up; the game's kind.
    if (!m_levelHudReady)
        levelSetUp();
    applyToolTipOptions(isSpawnOpen());
    m_showDisconnect = multiplayer(m_startingGame) ? 1 : 2;
    m_isMainMenu = false;
    // 3-5: loading, round over, the loading's tail.
    if (loadingText && loadState >= 4 && loadState <= 6) {
        closeChatBox();
        if (load != nullptr)
            load->loadState = 6;
        m_requestedMenuState = 3;
        return 0.0f;
    }
    if (frame.gameState == c_stateRoundOver || loadingText) {
        closeChatBox();
        applyCommonMouseSettings();
        if (m_hudHooks.updateDebriefing)
            m_hudHooks.updateDebriefing(frameTime, timeScale);
        return 0.0f;
    }
    if (loadState == 2 || loadState == 4 || loadState == 5) {
        if (m_hudHooks.setDebriefingState)
            m_hudHooks.setDebriefingState(0);
        m_requestedMenuState = 3;
        closeChatBox();
        // The briefing shows over the load's tail: its pointer moves as the
        // menus' does, not at the look's scale a client joined from its
        // command line (or a level change) would otherwise keep. Without
        // the pointer (no HUD drawn) the mouse keeps turning the look.
        if (hasPointer())
            applyCommonMouseSettings();
        m_sounds->updateMusicVolume();
        return 0.0f;
    }
    // 6: in game. A new level of the game starts here, its templates loaded: the set-up again.
    if (IMenuGame* game = m_app.getMenuGame(); game != nullptr && game->getLevelPath() != m_hudLevelPath) {
        m_hudLevelPath = game->getLevelPath();
        levelStarted();
        levelSetUp();
    }
    if (frame.gameState == c_stateBeforeRound) {
        if (m_hudHooks.resetDebriefing)
            m_hudHooks.resetDebriefing();
        m_endMusic = true;
        m_requestedMenuState = 1;
    } else {
        if (m_hudHooks.setDebriefingState)
            m_hudHooks.setDebriefingState(0);
        m_requestedMenuState = 1;
        m_sounds->playMusic(MKLevel);
        applyLevelViewDistance();
        ToolTipDisplay& tips = inGame.toolTip();
        if (toolTipOption(false)) {
            if (frame.gamePlayMode == c_hudCq || frame.gamePlayMode == c_hudCoop)
                tips.request({0, "TOOLTIP_ENTER_GAME", 2, true, false, 10.0f, 0});
            tips.setKeyTextFromControl(30, 0, 60);
            tips.queue({30, "TOOLTIP_RESPAWN", 2, true, false, 10.0f, 1});
        }
    }
    // 7: volume and pause.
    const float master = float(m_soundOptions.getMasterVolume()) * 0.01f;
    if (frame.gameState == c_statePaused) {
        m_app.setGroupVolume("Default", 0.0f);
        messages.showPauseMessage(hudText("GAME_PAUSE"));
    } else {
        m_app.setGroupVolume("Default", master);
        messages.clearPauseMessage();
    }
    // 8, 9: waiting for players, the restart's countdown.
    if (!m_restartShown && multiplayer(m_startingGame)) {
        const int missing = frame.startPlayerCount - frame.playerCount;
        if (missing >= 1) {
            char count[16];
            std::snprintf(count, sizeof count, " %d", missing);
            messages.showStatusMessage(hudText("INFO_MESSAGE_GAME_NOT_STARTED") + widenString(count));
        } else {
            m_restartTimer = 6.0f;
            messages.showStatusMessage(hudText("INFO_MESSAGE_GAME_IS_RESTARTING"));
            m_restartShown = true;
        }
    }
    if (m_restartTimer > 0.0f) {
        m_restartTimer -= frameTime;
        if (m_restartTimer < 1.0f) {
            messages.clearStatusMessage();
            if (m_hudHooks.reopenSpawnScreen)
                m_hudHooks.reopenSpawnScreen();
        }
    }
    // 10, 11: the flag carried, the score.
    m_axisFlagIcon = m_alliedFlagIcon = false;
    if (frame.carriesFlag && frame.gamePlayMode == c_hudCtf)
        (frame.team == 1 ? m_alliedFlagIcon : m_axisFlagIcon) = true;
    Score& score = inGame.score();
    score.setFullMap(m_fullScreenMap);
    score.update(frame);
    // 12-14: the soldier's pose and data.
    if (frame.controlsSoldier) {
        const int pose = frame.stance == 1 ? 1 : frame.stance == 2 ? 2 : 0;
        elements.soldier.setPose(pose, pose == 1 ? frame.crouchIcon : pose == 2 ? frame.proneIcon : frame.standingIcon);
        score.m_mineFlag = frame.mineWarning;
        // A panel that shows the pointer (the map vote, the briefing) moves
        // it as the menus do; the soldier's look has the infantry page's.
        if (frame.alive && hasPointer())
            applyCommonMouseSettings();
        else if (frame.alive)
            if (Controls* controls = m_menuComponents ? m_menuComponents->controls() : nullptr)
                applyMouseSettings(controls->values().controls.infantry.mouseInvert,
                                   controls->values().controls.infantry.mouseSensitivitySaved);
        HudItemIds items;
        items.ids = m_itemIds;
        elements.soldier.update(frame, items);
        inGame.radio().radioIconType = 0;
    } else {
        elements.soldier.resetPose();
    }
    if (frame.hasSoldier) {
        if (m_hudHooks.setGameKit)
            m_hudHooks.setGameKit(frame.kit);
        elements.soldier.setHealthBarIcons(frame.healthBarIcon, frame.healthBarFullIcon);
        if (elements.weapons.m_selection.m_icons != frame.weaponIcons)
            elements.weapons.setIcons(frame.weaponIcons);
        if (elements.soldier.icon().empty())
            elements.soldier.setPose(0, frame.standingIcon);
    }
    if (frame.alive)
        vehicleChanged(frame);
    // 15: the kit change is offered only at a supply point.
    if (m_hudHooks.checkKitChange)
        m_hudHooks.checkKitChange();
    // 16, 17: the map node and the grid square.
    float sx = 0.0f, sz = 0.0f, dx = frame.posX, dz = frame.posZ;
    if (frame.hasMapRect && frame.mapWidth > 0.0f && frame.mapHeight > 0.0f) {
        sx = 1.0f / frame.mapWidth;
        sz = 1.0f / frame.mapHeight;
        dx = frame.posX - frame.mapX0;
        dz = frame.posZ - frame.mapZ0;
    } else if (frame.mapSize > 0.0f) {
        sx = sz = 1.0f / frame.mapSize;
    }
    const bool spawnOpen = isSpawnOpen();
    // The general options' map settings: the background's transparency, a minimap that does not turn.
    if (IOptionsHost* host = m_app.optionsHost()) {
        const GeneralOptionValues& general = host->optionValues().general;
        MenuMapNode& map = inGame.mapNode();
        map.setOpacity(1.0f - float(general.minimapTransparency) * 0.01f);
        if (general.staticMinimap != map.isStaticMinimap())
            map.setStaticMinimap(general.staticMinimap);
    }
    if (m_hudHooks.updateMap) {
        const bool display = m_fullScreenMap || score.m_showMap || spawnOpen;
        const bool expand = m_fullScreenMap || !score.m_showMap || spawnOpen;
        const float fade = m_hudHooks.updateMap(sx * dx, -(sz * dz), std::atan2(cameraForward[0], cameraForward[2]),
                                                float(m_mapZoom), display, expand, frameTime);
        score.m_mapVisible = fade > 0.01f;
    }
    score.setMapCoordinate(gridReference(frame));
    // 18, 19: hit points, alive or dead.
    elements.soldier.setHitPoints(frame.soldierHasArmour ? frame.soldierHitPoints : 1.0f,
                                  frame.soldierHasArmour ? frame.soldierMaxHitPoints : 1.0f);
    updateAliveOrDead(frame, frameTime);
    // 21, 22: the crosshair; the vehicle's view.
    if (frame.cameraViewMode == c_viewInside || frame.cameraViewMode == c_viewTurret)
        elements.crossHair.show();
    else
        elements.crossHair.hide();
    m_iconLookRotation = 0.0f;
    if (frame.inVehicle && !frame.controlsSoldier) {
        if (frame.hasDepthDisplay && elements.vehicle.m_submarine.update(frame, cameraForward))
            m_fullScreenMap = false;
        applyVehicleMouseSettings(frame, spawnOpen || hasPointer());
        elements.vehicle.m_showTurretIcon = frame.cameraViewMode == c_viewTurret && frame.hasTurretIcon;
        m_iconLookRotation = frame.iconLookRotation;
        // The artillery view: the crosshair, and the bar of a gun to aim.
        const bool artilleryView = score.m_artilleryFlag && frame.cameraViewMode == c_viewArtillery;
        if (artilleryView)
            elements.crossHair.show();
        if (artilleryView && !frame.vehicleWeapons.empty() && frame.gun.present) {
            elements.vehicle.m_directionBar.show();
            elements.vehicle.m_directionBar.setArtillery(frame.gun);
        } else {
            elements.vehicle.m_directionBar.hide();
        }
        elements.vehicle.update(frame);
    }
    // 23: a scope without a crosshair is no scope.
    if (inGame.getScopeIndex() != 0 && !elements.crossHair.m_show) {
        elements.vehicle.m_directionBar.hide();
        inGame.setScopeIndex(0);
    }
    // 24-26: hit indication, the radio (the chat timers run in the components' update), waiting tips, texts.
    setFloatData("CrossHair/HitIndicationTime", frame.hitIndicationTime);
    inGame.radio().updateRateLimit(frameTime);
    ToolTipDisplay& tips = inGame.toolTip();
    ToolTipRequest waiting;
    if (toolTipOption(true) && tips.tips().isEnabled() && !tips.tips().isShown() && tips.tips().takeWaiting(waiting))
        tips.request(waiting);
    // Every tip shown refreshes the texts once.
    m_textRefresh += tips.tips().shownCount() - m_tipsCounted;
    m_tipsCounted = tips.tips().shownCount();
    if (m_textRefresh >= 1) {
        setFloatData("Locale/Valid", 0.0f);
        --m_textRefresh;
    }
    // 27: the round's time.
    if (frame.roundEndTime > 0.0) {
        m_showTime = true;
        const std::string time = roundTimeText(int(frame.roundEndTime - frame.gameClock));
        if (time != m_timeText) {
            m_timeText = time;
            tw::setDataText(m_system.get(), m_timeData, time);
        }
    } else {
        m_showTime = false;
    }
    // 28.
    if (m_showChaseCamera)
        elements.crossHair.hide();
    // The spawn screen may have opened or closed in this update.
    applyToolTipOptions(isSpawnOpen());
    inGame.update(frameTime);
    setFloatData("IconLookRotation", m_iconLookRotation);
    return m_iconLookRotation;
}

} // namespace tovi::tw
