/*
 * The AI's in-game debug tools: each looks at the AI from a player's camera,
 * takes that player's fire button and draws its findings over the view.
 * They are tools as the editor's are (ITool), with a step after each input
 * sample. The tools module makes one of each; while its console switch is
 * on (Game.aiPathfindingDebuggingActive, Game.aiSensingDebuggingActive) the
 * application drives it:
 *
 *     IAIDebugTool* tool = AI::getSensingDebugTool();
 *     tool->setPlayer(player);                              // each input sample
 *     tool->handleInput(tick, playerInput, gameInput, camera);
 *     tool->update(tick);
 *     tool->setPlayer(player); tool->setActive(true);       // each frame, in world space
 *     tool->draw(font, camera);
 *
 * The player is the host whose camera the tool uses; the camera handed in
 * is not read, nor is the game input. A tool is inactive, and does
 * nothing, until its first draw. Main thread only.
 */
#pragma once

#include "Engine/Tool/ITool.h"

namespace tovi::tw {

class IAIDebugTool : public kov2::ITool {
public:
    using ParentInterface = kov2::ITool;
    static constexpr uint32_t c_iid = kov2::ITool::c_iid;

    // The step after each input sample.
    virtual void update(float frameTime) = 0;

protected:
    ~IAIDebugTool() = default;
};

namespace AI {
// The tools module's instances; null before its start and after its shutdown.
IAIDebugTool* getPathfindingDebugTool();
IAIDebugTool* getSensingDebugTool();
} // namespace AI

} // namespace tovi::tw
