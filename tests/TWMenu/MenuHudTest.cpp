// The HUD's per-frame update on the menu host and the element, score,
// game-play and tool-tip components it drives, read back through the data
// objects the menu files show.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/WorldManagers.h"
#include "TWMenu/HudElementData.h"
#include "TWMenu/HudFrame.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/HudScoreData.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuGame.h"
#include "TWMenu/MenuMapNode.h"
#include "TWMenu/MenuSounds.h"
#include "TWMenu/OptionsHost.h"
#include "TWMenu/Radio.h"
#include "TWMenu/SpawnInterface.h"
#include "TWMenu/TWMenu.h"
#include "TWGame/Profiles.h"
#include "support/RecordingLumoSystem.h"
#include "support/RecordingMenuApplication.h"
#include "support/StartedEngine.h"

namespace {

using namespace tovi::tw;
using namespace tovi::kov2;
using halvo::test::RecordingApp;

constexpr float c_forward[3] = {0.0f, 0.0f, 1.0f};

// A living soldier of team 2 in a running conquest round.
HudFrame livingSoldier()
{
    HudFrame frame;
    frame.hasGame = frame.hasPlayer = frame.alive = true;
    frame.playerId = 1;
    frame.team = 2;
    frame.controlsSoldier = frame.hasSoldier = true;
    frame.standingIcon = "stand.tga";
    frame.crouchIcon = "crouch.tga";
    frame.playerCount = 2;
    frame.hasScores = true;
    frame.tickets = {0, 40, 75};
    frame.startTickets = {0, 100, 100};
    return frame;
}

class MenuHudTest : public ::testing::Test {
protected:
    std::string get(const std::string& path)
    {
        std::string text;
        return m_menu.getDataText(path, text) ? text : "absent";
    }
    float update(const HudFrame& frame, float dt = 0.1f) { return m_menu.updateHud(dt, 1.0f, frame, c_forward); }
    InGameComponents& inGame() { return *m_menu.inGameComponents(); }

