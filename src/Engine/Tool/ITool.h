/*
 * Editor tools: the object editor, the camera benchmark and the object
 * assembler are engine objects made by class identifier
 * ("tovi.kov2.tool.<name>") for the tool interface. The application's tool
 * manager switches one of them active, hands it each input sample and lets
 * it draw at the end of the frame:
 *
 *     tool->setPlayer(player);
 *     tool->handleInput(frameTime, playerInput, gameInput, camera);
 *     tool->draw(font, camera);
 *
 * The camera benchmark is built (IToolBenchmark.h); until the other two
 * are, their classes are shells that do nothing (ToolShells.h).
 */
#pragma once

#include <cstdint>

#include "Engine/Core/IBase.h"

namespace tovi::kov2 {

namespace io {
class PlayerInput;
class GameInput;
} // namespace io
namespace world {
class IObject;
class IPlayer;
} // namespace world
namespace fx {
class IFont;
}

class ITool : public IBase {
public:
    static constexpr uint32_t c_iid = 850006;

    virtual uint32_t getClassId() = 0;
    virtual void setPlayer(world::IPlayer* player) = 0;
    virtual void setActive(bool active) = 0;
    // One input sample; camera is the player's camera object (may be null).
    virtual void handleInput(float frameTime, const io::PlayerInput& playerInput, const io::GameInput& gameInput,
                             world::IObject* camera) = 0;
    virtual void draw(fx::IFont* font, world::IObject* camera) = 0;

protected:
    ~ITool() = default;
};

} // namespace tovi::kov2
