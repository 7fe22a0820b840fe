// The passes drawn over the whole screen after the players' views, in the
// order the frame draws them: name tags, the menu's place, the console or
// the statistics, the terrain editor's texts. They stay the application's
// list: each reads the render set-up's overlays.
#include "Engine/Core/Profiler.h"
#include "Engine/Rend/FrameScopes.h"
#include "Engine/Rend/IRenderer.h"
#include "Engine/World/IPlayer.h"
#include "Engine/World/WorldManagers.h"
#include "TWGame/TWPlayer.h"
#include "TWMenu/TWMenu.h"
#include "TWMainNewRend/FramePass.h"
#include "TWMainNewRend/HudFrameSource.h"
#include "TWMainNewRend/NameTagDrawer.h"
#include "TWMainNewRend/RenderSetup.h"

namespace tovi::tw {

using namespace kov2;

namespace {

// The HUD's update and the name tags, seen through the first local player's view.
class NameTagPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        FRAME_SECTION(hud, "MenuHud");
        const FrameInputs& inputs = pass.render.frameInputs();
        if (inputs.localPlayerIds.empty() || world::playerManager == nullptr)
            return;
        // The HUD's update, while a menu and a local player exist.
        HudFrame frame;
        float forward[3];
        if (inputs.menuHost != nullptr && gatherHudFrame(inputs.game, inputs.localPlayerIds.front(), frame, forward))
            inputs.menuHost->updateHud(inputs.frameTime, 1.0f, frame, forward);
        if (inputs.nameTags == nullptr)
            return;
        world::IPlayer* local = world::playerManager->getPlayerById(inputs.localPlayerIds.front());
        TWPlayer* own = local != nullptr ? TWPlayer::from(local) : nullptr;
        if (own != nullptr)
            inputs.nameTags->draw(local, pass.render.fonts().text(), own->getRenderView());
    }
};

// What follows draws over the whole window, not one player's viewport.
class WholeScreenPass : public FramePass {
public:
    void draw(const PassContext&) override
    {
        FRAME_SECTION(d3d, "d3dStuff");
        const rend::DisplayMode* mode = rend::renderer->getDisplayMode();
        rend::renderer->setViewport(0, 0, mode->width, mode->height);
    }
};

// The menu host paints over the game's frame (its in-game screens).
class MenuPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        const FrameInputs& in = pass.render.frameInputs();
        if (in.useHud) {
            FRAME_SECTION(menu, "Menu");
            if (in.menuHost != nullptr)
                in.menuHost->paint();
        }
    }
};

// The console's lines take the place of the graphs and statistics.
class ConsoleOrStatisticsPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        if (pass.render.frameInputs().consoleShown && pass.render.consoleBand().overlay() != nullptr) {
            FRAME_SECTION(console, "Console");
            pass.render.drawConsole();
        } else {
            Profiler::drawGraphs();
            pass.render.drawStatistics();
        }
    }
};

class EditorStatusPass : public FramePass {
public:
    void draw(const PassContext& pass) override
    {
        if (pass.render.frameInputs().terrainEditorEnabled)
            pass.render.drawEditorStatus();
    }
};

} // namespace

void addScreenPasses(FramePassList& passes)
{
    passes.add(std::make_unique<NameTagPass>());
    passes.add(std::make_unique<WholeScreenPass>());
    passes.add(std::make_unique<MenuPass>());
    passes.add(std::make_unique<ConsoleOrStatisticsPass>());
    passes.add(std::make_unique<EditorStatusPass>());
}

} // namespace tovi::tw