    RecordingApp m_app;
    TWMenu m_menu{m_app};
};

TEST_F(MenuHudTest, RoundTimeTicketsStripAndGridSquareOfARunningRound)
{
    HudFrame frame = livingSoldier();
    frame.roundEndTime = 1125.0;
    frame.gameClock = 1000.0;
    frame.tickets = {0, -3, 75};
    frame.controlPoints = {{2}, {2}, {1}, {2}, {1}, {0}, {1, true}};
    frame.posX = 600.0f;     // the first column ends at 512, the second at 1024
    frame.posZ = 3900.0f;    // 4096 - 512 = 3584 <= 3900: the first row
    update(frame);
    EXPECT_EQ(get("Time/ShowTime"), "true");
    EXPECT_EQ(get("Time/Time"), "02:05");
    EXPECT_EQ(get("AlliedTicket"), "75");
    EXPECT_EQ(get("AxisTicket"), "0");   // below 0 shows 0
    std::string strip;
    for (int i = 1; i <= 7; ++i)
        strip += get("ControlPoint/ControlPoint" + std::to_string(i));
    EXPECT_EQ(strip, "2220011");   // the locked point counts for nobody
    EXPECT_EQ(get("Coordinates/MapCoordinate"), "B1");

    frame.roundEndTime = 0.0;
    update(frame);
    EXPECT_EQ(get("Time/ShowTime"), "false");
}

TEST_F(MenuHudTest, EarlyExitsOfLoadingAndRoundOverLeaveTheHudAlone)
{
    HudFrame frame = livingSoldier();
    frame.roundEndTime = 125.0;
    int debriefings = 0;
    m_menu.hudScreenHooks().updateDebriefing = [&](float, float) { ++debriefings; };
    frame.gameState = 2;
    EXPECT_EQ(update(frame), 0.0f);
    EXPECT_EQ(debriefings, 1);
    EXPECT_EQ(get("Time/Time"), "");   // nothing else of the HUD changed
    frame.gameState = 1;
    frame.hasPlayer = false;
    update(frame);
    EXPECT_EQ(debriefings, 1);
    EXPECT_EQ(get("Time/Time"), "");
}

TEST_F(MenuHudTest, WaitingForPlayersThenTheRestartCountdownClearsTheStatus)
{
    m_menu.setStartingGame(SGJoined);
    HudFrame frame = livingSoldier();
    frame.playerCount = 1;
    update(frame);
    EXPECT_EQ(get("StatusMessage/StatusMessage"), "INFO_MESSAGE_GAME_NOT_STARTED 1");
    frame.playerCount = 2;
    update(frame);
    EXPECT_EQ(get("StatusMessage/StatusMessage"), "INFO_MESSAGE_GAME_IS_RESTARTING");
    for (int i = 0; i < 40; ++i)   // 6 s less 4 s: still shown
        update(frame);
    EXPECT_EQ(get("StatusMessage/StatusMessage"), "INFO_MESSAGE_GAME_IS_RESTARTING");
    for (int i = 0; i < 12; ++i)
        update(frame);
    EXPECT_EQ(get("StatusMessage/ShowStatusMessage"), "false");
}

TEST_F(MenuHudTest, PauseSilencesTheDefaultGroupAndShowsThePauseMessage)
{
    HudFrame frame = livingSoldier();
    frame.gameState = 4;
    update(frame);
    EXPECT_EQ(get("Pause/ShowPauseMessage"), "true");
    EXPECT_EQ(get("Pause/PauseStatusMessage"), "GAME_PAUSE");
    frame.gameState = 1;
    update(frame);
    EXPECT_EQ(get("Pause/ShowPauseMessage"), "false");
}

TEST_F(MenuHudTest, ADeadPlayerSeesTheCountdownAndTheFollowedPlayersHealth)
{
    HudFrame frame = livingSoldier();
    update(frame);
    frame.alive = false;
    frame.secondsToSpawn = 7.8f;
    frame.followedPlayer = 2;
    frame.followedName = "Bob";
    frame.followedHasArmour = true;
    frame.followedHitPoints = 57.9f;
    frame.followedMaxHitPoints = 100.0f;
    bool firstDead = false;
    m_menu.hudScreenHooks().updateDead = [&](const HudFrame&, float, bool first) { firstDead = first; };
    update(frame);
    EXPECT_TRUE(firstDead);
    EXPECT_EQ(get("Timer"), "7");
    EXPECT_EQ(get("TimerText"), "TIME_TO_SPAWN");
    EXPECT_EQ(get("ChaseCamera/ShowChaseCamera"), "true");
    EXPECT_EQ(get("ChaseCamera/ChaseCameraPlayerName"), "Bob[57%]");
    EXPECT_EQ(get("CrossHair/ShowCrossHair"), "false");   // the chase camera hides it
    EXPECT_EQ(get("Soldier/ShowSoldierIcon"), "false");
    update(frame);
    EXPECT_FALSE(firstDead);
}

TEST_F(MenuHudTest, TheSoldiersPoseAndHeldWeaponFillTheElements)
{
    HudFrame frame = livingSoldier();
    frame.stance = 1;
    frame.weapon.kind = HWKHandFireArm;
    frame.weapon.magazineRounds = {12, 30, 30};
    frame.weapon.magazineSize = 30;
    frame.weapon.deviation = 0.5f;
    frame.weapon.crossHairIcon = "cross.tga";
    frame.soldierHasArmour = true;
    frame.soldierHitPoints = 40.0f;
    frame.soldierMaxHitPoints = 80.0f;
    update(frame);
    EXPECT_EQ(get("Soldier/SoldierPose"), "1");
    EXPECT_EQ(get("Soldier/SoldierIcon"), "crouch.tga");
    EXPECT_EQ(get("Ammo/PrimaryAmmo") + " " + get("Ammo/MaxPrimaryAmmo") + " " + get("Ammo/PrimaryMag"), "12 30 2");
    EXPECT_EQ(get("CrossHair/CrossHairIcon"), "cross.tga");
    EXPECT_EQ(get("CrossHair/Radius"), get("CrossHair/Deviation"));   // 0.5 x 5 each
    EXPECT_FLOAT_EQ(inGame().hudElements().crossHair.m_radius, 2.5f);
    EXPECT_FLOAT_EQ(inGame().hudElements().soldier.m_hitPoints, 40.0f);
    frame.controlsSoldier = false;   // a vehicle: the pose goes back to the standing icon
    update(frame);
    EXPECT_EQ(get("Soldier/SoldierIcon"), "stand.tga");
}

// The five items count their rounds as items (a detonator its explosive
// packs), with the medpack's or repair pack's work as the recovery bar;
// without either a working rocket pack's heat shows.
TEST_F(MenuHudTest, ItemsCountTheirRoundsAndShowTheirWork)
{
    halvo::test::runConsole("ObjectTemplate.create Item MedPack\nObjectTemplate.create Item Detonator");
    world::IObjectTemplate* medPack = world::objectTemplateManager->getTemplateByName("MedPack");
    world::IObjectTemplate* detonator = world::objectTemplateManager->getTemplateByName("Detonator");
    ASSERT_NE(medPack, nullptr);
    ASSERT_NE(detonator, nullptr);
    struct Case {
        int templateId;
        float heal, repair, kitPart;
        const char* ammo;   // PrimaryAmmo MaxPrimaryAmmo PrimaryMag
        const char* recover;   // ShowRecover Recover
    };
    const Case cases[] = {
        {medPack->getId(), 0.25f, -1, -1, "3 5 0", "1 0.25"},
        {medPack->getId(), -1, 0.5f, -1, "3 5 0", "2 0.5"},
        {medPack->getId(), -1, -1, -1, "3 5 0", "0 0.5"},
        {detonator->getId(), -1, -1, 0.75f, "2 4 0", "3 0.75"},
        {-1, -1, -1, -1, "12 30 2", "0 0.75"},   // a fire arm
    };
    for (const Case& c : cases) {
        HudFrame frame = livingSoldier();
        frame.weapon.kind = HWKHandFireArm;
        frame.weapon.templateId = c.templateId;
        frame.weapon.magazineRounds = {12, 30, 30};
        frame.weapon.magazineSize = c.templateId == -1 ? 30 : 5;
        frame.weapon.itemCount = 3;
        frame.hasExplosivePack = true;
        frame.explosivePackCount = 2;
        frame.explosivePackMagazineSize = 4;
        frame.healProgress = c.heal;
        frame.repairProgress = c.repair;
        frame.kitPartRecover = c.kitPart;
        if (c.templateId == -1)
            frame.kitPartRecover = -1;
        m_menu.levelStarted();
        update(frame);
        EXPECT_EQ(get("Ammo/PrimaryAmmo") + " " + get("Ammo/MaxPrimaryAmmo") + " " + get("Ammo/PrimaryMag"), c.ammo)
            << c.templateId;
        const Overheat& overheat = inGame().hudElements().overheat;
        char recover[32];
        std::snprintf(recover, sizeof recover, "%d %g", overheat.m_showRecover, overheat.m_recover);
        EXPECT_STREQ(recover, c.recover) << c.templateId;
    }
    world::objectTemplateManager->deleteTemplateByName("MedPack");
    world::objectTemplateManager->deleteTemplateByName("Detonator");
}

// The teams' skins give the map its team icons and the HUD its ticket and
// team flags (team 2 the Allied ones); a skin without a template is skipped.
TEST_F(MenuHudTest, TheTeamSkinsGiveTheTicketAndTeamFlags)
{
    halvo::test::runConsole("ObjectTemplate.create TWSoldier BlueSkin\nObjectTemplate.ticketIcon blue_ticket.tga\n"
                            "ObjectTemplate.teamFlagIcon blue_flag.tga\nObjectTemplate.controlPointIcon blue_cp.tga");
    m_app.skins = {{2, "BlueSkin"}, {1, "NoSuchSkin"}};
    update(livingSoldier());
    EXPECT_EQ(get("AlliedTicketFlag"), "blue_ticket.tga");
    EXPECT_EQ(get("AlliedTicketFlagLoad"), "blue_ticket.tga");
    EXPECT_EQ(get("AlliedCtfFlag"), "blue_flag.tga");
    EXPECT_EQ(get("ChangeTeam/AlliedTeamFlag"), "blue_flag.tga");
    EXPECT_EQ(get("AxisTicketFlag"), "");
    world::objectTemplateManager->deleteTemplateByName("BlueSkin");
}

// The HUD sets the level up again when the game's level changes: the
// pictures of the new level's team skins.
TEST(MenuHudLevel, ANewLevelOfTheGameSetsTheTeamPicturesUpAgain)
{
    struct LevelGame final : NoMenuGame {
        std::string getLevelPath() override { return level; }
        std::string level = "Levels/Demo/";
    };
    struct LevelApp final : NoMenuApplication {
        IMenuGame* getMenuGame() override { return &game; }
        std::string getTeamSkinName(int team) override { return team == 2 ? skin : std::string(); }
        LevelGame game;
        std::string skin = "SkinA";
    } app;
    halvo::test::runConsole("ObjectTemplate.create TWSoldier SkinA\nObjectTemplate.ticketIcon a.tga\n"
                            "ObjectTemplate.create TWSoldier SkinB\nObjectTemplate.ticketIcon b.tga");
    TWMenu menu(app);
    auto ticket = [&menu] {
        std::string text;
        return menu.getDataText("AlliedTicketFlag", text) ? text : "absent";
    };
    menu.updateHud(0.1f, 1.0f, livingSoldier(), c_forward);
    EXPECT_EQ(ticket(), "a.tga");
    app.skin = "SkinB";
    menu.updateHud(0.1f, 1.0f, livingSoldier(), c_forward);
    EXPECT_EQ(ticket(), "a.tga");   // once a level
    app.game.level = "Levels/Ridge/";
    menu.updateHud(0.1f, 1.0f, livingSoldier(), c_forward);
    EXPECT_EQ(ticket(), "b.tga");
    world::objectTemplateManager->deleteTemplateByName("SkinA");
    world::objectTemplateManager->deleteTemplateByName("SkinB");
}

// The map drives the host's desertion warning: outside the area its screen
// opens (only while the in-game menu is up) with the seconds left of the
// game's limit; back inside, the warning clears.
TEST(MenuHudDesertion, TheMapOpensTheWarningInGameCountsItDownAndClearsItInside)
{
    struct OutsideGame final : NoMenuGame {
        bool getLocalPlayer(MenuPlayer& out) override
        {
            out.id = 1, out.team = 2, out.alive = true, out.timeOutside = outside;
            return true;
        }
        int getDesertionLimit() override { return 10; }
        float outside = 0;
    };
    struct OutsideApp final : NoMenuApplication {
        IMenuGame* getMenuGame() override { return &game; }
        OutsideGame game;
    } app;
    TWMenu menu(app);
    halvo::test::RecordingLumoSystem system{"."};
    auto get = [&menu](const std::string& path) {
        std::string text;
        return menu.getDataText(path, text) ? text : "absent";
    };
    auto drawMap = [&] { menu.inGameComponents()->mapNode().draw(&system, nullptr, nullptr, nullptr, nullptr); };
    auto frame = [&] {
        menu.updateHud(0.1f, 1.0f, livingSoldier(), c_forward);
        drawMap();
    };
    frame();
    EXPECT_EQ(get("Outside/ShowDesertionScreen"), "false");
    app.game.outside = 3.5f;
    frame();
    EXPECT_EQ(get("Outside/ShowDesertionScreen"), "true");
    EXPECT_EQ(get("Outside/OutsideTime"), "7");
    EXPECT_EQ(get("Outside/OutsideText"), "DESSERTION_MESSAGE");
    app.game.outside = 0;
    frame();
    EXPECT_EQ(get("Outside/ShowDesertionScreen"), "false");
    EXPECT_EQ(get("Outside/OutsideTime"), "0");
    // The in-game menu is down (a loading screen): the screen stays shut.
    menu.setRequestedMenuState(3);
    app.game.outside = 2;
    drawMap();
    EXPECT_EQ(get("Outside/ShowDesertionScreen"), "false");
    EXPECT_EQ(get("Outside/OutsideTime"), "8");
}

// The radio shows while the player lives and counts its rate limit every frame.
TEST_F(MenuHudTest, TheRadioShowsWhileAliveOnly)
{
    HudFrame frame = livingSoldier();
    update(frame);
    EXPECT_TRUE(inGame().radio().showRadioIcons);
    frame.alive = false;
    update(frame);
    EXPECT_FALSE(inGame().radio().showRadioIcons);
}

// The radio's kind follows the seat's category: 0 on foot, 1 land, 3 sea,
// 2 air; a seat of no category keeps the last.
TEST_F(MenuHudTest, TheRadiosVehicleModeFollowsTheCategory)
{
    HudFrame frame = livingSoldier();
    const struct {
        int category;
        int mode;
    } cases[] = {{0, 1}, {1, 3}, {2, 2}, {-1, 2}};
    frame.inVehicle = true;
    frame.controlsSoldier = false;
    frame.vehicleId = 9;
    for (const auto& c : cases) {
        frame.vehicleCategory = c.category;
        update(frame);
        EXPECT_EQ(get("Radio/RadioIconType"), std::to_string(c.mode)) << c.category;
    }
    frame.alive = false;
    frame.vehicleCategory = 1;
    update(frame);
    EXPECT_EQ(get("Radio/RadioIconType"), "3") << "the dead keep their seat's kind";
    frame = livingSoldier();
    update(frame);
    EXPECT_EQ(get("Radio/RadioIconType"), "0");
}

// A submarine's depth display: the dive angle over the squared horizontal
// length, the depths with the display's offset, the periscope, and the
// full-screen map switched off once the boat is back up at its periscope.
TEST_F(MenuHudTest, TheDepthDisplayOfASubmarine)
{
    HudFrame frame = livingSoldier();
    frame.controlsSoldier = false;
    frame.inVehicle = true;
    frame.vehicleId = 9;
    frame.hasDepthDisplay = true;
    frame.vehicleForward[0] = 0, frame.vehicleForward[1] = 0.5f, frame.vehicleForward[2] = 0.866f;
    frame.periscopeDepth = 2;
    frame.waterDepth = 40.7f;
    frame.wantedDepth = 35;
    frame.depth = 12;
    frame.depthOffset = 1;
    frame.oxygen = 0.456f;
    update(frame);
    const Submarine& sub = inGame().hudElements().vehicle.m_submarine;
    EXPECT_TRUE(sub.m_show);
    EXPECT_NEAR(sub.m_diveAngle, std::asin(0.5f / 0.75f), 1e-4f);
    EXPECT_NEAR(sub.m_directionAngle, 0.0f, 1e-5f);   // the view looks ahead
    EXPECT_EQ(sub.m_maximumDepth, 40);
    EXPECT_FLOAT_EQ(sub.m_wantedDepth, 30.0f);   // at most 0.75 of the water's depth
    EXPECT_FLOAT_EQ(sub.m_depth, 11.0f);
    EXPECT_FLOAT_EQ(sub.m_maxDepth, 39.0f);   // none of its own: the water's, less the offset
    EXPECT_EQ(sub.m_oxygen, 45);
    EXPECT_FALSE(sub.m_showPeriscope);
    EXPECT_TRUE(m_menu.toggleFullScreenMap());
    frame.depth = 2;   // surfaced to the periscope, 10 above the dive
    update(frame);
    EXPECT_TRUE(sub.m_showPeriscope);
    EXPECT_FALSE(m_menu.isFullScreenMap());
    frame.vehicleMaxDepth = 20;
    update(frame);
    EXPECT_FLOAT_EQ(sub.m_maxDepth, 19.0f);
}

TEST_F(MenuHudTest, AVehicleCountsTwoWeaponsOfDifferentTemplatesAndItsSeats)
{
    HudFrame frame = livingSoldier();
    frame.controlsSoldier = false;
    frame.inVehicle = true;
    frame.vehicleHitPoints = 90.0f;
    frame.vehicleMaxHitPoints = 100.0f;
    frame.vehicleCriticalDamage = 10.0f;
    HudVehicleWeapon gun;
    gun.templateName = "Gun";
    gun.magazineRounds = {-1};
    gun.magazineSize = 10;
    HudVehicleWeapon sameGun = gun;
    sameGun.magazineRounds = {5, 5};
    HudVehicleWeapon mg;
    mg.templateName = "Mg";
    mg.magazineRounds = {20, 50};
    mg.magazineSize = 50;
    frame.vehicleWeapons = {gun, sameGun, mg};
    frame.vehicleId = 7;
    frame.seats = {{true, 1, 2, "Ann", 4, 5}, {true, 2, 2, "Bob", 0, 0}, {false, -1, 0, "", 7, 7}, {true, 3, 1, "Cy", 1, 1}};
    update(frame);   // entering: the vehicle's display and seats show
    VehicleAmmo& ammo = inGame().hudElements().vehicleAmmo;
    EXPECT_TRUE(ammo.m_unlimitedPrimary);
    EXPECT_EQ(ammo.m_secondary, 70);
    EXPECT_EQ(ammo.m_maxSecondary, 100);
    EXPECT_FLOAT_EQ(inGame().hudElements().vehicle.m_hitPoints, 80.0f);

    EXPECT_EQ(get("Vehicle/ShowVehicleIcon"), "true");
    EXPECT_EQ(get("Weapon/ShowWeaponIcon"), "false");
    const std::array<int, 10> seats = inGame().hudElements().vehicle.m_seatStates;
    EXPECT_EQ(seats, (std::array<int, 10>{1, 0, 2, 4}));   // Bob's seat has no icon position
    EXPECT_EQ(get("Vehicle/VehiclePlayers/VehiclePlayersText2"), "(2) Bob");
    EXPECT_EQ(get("Vehicle/ShowVehiclePlayers"), "true");

    frame.inVehicle = false;   // leaving
    frame.controlsSoldier = true;
    update(frame);
    EXPECT_EQ(get("Vehicle/ShowVehicleIcon"), "false");
    EXPECT_EQ(get("Weapon/ShowWeaponIcon"), "true");
    EXPECT_EQ(get("DirectionBar/OldDirectionBarX"), get("DirectionBar/OldDirectionBarY"));
    EXPECT_FLOAT_EQ(inGame().hudElements().vehicle.m_directionBar.m_oldX, 999.0f);
}

// A gun turned by yaw degrees to the right and raised by pitch degrees on a
// body that faces +z, its bar settings as an artillery seat gives them.
HudArtilleryGun gunAt(float yaw, float pitch)
{
    const float y = yaw * 3.14159265f / 180, p = pitch * 3.14159265f / 180;
    HudArtilleryGun gun;
    gun.present = true;
    const float forward[3] = {std::sin(y) * std::cos(p), std::sin(p), std::cos(y) * std::cos(p)};
    const float right[3] = {std::cos(y), 0, -std::sin(y)};
    const float up[3] = {-std::sin(p) * std::sin(y), std::cos(p), -std::sin(p) * std::cos(y)};
    for (int i = 0; i < 3; ++i)
        gun.forward[i] = forward[i], gun.right[i] = right[i], gun.up[i] = up[i];
    gun.halfRange = 30, gun.minElevation = -10, gun.maxElevation = 50, gun.restElevation = 5;
    return gun;
}

// The bar's place on its 256 units: the traverse over twice the half-range,
// the elevation over the limits' span, the resting elevation's mark; a gun
// behind the body folds its traverse past the quarter turn; settings that
// span nothing leave the values as they were.
TEST(HudArtilleryBar, TraverseAndElevationOnTheBarAndTheTargetsAngles)
{
    struct Case {
        const char* what;
        float yaw, pitch, offset;
        float x, y;
    };
    const Case cases[] = {
        {"ahead and level", 0, 0, 0, 128.0f, 10 * 256.0f / 60},
        {"15 to the right", 15, 0, 0, 45 * 256.0f / 60, 10 * 256.0f / 60},
        {"15 to the left", -15, 0, 0, 15 * 256.0f / 60, 10 * 256.0f / 60},
        {"raised 20", 0, 20, 0, 128.0f, 128.0f},
        {"150 to the right, behind the body", 150, 0, 0, 180 * 256.0f / 60, 10 * 256.0f / 60},
        {"15 to the right less an offset of 5", 15, 0, 5, 40 * 256.0f / 60, 10 * 256.0f / 60},
        {"15 to the left less an offset of 5", -15, 0, 5, 20 * 256.0f / 60, 10 * 256.0f / 60},
    };
    for (const Case& c : cases) {
        DirectionBar bar;
        HudArtilleryGun gun = gunAt(c.yaw, c.pitch);
        gun.traverseOffset = c.offset;
        bar.setArtillery(gun);
        EXPECT_NEAR(bar.m_x, c.x, 0.05f) << c.what;
        EXPECT_NEAR(bar.m_y, c.y, 0.05f) << c.what;
        EXPECT_NEAR(bar.m_yNormal, 5 * 256.0f / 60, 0.01f) << c.what;
        EXPECT_EQ(bar.m_posAngle, 0.0f) << "no target: " << c.what;
    }
    DirectionBar bar;
    bar.m_x = bar.m_y = 7;
    HudArtilleryGun flat = gunAt(10, 10);
    flat.halfRange = 0, flat.minElevation = flat.maxElevation = 0;
    bar.setArtillery(flat);
    EXPECT_EQ(bar.m_x, 7.0f);
    EXPECT_EQ(bar.m_y, 7.0f);

    // A target ahead and to the right of a gun that looks ahead: positive off
    // the gun; to the left negative; the bearing from the body negated.
    HudArtilleryGun aimed = gunAt(0, 10);
    aimed.hasTarget = true;
    aimed.targetX = 10, aimed.targetZ = 10;
    bar.setArtillery(aimed);
    EXPECT_NEAR(bar.m_dofAngle, 3.14159265f / 4, 1e-4f);
    EXPECT_NEAR(bar.m_posAngle, -MenuMapNode::groundBearing(10, 10), 1e-6f);
    aimed.targetX = -10;
    bar.setArtillery(aimed);
    EXPECT_NEAR(bar.m_dofAngle, -3.14159265f / 4, 1e-4f);
    aimed.targetX = 0, aimed.targetZ = 0;   // on the gun: no direction to it
    bar.setArtillery(aimed);
    EXPECT_NEAR(bar.m_dofAngle, -3.14159265f / 4, 1e-4f);
}

// The bar shows only in the artillery view (mode 17) with the artillery flag
// and a gun; the crosshair shows in that view.
TEST_F(MenuHudTest, TheArtilleryBarShowsInTheArtilleryViewWithTheFlagAndAGun)
{
    HudFrame frame = livingSoldier();
    frame.controlsSoldier = false;
    frame.inVehicle = true;
    frame.vehicleId = 9;
    frame.vehicleWeapons = {HudVehicleWeapon{}};
    frame.gun = gunAt(15, 0);
    frame.cameraViewMode = 17;
    update(frame);
    EXPECT_EQ(get("DirectionBar/ShowDirectionBar"), "false") << "without the flag";
    inGame().score().m_artilleryFlag = true;
    update(frame);
    EXPECT_EQ(get("DirectionBar/ShowDirectionBar"), "true");
    EXPECT_NEAR(inGame().hudElements().vehicle.m_directionBar.m_x, 192.0f, 0.05f);
    EXPECT_EQ(get("CrossHair/ShowCrossHair"), "true");
    frame.cameraViewMode = 3;
    update(frame);
    EXPECT_EQ(get("DirectionBar/ShowDirectionBar"), "false") << "another view";
    frame.cameraViewMode = 17;
    frame.vehicleWeapons.clear();
    update(frame);
    EXPECT_EQ(get("DirectionBar/ShowDirectionBar"), "false") << "no weapon";
    EXPECT_EQ(get("CrossHair/ShowCrossHair"), "true");
}

TEST_F(MenuHudTest, ChatLinesExpireInTheComponentsUpdate)
{
    HudMessages& messages = inGame().hudMessages();
    messages.chatMessage(u"Bob: hi", 1, 2);
    EXPECT_EQ(messages.getLineCount(0), 1);
    HudFrame frame = livingSoldier();
    for (int i = 0; i < 49; ++i)
        update(frame);
    EXPECT_EQ(messages.getLineCount(0), 1);
    update(frame, 0.2f);
    EXPECT_EQ(messages.getLineCount(0), 0);
}

TEST_F(MenuHudTest, SpawnTipsQueueByKitAndShowOneAtATime)
{
    HudFrame frame = livingSoldier();
    frame.alive = false;
    update(frame);
    frame.alive = true;
    frame.kit = 1;
    update(frame);   // the first frame alive queues; the next frames show them in turn
    ToolTipDisplay& tips = inGame().toolTip();
    EXPECT_EQ(get("ToolTip/ToolTipIndex"), "0");   // the enter-game tip came first
    tips.closeCurrent();
    std::vector<int> shown;
    for (int i = 0; i < 5; ++i) {
        update(frame);
        if (tips.m_show && (shown.empty() || shown.back() != tips.m_index))
            shown.push_back(tips.m_index);
        tips.closeCurrent();
    }
    EXPECT_EQ(shown, (std::vector<int>{30, 1, 3, 22}));
    EXPECT_EQ(get("ToolTip/ToolTipHeading"), "TOOLTIP_COMMUNICATION_HEADING");
    EXPECT_EQ(get("ToolTip/Key/ToolTipKeyText7"), "TOOLTIP_COMMUNICATION8");
    EXPECT_EQ(get("ToolTip/Key/ToolTipKeyText8"), "");
}

TEST_F(MenuHudTest, ToolTipKeyClosesThenSwitchesTheOptionOffAndOn)
{
    ToolTipDisplay& tips = inGame().toolTip();
    tips.m_toolTipKey = "T";
    ASSERT_TRUE(tips.request({29, "TOOLTIP_TICKETLOW", 2, false, false, 15.0f, 0}));
    EXPECT_FALSE(tips.request({7, "TOOLTIP_HEAVY_TANK", 1, false, false, 15.0f, 0}));   // lower priority
    EXPECT_EQ(get("ToolTip/ToolTipFooter"), "T: TOOLTIP_CLOSE");
    EXPECT_TRUE(tips.toggleKey());
    EXPECT_EQ(get("ToolTip/ShowToolTip"), "false");
    EXPECT_FALSE(tips.toggleKey());
    EXPECT_EQ(get("ToolTip/Text/ToolTipState"), "T: TOOLTIP_TURN_ON");
    EXPECT_EQ(get("ToolTip/Text/FadeToolTipText"), "true");
    EXPECT_FALSE(tips.request({29, "TOOLTIP_TICKETLOW", 2, false, false, 15.0f, 0}));   // off: recorded only
    EXPECT_TRUE(tips.toggleKey());
    EXPECT_EQ(get("ToolTip/Text/ToolTipStateChange"), "TOOLTIP_ON");
}

// The player's options as the application keeps them; the files written.
struct TipOptionsHost final : IOptionsHost, IProfileHost {
    MenuOptionValues& optionValues() override { return values; }
    SoundOptionValues* soundValues() override { return nullptr; }
    Profiles& profiles() override { return profileSet; }
    bool runSettingsScript(const std::string&) override { return false; }
    bool readSettingsFile(const std::string&, std::string&) override { return false; }
    bool writeSettingsFile(const std::string& name, const std::string& text) override
    {
        written[name] = text;
        return true;
    }
    float viewDistance() override { return distance; }
    void setViewDistance(float d) override
    {
        distance = d;
        ++distanceSets;
    }
    std::string getReadPath(const std::string& name) override { return name; }
    std::string getWritePath(const std::string& name) override { return name; }
    std::string getSettingsRoot() override { return {}; }
    std::string localize(const std::string& key) override { return key; }
    void restartProgram() override {}

