// The HUD's share of a frame: the demo level hosted in this process
// (headless, the null renderer) with 32 soldiers standing, a frame being
// the world's tick (the game update of one input period and the object
// manager's frame update). With the menus, the same frame also gathers the
// HUD's values for the first player, runs the menu host's HUD update and
// paints the in-game screen (the demo's HUD file) over the recording
// device, with 12 chat lines in the message area and the big map open (the
// first player is the local one, whom the map shows with his team). Both
// sides are timed by the wall clock in alternation (each side first in
// every other run), 20 runs of 1,000 frames. Goal: the frame with the HUD
// at most 1.25 times the frame without the menus.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Engine/Geom/ITerrain.h"
#include "Engine/World/IObjectManager.h"
#include "Engine/World/IObjectTemplateManager.h"
#include "Engine/World/IGame.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/IPlayerControlObject.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMainNewRend/HudFrameSource.h"
#include "TWMainNewRend/SetupMenuGame.h"
#include "TWMenu/HudMessages.h"
#include "TWMenu/MenuApplication.h"
#include "TWMenu/MenuComponents.h"
#include "TWMenu/MenuMapNode.h"
#include "TWMenu/TWMenu.h"
#include "TWMultiPlayer/GameServer.h"
#include "TWMultiPlayer/ServerPlayers.h"
#include "TwLumo/ListBox.h"

using namespace tovi::kov2;
using namespace tovi::kov2::world;
using tovi::tw::GameServer;

namespace {

constexpr int c_runs = 20;
constexpr int c_frames = 1000;
constexpr int c_players = 32;
constexpr float c_tickLength = 1.0f / 30.0f;
constexpr double c_goal = 1.25;

// The menus ask the game what the program's menus ask it, and the mod's folder.
struct BenchApp final : tovi::tw::NoMenuApplication {
    std::string getModPath() override { return "mods/Halvo/"; }
    bool hasLocalPlayer() override { return true; }
    tovi::tw::IMenuGame* getMenuGame() override { return game.get(); }
    std::unique_ptr<tovi::tw::IMenuGame> game = tovi::tw::makeSetupMenuGame();
};

class HudLevel {
public:
    HudLevel()
    {
        m_server = halvo::bench::hostDemo();
        m_server->setMaxNrOfPlayers(c_players + 1);
        m_server->setRoundState(GameServer::c_roundStatePlaying);
        IObjectTemplate* soldier = objectTemplateManager->getTemplateByName("DemoSoldier");
        for (int i = 0; i < c_players; ++i) {
            int32_t id = m_server->players().addLocalPlayer("Player" + std::to_string(i), 1 + i % 2);
            float x = 200.0f + 4.0f * float(i % 8), z = 230.0f + 4.0f * float(i / 8);
            float ground = geom::terrainBase != nullptr ? geom::terrainBase->getHeight(x, z) : 0.0f;
            IObject* body = m_server->createObject(soldier, Vec3(x, ground + 1.05f, z), Vec3());
            auto* control = static_cast<IPlayerControlObject*>(body->queryInterface(IPlayerControlObject::c_iid));
            tovi::tw::TWPlayer* player = tovi::tw::TWPlayer::from(playerManager->getPlayerById(id));
            if (player == nullptr || control == nullptr) {
                std::fprintf(stderr, "hud_frame: player %d could not be placed\n", i + 1);
                std::exit(1);
            }
            control->enter(player, 0);
            m_players.push_back(id);
        }
        playerManager->setLocalPlayer(playerManager->getPlayerById(m_players.front()));
        m_menu = std::make_unique<tovi::tw::TWMenu>(m_app);
        m_menu->start();
        m_menu->loadMenus(1);
        m_menu->requestScreen(tovi::tw::MSInGame);
        m_menu->toggleFullScreenMap();
        tovi::tw::HudMessages& messages = m_menu->inGameComponents()->hudMessages();
        messages.setChatHistory(4, 4, 4);
        for (int i = 0; i < 4; ++i) {
            messages.chatMessage(u"Player" + std::u16string(1, char16_t('0' + i)) + u": a line of chat", 2, -1);
            messages.gameInfoMessage(u"Player joined the Allied team", 2);
            messages.killMessage(u"Player [Rifle] Player", 1, -1);
        }
        // Long enough that no line expires within a run.
        messages.setTimeUntilMessageRemoved(10.0f);
        for (int i = 0; i < 60; ++i)
            frame(true);
    }
    ~HudLevel()
    {
        m_menu.reset();
        playerManager->setLocalPlayer(nullptr);
        for (int32_t id : m_players)
            m_server->players().removeLocalPlayer(id);
    }

    void frame(bool withHud)
    {
        m_server->update(1, c_tickLength);
        objectManager->update(c_tickLength);
        if (!withHud)
            return;
        tovi::tw::HudFrame hud;
        float forward[3];
        if (tovi::tw::gatherHudFrame(world::getCurrentGame(), m_players.front(), hud, forward))
            m_menu->updateHud(c_tickLength, 1.0f, hud, forward);
        m_menu->setFrameTime(c_tickLength);
        m_menu->update();
        m_menu->paint();
    }

    // Seconds a frame takes over a run of frames.
    double time(bool withHud)
    {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < c_frames; ++i)
            frame(withHud);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / c_frames;
    }

    int chatRows() { return m_menu->inGameComponents()->hudMessages().list().getRowCount(); }
    // The in-game screen with the demo's HUD is the one painted.
    bool showsHud() const
    {
        return m_menu->getCurrentScreen() == tovi::tw::MSInGame && m_menu->getSystem()->findObject("Hud") != nullptr;
    }
    bool showsBigMap() const
    {
        const tovi::tw::MenuMapNode& map = m_menu->inGameComponents()->mapNode();
        return map.isBigMap() && map.getBlend() > 0.99f && map.isVisible();
    }

private:
    BenchApp m_app;
    GameServer* m_server = nullptr;
    std::vector<int32_t> m_players;
    std::unique_ptr<tovi::tw::TWMenu> m_menu;
};

double report(const char* what, std::vector<double> values, const char* unit, double scale)
{
    std::sort(values.begin(), values.end());
    std::printf("%-32s min %8.3f  median %8.3f  max %8.3f %s\n", what, values.front() * scale,
                values[values.size() / 2] * scale, values.back() * scale, unit);
    return values[values.size() / 2];
}

} // namespace

int main()
{
    HudLevel level;
    std::printf("message area rows: %d, the HUD painted: %s, the big map: %s\n", level.chatRows(),
                level.showsHud() ? "yes" : "no", level.showsBigMap() ? "yes" : "no");
    if (!level.showsHud() || !level.showsBigMap())
        return 1;
    std::vector<double> with, without, ratios;
    for (int run = 0; run < c_runs; ++run) {
        double w = run % 2 == 0 ? level.time(true) : 0;
        double o = level.time(false);
        if (run % 2 != 0)
            w = level.time(true);
        with.push_back(w);
        without.push_back(o);
        ratios.push_back(w / o);
    }
    report("frame with the HUD", with, "us", 1e6);
    report("frame without the menus", without, "us", 1e6);
    double ratio = report("ratio", ratios, "", 1);
    std::printf("%-32s %.3f (goal <= %.2f)%s\n", "median ratio", ratio, c_goal, ratio <= c_goal ? "" : "  MISSED");
    return ratio <= c_goal ? 0 : 2;
}