    MenuOptionValues values;
    float distance = 500.0f;
    int distanceSets = 0;
    Profiles profileSet{*this};
    std::map<std::string, std::string> written;
};

struct TipApp final : NoMenuApplication {
    IOptionsHost* optionsHost() override { return &host; }
    TipOptionsHost host;
};

// Tips show while the player's tool-tip option is on and the spawn screen is
// closed; tips waiting in the queue (the respawn tip of the round's start
// among them) only with the radio tool-tip option; a tip's time runs out
// whatever shows; the tool-tip key closes the shown tip, then switches the
// option off and saves it, a press that comes twice counting once.
TEST(MenuHudToolTips, FollowThePlayersOptionsTheSpawnScreenAndTheKey)
{
    TipApp app;
    TWMenu menu{app};
    GeneralOptionValues& general = app.host.values.general;
    InGameComponents& inGame = *menu.inGameComponents();
    ToolTipDisplay& tips = inGame.toolTip();
    HudFrame frame = livingSoldier();
    auto update = [&](float dt) { menu.updateHud(dt, 1.0f, frame, c_forward); };
    general.toolTip = false;
    general.radioToolTip = false;
    update(0.1f);
    EXPECT_FALSE(tips.m_show) << "the option is off: the round's first tip is recorded only";
    general.toolTip = true;
    update(0.1f);
    EXPECT_TRUE(tips.m_show);
    EXPECT_EQ(tips.m_index, 0) << "the enter-game tip, once";

    inGame.spawnInterface().show(true);
    update(0.1f);
    EXPECT_FALSE(tips.request({29, "TOOLTIP_TICKETLOW", 2, false, false, 15.0f, 0})) << "the spawn screen shows";
    update(10.0f);
    EXPECT_FALSE(tips.m_show) << "the enter-game tip's ten seconds ran out on the spawn screen";
    inGame.spawnInterface().show(false);
    for (int i = 0; i < 3; ++i)
        update(0.1f);
    EXPECT_FALSE(tips.m_show) << "the respawn tip waits: the radio tool-tip option is off";

    ASSERT_TRUE(tips.request({29, "TOOLTIP_TICKETLOW", 2, false, false, 15.0f, 0}));
    EXPECT_TRUE(menu.pressToolTipKey());
    EXPECT_FALSE(tips.m_show);
    EXPECT_FALSE(menu.pressToolTipKey()) << "a press reported twice counts once";
    EXPECT_TRUE(general.toolTip) << "the first press only closes the tip";
    EXPECT_TRUE(app.host.written.empty());
    menu.setFrameTime(0.3f);
    menu.paint();
    EXPECT_TRUE(menu.pressToolTipKey());
    EXPECT_FALSE(general.toolTip);
    EXPECT_EQ(app.host.written.count("Settings/Profiles/Custom/GeneralOptions.con"), 1u);
    EXPECT_FALSE(tips.request({29, "TOOLTIP_TICKETLOW", 2, false, false, 15.0f, 0}));
}

// In a running round the view reaches the menu's percentage of the level's
// maximum; before the round, or without a maximum, it stays as it is.
TEST(MenuHudViewDistance, ThePercentageOfTheLevelsMaximumOnceItDiffers)
{
    TipApp app;
    TWMenu menu{app};
    VideoOptionValues& video = app.host.values.video;
    HudFrame frame = livingSoldier();
    auto update = [&] { menu.updateHud(0.1f, 1.0f, frame, c_forward); };
    video.current.viewDistance = 50;
    update();
    EXPECT_EQ(app.host.distanceSets, 0) << "no level maximum yet";
    video.levelMaxViewDistance = 800.0f;
    frame.gameState = 3;
    update();
    EXPECT_EQ(app.host.distanceSets, 0) << "before the round starts";
    frame.gameState = 1;
    update();
    EXPECT_FLOAT_EQ(app.host.distance, 400.0f);
    update();
    EXPECT_EQ(app.host.distanceSets, 1) << "an equal distance is not handed on again";
    video.current.viewDistance = 100;
    update();
    EXPECT_FLOAT_EQ(app.host.distance, 800.0f);
    EXPECT_EQ(app.host.distanceSets, 2);
}

TEST(HudGamePlay, FlagAndControlPointMessagesWithTheirSounds)
{
    GamePlay play;
    std::vector<std::string> lines;
    std::vector<int> sounds;
    play.setWriter([&](const std::u16string& text, int type) {
        lines.push_back(std::string(text.begin(), text.end()) + "|" + std::to_string(type));
    });
    play.setSoundPlayer([&](int set, int n) { sounds.push_back(set * 10 + n); });
    play.flagMessage(2, "Ann", true);
    play.flagMessage(6, "Bob", true);   // a living player's drop shows nothing
    play.flagMessage(7, "Bob", false);
    play.flagMessage(8, "Bob", false);
    play.controlPointCaptured(1, 2, "CP_HILL", 2);
    play.controlPointCaptured(2, 1, "CP_HILL", 2);
    play.controlPointCaptured(0, 1, "CP_HILL", 2);   // neither old nor new team: no sound
    EXPECT_EQ(lines, (std::vector<std::string>{" [TEAM_CHAT_AXIS]: Ann CAPTURED_THE_FLAG|0",
                                               " [TEAM_CHAT_AXIS]: Bob DROPPED_THE_FLAG|0",
                                               "[CP_HILL] ALLIES_CAPTURED |2", "[CP_HILL] AXIS_CAPTURED |1",
                                               "[CP_HILL] AXIS_CAPTURED |1"}));
    EXPECT_EQ(sounds, (std::vector<int>{MSSFlag * 10 + 2, MSSGamePlay * 10 + 0, MSSGamePlay * 10 + 1}));
}

TEST(HudGridReference, ColumnsAndRowsWithAndWithoutAMapRectangle)
{
    struct Case {
        float x, z;
        bool rect;
        const char* expected;
    };
    for (const Case& c : {Case{0, 4095, false, "A1"}, Case{4096, 0, false, "H8"}, Case{5000, 4096, false, "1"},
                          Case{150, 150, true, "D4"}}) {
        HudFrame frame;
        frame.posX = c.x;
        frame.posZ = c.z;
        frame.hasMapRect = c.rect;
        frame.mapX0 = frame.mapZ0 = 100.0f;
        frame.mapWidth = frame.mapHeight = 100.0f;   // (150 - 100) x 4096 / 100 = 2048
        EXPECT_EQ(TWMenu::gridReference(frame), c.expected) << c.x << " " << c.z;
    }
}

} // namespace
